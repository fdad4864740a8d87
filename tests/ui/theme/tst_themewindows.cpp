/*
 * Runs the real main window and dialog against a recording host and checks which colours end up
 * where. The host answers five pen reads, Form1 stores the answers in its fields, and a walk over
 * the window's controls then hands them out; loading the main window also colours its tree, band
 * and buttons. The tests load the window with a first set of colours and often switch the host to
 * a second set, so that each control tells by its colour which step last reached it. Form1 and the
 * host are shared through global access, so init and cleanup set them up and take them down around
 * every test.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "host/host.h"
#include "support/formcontrols.h"
#include "support/recordinghost.h"
#include "ui/controls/band.h"
#include "ui/controls/hprop.h"
#include "ui/controls/zqbutton.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/prompts/genericoptions.h"
#include "ui/theme/theme.h"

using namespace Qt::StringLiterals;

namespace {

// Two rounds of unusual host colours. The first background has bit 24 set, the second
// outline too: fields and declared properties keep such a value whole, what is painted
// shows its low 24 bits.
const InterfaceColours first{.back = 0x01C0A080,
                             .text = 0x00102A3B,
                             .textBackground = 0x00F4E8D2,
                             .outline = 0x00365C82,
                             .trim = 0x00A0D021};
// Every field differs from its counterpart in the first set, so a control that kept its old colour
// cannot pass for one that was coloured again.
const InterfaceColours second{.back = 0x00203040,
                              .text = 0x00E1E2E3,
                              .textBackground = 0x00151617,
                              .outline = 0x01C8B8A8,
                              .trim = 0x00E0C0A3};

// Trim and background of the first round mixed half and half, worked out by hand: red
// (0x21 + 0x80) / 2 = 80.5 goes to the even 80, green (0xD0 + 0xA0) / 2 = 184, blue
// (0xA0 + 0xC0) / 2 = 176.
constexpr qint32 firstBandFill = 80 | 184 << 8 | 176 << 16;

// The order in which the pens must be read. It is not the order of the fields in InterfaceColours:
// the outline is read second but stands fourth there.
const QStringList penOrder{u"background"_s, u"outline"_s, u"text"_s, u"textbackground"_s, u"trim"_s};

// Sets only what the host will answer from now on. Windows already coloured change when something
// reads the pens again.
void setPens(RecordingHost &host, const InterfaceColours &c)
{
    host.setPen(u"background"_s, c.back);
    host.setPen(u"outline"_s, c.outline);
    host.setPen(u"text"_s, c.text);
    host.setPen(u"textbackground"_s, c.textBackground);
    host.setPen(u"trim"_s, c.trim);
}

// What a palette gives back for a colour: 0x01C0A080 becomes 0xC0A080.
qint32 shown(qint32 colour)
{
    return colour & 0xFFFFFF;
}

// Must list the colours in the same order as fieldsOf, since the tests compare the two lists
// position by position.
QList<qint32> fields(const Form1 &form)
{
    return {form.MYBackColor, form.MyTextColor, form.MyTextBackgroundColor, form.MyOutlineColor,
            form.MyTrimColor};
}

QList<qint32> fieldsOf(const InterfaceColours &c)
{
    return {c.back, c.text, c.textBackground, c.outline, c.trim};
}

// One colour or number a control should show, read back by property name.
struct Expected {
    QString control; // empty: the window itself
    const char *property;
    QVariant value;
};

// Doubles are written in decimal and everything else as hex, so 1.1 reads "1.1" and 0xEEEEEE reads
// "0xeeeeee". An invalid value becomes "(none)", which keeps it apart from black, "0x0".
QString describe(const QString &control, const char *property, const QVariant &value)
{
    const QString shownValue = value.typeId() == QMetaType::Double
                                   ? QString::number(value.toDouble())
                                   : u"0x"_s + QString::number(value.toUInt(), 16);
    return u"%1.%2 = %3"_s.arg(control, QString::fromLatin1(property),
                               value.isValid() ? shownValue : u"(none)"_s);
}

// Reads every expected property of `window` and its controls; the expectations as text and
// what the window really shows, in the same order, for one comparison that names the culprit.
std::pair<QStringList, QStringList> compare(const QWidget *window, const QList<Expected> &expected)
{
    QStringList actual, wanted;
    for (const Expected &e : expected) {
        // Looks at direct children only, so a control of the same name deeper down cannot stand in
        // for a missing one.
        const QWidget *control = e.control.isEmpty()
                                     ? window
                                     : window->findChild<QWidget *>(e.control, Qt::FindDirectChildrenOnly);
        // A control that is not found gives "(none)" instead of a crash, and the failed comparison
        // then names it.
        const QVariant value = control ? readProperty(control, e.property) : QVariant();
        actual << describe(e.control, e.property, value);
        wanted << describe(e.control, e.property, e.value);
    }
    return {actual, wanted};
}

// What the walk over the main window's controls leaves.
QList<Expected> mainWindowWalk(const InterfaceColours &c)
{
    // The window keeps its declared BackColor whole, while Check1 reads its colour from the
    // palette: with the first set they give 0x01C0A080 and 0xC0A080.
    QList<Expected> e{{{}, "BackColor", c.back}, {u"Check1"_s, "BackColor", shown(c.back)}};
    for (const QString &box : {u"Text1"_s, u"Text2"_s, u"Pattern1"_s, u"file1"_s, u"List1"_s, u"List2"_s})
        e += {{box, "BackColor", shown(c.textBackground)}, {box, "ForeColor", shown(c.text)}};
    for (int n = 1; n <= 6; ++n)
        e += {{u"Label%1"_s.arg(n), "ForeColor", shown(c.text)},
              {u"Label%1"_s.arg(n), "BackColor", shown(c.back)}};
    return e;
}

// What the load's own colour steps leave: the tree, the band and the buttons.
QList<Expected> mainWindowLoadSteps(const InterfaceColours &c, qint32 bandFill, qint32 browseBackdrop)
{
    // The band's fill and the outline are expected whole, the tree's colours masked. zq_button3
    // takes the band's fill on its face only; its backdrop must still be what the caller read
    // before the load.
    return {
        {u"Dir1"_s, "BackColor", shown(c.textBackground)},
        {u"Dir1"_s, "ForeColor", shown(c.text)},
        {u"Shape1"_s, "BackColor", bandFill},
        {u"Shape1"_s, "BorderColor", c.outline},
        {u"zq_button1"_s, "BackdropColor", bandFill},
        {u"zq_button2"_s, "BackdropColor", bandFill},
        {u"zq_button5"_s, "BackdropColor", bandFill},
        {u"zq_button1"_s, "FaceColor", bandFill},
        {u"zq_button2"_s, "FaceColor", bandFill},
        {u"zq_button5"_s, "FaceColor", bandFill},
        {u"zq_button3"_s, "FaceColor", bandFill},
        {u"zq_button3"_s, "BackdropColor", browseBackdrop},
    };
}

QList<Expected> dialogColours(const InterfaceColours &c)
{
    QList<Expected> e{{{}, "BackColor", c.back}};
    for (const QString &button : {u"Command1"_s, u"Command2"_s})
        e += {{button, "Highlight", c.outline},
              {button, "Shadow", c.outline},
              {button, "BackColor", c.back},
              {button, "Gradient", 1.1}};
    // The slider's ForeColor is a fixed 0xEEEEEE that does not follow the host, while its
    // Highlight and Shadow both take the outline.
    e += {{u"HScroll1"_s, "Gradient", 1.1},
          {u"HScroll1"_s, "BackColor", c.back},
          {u"HScroll1"_s, "ForeColor", 0xEEEEEE},
          {u"HScroll1"_s, "Highlight", c.outline},
          {u"HScroll1"_s, "Shadow", c.outline}};
    for (const QString &label : {u"Label1"_s, u"Label2"_s})
        e += {{label, "ForeColor", shown(c.text)}, {label, "BackColor", shown(c.back)}};
    return e;
}

// A macro and not a function, because QCOMPARE returns from the function it stands in: here that
// ends the test itself and reports the test's own line. The block keeps the two names local, so
// one test can use it several times.
#define COMPARE_COLOURS(window, expected)                                                                    \
    do {                                                                                                     \
        const auto [actual, wanted] = compare(window, expected);                                             \
        QCOMPARE(actual, wanted);                                                                            \
    } while (false)

// Finds the dialog while its constructor is still running. The cast succeeds only once
// construction has reached GenericOptions itself, since until then the object reports a base
// class. A null result means that the main window is the one loading.
GenericOptions *dialogBeingBuilt()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<GenericOptions *>(widget))
            return dialog;
    return nullptr;
}

} // namespace

// Stand-ins for the dialog's slider and push-button that record each assignment and call
// in the order it reaches them. The slider has no settable "Highlight", the button no
// settable "Shadow": the rest of their rows must reach them all the same.
class RecordingSlider : public HProp {
    Q_OBJECT
    Q_PROPERTY(double Gradient READ gradient WRITE recordGradient)
    Q_PROPERTY(int BackColor READ backColor WRITE recordBackColor)
    Q_PROPERTY(int ForeColor READ foreColor WRITE recordForeColor)
    Q_PROPERTY(int Highlight READ highlight)
    Q_PROPERTY(int Shadow READ shadow WRITE recordShadow)

public:
    using HProp::HProp;
    QStringList steps;

    // The setters only note the call and do not pass the value on to HProp. They are reached
    // because Qt looks a property name up from the most derived class, so these declarations hide
    // inherited ones of the same name.
    void recordGradient(double g) { steps << describe({}, "Gradient", g); }
    void recordBackColor(int c) { steps << describe({}, "BackColor", c); }
    void recordForeColor(int c) { steps << describe({}, "ForeColor", c); }
    void recordShadow(int c) { steps << describe({}, "Shadow", c); }
    // Q_INVOKABLE lets the method be called by name through the meta-object.
    Q_INVOKABLE void Refresh() { steps << u"Refresh"_s; }
};

class RecordingButton : public ZqButton {
    Q_OBJECT
    Q_PROPERTY(int Shadow READ shadow)
    Q_PROPERTY(int Highlight READ highlight WRITE recordHighlight)
    Q_PROPERTY(int BackColor READ backColor WRITE recordBackColor)
    Q_PROPERTY(double Gradient READ gradient WRITE recordGradient)

public:
    using ZqButton::ZqButton;
    QStringList steps;

    // The empty control name leaves just the property: the first outline is noted as ".Highlight =
    // 0x365c82", the same text that the test builds for comparison.
    void recordHighlight(int c) { steps << describe({}, "Highlight", c); }
    void recordBackColor(int c) { steps << describe({}, "BackColor", c); }
    void recordGradient(double g) { steps << describe({}, "Gradient", g); }
};

class tst_ThemeWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachLoadStartsFromTheDesign();
    void penReadsInOrderEachStoredBeforeTheNext();
    void mainWindowTakesTheHostColours();
    void paintedColoursAreTheLow24Bits();
    void walkLeavesTreeBandAndButtonsAlone();
    void dialogTakesNewColoursAndLeavesTheMainWindow();
    void controlLackingAPropertyGetsTheRestOfItsRow();
    void failingPenReadEndsTheCall_data();
    void failingPenReadEndsTheCall();
    void noHostNoColours();
    void dialogWhoseColoursFailIsNotLeftLoaded();

private:
    Form1 &loadMainWindow();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
    // Does not own the host, which was handed to setHostApp. It is cleared wherever releaseHostApp
    // is called, so that it does not outlast the host.
    RecordingHost *m_host = nullptr;
    // The backdrop of zq_button3 as it was before the load, for comparison afterwards.
    qint32 m_browseBackdrop = 0;
};

void tst_ThemeWindows::init()
{
    // The main window lists its starting folder; give it an empty one.
    m_dir = std::make_unique<QTemporaryDir>();
    // Saved before the change of folder, so that cleanup can go back.
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    auto host = std::make_unique<RecordingHost>();
    // The plain pointer has to be taken before the move below empties the unique_ptr.
    m_host = host.get();
    setPens(*m_host, first);
    setHostApp(std::move(host));
}

void tst_ThemeWindows::cleanup()
{
    // The window goes before the host it reads from. After noHostNoColours the host is released
    // here for a second time.
    Form1::unload();
    releaseHostApp();
    m_host = nullptr;
    // Leaves the temporary folder before the next init replaces m_dir, which deletes that folder.
    QDir::setCurrent(m_savedCurrent);
}

Form1 &tst_ThemeWindows::loadMainWindow()
{
    Form1 &form = Form1::instance();
    // Must be read before show(), because the load that show() starts colours the buttons.
    m_browseBackdrop = ui(form).zq_button3->backdropColor();
    form.show(); // the first show loads it
    return form;
}

void tst_ThemeWindows::eachLoadStartsFromTheDesign()
{
    QStringList atFirstRead;
    // Runs on each host call, but takes its snapshot only while the list is empty, and so at the
    // first call after each clear.
    m_host->onCall = [&](const HostCall &) {
        if (!atFirstRead.isEmpty())
            return;
        // The dialog is looked for first, because Form1 exists during the dialog's load too and
        // would otherwise be recorded in its place.
        if (GenericOptions *dialog = dialogBeingBuilt()) {
            atFirstRead << describe(u"GenericOptions"_s, "BackColor", dialog->backColor())
                        << describe(u"HScroll1"_s, "BackColor", dialog->HScroll1->backColor())
                        << describe(u"HScroll1"_s, "ForeColor", dialog->HScroll1->foreColor());
            return;
        }
        const Form1 &form = Form1::instance();
        atFirstRead << describe(u"Form1"_s, "BackColor", form.backColor())
                    << describe(u"Shape1"_s, "BackColor", ui(form).Shape1->backColor())
                    << describe(u"Shape1"_s, "BorderColor", ui(form).Shape1->borderColor())
                    << describe(u"zq_button1"_s, "FaceColor", ui(form).zq_button1->faceColor());
        for (qint32 field : fields(form))
            atFirstRead << describe(u"Form1"_s, "field", field);
    };
    loadMainWindow();
    QCOMPARE(atFirstRead,
             (QStringList{u"Form1.BackColor = 0xf0dcd4"_s, u"Shape1.BackColor = 0xd1ccc2"_s,
                          u"Shape1.BorderColor = 0xff8080"_s, u"zq_button1.FaceColor = 0xe0e0e0"_s,
                          u"Form1.field = 0x0"_s, u"Form1.field = 0x0"_s, u"Form1.field = 0x0"_s,
                          u"Form1.field = 0x0"_s, u"Form1.field = 0x0"_s}));

    // Emptying the list makes the hook record again, this time at the dialog's first read.
    atFirstRead.clear();
    // Constructing the dialog is enough to make it read the pens; it is not shown here.
    GenericOptions dialog(&Form1::instance());
    QCOMPARE(atFirstRead,
             (QStringList{u"GenericOptions.BackColor = 0x9e958f"_s, u"HScroll1.BackColor = 0x9e958f"_s,
                          u"HScroll1.ForeColor = 0xffffff"_s}));
}

void tst_ThemeWindows::penReadsInOrderEachStoredBeforeTheNext()
{
    // The fields as they stand when each read is made.
    QList<QList<qint32>> atEachRead;
    // The hook sees the fields before the answer to the current read is stored, so the first
    // snapshot holds only zeros.
    m_host->onCall = [&](const HostCall &) { atEachRead << fields(Form1::instance()); };
    const Form1 &form = loadMainWindow();

    // The load makes these five host calls and no others. The tests that count calls up to a
    // failure rely on that number.
    QCOMPARE(m_host->callNames(), QStringList(5, u"Crv_GetInterfacePen"_s));
    QCOMPARE(m_host->firstArguments(u"Crv_GetInterfacePen"_s),
             QVariantList(penOrder.begin(), penOrder.end()));
    const QList<qint32> none{0, 0, 0, 0, 0};
    // The columns follow fields(), not the reading order, so the outline from the second read
    // appears in the fourth place of the third snapshot.
    QCOMPARE(atEachRead, (QList<QList<qint32>>{
                             none,
                             {first.back, 0, 0, 0, 0},
                             {first.back, 0, 0, first.outline, 0},
                             {first.back, first.text, 0, first.outline, 0},
                             {first.back, first.text, first.textBackground, first.outline, 0},
                         }));
    QCOMPARE(fields(form), fieldsOf(first));
}

void tst_ThemeWindows::mainWindowTakesTheHostColours()
{
    Form1 &form = loadMainWindow();
    QCOMPARE(form.MYBackColor, 0x01C0A080); // bit 24 and all, as the host gave it
    QCOMPARE(fields(form), fieldsOf(first));
    COMPARE_COLOURS(&form, mainWindowWalk(first));
    COMPARE_COLOURS(&form, mainWindowLoadSteps(first, firstBandFill, m_browseBackdrop));
    // The image is no kind the walk colours, and no step touches it.
    QVERIFY(!ui(form).Image1->testAttribute(Qt::WA_SetPalette));
}

void tst_ThemeWindows::paintedColoursAreTheLow24Bits()
{
    Form1 &form = loadMainWindow();
    // Rendered pixels show what the properties cannot, since the window's BackColor still carries
    // bit 24. Red is the low byte, so 0x01C0A080 is painted as 0x80, 0xA0, 0xC0.
    const QImage image = form.grab().toImage();
    QCOMPARE(image.pixelColor(300, 327), QColor(0x80, 0xA0, 0xC0)); // the bare window
    QCOMPARE(image.pixelColor(150, 450), QColor(80, 184, 176));     // the band
    QCOMPARE(image.pixelColor(0, 434), QColor(0x82, 0x5C, 0x36));   // its border
}

void tst_ThemeWindows::walkLeavesTreeBandAndButtonsAlone()
{
    Form1 &form = loadMainWindow();
    setPens(*m_host, second);
    // Calls the walk directly, without loading the window again. The fields and the walked
    // controls must take the second set, while the tree, band and buttons keep what the load gave
    // them.
    form.PrefsCallback(&form);

    QCOMPARE(fields(form), fieldsOf(second));
    COMPARE_COLOURS(&form, mainWindowWalk(second));
    COMPARE_COLOURS(&form, mainWindowLoadSteps(first, firstBandFill, m_browseBackdrop));
}

void tst_ThemeWindows::dialogTakesNewColoursAndLeavesTheMainWindow()
{
    Form1 &form = loadMainWindow();
    setPens(*m_host, second);
    // Forgets the calls made by the main window's load, so that the arguments checked below are
    // the dialog's own. The pens just set stay in force.
    m_host->clear();
    GenericOptions dialog(&form);

    QCOMPARE(m_host->firstArguments(u"Crv_GetInterfacePen"_s),
             QVariantList(penOrder.begin(), penOrder.end()));
    // The dialog's load writes to the fields of Form1, so these hold the second set although the
    // main window's controls still show the first.
    QCOMPARE(fields(form), fieldsOf(second));
    COMPARE_COLOURS(&dialog, dialogColours(second));
    // This matches none of the host's colours in either set, so the line did not take one of them
    // over.
    QCOMPARE(dialog.Line1->palette().color(QPalette::Window), QColor(89, 89, 102));
    COMPARE_COLOURS(&form, mainWindowWalk(first));
    COMPARE_COLOURS(&form, mainWindowLoadSteps(first, firstBandFill, m_browseBackdrop));
}

void tst_ThemeWindows::controlLackingAPropertyGetsTheRestOfItsRow()
{
    // A plain QDialog with two controls under the names the real dialog uses, so the callback is
    // tested apart from GenericOptions.
    QDialog window;
    auto *slider = new RecordingSlider(&window);
    slider->setObjectName(u"HScroll1"_s);
    auto *button = new RecordingButton(&window);
    button->setObjectName(u"Command1"_s);
    Form1::instance().PrefsCallback(&window);

    // The slider cannot take its Highlight, yet Shadow still arrives and Refresh still comes last.
    QCOMPARE(slider->steps, (QStringList{describe({}, "Gradient", 1.1), describe({}, "BackColor", first.back),
                                         describe({}, "ForeColor", 0xEEEEEE),
                                         describe({}, "Shadow", first.outline), u"Refresh"_s}));
    QCOMPARE(button->steps,
             (QStringList{describe({}, "Highlight", first.outline), describe({}, "BackColor", first.back),
                          describe({}, "Gradient", 1.1)}));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(0x80, 0xA0, 0xC0));
}

void tst_ThemeWindows::failingPenReadEndsTheCall_data()
{
    // The rows take the first, a middle and the last read, so the fields end up all old, mixed,
    // and all new but one.
    QTest::addColumn<int>("failing"); // which of the five reads throws, from 1
    QTest::newRow("background") << 1;
    QTest::newRow("text") << 3;
    QTest::newRow("trim") << 5;
}

void tst_ThemeWindows::failingPenReadEndsTheCall()
{
    QFETCH(int, failing);
    Form1 &form = loadMainWindow();
    setPens(*m_host, second);
    // The load has already made five reads, so with failing = 3 the eighth call throws, which is
    // the third read of the callback.
    m_host->throwOn(u"Crv_GetInterfacePen"_s, 5 + failing);

    QVERIFY_THROWS_EXCEPTION(std::exception, form.PrefsCallback(&form));

    // In reading order, the fields read before the failure hold the new colours.
    const QList<qint32> firstInOrder{first.back, first.outline, first.text, first.textBackground, first.trim};
    const QList<qint32> secondInOrder{second.back, second.outline, second.text, second.textBackground,
                                      second.trim};
    const QList<qint32> inOrder{form.MYBackColor, form.MyOutlineColor, form.MyTextColor,
                                form.MyTextBackgroundColor, form.MyTrimColor};
    // With failing = 3 the first two entries, background and outline, come from the second set,
    // and text, text background and trim from the first.
    QCOMPARE(inOrder, secondInOrder.first(failing - 1) + firstInOrder.sliced(failing - 1));
    // The read that throws is counted too, and none may follow it.
    QCOMPARE(m_host->callsNamed(u"Crv_GetInterfacePen"_s).size(), 5 + failing);
    // Nothing was coloured.
    COMPARE_COLOURS(&form, mainWindowWalk(first));
}

void tst_ThemeWindows::noHostNoColours()
{
    releaseHostApp();
    m_host = nullptr;
    QWidget window;
    QVERIFY_THROWS_EXCEPTION(std::exception, Form1::instance().PrefsCallback(&window));
    // The form is new in this test, so zeros show that nothing was stored before the exception.
    QCOMPARE(fields(Form1::instance()), QList<qint32>(5, 0));
    // The attribute is set when a widget is given a palette of its own, so this shows that the
    // window was left uncoloured.
    QVERIFY(!window.testAttribute(Qt::WA_SetPalette));
}

void tst_ThemeWindows::dialogWhoseColoursFailIsNotLeftLoaded()
{
    Form1 &form = loadMainWindow();
    // Five reads belong to the main window's load, so the seventh call is the dialog's second read
    // and the exception leaves its constructor halfway through the pens.
    m_host->throwOn(u"Crv_GetInterfacePen"_s, 7);
    QVERIFY_THROWS_EXCEPTION(std::exception, GenericOptions dialog(&form));
    // An object whose constructor throws never comes into being, so loaded() must not go on
    // pointing at it.
    QCOMPARE(GenericOptions::loaded(), nullptr);
    Form1::unload(); // unloads the value dialog first, if one were loaded
    QVERIFY(!Form1::isLoaded());
}

QTEST_MAIN(tst_ThemeWindows)
#include "tst_themewindows.moc"
