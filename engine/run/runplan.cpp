#include "engine/run/runplan.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/commands/setupchecks.h"
#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "engine/files/outputfiles.h"
#include "engine/files/typedfolder.h"
#include "engine/formats/imageheader.h"
#include "engine/run/existingoutputs.h"
#include "engine/run/filegroups.h"
#include "engine/run/runchecks.h"

namespace {

constexpr int MaxListedFiles = 10;

void selectFiles(RunPlan &plan)
{
    const qsizetype rows = plan.inputs.files.size();
    plan.files.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i)
        if (plan.inputs.files.at(i).selected)
            plan.files.push_back({static_cast<int>(i)});
}

bool inSubfolder(const QString &name)
{
    return name.contains(QLatin1Char('/'));
}

// Only what the checks need: a file's paths are composed when its turn comes. Empty, or why
// the names cannot be used.
QString collectOutputs(RunPlan &plan, const CommandComposer &composer)
{
    const bool designed = composer.nameTemplate().isDesigned();
    const int count = plan.fileCount();
    for (int i = 0; i < count; ++i) {
        const QString &name = plan.file(i).name;
        if (designed && !inSubfolder(name)) {
            // In one folder with one format, two outputs are one when their stems are.
            plan.stems.insert(strippedExtension(name)); // a view: no copy for each of many files
            continue;
        }
        const QString output = composer.outputName(name);
        if (isUnusableName(output))
            return QStringLiteral(
                       "Nothing was converted: the name \"%1\" gives %2 no name of its own (\"%3\").")
                .arg(composer.nameTemplate().text(), name, output);
        plan.namedOutputs.insert(composer.relativeOutput(composer.destinationPath(name)));
    }
    if (!plan.namedOutputs.isEmpty())
        for (const QStringView stem : std::as_const(plan.stems))
            plan.namedOutputs.insert(stem.toString() + QLatin1Char('.') + composer.format());
    if (!plan.namedOutputs.isEmpty())
        plan.stems.clear();
    return {};
}

// Every name the run may write that is taken already, and the files whose own output name is.
struct TakenOutputs {
    ExistingOutputFiles files;
    QList<int> replacing;
};

constexpr qint64 WholeFileBytes = 16 * 1024 * 1024; // a GIF's or TIFF's frames, counted
constexpr qint64 HeaderBytes = 256 * 1024;
constexpr qint64 ReadBudgetBytes = 64 * 1024 * 1024; // for all the sources of one plan

// How many frames a source holds (0: not known), where that decides which names its output
// takes: numbered names of it are there, or its own name is and the source is of a kind that
// holds several frames (which are then written to numbered names, not to that one). Otherwise
// one, without a look at the file, so that a folder of photos run again over its outputs reads
// no source; and what the plan reads of its sources, on the window's thread, stays within
// budget.
int framesThatMatter(const QString &sourcePath, bool numberedPresent, bool ownPresent, qint64 &budget)
{
    const QFileInfo source(sourcePath);
    const QString suffix = source.suffix().toLower();
    const bool whole = suffix == u"gif" || suffix == u"tif" || suffix == u"tiff";
    if (!numberedPresent && !(ownPresent && (whole || suffix == u"webp")))
        return 1;
    const qint64 bytes = std::min(source.size(), whole ? WholeFileBytes : HeaderBytes);
    if (bytes > budget)
        return 0;
    budget -= bytes;
    return readHeaderFrames(sourcePath, bytes);
}

void addTaken(TakenOutputs &found, RunPlan &plan, const CommandComposer &composer, const QString &folder,
              const TakenNames &taken, const QString &pattern)
{
    QStringList paths;
    for (const QString &file : taken.sure + taken.maybe) {
        paths += joinPath(folder, file, composer.style());
        plan.listed.insert(composer.relativeOutput(paths.last()));
    }
    found.files.all += paths;
    if (!taken.maybe.isEmpty())
        found.files.mayReplace += {joinPath(folder, pattern, composer.style()), taken.maybe};
    else
        found.files.replaced += paths;
}

// Lists every name the run may write that is taken: an output's own name and each numbered
// frame of it, as far as its source's frames are known. An output that is its own source is
// not listed: the plan says when the run refuses it up front.
TakenOutputs findTakenOutputs(RunPlan &plan, const CommandComposer &composer)
{
    // Each output folder read once: a tree's files go to folders of their own.
    QHash<QString, ExistingOutputs> byFolder;
    const auto presentIn = [&](const QString &folder) -> const ExistingOutputs & {
        auto at = byFolder.find(folder);
        if (at == byFolder.end())
            at = byFolder.insert(folder, ExistingOutputs(entryNames(folder), composer.format()));
        return *at;
    };
    TakenOutputs found;
    qint64 budget = ReadBudgetBytes;
    for (int i = 0; i < plan.fileCount(); ++i) {
        const QString &fileName = plan.file(i).name;
        const QString folder = composer.outputFolder(fileName);
        const ExistingOutputs &present = presentIn(folder);
        if (present.isEmpty())
            continue;
        const QString name = composer.outputName(fileName);
        if (present.namesFor(name).isEmpty())
            continue;
        if (sameFile(composer.destinationPath(fileName), composer.sourcePath(fileName))) {
            // Writing over the source is the same-name test's to refuse: up front when several
            // run at once or no file comes before it, at the file's turn otherwise.
            plan.clashUpFront = plan.clashUpFront || plan.inputs.convertersAtOnce > 1 || i == 0;
            continue;
        }
        const TakenNames taken =
            present.takenBy(name, framesThatMatter(composer.sourcePath(fileName), present.hasFramesOf(name),
                                                   present.contains(name), budget));
        const bool ownName = taken.sure.contains(name) || taken.maybe.contains(name);
        addTaken(found, plan, composer, folder, taken,
                 ownName ? name + QStringLiteral(" or ") + present.framePattern(name)
                         : present.framePattern(name));
        // Skip keeps an output's own name by not converting the file; frames it may write are
        // kept when the conversion ends, should it write frames at all.
        if (ownName)
            found.replacing += i;
    }
    return found;
}

// False when the user cancels. Replace covers the names listed and no other.
bool decideExistingFiles(RunPlan &plan, const TakenOutputs &taken, RunView &view, const RunTuning &tuning)
{
    if (taken.files.all.isEmpty())
        return true;
    ExistingFiles answer = ExistingFiles::Cancel;
    timedForUser(tuning, plan.withUserMs, [&] { answer = view.askAboutExistingFiles(taken.files); });
    if (answer == ExistingFiles::Cancel)
        return false;
    plan.replaceExisting = answer == ExistingFiles::Replace;
    if (!plan.replaceExisting)
        for (int i : std::as_const(taken.replacing))
            plan.files[i].keepExisting = true;
    return true;
}

// Only a destination folder of its own: the source folder is never made. Empty, or why not.
QString makeDestinationFolder(RunPlan &plan, const QString &folder)
{
    if (folder == plan.inputs.settings.sourceFolder || folderExists(folder))
        return {};
    const QString why = makeFolder(folder);
    if (!why.isEmpty())
        return QStringLiteral("The destination folder \"%1\" cannot be made: %2. Nothing was converted.")
            .arg(folder, why);
    plan.createdFolder = folder;
    return {};
}

// Each of the folders that is missing, and each missing folder above it, parents first.
QStringList missingFolders(const QSet<QString> &folders)
{
    QSet<QString> missing;
    for (QString folder : folders)
        while (!missing.contains(folder) && !folderExists(folder)) {
            missing.insert(folder);
            folder = QFileInfo(folder).path();
        }
    QStringList sorted(missing.cbegin(), missing.cend());
    sorted.sort();
    return sorted;
}

// The subfolders of the destination that a tree's outputs go to, made where missing. Empty,
// or why one cannot be made.
QString makeOutputFolders(RunPlan &plan, const CommandComposer &composer)
{
    QSet<QString> folders;
    for (int i = 0; i < plan.fileCount(); ++i)
        if (inSubfolder(plan.file(i).name))
            folders.insert(composer.outputFolder(plan.file(i).name));
    const QStringList missing = missingFolders(folders);
    for (const QString &folder : std::as_const(missing)) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(encodeFileName(folder).toStdString()),
                                            error);
        if (error)
            return QStringLiteral("The folder \"%1\" cannot be made: %2. Nothing was converted.")
                .arg(folder, QString::fromLocal8Bit(error.message()));
    }
    plan.createdSubfolders = int(missing.size());
    return {};
}

QList<PlannedOutput> plannedOutputs(const RunPlan &plan, const CommandComposer &composer)
{
    QList<PlannedOutput> outputs;
    for (int i = 0; i < plan.fileCount(); ++i)
        outputs += {plan.file(i).name, composer.destinationPath(plan.file(i).name)};
    return outputs;
}

bool settingsCanRun(const ConversionSettings &settings, RunView &view)
{
    // A folder that cannot be listed first: its files are not the ones the user chose.
    QStringList problems = setupProblems(settings);
    if (const QString problem = folderProblem(settings.sourceFolder); !problem.isEmpty())
        problems.prepend(problem);
    if (!problems.isEmpty())
        view.showMessage(setupRefusal(problems));
    return problems.isEmpty();
}

} // namespace

bool RunPlan::plansOutput(const QString &relative) const
{
    if (!namedOutputs.isEmpty())
        return namedOutputs.contains(relative);
    const QString suffix = QLatin1Char('.') + trimmedFormat(inputs.settings.format);
    return relative.endsWith(suffix) && stems.contains(QStringView(relative).chopped(suffix.size()));
}

std::function<QString(qsizetype file)> groupedSources(const RunPlan &plan, const CommandComposer &composer)
{
    QStringList operations;
    for (const OperationArgument &operation : std::as_const(plan.inputs.settings.operations))
        operations += operation.arguments;
    if (!plan.inputs.groupSmallFiles || plan.inputs.convertersAtOnce <= 1 || !operationsGroup(operations)
        || !formatGroups(composer.format()))
        return {};
    return [&plan, &composer](qsizetype index) {
        const PlannedFile &file = plan.files[static_cast<std::size_t>(index)];
        return file.keepExisting ? QString() : composer.sourcePath(plan.inputs.files.at(file.input).name);
    };
}

CommandComposer planComposer(const RunPlan &plan)
{
    CommandComposer composer(plan.inputs.settings);
    if (composer.nameTemplate().usesCounter()) {
        QStringList selected;
        selected.reserve(plan.fileCount());
        for (int i = 0; i < plan.fileCount(); ++i)
            selected += plan.file(i).name;
        composer.numberFiles(selected);
    }
    return composer;
}

qint64 RunTuning::now() const
{
    if (clock)
        return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void timedForUser(const RunTuning &tuning, qint64 &userMs, const std::function<void()> &ask)
{
    const qint64 before = tuning.now();
    ask();
    userMs += tuning.now() - before;
}

std::optional<RunPlan> planRun(RunInputs inputs, RunView &view, const RunTuning &tuning,
                               const std::function<bool()> &confirm)
{
    if (!settingsCanRun(inputs.settings, view))
        return std::nullopt;
    RunPlan plan;
    plan.startedAt = tuning.now();
    plan.started = QDateTime::currentDateTime();
    plan.workingFolder = QDir::currentPath();
    plan.inputs = std::move(inputs);
    const auto refuse = [&](const QString &text) {
        timedForUser(tuning, plan.withUserMs, [&] { view.showMessage(text); });
        return std::nullopt;
    };
    selectFiles(plan);
    const int count = plan.fileCount();
    if (count == 0)
        return refuse(NoFilesSelectedMessage.toString());
    const CommandComposer composer = planComposer(plan);
    if (const QString why = collectOutputs(plan, composer); !why.isEmpty())
        return refuse(why);
    if (plan.outputCount() != count)
        return refuse(duplicateOutputsMessage(plannedOutputs(plan, composer)));
    const TakenOutputs taken = findTakenOutputs(plan, composer);
    if (plan.clashUpFront)
        return plan; // shown once the status display is open, as one at a time does
    bool confirmed = true;
    if (confirm)
        timedForUser(tuning, plan.withUserMs, [&] { confirmed = confirm(); });
    if (!confirmed || !decideExistingFiles(plan, taken, view, tuning))
        return std::nullopt;
    if (const QString why = makeDestinationFolder(plan, composer.destinationFolder()); !why.isEmpty())
        return refuse(why);
    if (const QString why = makeOutputFolders(plan, composer); !why.isEmpty())
        return refuse(why);
    return plan;
}

QString existingFilesQuestion(const ExistingOutputFiles &found)
{
    const qsizetype sure = found.replaced.size();
    const qsizetype maybe = found.all.size() - sure;
    QString text;
    if (sure > 0)
        text =
            sure == 1
                ? QStringLiteral("An output of this run would replace a file that exists already")
                : QStringLiteral("Outputs of this run would replace %1 files that exist already").arg(sure);
    if (sure > 0 && maybe > 0)
        text += QStringLiteral(", and may replace %1 more").arg(maybe);
    else if (maybe > 0)
        text = maybe == 1
                   ? QStringLiteral("An output of this run may replace a file that exists already")
                   : QStringLiteral("Outputs of this run may replace %1 files that exist already").arg(maybe);
    text += QLatin1Char(':');
    QStringList lines = found.replaced;
    for (const ExistingOutputFiles::Maybe &output : found.mayReplace)
        lines +=
            QStringLiteral("%1: may replace %2").arg(output.pattern, output.names.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < lines.size() && i < MaxListedFiles; ++i)
        text += QLatin1Char('\n') + lines.at(i);
    if (lines.size() > MaxListedFiles)
        text += QStringLiteral("\n...and %1 more").arg(lines.size() - MaxListedFiles);
    if (maybe > 0)
        text += QStringLiteral("\n\nHow many frames a source holds is known once it is converted: one "
                               "writes the output's own name, several write numbered names.");
    text += QStringLiteral("\n\nReplace them, skip the files whose outputs exist, or cancel the run?");
    return text;
}
