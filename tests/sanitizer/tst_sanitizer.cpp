#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Runs the canary under the environment the test suite gets, so a sanitizer build whose
// reports would not fail a test is caught here.
class tst_Sanitizer : public QObject {
    Q_OBJECT

private slots:
    void faultIsReportedAndFails_data();
    void faultIsReportedAndFails();
    void cleanRunIsQuiet_data();
    void cleanRunIsQuiet();
};

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray errors;
};

Outcome runCanary(const QString &fault)
{
    QProcess canary;
    canary.start(QStringLiteral(CANARY_PATH), {fault});
    if (!canary.waitForFinished(60000) || canary.exitStatus() != QProcess::NormalExit)
        return {};
    return {canary.exitCode(), canary.readAllStandardError()};
}

} // namespace

void tst_Sanitizer::faultIsReportedAndFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("report"); // a pattern
    QTest::newRow("leak") << QStringLiteral("leak") << QStringLiteral("LeakSanitizer: detected memory leaks");
    QTest::newRow("signed overflow") << QStringLiteral("overflow")
                                     << QStringLiteral("runtime error: signed integer overflow");
    // GCC 12 leaves the read to AddressSanitizer; GCC 14's UndefinedBehaviorSanitizer sees the
    // block's size and reports the read first.
    QTest::newRow("heap overflow") << QStringLiteral("heap")
                                   << QStringLiteral(
                                          "AddressSanitizer: heap-buffer-overflow|runtime error: load "
                                          "of address 0x[0-9a-f]+ with insufficient space for an "
                                          "object of type 'int'");
}

void tst_Sanitizer::faultIsReportedAndFails()
{
    QFETCH(QString, fault);
    QFETCH(QString, report);
    const Outcome outcome = runCanary(fault);
    // A leak report also needs the suppressions file to be readable.
    QVERIFY2(QString::fromLocal8Bit(outcome.errors).contains(QRegularExpression(report)),
             outcome.errors.constData());
    QVERIFY2(outcome.errors.contains("#1 "), "the report has no stack trace");
    QVERIFY(outcome.exitCode != 0);
}

// Nothing in the runtime's own start and end may be reported, or every test would fail.
void tst_Sanitizer::cleanRunIsQuiet_data()
{
    QTest::addColumn<QString>("run");
    QTest::newRow("nothing done") << QStringLiteral("clean");
    // The leak check at the end must not trip over a loaded library's thread-local data, which
    // a pool thread holds once it has decoded a JPEG.
    QTest::newRow("loaded library's thread-local data held") << QStringLiteral("loaded-tls");
}

void tst_Sanitizer::cleanRunIsQuiet()
{
    QFETCH(QString, run);
    const Outcome outcome = runCanary(run);
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
}

QTEST_GUILESS_MAIN(tst_Sanitizer)
#include "tst_sanitizer.moc"
