/*
 * Runs judgeEnd over a table of ways a converter can end and checks the verdict, its failure text
 * and whether the outputs were asked about. The data function fills the rows, and the test builds
 * a ConverterEnd from one row at a time. A callback stands in for the look at the outputs and
 * notes that it was called, so no process or file is needed.
 */
#include <QTest>

#include <cstdlib>

#include "engine/run/converterend.h"

using namespace Qt::StringLiterals;
using Files = EndVerdict::Files;

// Lets the enum travel through the data table as a column type, for addColumn and QFETCH.
Q_DECLARE_METATYPE(EndVerdict::Files)

class tst_ConverterEnd : public QObject {
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
};

void tst_ConverterEnd::verdict_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("status"); // below 0: killed by that signal
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<bool>("everyOutput");
    QTest::addColumn<bool>("late");
    QTest::addColumn<bool>("terminated");
    QTest::addColumn<bool>("stopPressed");
    QTest::addColumn<Files>("expected");
    QTest::addColumn<QString>("failure");
    // True just in the rows where several files ended with status 0; a single file is judged
    // without asking.
    QTest::addColumn<bool>("outputsAsked");

    const QByteArray noisy = "convert: improper image header\n";
    QTest::newRow("one file ends as it ended")
        << 1 << 1 << noisy << false << false << false << false << Files::Finish << QString() << false;
    QTest::newRow("a group that ended well counts")
        << 3 << 0 << QByteArray() << true << false << false << false << Files::Finish << QString() << true;
    QTest::newRow("a group past the wait that ended well counts")
        << 3 << 0 << QByteArray() << true << true << false << false << Files::Finish << QString() << true;
    QTest::newRow("a failed group: each again alone")
        << 3 << 1 << QByteArray() << true << false << false << false << Files::ConvertAlone
        << u"exited with status 1"_s << false;
    QTest::newRow("a group short of an output: each again alone")
        << 3 << 0 << QByteArray() << false << false << false << false << Files::ConvertAlone
        << u"did not write every output"_s << true;
    QTest::newRow("a group that said more: each again alone")
        << 3 << 0 << noisy << true << false << false << false << Files::ConvertAlone
        << u"said more than it says on every start"_s << true;
    // Differs from "a failed group" only in late, which turns ConvertAlone into FailLate with the
    // same failure text.
    QTest::newRow("a failed group past the wait: each fails")
        << 3 << 1 << QByteArray() << true << true << false << false << Files::FailLate
        << u"exited with status 1"_s << false;
    QTest::newRow("a group ended by SIGTERM: stopped")
        << 3 << -15 << QByteArray() << true << false << true << false << Files::Stopped << QString() << false;
    QTest::newRow("one file ended by SIGTERM: stopped")
        << 1 << -15 << QByteArray() << true << true << true << true << Files::Stopped << QString() << false;
    // The real end decides: terminated and stopPressed are both set, yet status 0 still gives
    // Finish.
    QTest::newRow("sent SIGTERM, yet exited with 0: ends as it ended")
        << 1 << 0 << QByteArray() << true << false << true << true << Files::Finish << QString() << false;
    // Here terminated is false, so stopPressed alone turns ConvertAlone into Stopped.
    QTest::newRow("a group failed after Stop: stopped, not again")
        << 3 << 1 << QByteArray() << true << false << false << true << Files::Stopped << QString() << false;
}

void tst_ConverterEnd::verdict()
{
    QFETCH(int, files);
    QFETCH(int, status);
    QFETCH(QByteArray, standardError);
    QFETCH(bool, everyOutput);
    QFETCH(bool, late);
    QFETCH(bool, terminated);
    QFETCH(bool, stopPressed);
    QFETCH(Files, expected);
    QFETCH(QString, failure);
    QFETCH(bool, outputsAsked);

    ConverterEnd end;
    for (int i = 0; i < files; ++i)
        end.files += i;
    // One column carries both kinds of end: -15 becomes Signalled with signal 15, and 1 becomes
    // Exited with exitStatus 1.
    end.outcome.end = status < 0 ? ProcessOutcome::End::Signalled : ProcessOutcome::End::Exited;
    (status < 0 ? end.outcome.signal : end.outcome.exitStatus) = std::abs(status);
    end.outcome.standardError = standardError;
    // Kept in step with the text: noisy holds one newline and counts as 1 line, an empty text as
    // 0.
    end.outcome.standardErrorLines = standardError.count('\n');
    end.late = late;
    end.terminated = terminated;
    bool asked = false;
    const EndVerdict verdict = judgeEnd(end, stopPressed, [&] {
        asked = true;
        return everyOutput;
    });
    QCOMPARE(verdict.files, expected);
    QCOMPARE(verdict.failure, failure);
    // The outputs are looked for on disk: not for a converter that failed or was stopped.
    QCOMPARE(asked, outputsAsked);
}

QTEST_GUILESS_MAIN(tst_ConverterEnd)
#include "tst_converterend.moc"
