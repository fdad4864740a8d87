#pragma once

#include <QDialog>

class QGridLayout;
class ZqButton;

// What the prompts of rows with more than one answer share with the value prompt: its
// colours and font, a line above "Ok" at the bottom left and "Cancel" at the bottom right,
// the host's theme when it opens, and Enter as "Ok" wherever the focus is. "Ok" lets the
// answers through only while answerUsable() says they are.
class PromptDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)

public:
    QWidget *Line1 = nullptr;
    ZqButton *Command1 = nullptr; // "Ok"
    ZqButton *Command2 = nullptr; // "Cancel"

    int backColor() const { return m_backColor; }
    void setBackColor(int color);

protected:
    PromptDialog(QWidget *owner, const QString &caption, const QString &objectName);

    virtual bool answerUsable() const = 0;
    // Puts the line and the buttons under everything else, across `columns` columns, and
    // fixes the dialog's size; then colours it with the host's theme.
    void finishLayout(QGridLayout *grid, int columns);
    // Enables "Ok" as the answers allow; the prompts call it whenever an answer changes.
    void checkAnswers();

    void accept() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_backColor = 0;
};

template <typename Control> Control *makePromptControl(QWidget *parent, const QString &name)
{
    auto *control = new Control(parent);
    control->setObjectName(name);
    return control;
}
