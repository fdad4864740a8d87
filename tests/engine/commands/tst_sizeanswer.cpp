#include <QTest>

#include "engine/commands/sizeanswer.h"

class tst_SizeAnswer : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void geometries_data();
    void geometries();
};

void tst_SizeAnswer::sizes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char *tag, const char *answer, bool expected) {
        QTest::newRow(tag) << QString::fromUtf8(answer) << expected;
    };
    row("pixels", "640", true);
    row("one pixel", "1", true);
    row("percentage", "50%", true);
    row("leading zero", "050", true);
    row("empty", "", false);
    row("zero", "0", false);
    row("zeros", "000", false);
    row("zero percent", "0%", false);
    row("negative", "-5", false);
    row("letters", "abc", false);
    row("percent alone", "%", false);
    row("two percents", "50%%", false);
    row("blank inside", "5 0", false);
    row("leading blank", " 50", false);
    row("decimal", "12.5", false);
    row("geometry", "50x50", false);
    row("non-ASCII digit", "٥", false);
}

void tst_SizeAnswer::sizes()
{
    QFETCH(QString, answer);
    QFETCH(bool, expected);
    QCOMPARE(isSizeAnswer(answer), expected);
}

void tst_SizeAnswer::geometries_data()
{
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char *tag, const char *geometry, bool expected) {
        QTest::newRow(tag) << QString::fromUtf8(geometry) << expected;
    };
    row("pixels", "640x480", true);
    row("percentages", "50%x25%", true);
    row("mixed", "50%x480", true);
    row("both empty", "x", false);
    row("width empty", "x480", false);
    row("height empty", "640x", false);
    row("zero", "0x480", false);
    row("negative", "640x-5", false);
    row("letters", "abcx480", false);
    row("no separator", "640", false);
    row("two separators", "640x480x2", false);
    row("capital X", "640X480", false);
}

void tst_SizeAnswer::geometries()
{
    QFETCH(QString, geometry);
    QFETCH(bool, expected);
    QCOMPARE(isSizeGeometry(geometry), expected);
}

QTEST_APPLESS_MAIN(tst_SizeAnswer)
#include "tst_sizeanswer.moc"
