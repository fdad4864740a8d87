#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "app/consolereporter.h"

using namespace Qt::StringLiterals;

// A run without the window reports on standard error: the console's lines as they come, and on
// a terminal a progress line rewritten in place, which never lands in a file or a pipe.
class tst_ConsoleReporter : public QObject {
    Q_OBJECT

private slots:
    void progressOnlyOnATerminal_data();
    void progressOnlyOnATerminal();
};

namespace {

// A run of two files as the run reports it.
void reportRun(ConsoleReporter &reporter)
{
    reporter.openStatus(u"Pictomilling..."_s);
    reporter.logLine(u"convert a.png b.BMP"_s);
    reporter.reportEnded(1, 2);
    reporter.reportProgress(50);
    reporter.logLine(u"convert c.png d.BMP"_s);
    reporter.reportEnded(2, 2);
    reporter.closeStatus();
}

QByteArray readWaiting(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

} // namespace

void tst_ConsoleReporter::progressOnlyOnATerminal_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::newRow("terminal") << true;
    QTest::newRow("pipe, as in a cron job's log") << false;
}

void tst_ConsoleReporter::progressOnlyOnATerminal()
{
    QFETCH(bool, terminal);
    int ends[2] = {-1, -1}; // what is read, what the reporter writes to
    if (terminal) {
        QCOMPARE(::openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr), 0);
        struct termios raw {};
        QCOMPARE(::tcgetattr(ends[1], &raw), 0);
        ::cfmakeraw(&raw); // the bytes as written, no newline translated
        QCOMPARE(::tcsetattr(ends[1], TCSANOW, &raw), 0);
    } else {
        QCOMPARE(::pipe(ends), 0);
    }
    std::FILE *stream = ::fdopen(ends[1], "w");
    QVERIFY(stream);
    {
        ConsoleReporter reporter(stream);
        reportRun(reporter);
    }
    std::fclose(stream);
    const QByteArray written = readWaiting(ends[0]);
    ::close(ends[0]);

    if (!terminal) {
        QCOMPARE(written, "convert a.png b.BMP\nconvert c.png d.BMP\n"_ba);
        return;
    }
    const QByteArray clear = "\r\033[K"_ba;
    QVERIFY2(written.contains(" 50%  1 of 2 done"), written.constData());
    QVERIFY(written.contains("2 of 2 done"));
    // Each line starts on a cleared line, and the progress goes before the shell's prompt.
    QVERIFY(written.startsWith("convert a.png b.BMP\n"));
    QVERIFY(written.contains(clear + "convert c.png d.BMP\n"));
    QVERIFY(written.endsWith(clear));
}

QTEST_APPLESS_MAIN(tst_ConsoleReporter)
#include "tst_consolereporter.moc"
