#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

// Which files of a run are converted together, several to one converter process (see
// engine/commands/groupcommand.h), and which alone.

struct GroupingLimits {
    qint64 smallFileBytes; // larger sources are converted alone
    int maxFiles;          // the most files of one group
    qint64 maxGroupBytes;  // the most bytes of sources of one group
};

// From the benchmark of grouped work (bench_group, its size sweep, 15 converters): JPEG files of 32
// and 88 KB converted to PNG in groups took 0.70 and 0.92 of the time of one process each; at
// 141 and 193 KB the same time (their processor time still 0.88), at 308 KB 1.2 times. The
// slowest grouped row at its start value (-colors) took up to 1.2 s on a 193 KB file on a busy
// machine, so a group of 2 MiB ends within about 13 s, well within the wait of 65.5 s.
inline constexpr GroupingLimits DefaultGroupingLimits{128 * 1024, 40, 2 * 1024 * 1024};

// One task of a run: the files first .. first + count - 1, in file order; one file is
// converted alone, as without grouping.
struct FileTask {
    qsizetype first = 0;
    qsizetype count = 1;
};

// Whether the operations give the same pixels in a group as alone: false for "-enhance", which
// in ImageMagick 6 reads the alpha values of a TGA without alpha, values its reader leaves as
// the converter's memory holds them (zero in a fresh converter, the file before it in a group).
bool operationsGroup(const QStringList &operationArguments);

// Whether the save format gives the same bytes in a group as alone: false for UYVY (and PAL,
// its other name), whose writer in ImageMagick 7 reads past the last pixel of a row of odd
// width, where a fresh converter's memory holds zeros and a group's the file before it.
bool formatGroups(const QString &format);

// The run's files as tasks, in file order, as FileTasks makes them. With grouping off every file
// is its own task. Otherwise consecutive sources of 1 byte to smallFileBytes group (a source
// whose size is not known, or 0, stays alone), at most maxFiles files and maxGroupBytes to a
// group, and the small files shared evenly among rounds of one group per converter, so that
// every converter gets work and none is left with a long group at the end.
QList<FileTask> planFileTasks(const QList<qint64> &fileSizes, bool grouping, int converters,
                              const GroupingLimits &limits = DefaultGroupingLimits);

// The run's tasks, each made when its turn comes, with the sources' sizes read as they are
// needed: a folder of 100,000 files is not read whole before the first launch. A run of few
// files (up to ReadAllRounds rounds of maxFiles a converter) has every size read at once and
// shared out evenly; in a longer one every group may take maxFiles files, as even rounds
// would give it nearly that many.
class FileTasks {
public:
    using SizeOf = std::function<qint64(qsizetype file)>; // 0 when not known
    static constexpr int ReadAllRounds = 2;

    FileTasks(qsizetype files, SizeOf sizeOf, bool grouping, int converters,
              const GroupingLimits &limits = DefaultGroupingLimits);
    // The task that begins at this file; the tasks are asked for in file order.
    FileTask taskAt(qsizetype first);

private:
    qint64 size(qsizetype file);

    SizeOf m_sizeOf;
    GroupingLimits m_limits;
    std::vector<qint64> m_sizes; // -1: not read yet
    qsizetype m_perGroup = 1;
};
