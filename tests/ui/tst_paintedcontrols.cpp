#include <QTest>

#include "ui/band.h"
#include "ui/zqbutton3.h"

// The colour properties that the theme sets by name, and what they look like.
class TestPaintedControls : public QObject {
    Q_OBJECT

private slots:
    void bandShowsItsColours();
    void buttonShowsItsColours();
    void buttonClicks();
};

namespace {

QRgb rgbValue(int red, int green, int blue)
{
    return qRgb(red, green, blue);
}

} // namespace

void TestPaintedControls::bandShowsItsColours()
{
    Band band;
    band.resize(100, 30);
    QVERIFY(band.setProperty("BackColor", 0x332211));
    QVERIFY(band.setProperty("BorderColor", 0x0000FF));
    QCOMPARE(band.property("BackColor").toInt(), 0x332211);
    const QImage image = band.grab().toImage();
    QCOMPARE(image.pixel(50, 15), rgbValue(0x11, 0x22, 0x33));
    QCOMPARE(image.pixel(0, 0), rgbValue(0xFF, 0, 0));
    QCOMPARE(image.pixel(99, 29), rgbValue(0xFF, 0, 0));
}

void TestPaintedControls::buttonShowsItsColours()
{
    QWidget parent;
    parent.resize(200, 60);
    ZQButton3 button(&parent);
    button.setGeometry(10, 10, 83, 23);
    button.setText(QStringLiteral("Process"));
    QCOMPARE(button.property("FaceColor").toInt(), 0xE0E0E0);
    button.setBackdropColorIsAmbient(false);
    QVERIFY(button.setProperty("BackdropColor", 0x0000FF));
    QVERIFY(button.setProperty("FaceColor", 0x00FF00));
    QCOMPARE(button.property("BackdropColor").toInt(), 0x0000FF);
    const QImage image = button.grab().toImage();
    QCOMPARE(image.pixel(0, 0), rgbValue(0xFF, 0, 0));  // backdrop round the face
    QCOMPARE(image.pixel(4, 11), rgbValue(0, 0xFF, 0)); // face
}

void TestPaintedControls::buttonClicks()
{
    ZQButton3 button;
    button.resize(83, 23);
    int clicks = 0;
    connect(&button, &QAbstractButton::clicked, this, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(TestPaintedControls)
#include "tst_paintedcontrols.moc"
