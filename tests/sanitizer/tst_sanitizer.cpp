#include <QProcess>
#include <QTest>

// Runs the canary under the environment the test suite gets, so a sanitizer build whose
// reports would not fail a test is caught here.
class tst_Sanitizer : public QObject {
    Q_OBJECT

private slots:
    void faultIsReportedAndFails_data();
    void faultIsReportedAndFails();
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
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("leak") << QStringLiteral("leak") << QByteArray("LeakSanitizer: detected memory leaks");
    QTest::newRow("signed overflow") << QStringLiteral("overflow")
                                     << QByteArray("runtime error: signed integer overflow");
    QTest::newRow("heap overflow") << QStringLiteral("heap")
                                   << QByteArray("AddressSanitizer: heap-buffer-overflow");
}

void tst_Sanitizer::faultIsReportedAndFails()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, report);
    const Outcome outcome = runCanary(fault);
    // A leak report also needs the suppressions file to be readable.
    QVERIFY2(outcome.errors.contains(report), outcome.errors.constData());
    QVERIFY2(outcome.errors.contains("#1 "), "the report has no stack trace");
    QVERIFY(outcome.exitCode != 0);
}

void tst_Sanitizer::cleanRunIsQuiet()
{
    // Nothing in the runtime's own start and end may be reported, or every test would fail.
    const Outcome outcome = runCanary(QStringLiteral("clean"));
    QCOMPARE(outcome.errors, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
}

QTEST_GUILESS_MAIN(tst_Sanitizer)
#include "tst_sanitizer.moc"
