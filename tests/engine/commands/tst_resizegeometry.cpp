#include <QTest>

#include "engine/commands/resizegeometry.h"

class tst_ResizeGeometry : public QObject {
    Q_OBJECT

private slots:
    void geometries_data();
    void geometries();
};

void tst_ResizeGeometry::geometries_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("onlyShrink");
    QTest::addColumn<QString>("geometry"); // empty: refused

    const auto row = [](const char *tag, const char *width, const char *height, bool onlyShrink,
                        const char *geometry) {
        QTest::newRow(tag) << QString::fromUtf8(width) << QString::fromUtf8(height) << onlyShrink
                           << QString::fromUtf8(geometry);
    };
    row("both, only shrink", "1920", "1080", true, "1920x1080>");
    row("both, any size", "1920", "1080", false, "1920x1080");
    row("width only", "1920", "", true, "1920x>");
    row("height only", "", "1080", true, "x1080>");
    row("height only, any size", "", "1080", false, "x1080");
    row("width percentage", "50%", "", true, "50%");
    row("height percentage applies to both", "", "50%", false, "50%");
    row("two percentages: the smaller fits", "50%", "25%", false, "25%");
    row("percentage of 100 with only shrink", "100%", "", true, "100%");
    row("enlarging percentage", "200%", "", false, "200%");
    row("enlarging percentage with only shrink", "200%", "", true, "");
    row("huge percentage with only shrink", "", "99999999999999999999999%", true, "");
    row("both empty", "", "", true, "");
    row("zero", "0", "1080", true, "");
    row("negative", "-5", "", true, "");
    row("letters", "", "abc", true, "");
    row("blank", " ", "1080", true, "");
    row("pixels and percentage", "1920", "50%", true, "");
    row("geometry typed whole", "1920x1080", "", true, "");
    row("flag typed", "1920>", "", true, "");
}

void tst_ResizeGeometry::geometries()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, onlyShrink);
    QFETCH(QString, geometry);
    const ResizeGeometry result = composeResizeGeometry(width, height, onlyShrink);
    QCOMPARE(result.geometry, geometry);
    QCOMPARE(result.isValid(), !geometry.isEmpty());
}

QTEST_APPLESS_MAIN(tst_ResizeGeometry)
#include "tst_resizegeometry.moc"
