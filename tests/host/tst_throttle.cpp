#include <QTest>

#include "host/throttle.h"

class tst_Throttle : public QObject {
    Q_OBJECT

private slots:
    void requestsWithinTheIntervalWait();
    void aBurstEndsShowingItsLastRequest();
};

void tst_Throttle::requestsWithinTheIntervalWait()
{
    // An hour: nothing in the test outlasts it, so a run can only come from runNow().
    int runs = 0;
    Throttle throttle(3600 * 1000, [&] { ++runs; });
    throttle.runNow();
    for (int i = 0; i < 1000; ++i)
        throttle.request();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    throttle.runNow();
    QCOMPARE(runs, 2);
    throttle.request();
    throttle.cancel();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 2);
}

void tst_Throttle::aBurstEndsShowingItsLastRequest()
{
    int latest = -1;
    int shown = -1;
    Throttle throttle(20, [&] { shown = latest; });
    for (latest = 0; latest < 1000; ++latest)
        throttle.request();
    --latest;
    // However the burst fell across the intervals, its last figure is shown in the end.
    QTRY_COMPARE(shown, 999);
}

QTEST_GUILESS_MAIN(tst_Throttle)
#include "tst_throttle.moc"
