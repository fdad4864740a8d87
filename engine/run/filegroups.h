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
    // Sources holding more pixels (width x height x frames) are converted alone: a scan of line
    // art is small in bytes and slow to convert. 0: no limit.
    qint64 smallFilePixels = 0;
    qint64 maxGroupPixels = 0; // the most pixels of one group; 0: no limit
    // The files whose turns (each made ready for its converter, one after another on the
    // window's thread) take as long as one converter's start. Every group of the first round
    // waits for the turns of those before it, and every further round costs each converter a
    // start: many small files go in the rounds that weigh the one against the other (see
    // filesPerGroup). 0: as few rounds as the other limits allow.
    int turnsPerStart = 0;
};

// What grouping knows of a source: its bytes, and the pixels its header gives.
struct SourceSize {
    static constexpr qint64 NotWeighed = -1; // only the bytes count

    SourceSize(qint64 bytes = 0, qint64 pixels = NotWeighed) // NOLINT: bytes alone convert
        : bytes(bytes)
        , pixels(pixels)
    {}

    qint64 bytes;  // 0 when not known
    qint64 pixels; // 0 when the header is not known: such a source is not grouped
};

// From the benchmark of grouped work (bench_group, its size sweep, 15 converters): JPEG files of 32
// and 88 KB converted to PNG in groups took 0.70 and 0.92 of the time of one process each; at
// 141 and 193 KB the same time (their processor time still 0.88), at 308 KB 1.2 times. The
// slowest grouped row at its start value (-colors) took up to 1.2 s on a 193 KB file on a busy
// machine, so a group of 2 MiB ends within about 13 s, well within the wait of 65.5 s. Bytes say
// little of the work, though: a 6000x6000 scan of line art is 48 KB, and -median 3 takes 7 s on
// it. So a source is small only up to 2 megapixels (1920x1080 among them; the sweep's files are
// 0.8 at most), and a group holds at most 16, about 3 s of -median 3; a group's wait grows
// with the files it holds (groupWaitMs), so that no file is late in a group that alone is not.
//
// A converter's start costs about 8 ms, and a file's turn on the window's thread about 15 us
// (bench_run --grouped, bench_runthread): 2,000 tiny files go in one round of groups, 10,000
// in 3 (45 converters rather than the 250 of groups of 40), at most 250 files a group so that
// the window takes the ends of groups that end at once, on every core, within about 20 ms.
inline constexpr GroupingLimits DefaultGroupingLimits{.smallFileBytes = 128 * 1024,
                                                      .maxFiles = 250,
                                                      .maxGroupBytes = 2 * 1024 * 1024,
                                                      .smallFilePixels = 2 * 1024 * 1024,
                                                      .maxGroupPixels = 16 * 1024 * 1024,
                                                      .turnsPerStart = 533};

// How long a run waits for a converter of these many files: the wait of one file for each, so
// that a file converted in a group is reported still running only past the wait it had alone.
int groupWaitMs(int waitTimeoutMs, qsizetype files);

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
// group, and the small files shared evenly among rounds of one group per converter (as many as
// the limits ask), so that every converter gets work and none is left with a long group at the
// end.
QList<FileTask> planFileTasks(const QList<qint64> &fileSizes, bool grouping, int converters,
                              const GroupingLimits &limits = DefaultGroupingLimits);

// The run's tasks, each made when its turn comes, with the sources' sizes read as they are
// needed: a folder of 100,000 files is not read whole before the first launch. A run of few
// files (up to ReadAllFiles a converter) has every size read before its first task and shared
// out evenly; a longer one is shared out by its count of files, as if every one were small.
class FileTasks {
public:
    using SizeOf = std::function<SourceSize(qsizetype file)>;
    static constexpr int ReadAllFiles = 80;

    FileTasks(qsizetype files, SizeOf sizeOf, bool grouping, int converters,
              const GroupingLimits &limits = DefaultGroupingLimits);
    // The task that begins at this file; the tasks are asked for in file order.
    FileTask taskAt(qsizetype first);
    // The files from the first whose sizes taskAt(first) may read: a caller that learns the
    // sizes as it goes asks for the task once it knows that many.
    qsizetype sizesNeeded(qsizetype first) const;

private:
    const SourceSize &size(qsizetype file);
    bool isSmall(const SourceSize &size) const;
    void shareOut();

    SizeOf m_sizeOf;
    GroupingLimits m_limits;
    std::vector<SourceSize> m_sizes;
    std::vector<bool> m_read;
    int m_converters = 1;
    bool m_grouping = false;
    bool m_shared = false; // m_perGroup is known
    qsizetype m_perGroup = 1;
};
