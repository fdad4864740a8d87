/*
 * Finds the catalogue row for a text and lets the row's rule pick the prompt to open, if any. Each
 * helper opens its prompt, returns std::nullopt as soon as that gives no answer, and otherwise
 * passes the answer to a build function from the engine, so no argument is put together here. An
 * unknown row and a cancelled prompt give the same empty result, and a caller can't tell them
 * apart.
 */
#include "ui/prompts/operationprompt.h"

#include "engine/commands/catalogue.h"
#include "engine/commands/operationhelp.h"
#include "ui/prompts/choiceprompt.h"
#include "ui/prompts/fillprompt.h"
#include "ui/prompts/genericoptions.h"
#include "ui/prompts/resizeprompt.h"
#include "ui/prompts/textanswerdialog.h"

#include <QVariant>

namespace {

std::optional<OperationArgument> askForValue(const CatalogueRow &row, const ValueAsker &askValue,
                                             const QString &format)
{
    // Every range of the catalogue starts at 0 or above, so -1 can only mean "Cancel".
    // The value's meaning, where the catalogue gives one, goes on a line of its own.
    QString frame = row.frameCaption.toString();
    if (const QString meaning = valueMeaning(row, format); !meaning.isEmpty())
        frame += QLatin1Char('\n') + meaning;
    const qint32 value = askValue(row.windowCaption.toString(), frame, QVariant(row.min), QVariant(row.max),
                                  QVariant(row.start));
    if (value == GenericValueCancelled)
        return std::nullopt;
    return buildOperationArgument(row, value);
}

std::optional<OperationArgument> askForTexts(const CatalogueRow &row, QWidget *parent)
{
    QStringList answers;
    // The answers keep the order of row.prompts, so an answer's index tells which prompt it
    // belongs to. With a promptCount of 2, cancelling the second prompt drops the first answer as
    // well: a partial list never reaches buildOperationArgument.
    for (int i = 0; i < row.promptCount; ++i) {
        const std::optional<QString> answer = askTextAnswer(parent, row.prompts[i]);
        if (!answer)
            return std::nullopt;
        answers << *answer;
    }
    return buildOperationArgument(row, answers);
}

std::optional<OperationArgument> askForSize(const CatalogueRow &row, QWidget *parent)
{
    const std::optional<QString> geometry =
        askResizeGeometry(parent, row.windowCaption.toString(), row.frameCaption.toString());
    if (!geometry)
        return std::nullopt;
    return buildOperationArgument(row, QStringList{*geometry});
}

std::optional<OperationArgument> askForFill(const CatalogueRow &row, QWidget *parent)
{
    const std::optional<QStringList> answers =
        askFill(parent, row.windowCaption.toString(), row.frameCaption.toString());
    if (!answers)
        return std::nullopt;
    return buildOperationArgument(row, *answers);
}

std::optional<OperationArgument> askForChoice(const CatalogueRow &row, QWidget *parent)
{
    const std::optional<bool> ticked =
        askChoice(parent, row.windowCaption.toString(), row.frameCaption.toString(), row.choice.toString());
    // Tests whether the prompt was answered, not whether the box was ticked: an optional that
    // holds false still counts as true here, so an unticked box builds an argument too.
    if (!ticked)
        return std::nullopt;
    return buildChoiceArgument(row, *ticked);
}

} // namespace

std::optional<OperationArgument> promptOperationArgument(const QString &rowText, QWidget *parent,
                                                         const ValueAsker &askValue, const QString &format)
{
    const CatalogueRow *row = findCatalogueRow(rowText);
    if (!row)
        return std::nullopt;
    switch (row->rule) {
    case OperationRule::Flag:
        return buildOperationArgument(*row);
    case OperationRule::Value:
        // Calling an empty std::function throws std::bad_function_call, so the standard dialog is
        // put in its place. The lambda holds a copy of the `parent` pointer and is used up before
        // this function returns.
        if (!askValue)
            return askForValue(
                *row,
                [parent](const QString &caption, const QString &frame, const QVariant &min,
                         const QVariant &max, const QVariant &start) {
                    return askGenericValue(parent, caption, frame, min, max, start);
                },
                format);
        return askForValue(*row, askValue, format);
    case OperationRule::Text:
        return askForTexts(*row, parent);
    case OperationRule::Size:
        return askForSize(*row, parent);
    case OperationRule::Fill:
        return askForFill(*row, parent);
    case OperationRule::Choice:
        return askForChoice(*row, parent);
    }
    // Every case above returns, so only a rule value without a case gets here.
    return std::nullopt;
}
