/*
 * Checks how interface colours reach single controls and windows. A colour goes in through
 * themeControls, assignProperty or setWindowBackColor, and the tests read it back both as a
 * property and from the Qt palette, because the two could disagree. Each test builds its own
 * window on the stack, which owns the controls made under it, so the tests share only the constant
 * colours. The table test runs once for each kind of control and also checks what must stay as it
 * was.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

#include <stdexcept>

#include "host/colorvalue.h"
#include "ui/theme/theme.h"

using namespace Qt::StringLiterals;

namespace {

// The five values all differ, so a control given the wrong field is noticed. Their top byte is
// zero, so they read back exactly as they were assigned.
const InterfaceColours colours{.back = 0x00102030,
                               .text = 0x00405060,
                               .textBackground = 0x00708090,
                               .outline = 0x00A0B0C0,
                               .trim = 0x00D0E0F0};

// Standard kinds of control, made by name so that a data row can say which.
QWidget *makeControl(const QString &kind, QWidget *window)
{
    QWidget *control = nullptr;
    if (kind == u"check box")
        control = new QCheckBox(u"Check"_s, window);
    else if (kind == u"group box")
        control = new QGroupBox(u"Frame"_s, window);
    else if (kind == u"text box")
        control = new QLineEdit(window);
    else if (kind == u"combo box") {
        // The combo box is made editable so that it has a text field, and its row expects the same
        // two colours as the text box.
        auto *combo = new QComboBox(window);
        combo->setEditable(true);
        control = combo;
    } else if (kind == u"label")
        control = new QLabel(u"Label"_s, window);
    else if (kind == u"list box")
        control = new QListWidget(window);
    else if (kind == u"folder tree")
        control = new QTreeView(window);
    else
        control = new QWidget(window); // a shape, a line, an image: no kind of the table
    // The walk passes over children without a name, so an unnamed control would keep its colours
    // and the rows that expect new ones would fail.
    control->setObjectName(u"Control1"_s);
    return control;
}

// Marks a property that must read the same before and after. As a colour it would have every bit
// set, which none of the five colours has.
constexpr qint32 Unchanged = -1;

} // namespace

// A window that shows its background but lets nobody set it.
class ReadOnlyBackWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor)

public:
    // BackColor is declared without a WRITE function, so an assignment to it has nowhere to go and
    // setWindowBackColor must throw.
    int backColor() const { return 0; }
};

class tst_Theme : public QObject {
    Q_OBJECT

private slots:
    void controlsAreTheNamedChildWidgetsInCreationOrder();
    void eachKindGetsExactlyItsRow_data();
    void eachKindGetsExactlyItsRow();
    void windowBackColour();
    void assignmentsAControlDoesNotTakeAreRefused();
    void highBitsAreNotShown();
};

// Of the six objects made here only Label1 and Text1 count. The others drop out for having no
// name, for being no widget, for a name that starts with "qt_", and for being a grandchild of the
// window.
void tst_Theme::controlsAreTheNamedChildWidgetsInCreationOrder()
{
    QWidget window;
    auto *first = new QLabel(&window);
    first->setObjectName(u"Label1"_s);
    auto *unnamed = new QLabel(&window);
    auto *model = new QObject(&window);
    model->setObjectName(u"Model1"_s);
    auto *helper = new QWidget(&window);
    helper->setObjectName(u"qt_helper"_s);
    auto *inner = new QLabel(first);
    inner->setObjectName(u"Label3"_s);
    // Created last, so that finding it at index 1 shows that the skipped objects take up no index.
    auto *second = new QLineEdit(&window);
    second->setObjectName(u"Text1"_s);

    QCOMPARE(controlCount(&window), 2);
    QCOMPARE(controlAt(&window, 0), first);
    QCOMPARE(controlAt(&window, 1), second);
    QCOMPARE(controlAt(&window, 2), nullptr);
    QCOMPARE(controlAt(&window, -1), nullptr);

    // What is not a control is not coloured either.
    const QPalette before = unnamed->palette();
    themeControls(&window, colours);
    QCOMPARE(unnamed->palette(), before);
    // A child widget inherits its parent's palette, so the inner label shows the new text colour
    // as well. The unset WA_SetPalette below tells that inheritance from a palette assigned to the
    // label itself.
    QCOMPARE(inner->palette().color(QPalette::WindowText), first->palette().color(QPalette::WindowText));
    QVERIFY(!inner->testAttribute(Qt::WA_SetPalette));
    QVERIFY(!helper->testAttribute(Qt::WA_SetPalette));
}

void tst_Theme::eachKindGetsExactlyItsRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint32>("back"); // what "BackColor" reads afterwards
    QTest::addColumn<qint32>("fore"); // what "ForeColor" reads afterwards
    QTest::newRow("check box") << u"check box"_s << colours.back << Unchanged;
    QTest::newRow("group box") << u"group box"_s << colours.back << Unchanged;
    QTest::newRow("text box") << u"text box"_s << colours.textBackground << colours.text;
    QTest::newRow("combo box") << u"combo box"_s << colours.textBackground << colours.text;
    QTest::newRow("label") << u"label"_s << colours.back << colours.text;
    QTest::newRow("list box") << u"list box"_s << colours.textBackground << colours.text;
    QTest::newRow("folder tree") << u"folder tree"_s << Unchanged << Unchanged;
    QTest::newRow("shape") << u"shape"_s << Unchanged << Unchanged;
}

void tst_Theme::eachKindGetsExactlyItsRow()
{
    QFETCH(QString, kind);
    QFETCH(qint32, back);
    QFETCH(qint32, fore);

    QWidget window;
    QWidget *control = makeControl(kind, &window);
    const QPalette before = control->palette();
    // A kind without the property gives an invalid QVariant, which equals the invalid one read
    // afterwards, so such rows need no special case.
    const QVariant backBefore = readProperty(control, "BackColor");
    const QVariant foreBefore = readProperty(control, "ForeColor");

    themeControls(&window, colours);

    QCOMPARE(readProperty(control, "BackColor"), back == Unchanged ? backBefore : QVariant(back));
    QCOMPARE(readProperty(control, "ForeColor"), fore == Unchanged ? foreBefore : QVariant(fore));
    // Where neither property may change, the whole palette is compared, which also catches a
    // colour put into some other role.
    if (back == Unchanged && fore == Unchanged)
        QCOMPARE(control->palette(), before);
    // No control takes the colours of a row that is not its own.
    if (kind != u"label")
        QCOMPARE(control->palette().color(QPalette::WindowText), before.color(QPalette::WindowText));
    // Base is the role that holds a text box's BackColor, so a label must leave it alone.
    if (kind == u"label")
        QCOMPARE(control->palette().color(QPalette::Base), before.color(QPalette::Base));
}

void tst_Theme::windowBackColour()
{
    QVERIFY_THROWS_EXCEPTION(std::exception, setWindowBackColor(nullptr, 0));

    // A window without controls gets its background and nothing else.
    QWidget window;
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    setWindowBackColor(&window, 0x00336699);
    themeControls(&window, colours);
    QCOMPARE(window.palette().color(QPalette::Window), QColor(0x99, 0x66, 0x33));
    QVERIFY(window.autoFillBackground());

    // A window whose background cannot be written fails the call.
    ReadOnlyBackWindow fixed;
    QVERIFY_THROWS_EXCEPTION(std::exception, setWindowBackColor(&fixed, 0));
}

void tst_Theme::assignmentsAControlDoesNotTakeAreRefused()
{
    QWidget window;
    auto *label = new QLabel(&window);
    const QPalette before = label->palette();

    QVERIFY(!assignProperty(label, "Gradient", 1.1));  // no such property
    QVERIFY(!assignProperty(label, "Highlight", 255)); // a colour this kind does not have
    QVERIFY(!assignProperty(label, "width", 5));       // declared, but read-only
    QVERIFY(!assignProperty(label, "BackColor", u"red"_s));
    QVERIFY(!readProperty(label, "Gradient").isValid());
    QCOMPARE(label->palette(), before);
    // QObject::setProperty adds a dynamic property when the name is not declared, so a refused
    // assignment must not have left one behind.
    QVERIFY(label->dynamicPropertyNames().isEmpty());

    QVERIFY(assignProperty(label, "ForeColor", 0x0000FF));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// The top byte is dropped on the way into the palette: 0x7F123456 reads back as 0x123456, on a
// control and on a window alike.
void tst_Theme::highBitsAreNotShown()
{
    QWidget window;
    auto *text = new QLineEdit(&window);
    QVERIFY(assignProperty(text, "BackColor", qint32(0x7F123456)));
    QCOMPARE(readProperty(text, "BackColor"), QVariant(0x123456));
    QCOMPARE(text->palette().color(QPalette::Base), QColor(0x56, 0x34, 0x12));

    setWindowBackColor(&window, qint32(0x01ABCDEF));
    QCOMPARE(rgbValueFromColor(window.palette().color(QPalette::Window)), 0xABCDEF);
}

QTEST_MAIN(tst_Theme)
#include "tst_theme.moc"
