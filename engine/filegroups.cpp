#include "engine/filegroups.h"

#include <algorithm>

bool operationsGroup(const QStringList &operationArguments)
{
    return !operationArguments.contains(QStringLiteral("-enhance"));
}

namespace {

bool isSmall(qint64 size, const GroupingLimits &limits)
{
    return size > 0 && size <= limits.smallFileBytes;
}

qsizetype filesPerGroup(const QList<qint64> &fileSizes, int converters, const GroupingLimits &limits)
{
    const auto small = std::count_if(fileSizes.cbegin(), fileSizes.cend(),
                                     [&](qint64 size) { return isSmall(size, limits); });
    const qsizetype share = (small + std::max(converters, 1) - 1) / std::max(converters, 1);
    return std::min<qsizetype>(share, limits.maxFiles);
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
