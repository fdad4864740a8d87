#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

#include "host/throttle.h"

class QPlainTextEdit;
class QTime;

// The embedded host's Error Console: every line the program reports, all of it kept, with
// Copy (the selection, or every line) and Clear. A run reports a line per file and a noisy
// converter many more, so lines are gathered and shown in batches, at most one every
// RefreshMilliseconds: one insertion, one scroll to the end and one repaint per batch, at
// the same cost whether the console holds ten lines or a million.
// The line that ends a run's lines in the console.
// With the run's summary when it gave one: "──── 30 converted in 12.1 s · run ended at ... ────".
QString runEndLine(const QTime &time, const QString &summary = {});

class ErrorConsole : public QGroupBox {
    Q_OBJECT

public:
    explicit ErrorConsole(QWidget *parent = nullptr);

    void appendLine(const QString &line);
    // A line of its own that ends a run's lines, so that one run is told from the next.
    void appendRunEnd(const QTime &time, const QString &summary = {});
    // Shows the lines gathered so far at once.
    void flush();
    // The text box, holding every line appended so far.
    QPlainTextEdit *text();
    // The controls that take the focus, in Tab order: the text, Copy, Clear.
    QList<QWidget *> focusOrder() const;

private:
    void showPending();
    void copy();
    void clear();

    QPlainTextEdit *m_text;
    QWidget *m_copy;
    QWidget *m_clear;
    QStringList m_pending;
    Throttle m_batch;
};
