/*
 * Drives an HProp slider with simulated keys and mouse events, by property name and by direct
 * calls, and checks its value, its signals and its grabbed pixels. The expected numbers count from
 * the state that init sets: 141 by 18 pixels, range 0 to 100, value 50. The signal tests tell
 * Scroll, sent while the thumb is dragged, from Change, sent once a new value stands. thumbCentre
 * gives the drag and painting tests their positions, so it must agree with the slider's own
 * layout.
 */
#include "ui/controls/hprop.h"

#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_HProp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysStepAndReportChange_data();
    void keysStepAndReportChange();
    void dragScrollsThenChangesOnce();
    void clickBesideThumbPages();
    void valueFromProgramIsAChange();
    void themePropertiesByName();
    void paintingShowsColours();
    void paintingShowsGradient();

private:
    QPoint thumbCentre(int value) const;

    HProp *m_slider = nullptr;
};

// Runs before each test and each data row, so every key in keysStepAndReportChange starts from 50.
void tst_HProp::init()
{
    m_slider = new HProp;
    m_slider->resize(141, 18);
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
}

void tst_HProp::cleanup()
{
    delete m_slider;
}

QPoint tst_HProp::thumbCentre(int value) const
{
    // One pixel of border at each side and a thumb 13 wide leave 141 - 2 - 13 = 126 pixels of
    // travel. Value 50 puts the thumb's left edge at 1 + 63 = 64 and its centre at 70.
    const int span = m_slider->width() - 2 - 13;
    return {1 + QStyle::sliderPositionFromValue(0, 100, value, span) + 6, m_slider->height() / 2};
}

void tst_HProp::keysStepAndReportChange_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("right") << int(Qt::Key_Right) << 51;
    QTest::newRow("left") << int(Qt::Key_Left) << 49;
    // A page is 10 and an arrow step 1; page up raises the value.
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 60;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 40;
    QTest::newRow("home") << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 100;
}

void tst_HProp::keysStepAndReportChange()
{
    QFETCH(int, key);
    QSignalSpy change(m_slider, &HProp::Change);
    QSignalSpy scroll(m_slider, &HProp::Scroll);
    QTest::keyClick(m_slider, Qt::Key(key));
    QTEST(m_slider->value(), "value");
    QCOMPARE(change.count(), 1);
    QCOMPARE(scroll.count(), 0);
}

void tst_HProp::dragScrollsThenChangesOnce()
{
    QSignalSpy change(m_slider, &HProp::Change);
    QList<int> scrolledTo;
    // The value is read inside the signal, so a Scroll sent before the value was updated would put
    // a wrong number in the list.
    connect(m_slider, &HProp::Scroll, this, [&] { scrolledTo << m_slider->value(); });

    QTest::mousePress(m_slider, Qt::LeftButton, {}, thumbCentre(50));
    QTest::mouseRelease(m_slider, Qt::LeftButton, {}, thumbCentre(50));
    QCOMPARE(change.count(), 0); // took hold of the thumb and let go: nothing changed

    QTest::mousePress(m_slider, Qt::LeftButton, {}, thumbCentre(50));
    for (int value : {60, 70, 90})
        QTest::mouseMove(m_slider, thumbCentre(value));
    // Change has to wait for the release, however many moves came before it.
    QCOMPARE(change.count(), 0);
    QTest::mouseRelease(m_slider, Qt::LeftButton, {}, thumbCentre(90));
    QCOMPARE(scrolledTo, (QList<int>{60, 70, 90}));
    QCOMPARE(change.count(), 1);
    QCOMPARE(m_slider->value(), 90);
}

void tst_HProp::clickBesideThumbPages()
{
    QSignalSpy change(m_slider, &HProp::Change);
    // At 50 the thumb covers x 64 to 76, so 138 lies right of it and pages up to 60; x 3 then lies
    // left of it and pages back to 50.
    QTest::mouseClick(m_slider, Qt::LeftButton, {}, {m_slider->width() - 3, 9});
    QCOMPARE(m_slider->value(), 60);
    QTest::mouseClick(m_slider, Qt::LeftButton, {}, {3, 9});
    QCOMPARE(m_slider->value(), 50);
    QCOMPARE(change.count(), 2);
}

void tst_HProp::valueFromProgramIsAChange()
{
    QSignalSpy change(m_slider, &HProp::Change);
    m_slider->setValue(7);
    // Setting the same value again must not report a second Change.
    m_slider->setValue(7);
    QCOMPARE(change.count(), 1);
}

void tst_HProp::themePropertiesByName()
{
    // setProperty returns true only for a declared property that accepts the value. A name the
    // class does not declare would become a dynamic property and return false, which fails the
    // test.
    QVERIFY(m_slider->setProperty("Gradient", 1.1));
    QVERIFY(m_slider->setProperty("BackColor", qint32(0x00112233)));
    QVERIFY(m_slider->setProperty("ForeColor", qint32(15658734)));
    QVERIFY(m_slider->setProperty("Highlight", qint32(0x00445566)));
    QVERIFY(m_slider->setProperty("Shadow", qint32(0x00778899)));
    QVERIFY(QMetaObject::invokeMethod(m_slider, "Refresh"));
    QCOMPARE(m_slider->gradient(), 1.1);
    QCOMPARE(m_slider->backColor(), 0x00112233);
    QCOMPARE(m_slider->foreColor(), 15658734);
    QCOMPARE(m_slider->highlight(), 0x00445566);
    QCOMPARE(m_slider->shadow(), 0x00778899);
    QVERIFY(m_slider->setProperty("minimum", 3));
    QVERIFY(m_slider->setProperty("maximum", 9));
    QVERIFY(m_slider->setProperty("value", 4));
    QCOMPARE(m_slider->value(), 4);
}

void tst_HProp::paintingShowsColours()
{
    // Red is the lowest byte of these colours and blue the third, the reverse of QRgb.
    m_slider->setBackColor(0x000000FF); // red
    m_slider->setForeColor(0x0000FF00); // green
    m_slider->setHighlight(0x00FFFFFF);
    m_slider->setShadow(0x00FF0000); // blue
    const QImage image = m_slider->grab().toImage();
    const int middle = image.height() / 2;
    QCOMPARE(image.pixelColor(thumbCentre(50) + QPoint(0, -3)), QColor(Qt::green));
    // x 20 is bare track, well left of the thumb's edge at 64.
    QCOMPARE(image.pixelColor(20, 3), QColor(Qt::red));
    QCOMPARE(image.pixelColor(0, middle), QColor(Qt::blue));                  // sunken track: shadow left
    QCOMPARE(image.pixelColor(image.width() - 1, middle), QColor(Qt::white)); // highlight right
    // 70 - 6 = 64, the thumb's leftmost column.
    QCOMPARE(image.pixelColor(thumbCentre(50).x() - 6, middle), QColor(Qt::white)); // raised thumb
}

void tst_HProp::paintingShowsGradient()
{
    m_slider->setBackColor(0x00808080);
    m_slider->setForeColor(0x00808080);
    // Compares a pixel near the top with one near the bottom of the same column. The colours are
    // grey, so the red channel alone tells the brightness.
    const auto topAndBottom = [this](int x) {
        const QImage image = m_slider->grab().toImage();
        return std::pair{image.pixelColor(x, 2).red(), image.pixelColor(x, image.height() - 3).red()};
    };
    const int trackX = 30, thumbX = thumbCentre(50).x();
    // Before a gradient is set the track must be flat, or the comparison below would prove nothing
    // about setGradient.
    QCOMPARE(topAndBottom(trackX).first, topAndBottom(trackX).second);

    m_slider->setGradient(1.5);
    const auto [trackTop, trackBottom] = topAndBottom(trackX);
    const auto [thumbTop, thumbBottom] = topAndBottom(thumbX);
    // Sunken and raised run opposite ways: the track lightens downwards, the thumb darkens.
    QVERIFY2(trackTop < trackBottom, "the track is shaded as sunken");
    QVERIFY2(thumbTop > thumbBottom, "the thumb is shaded as raised");
}

QTEST_MAIN(tst_HProp)
#include "tst_hprop.moc"
