#include "engine/commands/groupcommand.h"

#include <algorithm>

#include "engine/converter/processoutcome.h"

namespace {

const QString Open = QStringLiteral("(");
const QString Close = QStringLiteral(")");

} // namespace

bool canGroup(const QList<QStringList> &fileArguments)
{
    if (fileArguments.isEmpty())
        return false;
    const QString &program = fileArguments.first().value(0);
    return std::all_of(fileArguments.cbegin(), fileArguments.cend(), [&](const QStringList &arguments) {
        // ImageMagick takes an option's value as it is, even "(", but telling values from words
        // needs its option table: a vector with a lone parenthesis anywhere stays alone.
        return arguments.size() >= 3 && arguments.first() == program && !arguments.contains(Open)
               && !arguments.contains(Close);
    });
}

QStringList groupArguments(const QList<QStringList> &fileArguments)
{
    if (!canGroup(fileArguments))
        return {};
    QStringList group{fileArguments.first().first(), QStringLiteral("-respect-parentheses")};
    // Kept in the run's record for every file of the group: no room to spare.
    qsizetype size = group.size() + 2;
    for (const QStringList &arguments : fileArguments)
        size += arguments.size() + 4;
    group.reserve(size);
    for (const QStringList &arguments : fileArguments) {
        group += Open;
        group += arguments.mid(1, arguments.size() - 2);
        group +=
            {QStringLiteral("-write"), arguments.last(), QStringLiteral("-delete"), QStringLiteral("0--1")};
        group += Close;
    }
    group += {QStringLiteral("xc:none"), QStringLiteral("null:")};
    return group;
}

bool groupEndedWell(const ProcessOutcome &outcome)
{
    if (!outcome.exitedWithZero() || outcome.unkeptErrorLines() > 0)
        return false; // more was said than was kept
    const QStringList lines = errorLines(outcome.standardError);
    return std::all_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.trimmed().isEmpty() || isDeprecationNotice(line);
    });
}
