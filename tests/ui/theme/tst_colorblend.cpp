/*
 * Checks the arithmetic of SplitRgb, Lerp and BlendColors, where a colour is a qint32 with red in
 * its low byte, then green, then blue, and the top byte takes no part.
 */
#include <QTest>

#include "ui/theme/colorblend.h"

class tst_ColorBlend : public QObject {
    Q_OBJECT

private slots:
    void splitRgb()
    {
        // No channel can be -1, so an output left unwritten fails the comparison.
        qint32 r = -1, g = -1, b = -1;
        SplitRgb(qint32(0x7F123456), r, g, b);
        QCOMPARE(r, 0x56);
        QCOMPARE(g, 0x34);
        QCOMPARE(b, 0x12);
    }

    void blend_data()
    {
        QTest::addColumn<qint32>("c1");
        QTest::addColumn<qint32>("c2");
        QTest::addColumn<float>("t");
        QTest::addColumn<qint32>("expected");
        // Together with the next row this pins ties to even: rounding halves up would turn 126.5
        // into 127, and truncating would turn 127.5 into 127.
        QTest::newRow("black and white: 127.5 rounds up to the even 128")
            << 0 << 0xFFFFFF << 0.5f << (128 | 128 << 8 | 128 << 16);
        QTest::newRow("0 and 253: 126.5 rounds down to the even 126") << 0 << 253 << 0.5f << 126;
        QTest::newRow("T = 0 gives the first colour") << 0x123456 << 0xABCDEF << 0.0f << 0x123456;
        QTest::newRow("T = 1 gives the second colour") << 0x123456 << 0xABCDEF << 1.0f << 0xABCDEF;
        // Each channel averages to 0x20, for example (0x10 + 0x30) / 2.
        QTest::newRow("high bits are ignored")
            << qint32(0xFF000000 | 0x102030) << qint32(0x01000000 | 0x302010) << 0.5f << 0x202020;
        QTest::newRow("T = 0 clears high bits") << qint32(0x7F0000FF) << 0 << 0.0f << 0xFF;
        QTest::newRow("channels apart") << 0x0000FF << 0xFF0000 << 0.5f << (128 | 128 << 16);
    }

    void blend()
    {
        QFETCH(qint32, c1);
        QFETCH(qint32, c2);
        QFETCH(float, t);
        QFETCH(qint32, expected);
        QCOMPARE(BlendColors(c1, c2, t), expected);
    }

    void lerpIsSinglePrecision() { QCOMPARE(Lerp(0.0f, 253.0f, 0.5f), 126.5f); }
};

QTEST_APPLESS_MAIN(tst_ColorBlend)
#include "tst_colorblend.moc"
