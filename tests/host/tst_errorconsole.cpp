#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "host/errorconsole.h"
#include "support/paintcounter.h"

using namespace Qt::StringLiterals;

class tst_ErrorConsole : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void burstOfLinesArrivesWholeAndInOrder();
    void aBatchIsOnePaintAndEndsScrolledToTheEnd();
    void copyTakesLinesNotShownYet();
    void clearDropsLinesNotShownYet();

private:
    std::unique_ptr<ErrorConsole> m_console;
};

void tst_ErrorConsole::init()
{
    m_console = std::make_unique<ErrorConsole>();
    m_console->resize(400, 150);
    m_console->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_console.get()));
}

void tst_ErrorConsole::cleanup()
{
    m_console.reset();
}

namespace {

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(u"convert line %1"_s.arg(i));
    return lines;
}

} // namespace

void tst_ErrorConsole::burstOfLinesArrivesWholeAndInOrder()
{
    const QStringList lines = numberedLines(5000);
    for (const QString &line : lines)
        m_console->appendLine(line);
    QPlainTextEdit *text = m_console->findChild<QPlainTextEdit *>(u"ConsoleText"_s);
    // Shown by the event loop, without anyone asking for the text.
    QTRY_COMPARE(text->document()->blockCount(), 5000);
    QCOMPARE(text->toPlainText(), lines.join(u'\n'));
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::NoWrap);
}

void tst_ErrorConsole::aBatchIsOnePaintAndEndsScrolledToTheEnd()
{
    QPlainTextEdit *text = m_console->text();
    PaintCounter counter(text->viewport());
    const int lines = 1000;
    for (const QString &line : numberedLines(lines))
        m_console->appendLine(line);
    QTRY_COMPARE(text->document()->blockCount(), lines);
    QScrollBar *bar = text->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // A paint per line would be a thousand.
    QVERIFY2(counter.paints < lines / 10, qPrintable(QString::number(counter.paints)));
}

void tst_ErrorConsole::copyTakesLinesNotShownYet()
{
    const QStringList lines = numberedLines(300);
    for (const QString &line : lines)
        m_console->appendLine(line);
    m_console->findChild<QPushButton *>(u"ConsoleCopy"_s)->click();
    QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));
}

void tst_ErrorConsole::clearDropsLinesNotShownYet()
{
    for (const QString &line : numberedLines(300))
        m_console->appendLine(line);
    m_console->findChild<QPushButton *>(u"ConsoleClear"_s)->click();
    m_console->appendLine(u"after"_s);
    QCOMPARE(m_console->text()->toPlainText(), u"after"_s);
}

QTEST_MAIN(tst_ErrorConsole)
#include "tst_errorconsole.moc"
