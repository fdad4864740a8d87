#pragma once

#include "engine/commands/answerrule.h"
#include "engine/commands/functionargs.h"

#include <QStringList>
#include <QStringView>

#include <array>
#include <span>

// How checking a row of the operation list turns into arguments for the converter.
enum class OperationRule {
    Flag,   // no prompt; the row always gives the same arguments
    Value,  // one whole number asked for through the value prompt dialog
    Text,   // one or two texts asked for through input boxes
    Size,   // a width and a height asked for through the resize prompt; the answer is the geometry
    Fill,   // a width, a height and the place to keep, asked for through the fill prompt
    Choice, // one check box, asked once; the row gives one argument or the other
};

// The most arguments one row gives the converter.
inline constexpr std::size_t MaxRowArguments = 8;
using ArgumentPatterns = std::array<QStringView, MaxRowArguments>;

// What one input box of a text row shows.
struct TextPrompt {
    QStringView prompt;                // the short word: the box's title
    QStringView title;                 // what it asks, shown above the box
    QStringView label = {};            // beside the box, telling one answer of a row from another
    AnswerRule rule = AnswerRule::Any; // what Ok lets through
};

// How the typed texts of a row must be prepared before the converter sees them.
enum class AnswerEscape {
    None,
    PropertyText, // ImageMagick expands escapes in property texts such as a comment
};

// One row of the operation catalogue. The argument text and every argument are patterns in
// which %1 and %2 stand for the answers (the number of a value row is its only answer); an
// answer is always put inside one argument, never split.
struct CatalogueRow {
    QStringView text = {}; // the row's text in the operation list
    OperationRule rule = OperationRule::Flag;
    // Value and size rows: what their dialog shows.
    QStringView windowCaption = {};
    QStringView frameCaption = {};
    qint16 min = 0;
    qint16 max = 0;
    qint16 start = 0;
    QStringView valueMeaning = {}; // what the number means, where the caption does not say
    // Text rows: the input boxes, in the order they are shown.
    std::array<TextPrompt, 2> prompts = {};
    int promptCount = 0;
    // What the row stores.
    QStringView textPattern = {};
    ArgumentPatterns argumentPatterns = {}; // unused entries are empty
    AnswerEscape escape = AnswerEscape::None;
    // Choice rows: the check box their prompt shows (ticked at first), and what the row
    // stores when it is unticked; the patterns above are for it ticked.
    QStringView choice = {};
    QStringView untickedTextPattern = {};
    ArgumentPatterns untickedArgumentPatterns = {};
};

// The catalogue, one entry per row of the operation list, in the list's order.
std::span<const CatalogueRow> operationCatalogue();

// The row whose text equals `text` (whole and case-sensitive), or nullptr.
const CatalogueRow *findCatalogueRow(QStringView text);

// The argument of a row from its answers: none for a flag row, the typed texts in the order
// of the prompts for a text row.
OperationArgument buildOperationArgument(const CatalogueRow &row, const QStringList &answers = {});
// The argument of a value row from the accepted number.
OperationArgument buildOperationArgument(const CatalogueRow &row, qint32 value);
// The argument of a choice row from its check box; its one answer is "yes" or "no".
OperationArgument buildChoiceArgument(const CatalogueRow &row, bool ticked);
inline constexpr QStringView ChoiceTicked = u"yes";
inline constexpr QStringView ChoiceUnticked = u"no";

// `text` escaped so that ImageMagick stores it as a property (a comment) exactly as given.
QString escapePropertyText(const QString &text);
