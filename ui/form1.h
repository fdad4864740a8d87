#pragma once

#include <QWidget>

// The main window. There is one program-wide instance, created on first use by instance();
// it is "loaded" (its load sequence runs) the first time the host shows it.
class Form1 : public QWidget {
    Q_OBJECT

public:
    static Form1 &instance();
    static bool isLoaded();
    // Unloads the program-wide instance (destroys it); the next instance() makes a new one.
    static void unload();

    // Interface colours read from the host (0x00BBGGRR, stored exactly as the host gives them).
    qint32 MYBackColor = 0;
    qint32 MyTextColor = 0;
    qint32 MyTextBackgroundColor = 0;
    qint32 MyOutlineColor = 0;
    qint32 MyTrimColor = 0;

    // Public operations the host may call back.
    void PrefsCallback(QWidget *FormObject);
    qint32 GetGenericValue(const QString &WindowCaption, const QString &FrameCaption, const QVariant &Min,
                           const QVariant &max, const QVariant &value);
    void UpdateTitle() {}

protected:
    void showEvent(QShowEvent *event) override;

private:
    Form1();
    void Form_Load();

    bool m_loaded = false;
};
