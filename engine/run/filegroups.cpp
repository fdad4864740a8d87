#include "engine/run/filegroups.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

qsizetype ceilDiv(qint64 a, qint64 b)
{
    return static_cast<qsizetype>((a + b - 1) / b);
}

// Whether adding more would pass a limit of the group (0: none).
bool passes(qint64 total, qint64 limit)
{
    return limit > 0 && total > limit;
}

// Rounds of one group per converter for many small files: the k-th group of the first round
// starts once the turns of the k - 1 before it are taken, on average half the first round's
// turns late (small / rounds / 2 turns), and each round costs a start. Their sum is least at
// the square root below.
qsizetype balancedRounds(qsizetype small, const GroupingLimits &limits)
{
    if (limits.turnsPerStart <= 0)
        return 1;
    return std::max<qsizetype>(
        1, std::llround(std::sqrt(static_cast<double>(small) / (2.0 * limits.turnsPerStart))));
}

// As many rounds of one group per converter as the limits need, or as balance the first
// round's wait against the starts, and the small files shared evenly among them, so that no
// converter is left with a group once the others are done.
qsizetype filesPerGroup(qsizetype small, qint64 smallBytes, qint64 smallPixels, int converters,
                        const GroupingLimits &limits)
{
    const qint64 atOnce = std::max(converters, 1);
    qsizetype rounds =
        std::max({ceilDiv(small, atOnce * limits.maxFiles),
                  ceilDiv(smallBytes, atOnce * limits.maxGroupBytes), balancedRounds(small, limits)});
    if (limits.maxGroupPixels > 0)
        rounds = std::max(rounds, ceilDiv(smallPixels, atOnce * limits.maxGroupPixels));
    return std::min<qsizetype>(ceilDiv(small, atOnce * rounds), limits.maxFiles);
}

} // namespace

int groupWaitMs(int waitTimeoutMs, qsizetype files)
{
    const qint64 wait = qint64(waitTimeoutMs) * std::max<qsizetype>(files, 1);
    return static_cast<int>(std::min<qint64>(wait, std::numeric_limits<int>::max()));
}

FileTasks::FileTasks(qsizetype files, SizeOf sizeOf, bool grouping, int converters,
                     const GroupingLimits &limits)
    : m_sizeOf(std::move(sizeOf))
    , m_limits(limits)
    , m_sizes(static_cast<std::size_t>(files))
    , m_read(static_cast<std::size_t>(files), false)
    , m_converters(std::max(converters, 1))
    , m_grouping(grouping)
{
    m_shared = !grouping || files > qsizetype(m_converters) * ReadAllFiles;
    if (grouping && m_shared)
        m_perGroup = filesPerGroup(files, 0, 0, m_converters, limits);
}

// A few files: every size is read, and the small files shared out evenly.
void FileTasks::shareOut()
{
    qsizetype small = 0;
    qint64 smallBytes = 0;
    qint64 smallPixels = 0;
    for (qsizetype file = 0; file < static_cast<qsizetype>(m_sizes.size()); ++file) {
        if (const SourceSize &source = size(file); isSmall(source)) {
            ++small;
            smallBytes += source.bytes;
            smallPixels += std::max<qint64>(source.pixels, 0);
        }
    }
    m_perGroup = filesPerGroup(small, smallBytes, smallPixels, m_converters, m_limits);
    m_shared = true;
}

qsizetype FileTasks::sizesNeeded(qsizetype first) const
{
    if (!m_grouping)
        return 0;
    const auto files = static_cast<qsizetype>(m_sizes.size());
    return m_shared ? std::min(first + std::max<qsizetype>(m_perGroup, 1), files) : files;
}

const SourceSize &FileTasks::size(qsizetype file)
{
    const auto at = static_cast<std::size_t>(file);
    if (!m_read[at]) {
        m_sizes[at] = m_sizeOf(file);
        m_read[at] = true;
    }
    return m_sizes[at];
}

bool FileTasks::isSmall(const SourceSize &size) const
{
    if (size.bytes <= 0 || size.bytes > m_limits.smallFileBytes)
        return false;
    if (size.pixels == SourceSize::NotWeighed)
        return true;
    return size.pixels > 0 && !passes(size.pixels, m_limits.smallFilePixels);
}

// Consecutive small sources, as many as the group, its bytes and its pixels take; any other
// file alone.
FileTask FileTasks::taskAt(qsizetype first)
{
    FileTask task{first, 1};
    if (!m_grouping)
        return task;
    if (!m_shared)
        shareOut();
    if (m_perGroup <= 1 || !isSmall(size(first)))
        return task;
    const auto files = static_cast<qsizetype>(m_sizes.size());
    qint64 bytes = size(first).bytes;
    qint64 pixels = std::max<qint64>(size(first).pixels, 0);
    while (first + task.count < files && task.count < m_perGroup) {
        const SourceSize &next = size(first + task.count);
        if (!isSmall(next) || bytes + next.bytes > m_limits.maxGroupBytes
            || passes(pixels + std::max<qint64>(next.pixels, 0), m_limits.maxGroupPixels))
            break;
        bytes += next.bytes;
        pixels += std::max<qint64>(next.pixels, 0);
        ++task.count;
    }
    return task;
}

QList<FileTask> planFileTasks(const QList<qint64> &fileSizes, bool grouping, int converters,
                              const GroupingLimits &limits)
{
    FileTasks tasks(
        fileSizes.size(), [&fileSizes](qsizetype file) { return SourceSize(fileSizes[file]); }, grouping,
        converters, limits);
    QList<FileTask> plan;
    for (qsizetype file = 0; file < fileSizes.size(); file += plan.last().count)
        plan += tasks.taskAt(file);
    return plan;
}
