/*
 * Checks with worked rectangles where a window is placed beside the main one: right, left, below
 * or, with no room, where it covers least. The one test function also requires that the result
 * lies inside the screen, so a new data row is held to that rule too.
 */
#include <QTest>

#include "ui/preview/previewplacement.h"

class tst_PreviewPlacement : public QObject {
    Q_OBJECT

private slots:
    void placedBesideWithinTheScreen_data();
    void placedBesideWithinTheScreen();
};

void tst_PreviewPlacement::placedBesideWithinTheScreen_data()
{
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("placed");
    const QRect fullHd(0, 0, 1920, 1040);
    QTest::newRow("room on the right")
        << QRect(100, 100, 700, 600) << QSize(960, 640) << fullHd << QRect(800, 100, 960, 640);
    // On the right 1700 + 960 would pass 1920; on the left 1000 - 960 leaves x at 40.
    QTest::newRow("room on the left only")
        << QRect(1000, 100, 700, 600) << QSize(960, 640) << fullHd << QRect(40, 100, 960, 640);
    // The case of a main window low on the screen: never past the bottom edge.
    QTest::newRow("moved up off the bottom")
        << QRect(0, 455, 940, 600) << QSize(960, 640) << fullHd << QRect(940, 400, 960, 640);
    QTest::newRow("below where neither side has room")
        << QRect(500, 0, 900, 300) << QSize(960, 640) << fullHd << QRect(500, 300, 960, 640);
    // Pushed into the bottom right corner: 1024 - 960 = 64 and 768 - 640 = 128.
    QTest::newRow("no room anywhere: least covered, within")
        << QRect(100, 100, 700, 500) << QSize(960, 640) << QRect(0, 0, 1024, 768) << QRect(64, 128, 960, 640);
    QTest::newRow("shrunk to a small screen")
        << QRect(0, 0, 600, 400) << QSize(960, 640) << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    // The screen begins at x 1920, so edges must be taken from its rectangle and not from zero.
    QTest::newRow("second screen") << QRect(2000, 100, 700, 600) << QSize(960, 640)
                                   << QRect(1920, 0, 1920, 1040) << QRect(2700, 100, 960, 640);
}

void tst_PreviewPlacement::placedBesideWithinTheScreen()
{
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, wanted);
    QFETCH(QRect, screen);
    QFETCH(QRect, placed);
    const QRect got = placeBeside(mainFrame, wanted, screen);
    QVERIFY(screen.contains(got));
    QCOMPARE(got, placed);
}

QTEST_APPLESS_MAIN(tst_PreviewPlacement)
#include "tst_previewplacement.moc"
