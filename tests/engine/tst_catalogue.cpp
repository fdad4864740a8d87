#include "engine/catalogue.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OperationRule)

class tst_Catalogue : public QObject {
    Q_OBJECT

private slots:
    void everyRow_data();
    void everyRow();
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

struct ExpectedRow {
    const char *text;
    OperationRule rule;
    const char *windowCaption;
    const char *frameCaption;
    int min, max, start;
    QStringList prompts; // prompt, title, prompt, title
    QStringList answers; // the number of a value row, the typed texts of a text row
    const char *storedText;
    QStringList arguments;
};

ExpectedRow flagRow(const char *text)
{
    return {text, OperationRule::Flag, "", "", 0, 0, 0, {}, {}, text, {QString::fromLatin1(text)}};
}

ExpectedRow valueRow(const char *text, const char *windowCaption, const char *frameCaption, int min, int max,
                     int start, const char *storedText, QStringList arguments)
{
    return {text, OperationRule::Value,     windowCaption, frameCaption, min, max, start,
            {},   {QString::number(start)}, storedText,    arguments};
}

ExpectedRow textRow(const char *text, QStringList prompts, QStringList answers, const char *storedText,
                    QStringList arguments)
{
    return {text, OperationRule::Text, "", "", 0, 0, 0, prompts, answers, storedText, arguments};
}

// Every row in list order; value rows are answered with their start value.
const QList<ExpectedRow> &expectedRows()
{
    static const QList<ExpectedRow> rows = {
        flagRow("-antialias"),
        valueRow("-blur", "Blur", "Blur the image", 1, 100, 2, "-blur 2", {u"-blur"_s, u"2"_s}),
        valueRow("-charcoal", "Charcoal", "Simulate a charcoal drawing", 1, 100, 2, "-charcoal 2",
                 {u"-charcoal"_s, u"2"_s}),
        valueRow("-colors", "Colors", "Prefered number of colors in the image", 1, 255, 255, "-colors 255",
                 {u"-colors"_s, u"255"_s}),
        textRow("-comment", {u"Comment"_s, u"Annotate image with comment"_s}, {u"two words 100%"_s},
                "-set comment two words 100%", {u"-set"_s, u"comment"_s, u"two words 100%%"_s}),
        flagRow("-contrast"),
        textRow(
            "-density",
            {u"Density"_s, u"The vertical density (dpi)"_s, u"Density"_s, u"The horizontal density (dpi)"_s},
            {u"200"_s, u"300"_s}, " -units PixelsPerInch -density 300x200",
            {u"-units"_s, u"PixelsPerInch"_s, u"-density"_s, u"300x200"_s}),
        valueRow("-depth", "Depth", "Depth of the image", 1, 32, 32, "-depth 32", {u"-depth"_s, u"32"_s}),
        flagRow("-despeckle"),
        {"-dither",
         OperationRule::Flag,
         "",
         "",
         0,
         0,
         0,
         {},
         {},
         "-dither FloydSteinberg",
         {u"-dither"_s, u"FloydSteinberg"_s}},
        valueRow("-edge", "Edge", "Apply a filter to detect edges", 1, 100, 2, "-edge 2",
                 {u"-edge"_s, u"2"_s}),
        valueRow("-emboss", "emboss", "Emboss the image", 1, 100, 2, "-emboss 2", {u"-emboss"_s, u"2"_s}),
        flagRow("-enhance"),
        flagRow("-equalize"),
        flagRow("-flip"),
        flagRow("-flop"),
        valueRow("-fuzz", "Fuzz", "Colors within this distance are considered equal", 1, 100, 15, "-fuzz 15",
                 {u"-fuzz"_s, u"15"_s}),
        valueRow("-gamma", "Gamma", "Level of gamma correction", 1, 255, 255, "-gamma 255",
                 {u"-gamma"_s, u"255"_s}),
        valueRow("-gaussian", "Gaussian", "Gaussian blur the image", 1, 255, 1, "-gaussian 1",
                 {u"-gaussian"_s, u"1"_s}),
        valueRow("-implode", "Implode", "Amount to implode about the center", 1, 100, 100, "-implode 100",
                 {u"-implode"_s, u"100"_s}),
        valueRow("-median", "Median", "Apply a median filter to the image", 1, 100, 1, "-median 1",
                 {u"-median"_s, u"1"_s}),
        valueRow("-modulate", "Modulate", "Vary the brightness, saturation, and hue", 1, 255, 1,
                 "-modulate 1", {u"-modulate"_s, u"1"_s}),
        flagRow("-monochrome"),
        flagRow("-negate"),
        {"-noise", OperationRule::Flag, "", "", 0, 0, 0, {}, {}, "-noise 1", {u"-noise"_s, u"1"_s}},
        valueRow("-paint", "Paint", "Simulate an oil painting", 1, 100, 1, "-paint 1", {u"-paint"_s, u"1"_s}),
        valueRow("-quality", "Quality", "Jpeg, png quality level", 1, 100, 80, "-quality 80",
                 {u"-quality"_s, u"80"_s}),
        valueRow("-raise", "Raise", "lighten, darken edges to create a 3-D effect", 1, 100, 100, "-raise 100",
                 {u"-raise"_s, u"100"_s}),
        valueRow("-rotate", "Rotate", "Apply Paeth rotation to the image", 0, 360, 0, "-rotate 0",
                 {u"-rotate"_s, u"0"_s}),
        textRow("-sample",
                {u"Sample"_s, u"The new horizontal size, in pixels or as a percentage (50%)"_s, u"Sample"_s,
                 u"The new vertical size, in pixels or as a percentage (50%)"_s},
                {u"640"_s, u"480"_s}, "-sample 640x480", {u"-sample"_s, u"640x480"_s}),
        textRow("-scale",
                {u"Scale"_s, u"The new horizontal size, in pixels or as a percentage (50%)"_s, u"Scale"_s,
                 u"The new vertical size, in pixels or as a percentage (50%)"_s},
                {u"64"_s, u"48"_s}, "-scale 64x48", {u"-scale"_s, u"64x48"_s}),
        valueRow("-shade", "Shade", "Shade the image using a distant light source", 0, 360, 90, "-shade 90",
                 {u"-shade"_s, u"90"_s}),
        valueRow("-sharpen", "Sharpen", "Sharpen the image", 1, 100, 1, "-sharpen 1",
                 {u"-sharpen"_s, u"1"_s}),
        valueRow("-solarize", "Solarize", "Negate all pixels above this threshold (percent)", 0, 100, 50,
                 "-solarize 50%", {u"-solarize"_s, u"50%"_s}),
        valueRow("-swirl", "Swirl", "Swirl image pixel about the center", 0, 360, 0, "-swirl 0",
                 {u"-swirl"_s, u"0"_s}),
        valueRow("-threshold", "Threshold", "Threshold the image", 0, 255, 128, "-threshold 128",
                 {u"-threshold"_s, u"128"_s}),
        valueRow("-transparent", "Transparent", "Make this color transparent", 0, 255, 0, "-transparent 0",
                 {u"-transparent"_s, u"0"_s}),
        valueRow("-wave", "Wave", "Alter an image along a sign wave", 0, 100, 10, "-wave 10",
                 {u"-wave"_s, u"10"_s}),
    };
    return rows;
}

QStringList promptsOf(const CatalogueRow &row)
{
    QStringList prompts;
    for (int i = 0; i < row.promptCount; ++i)
        prompts << row.prompts[i].prompt.toString() << row.prompts[i].title.toString();
    return prompts;
}

const CatalogueRow &rowOf(const char *text)
{
    const CatalogueRow *row = findCatalogueRow(QString::fromLatin1(text));
    if (!row)
        qFatal("no catalogue row %s", text);
    return *row;
}

} // namespace

void tst_Catalogue::everyRow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<OperationRule>("rule");
    QTest::addColumn<QString>("windowCaption");
    QTest::addColumn<QString>("frameCaption");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QStringList>("arguments");

    QCOMPARE(operationCatalogue().size(), std::size_t(38));
    QCOMPARE(expectedRows().size(), 38);
    int index = 0;
    for (const ExpectedRow &row : expectedRows()) {
        QTest::newRow(row.text) << index++ << QString::fromLatin1(row.text) << row.rule
                                << QString::fromLatin1(row.windowCaption)
                                << QString::fromLatin1(row.frameCaption) << row.min << row.max << row.start
                                << row.prompts << row.answers << QString::fromLatin1(row.storedText)
                                << row.arguments;
    }
}

void tst_Catalogue::everyRow()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(OperationRule, rule);

    const CatalogueRow &row = operationCatalogue()[index];
    QCOMPARE(row.text, text);
    QCOMPARE(findCatalogueRow(text), &row);
    QCOMPARE(row.rule, rule);
    QTEST(row.windowCaption.toString(), "windowCaption");
    QTEST(row.frameCaption.toString(), "frameCaption");
    if (rule == OperationRule::Value) {
        QTEST(int(row.min), "min");
        QTEST(int(row.max), "max");
        QTEST(int(row.start), "start");
    }
    QTEST(promptsOf(row), "prompts");

    QFETCH(QStringList, answers);
    const OperationArgument argument = rule == OperationRule::Value
                                           ? buildOperationArgument(row, answers.constFirst().toInt())
                                           : buildOperationArgument(row, answers);
    QTEST(argument.text, "storedText");
    QTEST(argument.arguments, "arguments");
}

void tst_Catalogue::lookupIsWholeAndCaseSensitive_data()
{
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

    QTest::newRow("empty comment") << u"-comment"_s << QStringList{QString()} << u"-set comment "_s
                                   << QStringList{u"-set"_s, u"comment"_s, QString()};
    QTest::newRow("comment escapes only for the converter")
        << u"-comment"_s << QStringList{u"@list %w \\n"_s} << u"-set comment @list %w \\n"_s
        << QStringList{u"-set"_s, u"comment"_s, u"\\@list %%w \\\\n"_s};
    QTest::newRow("empty densities") << u"-density"_s << QStringList{QString(), QString()}
                                     << u" -units PixelsPerInch -density x"_s
                                     << QStringList{u"-units"_s, u"PixelsPerInch"_s, u"-density"_s, u"x"_s};
    QTest::newRow("blanks stay inside one argument")
        << u"-sample"_s << QStringList{u"6 4"_s, u" 48"_s} << u"-sample 6 4x 48"_s
        << QStringList{u"-sample"_s, u"6 4x 48"_s};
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
    QTest::newRow("large") << 1234567 << u"1234567"_s;
}

void tst_Catalogue::valueIsDecimalText()
{
    QFETCH(int, value);
    QFETCH(QString, digits);
    const OperationArgument rotate = buildOperationArgument(rowOf("-rotate"), value);
    QCOMPARE(rotate.text, u"-rotate "_s + digits);
    QCOMPARE(rotate.arguments, (QStringList{u"-rotate"_s, digits}));
    QCOMPARE(buildOperationArgument(rowOf("-solarize"), value).arguments.constLast(), digits + u'%');
}

void tst_Catalogue::propertyTextEscape_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << u"two words"_s << u"two words"_s;
    QTest::newRow("percent") << u"100%"_s << u"100%%"_s;
    QTest::newRow("percent escape") << u"%w x %h %[w]"_s << u"%%w x %%h %%[w]"_s;
    QTest::newRow("leading at") << u"@/etc/passwd"_s << u"\\@/etc/passwd"_s;
    QTest::newRow("inner at") << u"me@home"_s << u"me@home"_s;
    QTest::newRow("backslashes") << u"a\\nb\\"_s << u"a\\\\nb\\\\"_s;
    QTest::newRow("leading blanks") << u"  @x"_s << u"\\  @x"_s;
    QTest::newRow("leading backslash") << u"\\x"_s << u"\\\\x"_s;
    QTest::newRow("empty") << QString() << QString();
}

void tst_Catalogue::propertyTextEscape()
{
    QFETCH(QString, typed);
    QTEST(escapePropertyText(typed), "escaped");
}

QTEST_APPLESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
