#include "engine/run/filegroups.h"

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
qsizetype filesPerGroup(qsizetype small, qint64 smallBytes, int converters, const GroupingLimits &limits)
{
    const qint64 atOnce = std::max(converters, 1);
    const qsizetype rounds = std::max({ceilDiv(small, atOnce * limits.maxFiles),
                                       ceilDiv(smallBytes, atOnce * limits.maxGroupBytes), qsizetype(1)});
    return std::min<qsizetype>(ceilDiv(small, atOnce * rounds), limits.maxFiles);
}

} // namespace

FileTasks::FileTasks(qsizetype files, SizeOf sizeOf, bool grouping, int converters,
                     const GroupingLimits &limits)
    : m_sizeOf(std::move(sizeOf))
    , m_limits(limits)
    , m_sizes(static_cast<std::size_t>(files), -1)
{
    if (!grouping)
        return;
    if (files > qsizetype(std::max(converters, 1)) * limits.maxFiles * ReadAllRounds) {
        m_perGroup = filesPerGroup(files, 0, converters, limits);
        return;
    }
    qsizetype small = 0;
    qint64 smallBytes = 0;
    for (qsizetype file = 0; file < files; ++file) {
        if (const qint64 bytes = size(file); isSmall(bytes, limits)) {
            ++small;
            smallBytes += bytes;
        }
    }
    m_perGroup = filesPerGroup(small, smallBytes, converters, limits);
}

qint64 FileTasks::size(qsizetype file)
{
    qint64 &bytes = m_sizes[static_cast<std::size_t>(file)];
    if (bytes < 0)
        bytes = std::max<qint64>(m_sizeOf(file), 0);
    return bytes;
}

// Consecutive small sources, as many as the group and its bytes take; any other file alone.
FileTask FileTasks::taskAt(qsizetype first)
{
    FileTask task{first, 1};
    if (m_perGroup <= 1 || !isSmall(size(first), m_limits))
        return task;
    const auto files = static_cast<qsizetype>(m_sizes.size());
    qint64 bytes = size(first);
    while (first + task.count < files && task.count < m_perGroup) {
        const qint64 next = size(first + task.count);
        if (!isSmall(next, m_limits) || bytes + next > m_limits.maxGroupBytes)
            break;
        bytes += next;
        ++task.count;
    }
    return task;
}

QList<FileTask> planFileTasks(const QList<qint64> &fileSizes, bool grouping, int converters,
                              const GroupingLimits &limits)
{
    FileTasks tasks(
        fileSizes.size(), [&fileSizes](qsizetype file) { return fileSizes[file]; }, grouping, converters,
        limits);
    QList<FileTask> plan;
    for (qsizetype file = 0; file < fileSizes.size(); file += plan.last().count)
        plan += tasks.taskAt(file);
    return plan;
}
