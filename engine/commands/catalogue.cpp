#include "engine/commands/catalogue.h"

#include "engine/commands/srgbprofile.h"

#include <algorithm>
#include <cctype>

namespace {

using Arguments = ArgumentPatterns;

constexpr CatalogueRow flag(QStringView text, QStringView textPattern, Arguments arguments)
{
    return {
        .text = text, .rule = OperationRule::Flag, .textPattern = textPattern, .argumentPatterns = arguments};
}

constexpr CatalogueRow flag(QStringView text)
{
    return flag(text, text, {text});
}

constexpr CatalogueRow value(QStringView text, QStringView windowCaption, QStringView frameCaption,
                             qint16 min, qint16 max, qint16 start, QStringView textPattern,
                             Arguments arguments, QStringView valueMeaning = {})
{
    return {.text = text,
            .rule = OperationRule::Value,
            .windowCaption = windowCaption,
            .frameCaption = frameCaption,
            .min = min,
            .max = max,
            .start = start,
            .valueMeaning = valueMeaning,
            .textPattern = textPattern,
            .argumentPatterns = arguments};
}

constexpr CatalogueRow text(QStringView text, std::array<TextPrompt, 2> prompts, int promptCount,
                            QStringView textPattern, Arguments arguments,
                            AnswerEscape escape = AnswerEscape::None)
{
    return {.text = text,
            .rule = OperationRule::Text,
            .prompts = prompts,
            .promptCount = promptCount,
            .textPattern = textPattern,
            .argumentPatterns = arguments,
            .escape = escape};
}

constexpr CatalogueRow sizeRow(QStringView text, QStringView windowCaption, QStringView frameCaption,
                               QStringView textPattern, Arguments arguments)
{
    return {.text = text,
            .rule = OperationRule::Size,
            .windowCaption = windowCaption,
            .frameCaption = frameCaption,
            .textPattern = textPattern,
            .argumentPatterns = arguments};
}

constexpr CatalogueRow fillRow(QStringView text, QStringView windowCaption, QStringView frameCaption,
                               QStringView textPattern, Arguments arguments)
{
    CatalogueRow row = sizeRow(text, windowCaption, frameCaption, textPattern, arguments);
    row.rule = OperationRule::Fill;
    return row;
}

constexpr CatalogueRow choiceRow(QStringView text, QStringView windowCaption, QStringView frameCaption,
                                 QStringView choice, QStringView tickedText, Arguments ticked,
                                 QStringView untickedText, Arguments unticked)
{
    CatalogueRow row = sizeRow(text, windowCaption, frameCaption, tickedText, ticked);
    row.rule = OperationRule::Choice;
    row.choice = choice;
    row.untickedTextPattern = untickedText;
    row.untickedArgumentPatterns = unticked;
    return row;
}

// The rows of the operation list, in its order. The captions are the program's own texts,
// spelling included.
//
// Some rows do not simply pass their own name on:
// - "-dither" and "-noise" need a value in today's ImageMagick, which otherwise takes the
//   output name as the value and fails every conversion;
// - "-comment" only affects images read after it, so the comment is set on the image read
//   already, and the typed text is escaped so that it lands in the file as typed;
// - "-density" sets the resolution only (horizontal x vertical, as ImageMagick reads it)
//   and leaves the pixel size alone;
// - "-sample" and "-scale" stand alone: a "-geometry" after them would resize a second time,
//   halving a percentage once more;
// - "-modulate" starts at 100 (no change) and "-gamma" at 1 (no change): the values first
//   offered made every image black and white respectively;
// - "-transparent" gets the slider's grey level as a colour ImageMagick reads: a bare number
//   is no colour, and ImageMagick replaced it by black whatever the value;
// - "-resize" and "-transparent" show their answer quoted in the logged line, where the
//   "only shrink" mark ">" and the colour's parentheses would mean something else to a shell
//   that runs the line;
// - "-define" caps the file size: ImageMagick's JPEG and WEBP writers each read their own
//   define and ignore the other's, so the row works whichever of the two is picked later.
//   "%1000" is the answer in kilobytes followed by three zeros: the cap in bytes;
// - "-extent" resizes the image to cover the size, then crops it to exactly that size
//   around the place chosen; "+gravity" puts the place back for the rows after it, and
//   "+repage" leaves no offset of the crop in formats that keep one (PNG, GIF);
// - "-profile" converts from the embedded profile to sRGB; an image without one takes the
//   sRGB profile as it is, its pixels unchanged;
// - "-strip" keeping the colour profile removes every other profile (EXIF, IPTC, XMP) and
//   the comment, and comes after "-profile", so that the sRGB profile is the one kept.
constexpr QStringView HorizontalSize = u"The new horizontal size, in pixels or as a percentage (50%)";
constexpr QStringView VerticalSize = u"The new vertical size, in pixels or as a percentage (50%)";

constexpr std::array<TextPrompt, 2> sizePrompts(QStringView word)
{
    return {{{word, HorizontalSize, u"Horizontal size", AnswerRule::Size},
             {word, VerticalSize, u"Vertical size", AnswerRule::Size}}};
}

constexpr std::array catalogue = {
    flag(u"-antialias"),
    // Before every row that resizes or turns the image, so that they work on it upright.
    flag(u"-auto-orient"),
    value(u"-blur", u"Blur", u"Blur the image", 1, 100, 2, u"-blur %1", {u"-blur", u"%1"}),
    value(u"-charcoal", u"Charcoal", u"Simulate a charcoal drawing", 1, 100, 2, u"-charcoal %1",
          {u"-charcoal", u"%1"}),
    value(u"-colors", u"Colors", u"Prefered number of colors in the image", 1, 255, 255, u"-colors %1",
          {u"-colors", u"%1"}),
    text(u"-comment", {{{u"Comment", u"Annotate image with comment", u"Comment"}}}, 1, u"-set comment %1",
         {u"-set", u"comment", u"%1"}, AnswerEscape::PropertyText),
    flag(u"-contrast"),
    text(u"-define",
         {{{u"File size cap", u"The largest file size of each JPEG or WEBP output, in KB (1 KB = 1000 bytes)",
            u"At most (KB)", AnswerRule::Kilobytes}}},
         1, u"-define jpeg:extent=%1000 -define webp:target-size=%1000 -define webp:pass=6",
         {u"-define", u"jpeg:extent=%1000", u"-define", u"webp:target-size=%1000", u"-define",
          u"webp:pass=6"}),
    text(u"-density",
         {{{u"Density", u"The vertical density (dpi)", u"Vertical density", AnswerRule::Density},
           {u"Density", u"The horizontal density (dpi)", u"Horizontal density", AnswerRule::Density}}},
         2, u" -units PixelsPerInch -density %2x%1", {u"-units", u"PixelsPerInch", u"-density", u"%2x%1"}),
    value(u"-depth", u"Depth", u"Depth of the image", 1, 32, 32, u"-depth %1", {u"-depth", u"%1"}),
    flag(u"-despeckle"),
    flag(u"-dither", u"-dither FloydSteinberg", {u"-dither", u"FloydSteinberg"}),
    value(u"-edge", u"Edge", u"Apply a filter to detect edges", 1, 100, 2, u"-edge %1", {u"-edge", u"%1"}),
    value(u"-emboss", u"emboss", u"Emboss the image", 1, 100, 2, u"-emboss %1", {u"-emboss", u"%1"}),
    flag(u"-enhance"),
    flag(u"-equalize"),
    fillRow(u"-extent", u"Crop to fill",
            u"Fill exactly this size: the image is resized to cover it, and what lies outside is cut off",
            u"-resize \"%1x%2^\" -gravity %3 -extent %1x%2 +gravity +repage",
            {u"-resize", u"%1x%2^", u"-gravity", u"%3", u"-extent", u"%1x%2", u"+gravity", u"+repage"}),
    flag(u"-flip"),
    flag(u"-flop"),
    value(u"-fuzz", u"Fuzz", u"Colors within this distance are considered equal", 1, 100, 15, u"-fuzz %1",
          {u"-fuzz", u"%1"}),
    value(u"-gamma", u"Gamma", u"Level of gamma correction", 1, 255, 1, u"-gamma %1", {u"-gamma", u"%1"},
          u"1 leaves the image as it is; above 1 lightens it"),
    value(u"-gaussian", u"Gaussian", u"Gaussian blur the image", 1, 255, 1, u"-gaussian %1",
          {u"-gaussian", u"%1"}),
    value(u"-implode", u"Implode", u"Amount to implode about the center", 1, 100, 100, u"-implode %1",
          {u"-implode", u"%1"}),
    value(u"-median", u"Median", u"Apply a median filter to the image", 1, 100, 1, u"-median %1",
          {u"-median", u"%1"}),
    value(u"-modulate", u"Modulate", u"Vary the brightness, saturation, and hue", 1, 255, 100,
          u"-modulate %1", {u"-modulate", u"%1"},
          u"Brightness in percent: 100 leaves it, 50 halves it, 200 doubles it"),
    flag(u"-monochrome"),
    flag(u"-negate"),
    flag(u"-noise", u"-noise 1", {u"-noise", u"1"}),
    value(u"-paint", u"Paint", u"Simulate an oil painting", 1, 100, 1, u"-paint %1", {u"-paint", u"%1"}),
    flag(u"-profile", u"-profile /usr/share/color/icc/sRGB.icc", {u"-profile", SrgbProfilePath}),
    value(u"-quality", u"Quality", u"Jpeg, png quality level", 1, 100, 80, u"-quality %1",
          {u"-quality", u"%1"}),
    value(u"-raise", u"Raise", u"lighten, darken edges to create a 3-D effect", 1, 100, 100, u"-raise %1",
          {u"-raise", u"%1"}),
    sizeRow(u"-resize", u"Resize", u"Fit the image within this size, keeping its proportions",
            u"-resize \"%1\"", {u"-resize", u"%1"}),
    value(u"-rotate", u"Rotate", u"Apply Paeth rotation to the image", 0, 360, 0, u"-rotate %1",
          {u"-rotate", u"%1"}),
    text(u"-sample", sizePrompts(u"Sample"), 2, u"-sample %1x%2", {u"-sample", u"%1x%2"}),
    text(u"-scale", sizePrompts(u"Scale"), 2, u"-scale %1x%2", {u"-scale", u"%1x%2"}),
    value(u"-shade", u"Shade", u"Shade the image using a distant light source", 0, 360, 90, u"-shade %1",
          {u"-shade", u"%1"}),
    value(u"-sharpen", u"Sharpen", u"Sharpen the image", 1, 100, 1, u"-sharpen %1", {u"-sharpen", u"%1"}),
    value(u"-solarize", u"Solarize", u"Negate all pixels above this threshold (percent)", 0, 100, 50,
          u"-solarize %1%", {u"-solarize", u"%1%"}),
    choiceRow(u"-strip", u"Strip",
              u"Remove the metadata: EXIF (the GPS position included), IPTC, XMP and comments",
              u"Keep the colour profile", u"+profile \"!icc,*\" +set comment",
              {u"+profile", u"!icc,*", u"+set", u"comment"}, u"-strip", {u"-strip"}),
    value(u"-swirl", u"Swirl", u"Swirl image pixel about the center", 0, 360, 0, u"-swirl %1",
          {u"-swirl", u"%1"}),
    value(u"-threshold", u"Threshold", u"Threshold the image", 0, 255, 128, u"-threshold %1",
          {u"-threshold", u"%1"}),
    value(
        u"-transparent", u"Transparent", u"Make this color transparent", 0, 255, 0,
        u"-transparent \"rgb(%1,%1,%1)\"", {u"-transparent", u"rgb(%1,%1,%1)"},
        u"A grey level, 0 black to 255 white, given as the colour rgb(N,N,N): that grey becomes transparent"),
    value(u"-wave", u"Wave", u"Alter an image along a sign wave", 0, 100, 10, u"-wave %1", {u"-wave", u"%1"}),
};
static_assert(catalogue.size() == 44);

// Replaces %1 to %9 by the answers in one pass, so that an answer containing "%2" stays as
// typed. A missing answer counts as empty; any other "%" is kept.
QString fillPattern(QStringView pattern, const QStringList &answers)
{
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            result += answers.value(pattern[++i].unicode() - u'1');
            continue;
        }
        result += c;
    }
    return result;
}

QStringList escapedAnswers(const QStringList &answers, AnswerEscape escape)
{
    if (escape == AnswerEscape::None)
        return answers;
    QStringList escaped;
    for (const QString &answer : answers)
        escaped << escapePropertyText(answer);
    return escaped;
}

} // namespace

std::span<const CatalogueRow> operationCatalogue()
{
    return catalogue;
}

const CatalogueRow *findCatalogueRow(QStringView text)
{
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [text](const CatalogueRow &row) { return row.text == text; });
    return found == catalogue.end() ? nullptr : &*found;
}

OperationArgument buildOperationArgument(const CatalogueRow &row, const QStringList &answers)
{
    OperationArgument argument;
    argument.answers = answers;
    argument.text = fillPattern(row.textPattern, answers);
    const QStringList forConverter = escapedAnswers(answers, row.escape);
    for (QStringView pattern : row.argumentPatterns) {
        if (!pattern.isEmpty())
            argument.arguments << fillPattern(pattern, forConverter);
    }
    return argument;
}

OperationArgument buildOperationArgument(const CatalogueRow &row, qint32 value)
{
    return buildOperationArgument(row, QStringList{QString::number(value)});
}

OperationArgument buildChoiceArgument(const CatalogueRow &row, bool ticked)
{
    OperationArgument argument;
    if (ticked) {
        argument = buildOperationArgument(row);
    } else {
        CatalogueRow unticked = row;
        unticked.textPattern = row.untickedTextPattern;
        unticked.argumentPatterns = row.untickedArgumentPatterns;
        argument = buildOperationArgument(unticked);
    }
    argument.answers = {ticked ? ChoiceTicked.toString() : ChoiceUnticked.toString()};
    return argument;
}

QString escapePropertyText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += u"\\\\";
        else if (c == u'%')
            escaped += u"%%";
        else
            escaped += c;
    }
    // ImageMagick skips leading blanks and reads a file named by a leading "@"; a backslash
    // in front of the first character keeps both as typed.
    const auto needsGuard = [](QChar c) {
        return c == u'@' || (c.unicode() < 128 && std::isspace(c.unicode()));
    };
    if (!escaped.isEmpty() && needsGuard(escaped.front()))
        escaped.prepend(u'\\');
    return escaped;
}
