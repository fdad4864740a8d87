#include "app/headlessrun.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/consolereporter.h"
#include "engine/commands/commandline.h"
#include "engine/converter/parallelism.h"
#include "engine/files/nativename.h"
#include "engine/formats/formatprobe.h"
#include "engine/formats/formatreason.h"
#include "engine/formats/imageformats.h"
#include "engine/formats/readableformats.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/treewalk.h"
#include "engine/listing/wildcard.h"
#include "engine/run/conversionrun.h"
#include "engine/run/endsignals.h"
#include "engine/run/runchecks.h"
#include "engine/run/runmessages.h"
#include "engine/run/runplan.h"
#include "engine/settings/settingsfile.h"
#include "ui/mainwindow/form1design.h"

namespace {

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", encodeFileName(displayFileName(line)).constData());
}

int refuse(const QStringList &reasons)
{
    for (const QString &reason : reasons)
        say(QStringLiteral("pictomill: %1").arg(reason));
    return RunRefused;
}

// The window's questions, answered by the rules of a run that nobody watches.
class ConsoleRunView : public RunView {
public:
    explicit ConsoleRunView(bool replace)
        : m_replace(replace)
    {}
    // The run's messages point to the window; here its console's lines are those around.
    void showMessage(const QString &text) override
    {
        static const std::pair<QString, QString> windowWords[] = {
            {QStringLiteral("The Error Console lists why."), QStringLiteral("The lines above say why.")},
            {QStringLiteral("The Error Console will say how they end."),
             QStringLiteral("The lines below will say how they end.")},
            {QStringLiteral(
                 " The Error Console shows them after each command line; \"Last run...\" lists and "
                 "selects them."),
             QStringLiteral(" The lines above show them after each command line.")},
        };
        QString shown = text;
        for (const auto &[window, console] : windowWords)
            shown.replace(window, console);
        say(shown);
    }
    ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &) override
    {
        return m_replace ? ExistingFiles::Replace : ExistingFiles::Skip;
    }
    void rereadFileList() override {}

private:
    bool m_replace;
};

QString formatProblem(const QString &format)
{
    for (const char16_t *row : Form1Design::formatRows)
        if (QString::fromUtf16(row).trimmed() == format.trimmed())
            return {};
    return QStringLiteral("\"%1\" is no save format of the list.").arg(format);
}

// The list's own text of the format ("TIFF " with its blank), as the window would pick it.
QString formatRowText(const QString &format)
{
    for (const char16_t *row : Form1Design::formatRows)
        if (QString::fromUtf16(row).trimmed() == format.trimmed())
            return QString::fromUtf16(row);
    return format;
}

// A probe's one answer, waited for in an event loop of its own: the answer always comes from the
// event loop, never from start() itself.
template <typename Answer, typename Probe, typename Finished, typename Start>
Answer answerOf(Probe &probe, Finished finished, Start start)
{
    Answer answer;
    QEventLoop loop;
    QObject::connect(&probe, finished, &loop, [&](const Answer &found) {
        answer = found;
        loop.quit();
    });
    start();
    loop.exec();
    return answer;
}

// The extensions of the image formats the converter reads, as the window's "All images" row
// takes them once it has answered; the common ones when it does not answer.
QStringList readableImageExtensions()
{
    ReadableFormatsProbe probe;
    const QStringList extensions =
        answerOf<QStringList>(probe, &ReadableFormatsProbe::finished, [&] { probe.start(); });
    return extensions.isEmpty() ? commonImageExtensions() : extensions;
}

QString wildcardOf(const SettingsFile &settings)
{
    const QString wildcard = settings.wildcard.value_or(QStringLiteral("*.*"));
    if (wildcard == AllImagesRowText)
        return extensionsWildcard(readableImageExtensions());
    return wildcard;
}

// A folder's files that the wildcard takes; with its subfolders, named relative to it, as the
// window lists them, the destination folder left out.
QStringList folderFiles(const QString &folder, const WildcardPattern &wildcard, bool subfolders,
                        const QString &destination)
{
    if (!subfolders)
        return listFolderFiles(folder, wildcard);
    std::shared_ptr<const FolderListing> found;
    const TreeWalkReport report{
        [&found](std::shared_ptr<const FolderListing> listing, bool) { found = listing; },
        [](const QString &line) { say(line); }};
    const std::atomic<bool> cancelled = false;
    walkTree(folder, destination, report, cancelled);
    return found ? found->names(found->matching(wildcard)) : QStringList();
}

// The files to convert, by folder: a folder given brings the files its wildcard takes, a file
// given itself. Paths that cannot be used are problems.
QMap<QString, QStringList> filesByFolder(const QStringList &paths, const SettingsFile &settings,
                                         QStringList &problems)
{
    const WildcardPattern wildcard(wildcardOf(settings));
    const QString destination =
        settings.useDestinationFolder.value_or(false)
            ? QDir::current().absoluteFilePath(settings.destinationFolder.value_or(QString()))
            : QString();
    QMap<QString, QStringList> folders;
    for (const QString &given : paths) {
        const QFileInfo info(QDir::current().absoluteFilePath(given));
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (info.isDir()) {
            try {
                folders[path] << folderFiles(path, wildcard, settings.includeSubfolders.value_or(false),
                                             destination);
            } catch (const FolderError &error) {
                problems << QStringLiteral("\"%1\" cannot be listed: %2")
                                .arg(given, QString::fromUtf8(error.what()));
            }
        } else if (info.exists()) {
            folders[QDir::cleanPath(info.absolutePath())] << info.fileName();
        } else {
            problems << QStringLiteral("\"%1\" does not exist.").arg(given);
        }
    }
    return folders;
}

RunInputs inputsFor(const QString &folder, QStringList names, const SettingsFileRead &read,
                    const ProgramArguments &arguments)
{
    const SettingsFile &settings = read.settings;
    RunInputs inputs;
    inputs.settings.sourceFolder = folder;
    inputs.settings.destinationFolder =
        settings.useDestinationFolder.value_or(false)
            ? QDir::current().absoluteFilePath(settings.destinationFolder.value_or(QString()))
            : folder;
    inputs.settings.format = formatRowText(settings.saveFormat.value_or(QString()));
    inputs.settings.operations = read.arguments;
    if (settings.nameTemplate)
        inputs.settings.nameTemplate = *settings.nameTemplate;
    inputs.settings.keepSourceDates = settings.keepFileDates.value_or(false);
    names.removeDuplicates();
    for (int row = 0; row < names.size(); ++row)
        inputs.files.append({row, names.at(row), true});
    // Nobody waits for a window here: the memory cap is worth waiting for the converter's answer.
    if (arguments.jobs == 0)
        waitForConverterLimits(10000);
    const ConvertersAtOnce atOnce =
        arguments.jobs > 0 ? ConvertersAtOnce{arguments.jobs, QString()} : machineConvertersAtOnce();
    inputs.convertersAtOnce = atOnce.count;
    inputs.atOnceNote = atOnce.note;
    inputs.lateConvertersCount = true;
    inputs.groupSmallFiles = atOnce.count > 1;
    inputs.existingByRule = true; // --replace, or kept
    return inputs;
}

// A run's status from how each of its files ended: kept files count as done.
int statusOf(const RunRecord &record)
{
    for (const FileRecord &file : record.files)
        if (file.end != FileRecord::End::Converted && file.end != FileRecord::End::Skipped)
            return RunHadFailures;
    return RunConvertedAll;
}

// Runs the plan to its end, converters left running after the wait included.
int runPlan(RunPlan plan, RunReporter &reporter, RunView &view, int &signalled)
{
    ConversionRun run(std::move(plan), reporter, view);
    EndSignals endSignals;
    QEventLoop loop;
    QObject::connect(&endSignals, &EndSignals::received, &run, [&](int signal) {
        signalled = signal;
        run.stop();
    });
    const auto endIfDone = [&] {
        if (!run.isRunning() && run.convertersRunning() == 0)
            loop.quit();
    };
    QObject::connect(&run, &ConversionRun::finished, &loop, endIfDone, Qt::QueuedConnection);
    QObject::connect(&run, &ConversionRun::convertersEnded, &loop, endIfDone, Qt::QueuedConnection);
    run.start();
    if (run.isRunning() || run.convertersRunning() > 0)
        loop.exec();
    if (run.outcome() == RunOutcome::Stopped)
        return RunHadFailures;
    return statusOf(run.record());
}

// Folders given together may send files of one name to one destination folder: refused as the
// window refuses two selected files that share an output. A file whose output is kept writes
// nothing.
QString sharedOutputsProblem(const std::vector<RunPlan> &plans)
{
    if (plans.size() < 2)
        return {};
    QList<PlannedOutput> outputs;
    for (const RunPlan &plan : plans) {
        const CommandComposer composer = planComposer(plan);
        for (int i = 0; i < plan.fileCount(); ++i)
            if (!plan.files[i].keepExisting)
                outputs +=
                    {composer.sourcePath(plan.file(i).name), composer.destinationPath(plan.file(i).name)};
    }
    return duplicateOutputsMessage(outputs);
}

// A refusal after planning leaves no destination folder that a plan made and nothing was
// written to (a tree's empty subfolders in it included); a link in it is never followed.
void removeMadeFolders(const std::vector<RunPlan> &plans)
{
    const std::function<void(const QString &)> removeEmpty = [&removeEmpty](const QString &folder) {
        const QDir dir(folder);
        for (const QString &sub :
             dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
            removeEmpty(dir.filePath(sub));
        QDir().rmdir(folder); // only when empty
    };
    for (const RunPlan &plan : plans)
        if (!plan.createdFolder.isEmpty())
            removeEmpty(plan.createdFolder);
}

int refuseAfterPlanning(const std::vector<RunPlan> &plans, const QStringList &reasons)
{
    removeMadeFolders(plans);
    return refuse(reasons);
}

// Why the converter here cannot write the format, in the words of the window's greyed row, from
// one trial as the window's check makes one for every row; empty when it can.
QString unwritableFormat(const QString &format)
{
    FormatProbe probe;
    const auto result =
        answerOf<FormatProbeResult>(probe, &FormatProbe::finished, [&] { probe.start({format}); });
    const auto found = result.unwritable.constFind(trimmedFormat(format));
    if (found == result.unwritable.cend())
        return {};
    return QStringLiteral("%1 cannot be written by the installed ImageMagick. %2")
        .arg(found.key(), plainFormatReason(found.key(), *found));
}

SettingsFileRead readSettings(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    SettingsFileRead read;
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        read.problems << QStringLiteral("The settings file \"%1\" cannot be read.").arg(path);
    else
        read = readSettingsFile(file.read(1 << 20), formatProblem);
    return read;
}

} // namespace

int runWithoutWindow(const ProgramArguments &arguments)
{
    if (!arguments.errors.isEmpty())
        return refuse(arguments.errors);
    if (arguments.paths.isEmpty())
        return refuse({QStringLiteral("--run needs the files or folders to convert.")});
    const SettingsFileRead read = readSettings(arguments.settingsFile);
    if (!read.isGood())
        return refuse(read.problems);
    if (const QString format = read.settings.saveFormat.value_or(QString()); !format.isEmpty())
        if (const QString why = unwritableFormat(format); !why.isEmpty())
            return refuse({why});
    if (read.settings.useDestinationFolder.value_or(false) && !read.settings.destinationFolder)
        return refuse({QStringLiteral("The settings use a destination folder but do not name it: save them "
                                      "with \"Save the destination folder too\".")});
    QStringList problems;
    const QMap<QString, QStringList> folders = filesByFolder(arguments.paths, read.settings, problems);
    if (!problems.isEmpty())
        return refuse(problems);
    askConverterLimitsInBackground(); // for the memory cap, while the checks are made
    ConsoleReporter reporter;
    ConsoleRunView view(arguments.replace);
    // Every folder's checks before the first conversion: a refusal starts nothing.
    std::vector<RunPlan> plans;
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
        std::optional<RunPlan> plan = planRun(inputsFor(folder.key(), folder.value(), read, arguments), view);
        if (!plan)
            return refuseAfterPlanning(plans, {});
        // The window shows this once its status display is open; here nothing has started yet.
        if (plan->clashUpFront)
            return refuseAfterPlanning(
                plans, {SameNameMessage.toString()
                        + QStringLiteral(": an output would replace its source in \"%1\". Name a destination "
                                         "folder or another name template in the settings.")
                              .arg(folder.key())});
        plans.push_back(std::move(*plan));
    }
    if (const QString shared = sharedOutputsProblem(plans); !shared.isEmpty())
        return refuseAfterPlanning(plans, {shared});
    int status = RunConvertedAll;
    int signalled = 0;
    for (RunPlan &plan : plans) {
        status = std::max(status, runPlan(std::move(plan), reporter, view, signalled));
        if (signalled)
            return 128 + signalled;
    }
    return status;
}
