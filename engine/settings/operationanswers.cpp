/*
 * Turns the answers stored for one catalogue row into the argument its prompt would have given, or
 * into a text for the user saying why they are refused. operationFromAnswers picks a check by the
 * row's rule; each check returns either a built argument with an empty problem, or no argument and
 * a problem made by refused. Nothing is shared between calls, and answers are judged as given: a
 * near miss is refused, not mended.
 */
#include "engine/settings/operationanswers.h"

#include <QRegularExpression>

#include "engine/commands/answerrule.h"
#include "engine/commands/fillplaces.h"
#include "engine/commands/resizegeometry.h"

namespace {

// The empty argument is what marks a refusal, so callers test that and not the text. The row's
// text leads the message because a list of problems may speak of several rows.
AnsweredOperation refused(const CatalogueRow &row, const QString &why)
{
    return {std::nullopt, QStringLiteral("%1: %2").arg(row.text.toString(), why)};
}

QString answerCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 answer") : QStringLiteral("%1 answers").arg(count);
}

AnsweredOperation fromValue(const CatalogueRow &row, const QStringList &answers)
{
    // ok stays false unless there is exactly one answer and toInt accepts it, so no answer, two
    // answers and "82.5" all end in the same refusal. The 0 is never used as a value.
    bool ok = false;
    const int value = answers.size() == 1 ? answers.first().toInt(&ok) : 0;
    if (!ok || value < row.min || value > row.max)
        return refused(row, QStringLiteral("the answer must be one whole number from %1 to %2, not \"%3\".")
                                .arg(row.min)
                                .arg(row.max)
                                .arg(answers.join(QStringLiteral("\", \""))));
    return {buildOperationArgument(row, value), {}};
}

AnsweredOperation fromTexts(const CatalogueRow &row, const QStringList &answers)
{
    // The count is settled first, since the loop below reads an answer for each prompt by index.
    if (answers.size() != row.promptCount)
        return refused(row, QStringLiteral("it takes %1, not %2.")
                                .arg(answerCount(row.promptCount), answerCount(answers.size())));
    for (int i = 0; i < row.promptCount; ++i)
        if (!isValidAnswer(row.prompts[i].rule, answers.at(i)))
            return refused(row, QStringLiteral("\"%1\" is no answer its %2 box lets through.")
                                    .arg(answers.at(i), row.prompts[i].label.toString()));
    return {buildOperationArgument(row, answers), {}};
}

// The geometry is taken apart into what the prompt asks (width, height, only shrink) and
// composed again: only a geometry the prompt would have composed is good.
AnsweredOperation fromGeometry(const CatalogueRow &row, const QStringList &answers)
{
    // Three captures: width, height, and the closing > for only shrink. "1920x1080" gives 1920,
    // 1080 and nothing; "1920x>" gives 1920, an empty height and >; "50%" stays whole in the
    // first. A second x does not match.
    static const QRegularExpression parts(QStringLiteral("^([^x>]*)(?:x([^x>]*))?(>?)$"));
    const QRegularExpressionMatch match =
        answers.size() == 1 ? parts.match(answers.first()) : QRegularExpressionMatch();
    if (!match.hasMatch())
        return refused(row, QStringLiteral("the answer must be one size such as 1920x1080, 1920x> or 50%."));
    const ResizeGeometry geometry =
        composeResizeGeometry(match.captured(1), match.captured(2), !match.captured(3).isEmpty());
    if (!geometry.isValid())
        return refused(row, QStringLiteral("\"%1\": %2").arg(answers.first(), geometry.problem));
    // A text can match the pattern and still be spelled otherwise than the prompt would; comparing
    // with the composed geometry catches that, and the message shows the accepted spelling.
    if (geometry.geometry != answers.first())
        return refused(row, QStringLiteral("\"%1\" is no size its prompt gives; it would give \"%2\".")
                                .arg(answers.first(), geometry.geometry));
    return {buildOperationArgument(row, answers), {}};
}

// A width and a height as the fill prompt lets them through, and one of its nine places.
AnsweredOperation fromFill(const CatalogueRow &row, const QStringList &answers)
{
    // The count is tested first, so the three at() calls stay within the list.
    if (answers.size() != 3 || !isValidAnswer(AnswerRule::Pixels, answers.at(0))
        || !isValidAnswer(AnswerRule::Pixels, answers.at(1)) || !isFillPlace(answers.at(2)))
        return refused(row,
                       QStringLiteral("the answers must be a width and a height in pixels (1 to 65535) and "
                                      "the place kept, such as \"Center\" or \"North\"."));
    return {buildOperationArgument(row, answers), {}};
}

// No answer is the prompt's own start: its box ticked.
AnsweredOperation fromChoice(const CatalogueRow &row, const QStringList &answers)
{
    // A row listed without answers therefore counts as ticked, not as a mistake.
    if (answers.isEmpty())
        return {buildChoiceArgument(row, true), {}};
    if (answers.size() != 1 || (answers.first() != ChoiceTicked && answers.first() != ChoiceUnticked))
        return refused(row,
                       QStringLiteral("the answer must be \"%1\" or \"%2\" (%3).")
                           .arg(ChoiceTicked.toString(), ChoiceUnticked.toString(), row.choice.toString()));
    return {buildChoiceArgument(row, answers.first() == ChoiceTicked), {}};
}

} // namespace

AnsweredOperation operationFromAnswers(const CatalogueRow &row, const QStringList &answers)
{
    switch (row.rule) {
    case OperationRule::Flag:
        if (!answers.isEmpty())
            return refused(row, QStringLiteral("it takes no answer."));
        return {buildOperationArgument(row), {}};
    case OperationRule::Value:
        return fromValue(row, answers);
    case OperationRule::Text:
        return fromTexts(row, answers);
    case OperationRule::Size:
        return fromGeometry(row, answers);
    case OperationRule::Fill:
        return fromFill(row, answers);
    case OperationRule::Choice:
        return fromChoice(row, answers);
    }
    // Reached by a row whose rule has no case above. A new rule is refused here until it gets its
    // own case.
    return refused(row, QStringLiteral("a settings file cannot tick it."));
}
