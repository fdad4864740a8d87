/*
 * Tests the resize dialog in two ways: built directly and typed into, to see when Ok is enabled
 * and what Enter does, and opened by promptOperationArgument for the -resize row, to see which
 * argument its answers become. In the second way a ModalScript has to be in place before the call,
 * since the call waits for the dialog. Both use the main window as parent, so the host is
 * installed before the tests and released after the window is unloaded.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include "engine/commands/resizegeometry.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"
#include "ui/controls/zqbutton.h"
#include "ui/mainwindow/form1.h"
#include "ui/prompts/operationprompt.h"
#include "ui/prompts/resizeprompt.h"

using namespace Qt::StringLiterals;

// The resize row's prompt: one dialog for both sizes, "Ok" only for answers that make a
// geometry, and the geometry as the row's argument.
class tst_ResizePrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void okOnlyForGoodAnswers_data();
    void okOnlyForGoodAnswers();
    void answeredThroughTheRow_data();
    void answeredThroughTheRow();
    void enterWithBadAnswersKeepsItOpen();
};

void tst_ResizePrompt::initTestCase()
{
    auto host = std::make_unique<RecordingHost>();
    host->setOtherPens(0x00806040);
    setHostApp(std::move(host));
}

void tst_ResizePrompt::cleanupTestCase()
{
    Form1::unload();
    releaseHostApp();
}

void tst_ResizePrompt::okOnlyForGoodAnswers_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("onlyShrink");
    QTest::addColumn<bool>("ok");
    // One size is enough; the other may stay empty.
    QTest::newRow("width alone") << u"1920"_s << QString() << true << true;
    QTest::newRow("height alone") << QString() << u"1080"_s << true << true;
    QTest::newRow("percentage") << u"50%"_s << QString() << true << true;
    QTest::newRow("nothing") << QString() << QString() << true << false;
    QTest::newRow("zero") << u"0"_s << QString() << true << false;
    QTest::newRow("negative") << u"-5"_s << QString() << true << false;
    QTest::newRow("letters") << QString() << u"abc"_s << true << false;
    // Pixels for one side and a percentage for the other make no geometry here, though each is
    // good alone.
    QTest::newRow("pixels and percentage") << u"1920"_s << u"50%"_s << true << false;
    // This row and the next differ only in the check box: 200% is refused while only shrinking is
    // allowed and accepted without it.
    QTest::newRow("enlarging percentage, only shrink") << u"200%"_s << QString() << true << false;
    QTest::newRow("enlarging percentage") << u"200%"_s << QString() << false << true;
}

void tst_ResizePrompt::okOnlyForGoodAnswers()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, onlyShrink);
    QFETCH(bool, ok);
    ResizePrompt prompt(&Form1::instance(), u"Resize"_s, u"Fit the image"_s);
    QVERIFY(prompt.Check1->isChecked()); // checked until the user says otherwise
    QVERIFY(!prompt.Command1->isEnabled());
    QVERIFY(prompt.Label5->text().isEmpty()); // nothing typed yet needs no reproach
    prompt.show();
    const QSize size = prompt.size();
    QTest::keyClicks(prompt.Text1, width);
    QTest::keyClicks(prompt.Text2, height);
    // Set after the typing, so Ok has to follow the check box as well as the text: 200% is refused
    // until the box is cleared here.
    prompt.Check1->setChecked(onlyShrink);
    QCOMPARE(prompt.Command1->isEnabled(), ok);
    // A reason is shown just when something was typed and Ok is off. With both boxes empty Ok is
    // off too, but no reason appears.
    QCOMPARE(prompt.Label5->text().isEmpty(), ok || (width.isEmpty() && height.isEmpty()));
    // Applies any pending layout at once; otherwise the size could match only because the layout
    // had not run yet.
    prompt.layout()->activate();
    QCOMPARE(prompt.size(), size); // a reason shown or gone moves nothing
}

void tst_ResizePrompt::answeredThroughTheRow_data()
{
    QTest::addColumn<ModalScript::Action>("answer");
    QTest::addColumn<QString>("text"); // empty: no argument
    // Only shrinking adds the > to the geometry, and a width alone keeps its x: 1920 becomes
    // 1920x>.
    QTest::newRow("width, only shrink")
        << ModalScript::resizeTo(u"1920"_s, QString()) << u"-resize \"1920x>\""_s;
    QTest::newRow("both, any size") << ModalScript::resizeTo(u"640"_s, u"480"_s, false)
                                    << u"-resize \"640x480\""_s;
    // A percentage carries neither x nor >, though this row leaves the third argument at its
    // default like the first.
    QTest::newRow("percentage") << ModalScript::resizeTo(u"50%"_s, QString()) << u"-resize \"50%\""_s;
    QTest::newRow("cancelled") << ModalScript::cancelResize() << QString();
    QTest::newRow("closed") << ModalScript::Action([](QWidget *modal) { modal->close(); }) << QString();
}

void tst_ResizePrompt::answeredThroughTheRow()
{
    QFETCH(ModalScript::Action, answer);
    QFETCH(QString, text);
    ModalScript modals({answer});
    const std::optional<OperationArgument> argument =
        promptOperationArgument(u"-resize"_s, &Form1::instance());
    // Exactly one dialog serves both sizes, and cancelled rows have to show it too.
    QCOMPARE(modals.seen().size(), 1);
    QCOMPARE(modals.seen().first().kind, u"resize"_s);
    QCOMPARE(modals.seen().first().title, u"Resize"_s);
    QCOMPARE(bool(argument), !text.isEmpty());
    if (argument) {
        // This comparison has to come first, as the next one strips the quotes from text in place:
        // -resize "1920x>" becomes the two arguments -resize and 1920x>.
        QCOMPARE(argument->text, text);
        // The logged text quotes the geometry; the converter gets it bare, as one argument.
        QCOMPARE(argument->arguments, text.remove(u'"').split(u' '));
    }
}

void tst_ResizePrompt::enterWithBadAnswersKeepsItOpen()
{
    ResizePrompt prompt(&Form1::instance(), u"Resize"_s, u"Fit the image"_s);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    QTest::keyClicks(prompt.Text1, u"abc"_s);
    QTest::keyClick(prompt.Text1, Qt::Key_Return);
    QVERIFY(prompt.isVisible());
    // A dialog's result is Rejected from the start, so this shows that Enter did not accept; that
    // the dialog stayed open is shown by its visibility.
    QCOMPARE(prompt.result(), int(QDialog::Rejected));
    // Replaces the abc, where typing more keys would only add to it.
    prompt.Text1->setText(u"100"_s);
    QTest::keyClick(prompt.Text1, Qt::Key_Return);
    QVERIFY(!prompt.isVisible());
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
}

QTEST_MAIN(tst_ResizePrompt)
#include "tst_resizeprompt.moc"
