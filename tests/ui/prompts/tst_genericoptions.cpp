/*
 * Checks the slider dialog behind Form1's GetGenericValue(): its design, the ways to accept or
 * cancel it, and the fit of its captions. The call blocks while the dialog is open, so a test
 * first makes a ModalScript whose action works on the dialog and closes it, and reads the results
 * once the call has returned. Accepting returns the slider's value and stores it in GenericValue;
 * cancelling, closing or unloading returns -1 and leaves GenericValue as it was. GenericValue and
 * DialogResult outlive a call, so init() resets both before each test.
 */
#include "support/modalscript.h"
#include "support/recordinghost.h"

#include "engine/commands/catalogue.h"
#include "ui/controls/hprop.h"
#include "ui/controls/zqbutton.h"
#include "ui/mainwindow/form1.h"
#include "ui/prompts/genericoptions.h"

#include <QLabel>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The one colour the host answers for every pen.
constexpr qint32 Pen = 0x00806040;

// What the dialog showed when it opened.
struct Seen {
    QString caption, frameCaption, label1;
    int min = 0, max = 0, value = 0;
    QString focus;
    bool parentIsMainWindow = false;
};

// Null for a window of another class. look() allows for that; the press helpers expect the right
// dialog.
GenericOptions *asDialog(QWidget *modal)
{
    return qobject_cast<GenericOptions *>(modal);
}

// Wraps an action so that the dialog is recorded first, since "then" usually closes it. "seen" is
// held by reference and has to outlive the script, while "then" is copied into the action.
ModalScript::Action look(Seen &seen, const ModalScript::Action &then)
{
    return [&seen, then](QWidget *modal) {
        if (GenericOptions *dialog = asDialog(modal)) {
            seen = {dialog->windowTitle(),
                    dialog->Label2->text(),
                    dialog->Label1->text(),
                    dialog->HScroll1->minimum(),
                    dialog->HScroll1->maximum(),
                    dialog->HScroll1->value(),
                    dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(),
                    dialog->parentWidget() == &Form1::instance()};
        }
        then(modal);
    };
}

void pressOk(QWidget *modal)
{
    asDialog(modal)->Command1->click();
}

void pressCancel(QWidget *modal)
{
    asDialog(modal)->Command2->click();
}

// The range is 1 to 100 and the start 2; the results expected in the tests below are counted from
// these numbers.
qint32 askBlur()
{
    return Form1::instance().GetGenericValue(u"Blur"_s, u"Blur the image"_s, qint16(1), qint16(100),
                                             qint16(2));
}

} // namespace

class tst_GenericOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void design();
    void okWithoutTouching();
    void okAfterMovingTo40();
    void cancelKeepsGenericValue();
    void closeBoxCountsAsCancel_data();
    void closeBoxCountsAsCancel();
    void keyboard_data();
    void keyboard();
    void twoCallsShowOnlyTheirOwn();
    void label1FollowsScrollAndChange();
    void unloadFromOutside();
    void everyFrameCaptionFitsAboveTheSlider();
};

void tst_GenericOptions::initTestCase()
{
    auto host = std::make_unique<RecordingHost>();
    // Set while the host is still in hand: the move below leaves this pointer empty.
    host->setOtherPens(Pen);
    setHostApp(std::move(host));
}

void tst_GenericOptions::cleanupTestCase()
{
    Form1::unload();
    releaseHostApp();
}

void tst_GenericOptions::init()
{
    GenericValue = 0;
    DialogResult = 0;
}

void tst_GenericOptions::design()
{
    // Built on the stack and never shown, so what is checked is the state the constructor leaves,
    // before a call fills in its captions and range.
    GenericOptions dialog;
    QCOMPARE(dialog.windowTitle(), u"Options"_s);
    QCOMPARE(dialog.size(), QSize(191, 90));
    // Equal limits mean that the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.font().family(), u"Arial"_s);
    QCOMPARE(dialog.font().pointSizeF(), 8.25);
    // The load has already replaced the designed background with the host's.
    QCOMPARE(dialog.backColor(), Pen);

    // Places are relative to the parent, and the controls are found by object name, so the names
    // must stay as they are. Line1 begins at -2 and is 260 wide, so it runs past both edges of the
    // 191 wide dialog.
    const QList<std::pair<QString, QRect>> places = {
        {u"Label2"_s, {18, 8, 141, 17}},  {u"HScroll1"_s, {17, 29, 141, 18}},
        {u"Label1"_s, {160, 30, 25, 17}}, {u"Line1"_s, {-2, 61, 260, 1}},
        {u"Command1"_s, {2, 66, 71, 21}}, {u"Command2"_s, {118, 66, 71, 21}},
    };
    for (const auto &[name, place] : places) {
        const QWidget *control = dialog.findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), place);
    }
    QCOMPARE(dialog.Label2->text(), QString());
    QCOMPARE(dialog.Label1->text(), QString());
    // The designed maximum, which stands until a call sets its own range.
    QCOMPARE(dialog.HScroll1->maximum(), 255);
    QCOMPARE(dialog.HScroll1->backColor(), Pen);
    QCOMPARE(dialog.HScroll1->foreColor(), 0xEEEEEE);
    QCOMPARE(dialog.Line1->palette().color(QPalette::Window), QColor(89, 89, 102));
    QCOMPARE(dialog.Command1->text(), u"Ok"_s);
    QCOMPARE(dialog.Command2->text(), u"Cancel"_s);
}

void tst_GenericOptions::okWithoutTouching()
{
    Seen seen;
    ModalScript answers({look(seen, pressOk)});
    QCOMPARE(askBlur(), 2);
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(seen.caption, u"Blur"_s);
    QCOMPARE(seen.frameCaption, u"Blur the image"_s);
    QCOMPARE((QList<int>{seen.min, seen.max, seen.value}), (QList<int>{1, 100, 2}));
    // The start value is shown at once, although the slider has not moved and so reported no
    // change.
    QCOMPARE(seen.label1, u"2"_s);
    QCOMPARE(seen.focus, u"HScroll1"_s);
    QVERIFY(seen.parentIsMainWindow);
    QCOMPARE(GenericValue, 2);
    QCOMPARE(DialogResult, qint16(0));
    // The dialog does not outlive the call that opened it.
    QCOMPARE(GenericOptions::loaded(), nullptr);
}

void tst_GenericOptions::okAfterMovingTo40()
{
    ModalScript answers({[](QWidget *modal) {
        HProp *slider = asDialog(modal)->HScroll1;
        // Home goes to the minimum, PageUp adds 10 and Right adds 1: 1 + 3 * 10 + 9 = 40.
        QTest::keyClick(slider, Qt::Key_Home); // 1
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(slider, Qt::Key_PageUp); // 31
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(slider, Qt::Key_Right); // 40
        pressOk(modal);
    }});
    QCOMPARE(askBlur(), 40);
    QCOMPARE(GenericValue, 40);
}

void tst_GenericOptions::cancelKeepsGenericValue()
{
    // A value that no part of this prompt could produce by cancelling, so an overwrite with 0, -1
    // or the start value 2 would show.
    GenericValue = 77;
    ModalScript answers({pressCancel});
    QCOMPARE(askBlur(), -1);
    QCOMPARE(GenericValue, 77);
    QCOMPARE(DialogResult, qint16(-1));
}

void tst_GenericOptions::closeBoxCountsAsCancel_data()
{
    QTest::addColumn<bool>("okBefore");
    // The second row makes sure that an earlier Ok is not remembered: closing the next prompt by
    // its box must still count as a cancel.
    QTest::newRow("first prompt") << false;
    QTest::newRow("after an accepted prompt") << true;
}

void tst_GenericOptions::closeBoxCountsAsCancel()
{
    QFETCH(bool, okBefore);
    if (okBefore) {
        ModalScript answers({pressOk});
        QCOMPARE(askBlur(), 2);
    }
    ModalScript answers({[](QWidget *modal) { modal->close(); }});
    QCOMPARE(askBlur(), -1);
    QCOMPARE(DialogResult, qint16(-1));
    // The accepted prompt left 2 behind and the closed one must not touch it. Without that prompt
    // the 0 from init() remains.
    QCOMPARE(GenericValue, okBefore ? 2 : 0);
}

void tst_GenericOptions::keyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter on the slider") << int(Qt::Key_Return) << u"HScroll1"_s << 3;
    QTest::newRow("keypad Enter on the slider") << int(Qt::Key_Enter) << u"HScroll1"_s << 3;
    QTest::newRow("Escape on the slider") << int(Qt::Key_Escape) << u"HScroll1"_s << -1;
    // The focused button wins over the default one, so Enter here cancels although it accepts from
    // the slider.
    QTest::newRow("Enter on Cancel") << int(Qt::Key_Return) << u"Command2"_s << -1;
    QTest::newRow("space on Ok") << int(Qt::Key_Space) << u"Command1"_s << 3;
}

void tst_GenericOptions::keyboard()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    ModalScript answers({[key, focus](QWidget *modal) {
        // Moved by one first, so that an accepted 3 can be told from the untouched start value.
        QTest::keyClick(asDialog(modal)->HScroll1, Qt::Key_Right); // 2 -> 3
        QWidget *target = modal->findChild<QWidget *>(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
    }});
    // Compares with the "result" column of the current data row.
    QTEST(askBlur(), "result");
}

void tst_GenericOptions::twoCallsShowOnlyTheirOwn()
{
    Seen first, second;
    // The first prompt ends at 100 in a range of 1 to 100. The second has to open with its own
    // captions, at 0 and with a range of 0 to 360, showing nothing of the first.
    ModalScript answers({look(first,
                              [](QWidget *modal) {
                                  modal->setProperty("touched", true);
                                  QTest::keyClick(asDialog(modal)->HScroll1, Qt::Key_End);
                                  pressOk(modal);
                              }),
                         look(second, [](QWidget *modal) {
                             modal->setProperty("seenTouched", modal->property("touched"));
                             pressOk(modal);
                         })});
    QCOMPARE(askBlur(), 100);
    QCOMPARE(Form1::instance().GetGenericValue(u"Rotate"_s, u"Apply Paeth rotation to the image"_s, qint16(0),
                                               qint16(360), qint16(0)),
             0);
    QCOMPARE(answers.answered(), 2);
    QCOMPARE(first.caption, u"Blur"_s);
    QCOMPARE(second.caption, u"Rotate"_s);
    QCOMPARE(second.frameCaption, u"Apply Paeth rotation to the image"_s);
    QCOMPARE((QList<int>{second.min, second.max, second.value}), (QList<int>{0, 360, 0}));
    QCOMPARE(second.label1, u"0"_s);
    QCOMPARE(second.focus, u"HScroll1"_s);
}

void tst_GenericOptions::label1FollowsScrollAndChange()
{
    QStringList duringDrag;
    QString afterRelease, afterKey;
    ModalScript answers({[&](QWidget *modal) {
        GenericOptions *dialog = asDialog(modal);
        HProp *slider = dialog->HScroll1;
        // At the designed width of 141 this leaves 126 pixels of travel. xOf() turns a value into
        // a pixel on it: the minimum 1 gives 1 + 0 + 6 = 7 and the maximum 100 gives 1 + 126 + 6 =
        // 133. These numbers have to agree with the slider's own layout, or the mouse lands beside
        // the value meant.
        const int span = slider->width() - 2 - 13;
        const auto xOf = [&](int value) {
            return 1 + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span) + 6;
        };
        const int y = slider->height() / 2;
        // Pressed where the handle stands now, so that the moves drag it and do not page the
        // slider.
        QTest::mousePress(slider, Qt::LeftButton, {}, {xOf(slider->value()), y});
        for (int value : {20, 50, 80}) {
            QTest::mouseMove(slider, {xOf(value), y});
            // Read while the button is still down: the label has to follow the drag itself and not
            // wait for the release.
            duringDrag << dialog->Label1->text();
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, {xOf(80), y});
        afterRelease = dialog->Label1->text();
        QTest::keyClick(slider, Qt::Key_Left);
        afterKey = dialog->Label1->text();
        pressOk(modal);
    }});
    QCOMPARE(askBlur(), 79);
    QCOMPARE(duringDrag, (QStringList{u"20"_s, u"50"_s, u"80"_s}));
    QCOMPARE(afterRelease, u"80"_s);
    QCOMPARE(afterKey, u"79"_s);
}

void tst_GenericOptions::unloadFromOutside()
{
    GenericValue = 5;
    // The dialog is unloaded from inside its own running call, which still has to return and count
    // as a cancel.
    ModalScript answers({[](QWidget *) { GenericOptions::unloadIfLoaded(); }});
    QCOMPARE(askBlur(), -1);
    QCOMPARE(GenericValue, 5);
    QCOMPARE(GenericOptions::loaded(), nullptr);
    GenericOptions::unloadIfLoaded(); // nothing loaded: does nothing
}

void tst_GenericOptions::everyFrameCaptionFitsAboveTheSlider()
{
    for (const CatalogueRow &row : operationCatalogue()) {
        // Rows with another rule do not ask through this dialog, so their captions need not fit
        // here.
        if (row.rule != OperationRule::Value)
            continue;
        // Stays false if the dialog never opens, so a missing prompt fails the check as well.
        bool fits = false;
        ModalScript answers({[&fits](QWidget *modal) {
            const GenericOptions *dialog = asDialog(modal);
            const QLabel *label = dialog->Label2;
            // heightForWidth() gives the height the wrapped caption needs at the label's width.
            // The label may be placed higher to make room, but not above the dialog's top edge,
            // and its last pixel row has to end before the slider begins.
            fits = label->heightForWidth(label->width()) <= label->height() && label->y() >= 0
                   && label->geometry().bottom() < dialog->HScroll1->y();
            pressOk(modal);
        }});
        // Called without a parent and with the range from the catalogue, so this test does not go
        // through the main window.
        askGenericValue(nullptr, row.windowCaption.toString(), row.frameCaption.toString(), row.min, row.max,
                        row.start);
        // The caption is the failure message, so the row of the catalogue that is too long can be
        // found at once.
        QVERIFY2(fits, qPrintable(row.frameCaption.toString()));
    }
}

QTEST_MAIN(tst_GenericOptions)
#include "tst_genericoptions.moc"
