/*
 * Drives one ZqButton without ever showing it: events are sent straight to the widget, and grab()
 * renders it into an image. The tests cover the Click signal, the properties the theme sets by
 * name, and the painted result. Colours are integers with red in the lowest byte, and pixel
 * positions follow from the 71 by 21 size, so a change of size means new coordinates.
 */
#include "ui/controls/zqbutton.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

class tst_ZqButton : public QObject {
    Q_OBJECT

private slots:
    void clickFromMouseAndKeys_data();
    void clickFromMouseAndKeys();
    void themePropertiesByName();
    void paintingShowsColoursAndGradient();
    void captionReadsOnADarkFace();
};

void tst_ZqButton::clickFromMouseAndKeys_data()
{
    QTest::addColumn<int>("key"); // 0: the mouse
    QTest::newRow("mouse") << 0;
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void tst_ZqButton::clickFromMouseAndKeys()
{
    QFETCH(int, key);
    ZqButton button;
    button.resize(71, 21);
    // The spy has to be connected before the event is sent, as it records only later emissions.
    QSignalSpy click(&button, &ZqButton::Click);
    if (key)
        QTest::keyClick(&button, Qt::Key(key));
    else
        QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(click.count(), 1);
}

void tst_ZqButton::themePropertiesByName()
{
    ZqButton button;
    QVERIFY(button.setProperty("Caption", u"Ok"_s));
    // Each colour has its own bytes, so a name wired to the wrong property shows up in the getters
    // below.
    QVERIFY(button.setProperty("Highlight", qint32(0x00010203)));
    QVERIFY(button.setProperty("Shadow", qint32(0x00040506)));
    QVERIFY(button.setProperty("BackColor", qint32(0x00070809)));
    QVERIFY(button.setProperty("Gradient", 1.1));
    QCOMPARE(button.text(), u"Ok"_s);
    QCOMPARE(button.highlight(), 0x00010203);
    QCOMPARE(button.shadow(), 0x00040506);
    QCOMPARE(button.backColor(), 0x00070809);
    QCOMPARE(button.gradient(), 1.1);
}

void tst_ZqButton::paintingShowsColoursAndGradient()
{
    ZqButton button;
    button.resize(71, 21);
    button.setBackColor(0x000000FF); // red
    button.setHighlight(0x00FFFFFF);
    button.setShadow(0x00FF0000); // blue
    QImage image = button.grab().toImage();
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
    // Column 0 must carry the highlight and column 70, the last of 71, the shadow.
    QCOMPARE(image.pixelColor(0, 10), QColor(Qt::white));
    QCOMPARE(image.pixelColor(70, 10), QColor(Qt::blue));

    button.setBackColor(0x00808080);
    button.setGradient(1.5);
    image = button.grab().toImage();
    // A factor of 1.5 must leave the face lighter near the top than near the bottom; on a grey,
    // red alone can stand for the brightness.
    QVERIFY(image.pixelColor(10, 2).red() > image.pixelColor(10, 18).red());
}

// The button has no text colour: on a dark theme its caption turns light.
void tst_ZqButton::captionReadsOnADarkFace()
{
    ZqButton button;
    button.resize(71, 21);
    button.setText(u"Cancel"_s);
    button.setBackColor(0x00202020);
    const QImage image = button.grab().toImage();
    int lightest = 0;
    // Leaves out two pixels on each side, so light edges do not count. The face has lightness 32,
    // so a value above 200 has to come from the caption.
    for (int y = 2; y < 19; ++y)
        for (int x = 2; x < 69; ++x)
            lightest = std::max(lightest, image.pixelColor(x, y).lightness());
    QVERIFY2(lightest > 200, qPrintable(QString::number(lightest)));
}

QTEST_MAIN(tst_ZqButton)
#include "tst_zqbutton.moc"
