#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

#include "engine/commands/commandline.h"
#include "engine/converter/processoutcome.h"
#include "engine/run/runview.h"

// One row of the file list, as the run reads it.
struct FileRow {
    int row = 0; // counted from 0
    QString name;
    bool selected = false;
};

// What the window hands the run, read once when it starts.
struct RunInputs {
    ConversionSettings settings;
    QList<FileRow> files;     // every row of the file list, in order
    int convertersAtOnce = 1; // more than one: every check is made before the first launch
    // Converters left running after the wait count against convertersAtOnce (a cap for the
    // machine's memory); one at a time, the next file starts while they work.
    bool lateConvertersCount = false;
    QString atOnceNote = {}; // for the console: why convertersAtOnce is what it is
    // With more than one at once: small files are converted several to one converter.
    bool groupSmallFiles = false;
    // Existing outputs are kept or replaced by a rule given beforehand (a run without the
    // window): nobody is asked, and the console says so.
    bool existingByRule = false;
};

struct RunTuning {
    int waitTimeoutMs = WaitTimeoutMs;
    int stopGraceMs = 2000; // from SIGTERM to SIGKILL
    // Milliseconds on a steady clock, for the run's duration; empty: the system's own.
    std::function<qint64()> clock = {};

    qint64 now() const;
};

inline constexpr QStringView NoFilesSelectedMessage = u"No files are selected.";

// One selected file, as the checks before the run left it.
struct PlannedFile {
    int input = 0;             // its place in RunInputs::files
    bool keepExisting = false; // the user chose to keep its existing output: it is not converted
};

// What a run is to do, made before its first launch: the selected files in order, and what
// the checks and the question about existing files decided.
struct RunPlan {
    RunInputs inputs;
    std::vector<PlannedFile> files;
    // With the designed naming in one folder: the outputs' names without their suffix; views
    // of the names in inputs, which the plan holds (moving it moves no name).
    QSet<QStringView> stems;
    // Otherwise: the outputs' paths relative to the destination folder ("2023/a.jpg").
    QSet<QString> namedOutputs;
    QSet<QString> listed; // the names of existing files the question listed
    bool replaceExisting = false;
    // An output would replace its own source: the run says so once its status display is open.
    bool clashUpFront = false;
    QString createdFolder;     // the destination folder, when the plan made it
    int createdSubfolders = 0; // folders made under it for a tree's outputs

    QDateTime started;
    QString workingFolder;
    qint64 startedAt = 0;  // on the run's clock
    qint64 withUserMs = 0; // spent in messages and questions, which the run's duration leaves out

    int fileCount() const { return static_cast<int>(files.size()); }
    const FileRow &file(int index) const { return inputs.files.at(files[index].input); }
    int outputCount() const
    {
        return static_cast<int>(namedOutputs.isEmpty() ? stems.size() : namedOutputs.size());
    }
    // Whether the path, relative to the destination folder, is one of the run's outputs.
    bool plansOutput(const QString &relative) const;
};

// The plan's composer, its files numbered in the order of the selection.
CommandComposer planComposer(const RunPlan &plan);

// With grouping asked for, several at once, and operations and a format that give the same
// result in a group: the source of each file the run converts (empty for one it keeps), to be
// weighed for grouping. Otherwise nothing. Safe on any thread while both stay as they are.
std::function<QString(qsizetype file)> groupedSources(const RunPlan &plan, const CommandComposer &composer);

// Makes the checks before the first file (the settings, a selection, distinct outputs, an
// output that is its own source, existing files and the question about them, the destination
// folder, made if need be), telling the user through the view why a run cannot start. Empty
// when nothing is to start. confirm, when given, is asked once every check that can refuse the
// run has passed (so that a yes is never refused), before the question about existing files
// and before any folder is made; false: nothing starts. A folder of 100,000 selected files
// must not wait long for its first launch: only these checks are made here.
std::optional<RunPlan> planRun(RunInputs inputs, RunView &view, const RunTuning &tuning = {},
                               const std::function<bool()> &confirm = {});

// The question asked when outputs would or may replace existing files, listing the first ten
// (of those that may be replaced, each output's pattern and names).
QString existingFilesQuestion(const ExistingOutputFiles &found);

// Calls ask, and adds the time it took, the user's, to userMs.
void timedForUser(const RunTuning &tuning, qint64 &userMs, const std::function<void()> &ask);
