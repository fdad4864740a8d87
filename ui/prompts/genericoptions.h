#pragma once

#include <QDialog>

class HProp;
class QLabel;
class QVariant;
class ZqButton;

// The answer of the value prompt dialog, program-wide: the value last accepted with "Ok"
// (0 until then), and the code of the last answer, 0 for "Ok" and -1 for "Cancel".
extern qint32 GenericValue;
extern qint16 DialogResult;

// What askGenericValue returns when the dialog was cancelled.
constexpr qint32 GenericValueCancelled = -1;

// The modal dialog that asks for one whole number with a slider. A fresh instance is made for
// every prompt ("loaded"; its Form_Load runs first) and destroyed when it closes ("unloaded"),
// so nothing carries over from one prompt to the next.
class GenericOptions : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)

public:
    explicit GenericOptions(QWidget *owner = nullptr);
    ~GenericOptions() override;

    // The dialog that is loaded now, or nullptr.
    static GenericOptions *loaded();
    // Closes the loaded dialog, if any, as "Cancel" does.
    static void unloadIfLoaded();

    QLabel *Label2 = nullptr;
    HProp *HScroll1 = nullptr;
    QLabel *Label1 = nullptr;
    QWidget *Line1 = nullptr;
    ZqButton *Command1 = nullptr;
    ZqButton *Command2 = nullptr;

    void HScroll1_Change();
    void Hscroll1_Scroll();
    void Command1_Click();
    void Command2_Click();

    // The window's background, a 0x00BBGGRR value.
    int backColor() const { return m_backColor; }
    void setBackColor(int color);

    // Escape and the title-bar close box land here; both count as "Cancel".
    void reject() override;
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void Form_Load();
    void showValue();
    void fitLabel2();

    int m_backColor = 0;
};

// Shows a fresh value prompt dialog modally, owned by `owner`, with the caption, the text
// above the slider and the slider's range and start; waits for it to close. Returns the
// accepted value after "Ok" (also kept in GenericValue), GenericValueCancelled after
// "Cancel", Escape or the close box.
qint32 askGenericValue(QWidget *owner, const QString &WindowCaption, const QString &FrameCaption,
                       const QVariant &Min, const QVariant &max, const QVariant &value);
