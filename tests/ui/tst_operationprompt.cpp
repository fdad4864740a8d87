#include "support/modalscript.h"
#include "support/recordinghost.h"

#include "ui/form1.h"
#include "ui/genericoptions.h"
#include "ui/hprop.h"
#include "ui/operationprompt.h"
#include "ui/zqbutton.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OperationArgument)

namespace {

// The one colour the host answers for every pen.
constexpr qint32 Pen = 0x00806040;

// An answer to an input box: the text to type, or no text for "Cancel". Records what the box
// showed as "title|prompt|default".
ModalScript::Action type(std::optional<QString> text, QStringList &seen)
{
    return [text, &seen](QWidget *modal) {
        auto *box = qobject_cast<QInputDialog *>(modal);
        if (!box) {
            seen << u"not an input box"_s;
            modal->close();
            return;
        }
        seen << box->windowTitle() + u'|' + box->labelText() + u'|' + box->textValue();
        auto *buttons = box->findChild<QDialogButtonBox *>();
        if (text) {
            box->findChild<QLineEdit *>()->setText(*text);
            buttons->button(QDialogButtonBox::Ok)->click();
        } else {
            buttons->button(QDialogButtonBox::Cancel)->click();
        }
    };
}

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

std::optional<OperationArgument> check(const QString &rowText)
{
    Form1 &window = Form1::instance();
    return promptOperationArgument(
        rowText, &window,
        [&window](const QString &caption, const QString &frame, const QVariant &min, const QVariant &max,
                  const QVariant &value) { return window.GetGenericValue(caption, frame, min, max, value); });
}

} // namespace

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
};

void tst_OperationPrompt::initTestCase()
{
    auto host = std::make_unique<RecordingHost>();
    host->setOtherPens(Pen);
    setHostApp(std::move(host));
}

void tst_OperationPrompt::cleanupTestCase()
{
    Form1::unload();
    releaseHostApp();
}

void tst_OperationPrompt::flagRowsAskNothing_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-flip") << u"-flip"_s << u"-flip"_s << QStringList{u"-flip"_s};
    QTest::newRow("-dither") << u"-dither"_s << u"-dither FloydSteinberg"_s
                             << QStringList{u"-dither"_s, u"FloydSteinberg"_s};
}

void tst_OperationPrompt::flagRowsAskNothing()
{
    QFETCH(QString, row);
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

    const std::function<void(GenericOptions *)> ok = [](GenericOptions *d) { d->Command1->click(); };
    QTest::newRow("ok at the start") << u"-blur"_s << ok << u"Blur|Blur the image"_s << u"-blur 2"_s;
    QTest::newRow("ok after moving") << u"-rotate"_s
                                     << std::function<void(GenericOptions *)>([](GenericOptions *d) {
                                            d->HScroll1->setValue(90);
                                            d->Command1->click();
                                        })
                                     << u"Rotate|Apply Paeth rotation to the image"_s << u"-rotate 90"_s;
    QTest::newRow("solarize") << u"-solarize"_s << ok
                              << u"Solarize|Negate all pixels above this threshold (percent)"_s
                              << u"-solarize 50%"_s;
    QTest::newRow("cancel") << u"-blur"_s << std::function<void(GenericOptions *)>([](GenericOptions *d) {
        d->Command2->click();
    }) << u"Blur|Blur the image"_s
                            << QString();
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
    QCOMPARE(shown, QStringList{seen});
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(argument.has_value(), !text.isEmpty());
    if (argument)
        QCOMPARE(argument->text, text);
}

void tst_OperationPrompt::textRowsThroughInputBoxes_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QList<std::optional<QString>>>("typed"); // nullopt: "Cancel"
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<OperationArgument>("expected"); // no arguments: cancelled

    const QStringList density = {u"The vertical density (dpi)|Density|"_s,
                                 u"The horizontal density (dpi)|Density|"_s};
    QTest::newRow("density, vertical asked first")
        << u"-density"_s << QList<std::optional<QString>>{u"200"_s, u"300"_s} << density
        << OperationArgument{u" -units PixelsPerInch -density 300x200"_s,
                             {u"-units"_s, u"PixelsPerInch"_s, u"-density"_s, u"300x200"_s}};
    QTest::newRow("density, empty answers are answers")
        << u"-density"_s << QList<std::optional<QString>>{QString(), QString()} << density
        << OperationArgument{u" -units PixelsPerInch -density x"_s,
                             {u"-units"_s, u"PixelsPerInch"_s, u"-density"_s, u"x"_s}};
    QTest::newRow("density, first cancelled: no second box")
        << u"-density"_s << QList<std::optional<QString>>{std::nullopt} << density.mid(0, 1)
        << OperationArgument{};
    QTest::newRow("density, second cancelled")
        << u"-density"_s << QList<std::optional<QString>>{u"200"_s, std::nullopt} << density
        << OperationArgument{};
    QTest::newRow("sample")
        << u"-sample"_s << QList<std::optional<QString>>{u"640"_s, u"480"_s}
        << QStringList{u"The new horizontal size, in pixels or as a percentage (50%)|Sample|"_s,
                       u"The new vertical size, in pixels or as a percentage (50%)|Sample|"_s}
        << OperationArgument{u"-sample 640x480"_s, {u"-sample"_s, u"640x480"_s}};
    QTest::newRow("comment with blanks and percent")
        << u"-comment"_s << QList<std::optional<QString>>{u"two words 100%"_s}
        << QStringList{u"Annotate image with comment|Comment|"_s}
        << OperationArgument{u"-set comment two words 100%"_s,
                             {u"-set"_s, u"comment"_s, u"two words 100%%"_s}};
    QTest::newRow("comment cancelled")
        << u"-comment"_s << QList<std::optional<QString>>{std::nullopt}
        << QStringList{u"Annotate image with comment|Comment|"_s} << OperationArgument{};
}

void tst_OperationPrompt::textRowsThroughInputBoxes()
{
    QFETCH(QString, row);
    QFETCH(QList<std::optional<QString>>, typed);
    QFETCH(OperationArgument, expected);
    QStringList shown;
    QList<ModalScript::Action> actions;
    for (const auto &text : typed)
        actions << type(text, shown);
    ModalScript answers(actions);

    const auto argument = check(row);
    QTEST(shown, "seen");
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(argument.has_value(), !expected.arguments.isEmpty());
    if (argument) {
        QCOMPARE(argument->text, expected.text);
        QCOMPARE(argument->arguments, expected.arguments);
    }
}

void tst_OperationPrompt::defaultAskerIsTheValueDialog()
{
    QStringList shown;
    ModalScript answers({slide([](GenericOptions *d) { d->Command1->click(); }, shown)});
    const auto argument = promptOperationArgument(u"-quality"_s, &Form1::instance(), {});
    QCOMPARE(shown, QStringList{u"Quality|Jpeg, png quality level"_s});
    QVERIFY(argument);
    QCOMPARE(argument->text, u"-quality 80"_s);
}

QTEST_MAIN(tst_OperationPrompt)
#include "tst_operationprompt.moc"
