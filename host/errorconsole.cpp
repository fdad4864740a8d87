#include "host/errorconsole.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>

QString runEndLine(const QTime &time, const QString &summary)
{
    const QString ended = QStringLiteral("run ended at %1").arg(time.toString(QStringLiteral("HH:mm:ss")));
    return QStringLiteral("──────── %1 ────────")
        .arg(summary.isEmpty() ? ended : summary + QStringLiteral(" · ") + ended);
}

ErrorConsole::ErrorConsole(QWidget *parent)
    : QGroupBox(QStringLiteral("Error Console"), parent)
    , m_text(new QPlainTextEdit(this))
    , m_batch(RefreshMilliseconds, [this] { showPending(); })
{
    setObjectName(QStringLiteral("ErrorConsole"));
    m_text->setObjectName(QStringLiteral("ConsoleText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Wrapping would lay out every line again whenever the width is asked for; undo would
    // keep a second copy of each line.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setUndoRedoEnabled(false);
    m_text->setTabChangesFocus(true); // read only: Tab moves on
    m_text->setToolTip(QStringLiteral("Every command line the converter was given, and what went wrong."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setObjectName(QStringLiteral("ConsoleCopy"));
    auto *clearButton = new QPushButton(QStringLiteral("Clear"), this);
    clearButton->setObjectName(QStringLiteral("ConsoleClear"));
    copyButton->setToolTip(QStringLiteral("Copy the selected lines, or all of them when none is selected."));
    clearButton->setToolTip(QStringLiteral("Empty the console."));
    buttons->addWidget(copyButton);
    buttons->addWidget(clearButton);
    m_copy = copyButton;
    m_clear = clearButton;
    layout->addLayout(buttons);
    connect(copyButton, &QPushButton::clicked, this, &ErrorConsole::copy);
    connect(clearButton, &QPushButton::clicked, this, &ErrorConsole::clear);
}

void ErrorConsole::appendLine(const QString &line)
{
    m_pending.append(line);
    m_batch.request();
}

void ErrorConsole::appendRunEnd(const QTime &time, const QString &summary)
{
    appendLine(runEndLine(time, summary));
}

void ErrorConsole::flush()
{
    m_batch.runNow();
}

void ErrorConsole::showPending()
{
    if (m_pending.isEmpty())
        return;
    m_text->appendPlainText(m_pending.join(u'\n'));
    m_pending.clear();
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    // Painted with whatever else is pending when the event loop next runs, as the run lets it.
    m_text->viewport()->update();
}

QPlainTextEdit *ErrorConsole::text()
{
    flush();
    return m_text;
}

void ErrorConsole::copy()
{
    flush();
    if (!m_text->textCursor().hasSelection())
        m_text->selectAll();
    m_text->copy();
}

void ErrorConsole::clear()
{
    m_batch.cancel();
    m_pending.clear();
    m_text->clear();
}

QList<QWidget *> ErrorConsole::focusOrder() const
{
    return {m_text, m_copy, m_clear};
}
