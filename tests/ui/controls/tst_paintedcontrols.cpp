/*
 * Sets colours on painted controls, grabs them as images and compares pixels; it also counts
 * clicks and repaints. Colours go in as integers with red in the lowest byte, through properties
 * by name or through setters, and come back out of the image as ordinary red, green, blue values.
 * Functions ending in _data fill a table, and Qt Test runs the function of the same name without
 * that ending once per row, where QFETCH reads the columns. Controls are locals of the running
 * test, so nothing carries over from one row to the next.
 */
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "support/paintcounter.h"
#include "ui/controls/band.h"
#include "ui/controls/controlpainting.h"
#include "ui/controls/hprop.h"
#include "ui/controls/zqbutton.h"
#include "ui/controls/zqbutton3.h"

// The colour properties that the theme sets by name, and what they look like.
class tst_PaintedControls : public QObject {
    Q_OBJECT

private slots:
    void bandShowsItsColours();
    void buttonShowsItsColours();
    void buttonClicks_data();
    void buttonClicks();
    void captionColourReadsOnTheFace_data();
    void captionColourReadsOnTheFace();
    void buttonOnItsOwnColourStaysInSight_data();
    void buttonOnItsOwnColourStaysInSight();
    void settingALookPropertyRepaints_data();
    void settingALookPropertyRepaints();
};

using namespace Qt::StringLiterals;

namespace {

// Takes red first, whereas the properties keep red in the lowest byte: 0x332211 set on a control
// is expected here as rgbValue(0x11, 0x22, 0x33).
QRgb rgbValue(int red, int green, int blue)
{
    return qRgb(red, green, blue);
}

// The caller owns the control. Whatever the branches do not match becomes an HProp, so a new kind
// needs its own branch above the last return.
std::unique_ptr<QWidget> makeControl(const QString &kind)
{
    if (kind == u"Band")
        return std::make_unique<Band>();
    if (kind == u"ZQButton3")
        return std::make_unique<ZQButton3>();
    if (kind == u"ZqButton")
        return std::make_unique<ZqButton>();
    return std::make_unique<HProp>();
}

} // namespace

void tst_PaintedControls::bandShowsItsColours()
{
    Band band;
    band.resize(100, 30);
    // setProperty() returns true only for a declared property that accepts the value; for an
    // unknown name it adds a dynamic property and returns false. The check therefore also proves
    // that the name exists.
    QVERIFY(band.setProperty("BackColor", 0x332211));
    QVERIFY(band.setProperty("BorderColor", 0x0000FF));
    QCOMPARE(band.property("BackColor").toInt(), 0x332211);
    const QImage image = band.grab().toImage();
    QCOMPARE(image.pixel(50, 15), rgbValue(0x11, 0x22, 0x33));
    QCOMPARE(image.pixel(0, 0), rgbValue(0xFF, 0, 0));
    // The last pixel of a 100 by 30 control: with the first one it shows that the border reaches
    // both corners. The coordinates count on one image pixel per widget unit.
    QCOMPARE(image.pixel(99, 29), rgbValue(0xFF, 0, 0));
}

void tst_PaintedControls::buttonShowsItsColours()
{
    QWidget parent;
    parent.resize(200, 60);
    ZQButton3 button(&parent);
    button.setGeometry(10, 10, 83, 23);
    button.setText(QStringLiteral("Process"));
    // Read before anything sets it, so this pins the colour a new button starts with.
    QCOMPARE(button.property("FaceColor").toInt(), 0xE0E0E0);
    button.setBackdropColorIsAmbient(false);
    QVERIFY(button.setProperty("BackdropColor", 0x0000FF));
    QVERIFY(button.setProperty("FaceColor", 0x00FF00));
    QCOMPARE(button.property("BackdropColor").toInt(), 0x0000FF);
    const QImage image = button.grab().toImage();
    QCOMPARE(image.pixel(0, 0), rgbValue(0xFF, 0, 0));  // backdrop round the face
    QCOMPARE(image.pixel(4, 11), rgbValue(0, 0xFF, 0)); // face
}

void tst_PaintedControls::buttonClicks_data()
{
    QTest::addColumn<int>("key"); // 0: the mouse
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("mouse") << 0 << 0 << 1;
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << 1;
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << 1;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    // Control must keep Return from clicking, while the keypad modifier that comes with Enter in
    // the row above must not.
    QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    // Alt+P belongs to the "&Process" caption set in buttonClicks(); another letter there needs
    // another key here.
    QTest::newRow("mnemonic") << int(Qt::Key_P) << int(Qt::AltModifier) << 1;
}

void tst_PaintedControls::buttonClicks()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    QWidget window;
    ZQButton3 button(&window);
    button.setText(QStringLiteral("&Process"));
    button.resize(83, 23);
    window.show();
    // Keys are sent to the window and reach the button through focus and shortcut handling, which
    // need an active window; a window that is merely shown is not enough.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button.setFocus();
    int clicked = 0;
    connect(&button, &QAbstractButton::clicked, this, [&] { ++clicked; });
    if (key)
        QTest::keyClick(window.windowHandle(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers)); // to the focus
    else
        QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_COMPARE(clicked, clicks); // a mnemonic clicks once its press has shown
}

void tst_PaintedControls::captionColourReadsOnTheFace_data()
{
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("caption");
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("light grey of a light desktop") << QColor(239, 239, 239) << QColor(Qt::black);
    QTest::newRow("designed face") << QColor(0xE0, 0xE0, 0xE0) << QColor(Qt::black);
    QTest::newRow("middle grey") << QColor(128, 128, 128) << QColor(Qt::black);
    // Yellow and pure blue have the same HSL lightness but need opposite captions, so the choice
    // cannot rest on lightness(): the channels have to be weighted by how bright they look.
    QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::black);
    QTest::newRow("dark grey of a dark desktop") << QColor(53, 53, 53) << QColor(Qt::white);
    QTest::newRow("pure blue") << QColor(Qt::blue) << QColor(Qt::white);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
}

void tst_PaintedControls::captionColourReadsOnTheFace()
{
    QFETCH(QColor, face);
    QFETCH(QColor, caption);
    QCOMPARE(captionColorOn(face), caption);
    // With false the caption is expected halfway between its full colour and the face, so on white
    // it is a middle grey instead of black.
    QCOMPARE(captionColorOn(face, false), mixColors(caption, face, 0.5));
}

void tst_PaintedControls::buttonOnItsOwnColourStaysInSight_data()
{
    QTest::addColumn<int>("face");
    QTest::newRow("dark") << 0x303030;
    QTest::newRow("light") << 0xEFEFEF;
}

// On the band, face and backdrop have one colour: the edge and the caption must still show.
void tst_PaintedControls::buttonOnItsOwnColourStaysInSight()
{
    QFETCH(int, face);
    ZQButton3 button;
    button.resize(83, 23);
    button.setText(QStringLiteral("Process"));
    button.setBackdropColorIsAmbient(false);
    button.setBackdropColor(face);
    button.setFaceColor(face);
    const QImage image = button.grab().toImage();
    // Unpacks the low byte as red, the next as green and the third as blue: 0x303030 gives 48, 48,
    // 48.
    const QColor faceColor(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF);
    // The three samples cross the left side at half height: x = 0 is outside the edge, x = 1 on it
    // and x = 4 inside.
    QCOMPARE(image.pixelColor(0, 11), faceColor);  // the backdrop
    QCOMPARE(image.pixelColor(4, 11), faceColor);  // the face
    QVERIFY(image.pixelColor(1, 11) != faceColor); // the edge between them

    // Somewhere the caption is drawn in a colour far from the face.
    int farthest = 0;
    // Stays three pixels away from each side of the 83 by 23 button, so that the edge cannot
    // supply the contrast the caption has to show.
    for (int y = 3; y < 20; ++y)
        for (int x = 3; x < 80; ++x)
            farthest =
                std::max(farthest, std::abs(image.pixelColor(x, y).lightness() - faceColor.lightness()));
    // The dark face has lightness 48, so some pixel must be above 198; the light one has 239, so
    // some pixel must be below 89.
    QVERIFY2(farthest > 150, qPrintable(QString::number(farthest)));
}

void tst_PaintedControls::settingALookPropertyRepaints_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("property");
    // A QVariant lets colours, a switch and a gradient factor share one column.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("band back") << u"Band"_s << u"BackColor"_s << QVariant(0x123456);
    QTest::newRow("band border") << u"Band"_s << u"BorderColor"_s << QVariant(0x123456);
    QTest::newRow("button backdrop") << u"ZQButton3"_s << u"BackdropColor"_s << QVariant(0x123456);
    QTest::newRow("button face") << u"ZQButton3"_s << u"FaceColor"_s << QVariant(0x123456);
    QTest::newRow("button ambient") << u"ZQButton3"_s << u"BackdropColorIsAmbient"_s << QVariant(false);
    // Both kinds have these four properties under the same names; the kind goes into the row name
    // to keep the rows apart, as in "HProp shadow".
    for (const QString &kind : {u"ZqButton"_s, u"HProp"_s}) {
        const QByteArray row = kind.toLatin1();
        QTest::newRow(row + " back") << kind << u"BackColor"_s << QVariant(0x123456);
        QTest::newRow(row + " highlight") << kind << u"Highlight"_s << QVariant(0x123456);
        QTest::newRow(row + " shadow") << kind << u"Shadow"_s << QVariant(0x123456);
        QTest::newRow(row + " gradient") << kind << u"Gradient"_s << QVariant(1.5);
    }
    QTest::newRow("slider thumb") << u"HProp"_s << u"ForeColor"_s << QVariant(0x123456);
}

// The theme sets a shown control's colours by name: the control shows them at once.
void tst_PaintedControls::settingALookPropertyRepaints()
{
    QFETCH(QString, kind);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    const std::unique_ptr<QWidget> control = makeControl(kind);
    control->resize(83, 23);
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    QCoreApplication::processEvents(); // the first paints
    // Made only after the first paints are through, so that what it counts comes from the property
    // change.
    PaintCounter counter(control.get());
    QVERIFY(control->setProperty(property.toLatin1(), value));
    QCOMPARE(control->property(property.toLatin1()), value);
    // A requested repaint arrives through the event loop, so this keeps processing events until
    // one is counted or the time runs out.
    QTRY_VERIFY(counter.paints > 0);
}

QTEST_MAIN(tst_PaintedControls)
#include "tst_paintedcontrols.moc"
