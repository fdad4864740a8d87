#include "engine/commands/setupchecks.h"

#include "engine/commands/catalogue.h"
#include "engine/commands/sizeanswer.h"
#include "engine/commands/srgbprofile.h"
#include "engine/commands/webchecks.h"

namespace {

// A row that asks for sizes, found by the option its argument starts with.
const CatalogueRow *sizeRow(const OperationArgument &operation)
{
    if (operation.arguments.isEmpty())
        return nullptr;
    for (const CatalogueRow &row : operationCatalogue())
        if (row.rule == OperationRule::Text && row.prompts[0].rule == AnswerRule::Size
            && row.argumentPatterns[0] == operation.arguments.first())
            return &row;
    return nullptr;
}

QString sizeProblem(const OperationArgument &operation)
{
    const CatalogueRow *row = sizeRow(operation);
    // The size rows compose their two answers into one "WxH" argument after the option.
    if (!row || (operation.arguments.size() == 2 && isSizeGeometry(operation.arguments.at(1))))
        return {};
    return QStringLiteral("\"%1\" has no usable size (\"%2\"): each size must be a number of pixels or a "
                          "percentage, at least 1 (640 or 50%). Uncheck the row and check it again to "
                          "answer anew.")
        .arg(row->text, operation.arguments.mid(1).join(u' '));
}

} // namespace

QStringList setupProblems(const ConversionSettings &settings)
{
    QStringList problems;
    if (trimmedFormat(settings.format).isEmpty())
        problems += NoFormatProblem.toString();
    if (const NameTemplate name(settings.nameTemplate); !name.problem().isEmpty())
        problems += name.problem();
    for (const OperationArgument &operation : settings.operations)
        if (const QString problem = sizeProblem(operation); !problem.isEmpty())
            problems += problem;
    problems += webRowProblems(settings, SrgbProfilePath);
    return problems;
}

QString setupRefusal(const QStringList &problems)
{
    return QStringLiteral("Nothing was converted.\n\n") + problems.join(QStringLiteral("\n\n"));
}
