#include "engine/filegroups.h"

#include <algorithm>

bool operationsGroup(const QStringList &operationArguments)
{
    return !operationArguments.contains(QStringLiteral("-enhance"));
}

bool formatGroups(const QString &format)
{
    return format.compare(QStringLiteral("UYVY"), Qt::CaseInsensitive) != 0
           && format.compare(QStringLiteral("PAL"), Qt::CaseInsensitive) != 0;
}

namespace {

bool isSmall(qint64 size, const GroupingLimits &limits)
{
    return size > 0 && size <= limits.smallFileBytes;
}

qsizetype ceilDiv(qint64 a, qint64 b)
{
    return static_cast<qsizetype>((a + b - 1) / b);
}

// As many rounds of one group per converter as the limits need, the small files shared evenly
// among them, so that no converter is left with a group once the others are done.
qsizetype filesPerGroup(const QList<qint64> &fileSizes, int converters, const GroupingLimits &limits)
{
    qsizetype small = 0;
    qint64 smallBytes = 0;
    for (qint64 size : fileSizes) {
        if (isSmall(size, limits)) {
            ++small;
            smallBytes += size;
        }
    }
    const qint64 atOnce = std::max(converters, 1);
    const qsizetype rounds = std::max({ceilDiv(small, atOnce * limits.maxFiles),
                                       ceilDiv(smallBytes, atOnce * limits.maxGroupBytes), qsizetype(1)});
    return std::min<qsizetype>(ceilDiv(small, atOnce * rounds), limits.maxFiles);
}

} // namespace

QList<FileTask> planFileTasks(const QList<qint64> &fileSizes, bool grouping, int converters,
                              const GroupingLimits &limits)
{
    const qsizetype perGroup = grouping ? filesPerGroup(fileSizes, converters, limits) : 1;
    QList<FileTask> tasks;
    qint64 groupBytes = -1; // the sources of the last task; -1 when it takes no more files
    for (qsizetype file = 0; file < fileSizes.size(); ++file) {
        const qint64 size = fileSizes[file];
        const bool small = perGroup > 1 && isSmall(size, limits);
        if (small && groupBytes >= 0 && tasks.last().count < perGroup
            && groupBytes + size <= limits.maxGroupBytes) {
            ++tasks.last().count;
            groupBytes += size;
            continue;
        }
        tasks += FileTask{file, 1};
        groupBytes = small ? size : -1;
    }
    return tasks;
}
