/*
 * Feeds row texts such as -blur or -density to promptOperationArgument and compares the optional
 * OperationArgument that comes back. The call returns only after its dialogs are answered, so a
 * test first builds a ModalScript from actions made by type or slide. Those actions note what each
 * dialog showed in a string list that the test checks afterwards. Calls go through check, except
 * in the test of the default asker. The host has to be installed before the main window is used
 * and released after the window is unloaded.
 */
#include "engine/commands/qualitywords.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"

#include "ui/controls/hprop.h"
#include "ui/controls/zqbutton.h"
#include "ui/mainwindow/form1.h"
#include "ui/prompts/genericoptions.h"
#include "ui/prompts/operationprompt.h"
#include "ui/prompts/textanswerdialog.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets an OperationArgument be stored in a test data column, as the table of text rows does for
// its expected result.
Q_DECLARE_METATYPE(OperationArgument)

namespace {

// The one colour the host answers for every pen.
constexpr qint32 Pen = 0x00806040;

// An answer to a text row's dialog: the text to type, or no text for "Cancel". Records what the
// dialog showed as "title|text above the box|label|answer at the start"; an answer that Ok
// refuses is recorded as "refused" and cancelled.
ModalScript::Action type(std::optional<QString> text, QStringList &seen)
{
    // The text is copied into the action but the list is held by reference, so the list has to
    // outlive the script that runs the action.
    return [text, &seen](QWidget *modal) {
        auto *box = qobject_cast<TextAnswerDialog *>(modal);
        // A dialog of another kind is closed instead of left open, so the test fails on the
        // recorded text and does not hang.
        if (!box) {
            seen << u"not a text answer dialog"_s;
            modal->close();
            return;
        }
        // Recorded before anything is typed, so the last field is the answer the dialog opened
        // with. For a box that opens empty the entry ends in a bar.
        seen << box->windowTitle() + u'|' + box->hint->text() + u'|' + box->label->text() + u'|'
                    + box->answer->text();
        QPushButton *ok = box->buttons->button(QDialogButtonBox::Ok);
        if (text)
            box->answer->setText(*text);
        // Whether Ok is enabled is read after the text was set, as the dialog judges each change
        // of the text. A refused answer still has to end the dialog, so Cancel is clicked then
        // too.
        if (text && !ok->isEnabled())
            seen << u"refused"_s;
        (text && ok->isEnabled() ? ok : box->buttons->button(QDialogButtonBox::Cancel))->click();
    };
}

// The counterpart of type for the value dialog: records "title|caption", then hands the dialog to
// answer. That function has to end the dialog itself, by a button or by closing it, or the prompt
// would keep waiting.
ModalScript::Action slide(std::function<void(GenericOptions *)> answer, QStringList &seen)
{
    return [answer, &seen](QWidget *modal) {
        auto *dialog = qobject_cast<GenericOptions *>(modal);
        if (!dialog) {
            seen << u"not the value dialog"_s;
            modal->close();
            return;
        }
        seen << dialog->windowTitle() + u'|' + dialog->Label2->text();
        answer(dialog);
    };
}

// Prompts for one row with the main window as parent and its GetGenericValue as the asker for
// numbers. Gives no value when the row is unknown or a dialog was cancelled.
std::optional<OperationArgument> check(const QString &rowText)
{
    Form1 &window = Form1::instance();
    return promptOperationArgument(
        rowText, &window,
        [&window](const QString &caption, const QString &frame, const QVariant &min, const QVariant &max,
                  const QVariant &value) { return window.GetGenericValue(caption, frame, min, max, value); });
}

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and runs a test once for each row its
// _data slot adds.
class tst_OperationPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void flagRowsAskNothing_data();
    void flagRowsAskNothing();
    void unknownTextGivesNothing_data();
    void unknownTextGivesNothing();
    void valueRowThroughTheDialog_data();
    void valueRowThroughTheDialog();
    void textRowsThroughInputBoxes_data();
    void textRowsThroughInputBoxes();
    void defaultAskerIsTheValueDialog();
    void valueMeaningShowsInTheDialog();
};

void tst_OperationPrompt::initTestCase()
{
    auto host = std::make_unique<RecordingHost>();
    // The pen is set while the pointer still owns the host; after the move below it is null.
    host->setOtherPens(Pen);
    setHostApp(std::move(host));
}

void tst_OperationPrompt::cleanupTestCase()
{
    // The window goes first, so that anything it still asks of the host while unloading finds one.
    Form1::unload();
    releaseHostApp();
}

void tst_OperationPrompt::flagRowsAskNothing_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-flip") << u"-flip"_s << u"-flip"_s << QStringList{u"-flip"_s};
    // One row text can stand for two arguments: -dither brings its method along, as a separate
    // argument and not as one string with a blank.
    QTest::newRow("-dither") << u"-dither"_s << u"-dither FloydSteinberg"_s
                             << QStringList{u"-dither"_s, u"FloydSteinberg"_s};
}

void tst_OperationPrompt::flagRowsAskNothing()
{
    QFETCH(QString, row);
    // A script without actions: a dialog that came up here would have no answer waiting and would
    // show in unexpected().
    ModalScript answers;
    const auto argument = check(row);
    QVERIFY(argument);
    QTEST(argument->text, "text");
    QTEST(argument->arguments, "arguments");
    QCOMPARE(answers.unexpected(), 0);
}

void tst_OperationPrompt::unknownTextGivesNothing_data()
{
    QTest::addColumn<QString>("row");
    // The known row is -blur, so this one shows that the lookup minds upper and lower case.
    QTest::newRow("other case") << u"-Blur"_s;
    QTest::newRow("unknown") << u"-bogus"_s;
    QTest::newRow("empty") << QString();
}

void tst_OperationPrompt::unknownTextGivesNothing()
{
    QFETCH(QString, row);
    ModalScript answers;
    QVERIFY(!check(row));
    QCOMPARE(answers.unexpected(), 0);
}

void tst_OperationPrompt::valueRowThroughTheDialog_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<std::function<void(GenericOptions *)>>("answer");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("text"); // empty: cancelled

    // The column's type is std::function, and a cell has to have exactly that type. A bare lambda
    // has a type of its own, hence the explicit wrapping here and in the rows below.
    const std::function<void(GenericOptions *)> ok = [](GenericOptions *d) { d->Command1->click(); };
    // Nothing is moved, so the 2 in the result is the value the dialog starts with.
    QTest::newRow("ok at the start") << u"-blur"_s << ok << u"Blur|Blur the image"_s << u"-blur 2"_s;
    QTest::newRow("ok after moving") << u"-rotate"_s
                                     << std::function<void(GenericOptions *)>([](GenericOptions *d) {
                                            d->HScroll1->setValue(90);
                                            d->Command1->click();
                                        })
                                     << u"Rotate|Apply Paeth rotation to the image"_s << u"-rotate 90"_s;
    // The unit belongs to the result: the slider's 50 becomes 50%.
    QTest::newRow("solarize") << u"-solarize"_s << ok
                              << u"Solarize|Negate all pixels above this threshold (percent)"_s
                              << u"-solarize 50%"_s;
    QTest::newRow("cancel") << u"-blur"_s << std::function<void(GenericOptions *)>([](GenericOptions *d) {
        d->Command2->click();
    }) << u"Blur|Blur the image"_s
                            << QString();
    // Closing the window counts as cancelling, just like Command2 in the row above.
    QTest::newRow("close box") << u"-emboss"_s
                               << std::function<void(GenericOptions *)>([](GenericOptions *d) { d->close(); })
                               << u"emboss|Emboss the image"_s << QString();
}

void tst_OperationPrompt::valueRowThroughTheDialog()
{
    QFETCH(QString, row);
    QFETCH(std::function<void(GenericOptions *)>, answer);
    QFETCH(QString, seen);
    QFETCH(QString, text);
    QStringList shown;
    ModalScript answers({slide(answer, shown)});
    const auto argument = check(row);
    // Comparing whole lists also proves that the dialog came exactly once.
    QCOMPARE(shown, QStringList{seen});
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(argument.has_value(), !text.isEmpty());
    // A cancelled row gets this far with no argument, which must not be dereferenced.
    if (argument)
        QCOMPARE(argument->text, text);
}

void tst_OperationPrompt::textRowsThroughInputBoxes_data()
{
    QTest::addColumn<QString>("row");
    // One entry for each box that should come up, in order. QString() is an empty answer confirmed
    // with Ok, which is not the same as nullopt.
    QTest::addColumn<QList<std::optional<QString>>>("typed"); // nullopt: "Cancel"
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<OperationArgument>("expected"); // no arguments: cancelled

    const QString vertical = u"The vertical density (dpi)"_s;
    const QString horizontal = u"The horizontal density (dpi)"_s;
    // Each box's title names its operation and the answer it asks.
    const QStringList density = {u"Density: vertical density|"_s + vertical + u"|&Vertical density:|"_s,
                                 u"Density: horizontal density|"_s + horizontal
                                     + u"|&Horizontal density:|"_s};
    // The order of asking is the reverse of the order in the result: 200 is typed first and 72.5
    // second, which gives 72.5x200.
    QTest::newRow("density, vertical asked first")
        << u"-density"_s << QList<std::optional<QString>>{u"200"_s, u"72.5"_s} << density
        << OperationArgument{u" -units PixelsPerInch -density 72.5x200"_s,
                             {u"-units"_s, u"PixelsPerInch"_s, u"-density"_s, u"72.5x200"_s}};
    // The refusal is cancelled by the action, so only the first box is seen, followed by
    // "refused".
    QTest::newRow("density, an empty answer is refused")
        << u"-density"_s << QList<std::optional<QString>>{QString()}
        << density.mid(0, 1) + QStringList{u"refused"_s} << OperationArgument{};
    QTest::newRow("density, first cancelled: no second box")
        << u"-density"_s << QList<std::optional<QString>>{std::nullopt} << density.mid(0, 1)
        << OperationArgument{};
    // The 200 already accepted is dropped; there is no result with only one of the two densities.
    QTest::newRow("density, second cancelled")
        << u"-density"_s << QList<std::optional<QString>>{u"200"_s, std::nullopt} << density
        << OperationArgument{};
    const QString across = u"The new horizontal size, in pixels or as a percentage (50%)"_s;
    const QString down = u"The new vertical size, in pixels or as a percentage (50%)"_s;
    const auto sizesOf = [&](const QString &word) {
        return QStringList{word + u": horizontal size|"_s + across + u"|&Horizontal size:|"_s,
                           word + u": vertical size|"_s + down + u"|&Vertical size:|"_s};
    };
    const QStringList sizes = sizesOf(u"Scale"_s);
    // Each size is judged on its own, so pixels and a percentage may be mixed: 640 and 50% give
    // 640x50%.
    QTest::newRow("sample") << u"-sample"_s << QList<std::optional<QString>>{u"640"_s, u"50%"_s}
                            << sizesOf(u"Sample"_s)
                            << OperationArgument{u"-sample 640x50%"_s, {u"-sample"_s, u"640x50%"_s}};
    // Each of these is refused in the first box, so the second never opens.
    for (const char *bad : {"", "0", "-5", "abc", "50%%", "5 0"})
        QTest::newRow(qPrintable(u"scale, refused: "_s + QLatin1String(bad)))
            << u"-scale"_s << QList<std::optional<QString>>{QString::fromLatin1(bad)}
            << QStringList{sizes.at(0), u"refused"_s} << OperationArgument{};
    QTest::newRow("scale, second refused")
        << u"-scale"_s << QList<std::optional<QString>>{u"50"_s, QString()}
        << QStringList{sizes.at(0), sizes.at(1), u"refused"_s} << OperationArgument{};
    const QString comment = u"Annotate image with comment"_s;
    // The text keeps the comment as typed, while the argument doubles the percent sign: 100%
    // becomes 100%%. The blanks do not split it into several arguments.
    QTest::newRow("comment with blanks and percent")
        << u"-comment"_s << QList<std::optional<QString>>{u"two words 100%"_s}
        << QStringList{u"Comment|"_s + comment + u"|&Comment:|"_s}
        << OperationArgument{u"-set comment two words 100%"_s,
                             {u"-set"_s, u"comment"_s, u"two words 100%%"_s}};
    // Unlike a density or a size, a comment may be empty. The third argument stays in the list as
    // an empty string, and the text ends in a blank.
    QTest::newRow("comment, empty is an answer")
        << u"-comment"_s << QList<std::optional<QString>>{QString()}
        << QStringList{u"Comment|"_s + comment + u"|&Comment:|"_s}
        << OperationArgument{u"-set comment "_s, {u"-set"_s, u"comment"_s, QString()}};
    QTest::newRow("comment cancelled")
        << u"-comment"_s << QList<std::optional<QString>>{std::nullopt}
        << QStringList{u"Comment|"_s + comment + u"|&Comment:|"_s} << OperationArgument{};
}

void tst_OperationPrompt::textRowsThroughInputBoxes()
{
    QFETCH(QString, row);
    QFETCH(QList<std::optional<QString>>, typed);
    QFETCH(OperationArgument, expected);
    QStringList shown;
    QList<ModalScript::Action> actions;
    // All actions append to the same list, so it shows the boxes in the order they came.
    for (const auto &text : typed)
        actions << type(text, shown);
    ModalScript answers(actions);

    const auto argument = check(row);
    QTEST(shown, "seen");
    QCOMPARE(answers.unexpected(), 0);
    // An expected value without text stands for a cancelled prompt.
    QCOMPARE(argument.has_value(), !expected.text.isEmpty());
    if (argument) {
        QCOMPARE(argument->text, expected.text);
        QCOMPARE(argument->arguments, expected.arguments);
    }
}

void tst_OperationPrompt::defaultAskerIsTheValueDialog()
{
    QStringList shown;
    ModalScript answers({slide([](GenericOptions *d) { d->Command1->click(); }, shown)});
    // The empty asker makes the prompt use its own, and the save format is passed because the
    // meaning of the number depends on it.
    const auto argument = promptOperationArgument(u"-quality"_s, &Form1::instance(), {}, u"WEBP"_s);
    // The designed caption, then what the number does for the save format picked.
    QCOMPARE(shown, QStringList{u"Quality|Jpeg, png quality level\n"_s + qualityMeaning(u"WEBP")});
    // The comparison above takes its text from qualityMeaning itself and would pass even if that
    // were empty; this pins down a phrase.
    QVERIFY(shown.first().contains(u"100 is lossless"_s));
    QVERIFY(argument);
    QCOMPARE(argument->text, u"-quality 80"_s);
}

// Where the catalogue says what the number means, the dialog shows it under the caption, grown
// so that it stays above the slider; the offered value changes nothing in the image.
void tst_OperationPrompt::valueMeaningShowsInTheDialog()
{
    QStringList shown;
    // If the action never ran, these zeros would fail the checks at the end.
    int labelBottom = 0, sliderTop = 0, height = 0;
    // The geometry is read inside the action, while the dialog is open; the test has no pointer to
    // it afterwards.
    ModalScript answers({slide(
        [&](GenericOptions *d) {
            labelBottom = d->Label2->geometry().bottom();
            sliderTop = d->HScroll1->y();
            height = d->height();
            d->Command1->click();
        },
        shown)});
    const auto argument = check(u"-gamma"_s);
    QCOMPARE(
        shown,
        QStringList{u"Gamma|Level of gamma correction\n1 leaves the image as it is; above 1 lightens it"_s});
    QVERIFY(argument);
    QCOMPARE(argument->text, u"-gamma 1"_s);
    QVERIFY(labelBottom < sliderTop);
    // 1350 / 15 is 90, so the dialog has to be taller than 90 to pass.
    QVERIFY(height > 1350 / 15);
}

QTEST_MAIN(tst_OperationPrompt)
#include "tst_operationprompt.moc"
