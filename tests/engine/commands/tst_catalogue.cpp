/*
 * Checks the catalogue of converter operations: that its rows are complete and in order, that
 * lookup finds a row by its exact text, and that answers turn into the right output. Each built
 * OperationArgument has two forms, a text for the logged command line and a list of arguments for
 * the converter, and the tests compare both, because quoting and escaping differ between them.
 * Rows are reached through findCatalogueRow(), mostly by way of rowOf(), and built with
 * buildOperationArgument() or buildChoiceArgument() depending on their rule. A row's place in the
 * list counts too, since operations apply in that order.
 */
#include "engine/commands/catalogue.h"
#include "engine/commands/srgbprofile.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// webRowsArguments_data() keeps whole OperationArgument values in a test column, which stores them
// by their meta-type.
Q_DECLARE_METATYPE(OperationRule)
Q_DECLARE_METATYPE(OperationArgument)

class tst_Catalogue : public QObject {
    Q_OBJECT

private slots:
    void everyRowIsWellFormed();
    void photoRowsInTheirPlaces();
    void webRowsArguments_data();
    void webRowsArguments();
    void srgbBeforeStrip();
    void lookupIsWholeAndCaseSensitive_data();
    void lookupIsWholeAndCaseSensitive();
    void answersStayAsTyped_data();
    void answersStayAsTyped();
    void valueIsDecimalText_data();
    void valueIsDecimalText();
    void propertyTextEscape_data();
    void propertyTextEscape();
};

namespace {

// Gives a reference into the catalogue, not a copy, so callers can subtract rows.data() from its
// address to get the row's index. An unknown text ends the whole test program through qFatal(), as
// there is no row to refer to.
const CatalogueRow &rowOf(const char *text)
{
    const CatalogueRow *row = findCatalogueRow(QString::fromLatin1(text));
    if (!row)
        qFatal("no catalogue row %s", text);
    return *row;
}

} // namespace

void tst_Catalogue::everyRowIsWellFormed()
{
    const std::span<const CatalogueRow> rows = operationCatalogue();
    QCOMPARE(rows.size(), std::size_t(44));
    QSet<QString> texts;
    // Starts out null, which sorts before any text beginning with a dash, so the first row passes
    // the order check as well.
    QString previous;
    for (const CatalogueRow &row : rows) {
        const QString text = row.text.toString();
        QVERIFY2(text.startsWith(u'-'), qPrintable(text));
        QVERIFY2(!texts.contains(text), qPrintable(text));
        // The list is sorted, and its rows apply in its order.
        QVERIFY2(previous < text, qPrintable(text));
        previous = text;
        texts.insert(text);
        // Compares addresses: lookup must hand back this very element of the list. The index
        // arithmetic in the other tests depends on that.
        QCOMPARE(findCatalogueRow(text), &row);

        QStringList answers;
        OperationArgument argument;
        if (row.rule == OperationRule::Value) {
            QVERIFY2(row.min <= row.start && row.start <= row.max, qPrintable(text));
            QVERIFY2(!row.windowCaption.isEmpty() && !row.frameCaption.isEmpty(), qPrintable(text));
            argument = buildOperationArgument(row, qint32(row.start));
            // Recorded so that the loop at the end can look for these digits in the arguments, as
            // it does for typed answers.
            answers << QString::number(row.start);
        } else if (row.rule == OperationRule::Size) {
            QVERIFY2(!row.windowCaption.isEmpty() && !row.frameCaption.isEmpty(), qPrintable(text));
            answers << u"1920x>"_s;
            argument = buildOperationArgument(row, answers);
        } else if (row.rule == OperationRule::Fill) {
            answers << u"1200"_s << u"630"_s << u"North"_s;
            argument = buildOperationArgument(row, answers);
        } else if (row.rule == OperationRule::Choice) {
            QVERIFY2(!row.choice.isEmpty() && !row.frameCaption.isEmpty(), qPrintable(text));
            // A Choice row takes a yes or no and no typed answer, so answers stays empty. The yes
            // form goes through the common checks below; the no form is checked here just for
            // having arguments.
            argument = buildChoiceArgument(row, true);
            QVERIFY2(!buildChoiceArgument(row, false).arguments.isEmpty(), qPrintable(text));
        } else {
            // Rules other than Text that reach this branch ask nothing and are built from an empty
            // list of answers.
            const int prompts = row.rule == OperationRule::Text ? row.promptCount : 0;
            QVERIFY2(row.rule != OperationRule::Text || (prompts >= 1 && prompts <= 2), qPrintable(text));
            for (int i = 0; i < prompts; ++i) {
                QVERIFY2(!row.prompts[i].prompt.isEmpty() && !row.prompts[i].title.isEmpty(),
                         qPrintable(text));
                // Gives answer0 and answer1, which can be told apart in the result and contain no
                // placeholder of their own.
                answers << u"answer%1"_s.arg(i);
            }
            argument = buildOperationArgument(row, answers);
        }
        // Every answer lands in the arguments, no placeholder is left, and nothing is empty.
        QVERIFY2(!argument.arguments.isEmpty()
                     && (argument.arguments.first().startsWith(u'-')
                         || argument.arguments.first().startsWith(u'+')),
                 qPrintable(text));
        // Joined because an answer may be just part of an argument, as 1200 is in "1200x630^", so
        // comparing whole arguments would miss it.
        const QString joined = argument.arguments.join(u' ');
        QVERIFY2(!joined.contains(u"%1"_s) && !joined.contains(u"%2"_s), qPrintable(joined));
        for (const QString &answer : answers)
            QVERIFY2(joined.contains(answer), qPrintable(joined));
        for (const QString &part : argument.arguments)
            QVERIFY2(!part.isEmpty(), qPrintable(joined));
        QVERIFY2(!argument.text.trimmed().isEmpty(), qPrintable(text));
    }
}

// Turning a photo upright comes before anything that resizes or turns it, whatever the
// user checks; the new rows keep the designed rows' texts and order around them.
void tst_Catalogue::photoRowsInTheirPlaces()
{
    const std::span<const CatalogueRow> rows = operationCatalogue();
    // Index of a row, from the distance between its address and the start of the list.
    const auto at = [&](const char *text) { return &rowOf(text) - rows.data(); };
    for (const char *later : {"-flip", "-flop", "-resize", "-rotate", "-sample", "-scale"})
        QVERIFY2(at("-auto-orient") < at(later), later);
    QCOMPARE(rowOf("-auto-orient").rule, OperationRule::Flag);
    QCOMPARE(rowOf("-strip").rule, OperationRule::Choice);
    QCOMPARE(rowOf("-resize").rule, OperationRule::Size);
    // The logged text puts quotes around the size because a shell would read > as a redirection.
    // The argument carries the size bare, since quotes there would become part of the value.
    const OperationArgument resize = buildOperationArgument(rowOf("-resize"), QStringList{u"1920x1080>"_s});
    QCOMPARE(resize.text, u"-resize \"1920x1080>\""_s);
    QCOMPARE(resize.arguments, (QStringList{u"-resize"_s, u"1920x1080>"_s}));
}

// What the rows for web output give the converter, in the logged line and as arguments.
void tst_Catalogue::webRowsArguments_data()
{
    QTest::addColumn<OperationArgument>("argument");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QStringList>("arguments");
    // One answer feeds two limits: 200 becomes 200000 for jpeg:extent and for webp:target-size
    // alike. The pass count comes from the row and not from the answer.
    QTest::newRow("size cap in bytes for both writers")
        << buildOperationArgument(rowOf("-define"), {u"200"_s})
        << u"-define jpeg:extent=200000 -define webp:target-size=200000 -define webp:pass=6"_s
        << QStringList{u"-define"_s, u"jpeg:extent=200000"_s, u"-define"_s, u"webp:target-size=200000"_s,
                       u"-define"_s, u"webp:pass=6"_s};
    // The ^ makes the image cover 1200x630 at least, and -extent then cuts the overhang at the
    // chosen place. +gravity puts the placement back so that it does not carry over into later
    // operations, and +repage drops the canvas offset the cut may leave.
    QTest::newRow("crop to fill, place reset after it")
        << buildOperationArgument(rowOf("-extent"), {u"1200"_s, u"630"_s, u"NorthWest"_s})
        << u"-resize \"1200x630^\" -gravity NorthWest -extent 1200x630 +gravity +repage"_s
        << QStringList{u"-resize"_s, u"1200x630^"_s, u"-gravity"_s, u"NorthWest"_s,
                       u"-extent"_s, u"1200x630"_s,  u"+gravity"_s, u"+repage"_s};
    QTest::newRow("sRGB from the installed profile")
        << buildOperationArgument(rowOf("-profile")) << u"-profile "_s + SrgbProfilePath.toString()
        << QStringList{u"-profile"_s, SrgbProfilePath.toString()};
    // The pattern removes each profile except icc, and +set comment drops the comment, which is
    // not a profile. Again the quotes belong to the logged text alone.
    QTest::newRow("strip keeping the profile")
        << buildChoiceArgument(rowOf("-strip"), true) << u"+profile \"!icc,*\" +set comment"_s
        << QStringList{u"+profile"_s, u"!icc,*"_s, u"+set"_s, u"comment"_s};
    QTest::newRow("strip all") << buildChoiceArgument(rowOf("-strip"), false) << u"-strip"_s
                               << QStringList{u"-strip"_s};
}

void tst_Catalogue::webRowsArguments()
{
    QFETCH(OperationArgument, argument);
    QTEST(argument.text, "storedText");
    QTEST(argument.arguments, "arguments");
}

// sRGB comes before the strip whatever the order of the ticks: the list's order is the
// command's.
void tst_Catalogue::srgbBeforeStrip()
{
    const std::span<const CatalogueRow> rows = operationCatalogue();
    // Converting to sRGB starts from the profile embedded in the image, so it has to happen while
    // that profile is still there. Likewise a photo is turned upright before it is cut: a 1200x630
    // crop turned afterwards would end up 630x1200.
    QVERIFY(&rowOf("-profile") - rows.data() < &rowOf("-strip") - rows.data());
    QVERIFY(&rowOf("-auto-orient") - rows.data() < &rowOf("-extent") - rows.data());
}

void tst_Catalogue::lookupIsWholeAndCaseSensitive_data()
{
    // Each text misses a real row by one thing, so a lookup that folded case, trimmed or matched
    // prefixes would find something here.
    QTest::addColumn<QString>("text");
    QTest::newRow("upper case") << u"-Blur"_s;
    QTest::newRow("prefix") << u"-blu"_s;
    QTest::newRow("trailing blank") << u"-blur "_s;
    QTest::newRow("without dash") << u"blur"_s;
    QTest::newRow("empty") << QString();
}

void tst_Catalogue::lookupIsWholeAndCaseSensitive()
{
    QFETCH(QString, text);
    QCOMPARE(findCatalogueRow(text), nullptr);
}

void tst_Catalogue::answersStayAsTyped_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QStringList>("arguments");

    // The empty answer stays as an empty last argument. Were it dropped, the converter would take
    // the next argument on the line as the comment.
    QTest::newRow("empty comment") << u"-comment"_s << QStringList{QString()} << u"-set comment "_s
                                   << QStringList{u"-set"_s, u"comment"_s, QString()};
    // The log shows the answer as typed, while the argument is escaped: the leading @ gets a
    // backslash, % is doubled and the backslash is doubled.
    QTest::newRow("comment escapes only for the converter")
        << u"-comment"_s << QStringList{u"@list %w \\n"_s} << u"-set comment @list %w \\n"_s
        << QStringList{u"-set"_s, u"comment"_s, u"\\@list %%w \\\\n"_s};
    // With both answers empty the x between them remains, so the argument is a lone "x" and not an
    // empty string.
    QTest::newRow("empty densities") << u"-density"_s << QStringList{QString(), QString()}
                                     << u" -units PixelsPerInch -density x"_s
                                     << QStringList{u"-units"_s, u"PixelsPerInch"_s, u"-density"_s, u"x"_s};
    QTest::newRow("blanks stay inside one argument")
        << u"-sample"_s << QStringList{u"6 4"_s, u" 48"_s} << u"-sample 6 4x 48"_s
        << QStringList{u"-sample"_s, u"6 4x 48"_s};
    // Both placeholders must be filled in one pass. Filling them in turn would go wrong: %1
    // replaced by the answer "%2" gives "%2x%2", and the second replacement then makes "%1x%1".
    QTest::newRow("placeholder typed as an answer")
        << u"-scale"_s << QStringList{u"%2"_s, u"%1"_s} << u"-scale %2x%1"_s
        << QStringList{u"-scale"_s, u"%2x%1"_s};
}

void tst_Catalogue::answersStayAsTyped()
{
    QFETCH(QString, row);
    QFETCH(QStringList, answers);
    const OperationArgument argument = buildOperationArgument(*findCatalogueRow(row), answers);
    QTEST(argument.text, "storedText");
    QTEST(argument.arguments, "arguments");
}

void tst_Catalogue::valueIsDecimalText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("digits");
    QTest::newRow("zero") << 0 << u"0"_s;
    QTest::newRow("negative") << -1 << u"-1"_s;
    // Plain digits, with no grouping separators whatever the locale.
    QTest::newRow("large") << 1234567 << u"1234567"_s;
}

void tst_Catalogue::valueIsDecimalText()
{
    QFETCH(int, value);
    QFETCH(QString, digits);
    const OperationArgument rotate = buildOperationArgument(rowOf("-rotate"), value);
    QCOMPARE(rotate.text, u"-rotate "_s + digits);
    QCOMPARE(rotate.arguments, (QStringList{u"-rotate"_s, digits}));
    // The percent sign is part of the argument next to the digits, so 0 gives "0%".
    QCOMPARE(buildOperationArgument(rowOf("-solarize"), value).arguments.constLast(), digits + u'%');
}

void tst_Catalogue::propertyTextEscape_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << u"two words"_s << u"two words"_s;
    // Doubled because the converter expands percent escapes in property text; "%%" yields one
    // literal percent sign.
    QTest::newRow("percent") << u"100%"_s << u"100%%"_s;
    QTest::newRow("percent escape") << u"%w x %h %[w]"_s << u"%%w x %%h %%[w]"_s;
    // A leading @ would make the converter read the text from the named file. The backslash keeps
    // it as text, and an @ further in needs none.
    QTest::newRow("leading at") << u"@/etc/passwd"_s << u"\\@/etc/passwd"_s;
    QTest::newRow("inner at") << u"me@home"_s << u"me@home"_s;
    QTest::newRow("backslashes") << u"a\\nb\\"_s << u"a\\\\nb\\\\"_s;
    // With blanks ahead of the @, the backslash goes before the blanks and the @ itself is left as
    // it is.
    QTest::newRow("leading blanks") << u"  @x"_s << u"\\  @x"_s;
    QTest::newRow("leading backslash") << u"\\x"_s << u"\\\\x"_s;
    QTest::newRow("empty") << QString() << QString();
}

void tst_Catalogue::propertyTextEscape()
{
    QFETCH(QString, typed);
    QTEST(escapePropertyText(typed), "escaped");
}

// No application object is created: the catalogue functions work on plain strings and values.
QTEST_APPLESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
