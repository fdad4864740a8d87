#pragma once

#include <QPointer>
#include <QWidget>

#include "host/throttle.h"

class ErrorConsole;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The embedded host's window: the handed-over main window at its own fixed size, under it
// the status display (shown only while a status is open) and the Error Console.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    HostWindow();
    ~HostWindow() override;

    // Takes the form into the window and shows both; the window closes when the form is
    // destroyed.
    void showForm(QWidget *form);
    QWidget *form() const { return m_form; }

    void openStatus(const QString &caption);
    void setStatusFigure(double figure);
    void setEndedCount(int ended, int total); // "101 of 120 done", beside the figure
    // Goes on the line that ends the run's lines in the console, as the status closes.
    void setRunSummary(const QString &summary);
    void closeStatus();
    bool isStatusOpen() const;
    QString statusCaption() const;
    QString statusFigureText() const; // as the bar shows it: "36%"
    int statusBarValue() const;
    QString endedCountText() const;

    void appendConsoleLine(const QString &line);
    // The console's text, with every line appended so far.
    QPlainTextEdit *console();

    // On a screen whose free area cannot hold the window, its content scrolls within that
    // area; where it fits, nothing changes. showForm() fits the window to its screen.
    void fitToScreen(const QRect &available);
    QScrollArea *scrollArea() const; // null while the window fits

signals:
    // The window is being closed while it holds a form; it stays open unless the form is
    // destroyed meanwhile.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createStatus();
    QWidget *createConsole();
    void chainConsoleAfter(QWidget *form);
    void repaintStatus();
    void showStatusPercent(double figure);
    void showPendingFigure();

    QPointer<QWidget> m_form;
    QWidget *m_content; // everything the window shows
    QVBoxLayout *m_outer;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_formArea;
    QStackedWidget *m_status;
    QLabel *m_statusCaption;
    QProgressBar *m_statusBar;
    QLabel *m_statusEnded;
    ErrorConsole *m_console;
    Throttle m_figureShown; // shows the latest figure once a burst of them is over
    double m_pendingFigure = 0;
    bool m_figurePending = false;
    int m_ended = 0, m_total = 0;
    bool m_countPending = false;
    QString m_runSummary;
};
