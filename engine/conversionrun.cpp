#include "engine/conversionrun.h"

#include <QDir>
#include <QHash>

#include <memory>

#include "engine/converterjob.h"

namespace {

// Ends the run through the error path, after the clash's own message.
struct SameNameClash {};

constexpr int MaxListedOutputs = 10;

int countSelected(const QList<FileRow> &files)
{
    int count = 0;
    for (const FileRow &file : files)
        count += file.selected ? 1 : 0;
    return count;
}

class Run {
public:
    Run(const RunInputs &inputs, RunReporter &reporter, RunView &window, const RunTuning &tuning)
        : m_inputs(inputs)
        , m_reporter(reporter)
        , m_window(window)
        , m_tuning(tuning)
        , m_composer(inputs.settings)
        , m_selected(countSelected(inputs.files))
    {}

    RunOutcome go();

private:
    RunOutcome convertAll();
    bool convert(const FileRow &file); // false when the file could not be converted
    ProcessOutcome launchAndWait(const std::shared_ptr<ConverterJob> &job);

    const RunInputs &m_inputs;
    RunReporter &m_reporter;
    RunView &m_window;
    RunTuning m_tuning;
    CommandComposer m_composer;
    int m_selected;
};

RunOutcome Run::go()
{
    const QString duplicates = duplicateOutputsMessage(m_inputs.files, m_composer);
    if (!duplicates.isEmpty()) {
        m_window.showMessage(duplicates);
        return RunOutcome::Refused;
    }
    m_reporter.openStatus(RunStatusCaption.toString());
    try {
        return convertAll();
    } catch (...) { // a clash, a converter that cannot be started, a failed report...
    }
    m_reporter.closeStatus();
    m_window.showMessage(RunErrorMessage.toString());
    return RunOutcome::Stopped;
}

RunOutcome Run::convertAll()
{
    int failed = 0;
    for (const FileRow &file : m_inputs.files) {
        if (file.selected && !convert(file))
            ++failed;
    }
    m_reporter.closeStatus();
    m_window.rereadFileList();
    if (failed == 0)
        return RunOutcome::Finished;
    m_window.showMessage(failureSummary(failed, m_selected));
    return RunOutcome::FinishedWithFailures;
}

bool Run::convert(const FileRow &file)
{
    const FileCommand command = m_composer.compose(file.name);
    if (sameFile(command.destinationPath, command.sourcePath)) {
        m_window.showMessage(SameNameMessage.toString());
        throw SameNameClash{};
    }
    m_reporter.logLine(command.commandLine);
    const auto job = std::make_shared<ConverterJob>(command, m_composer.format());
    if (job->usesStandIns())
        m_reporter.logLine(job->standInNote());
    const ProcessOutcome outcome = launchAndWait(job);
    const JobReport report = job->finish(outcome, m_tuning.waitTimeoutMs);
    for (const QString &line : report.consoleLines)
        m_reporter.logLine(line);
    m_reporter.reportProgress(100.0 / m_selected * file.row);
    return !report.failed;
}

ProcessOutcome Run::launchAndWait(const std::shared_ptr<ConverterJob> &job)
{
    job->aboutToLaunch();
    const qint32 pid = launchConverter(job->arguments());
    WaitOptions options;
    options.timeoutMs = m_tuning.waitTimeoutMs;
    options.sliceMs = m_tuning.sliceMs;
    options.betweenSlices = [this] { m_window.processEventsBetweenWaits(); };
    // A converter left running keeps its job, so that its output gets its real name (and
    // the stand-ins are removed) once it ends.
    options.whenEndedLater = [job, timeout = m_tuning.waitTimeoutMs](const ProcessOutcome &late) {
        job->finish(late, timeout);
    };
    return WaitForProcess(pid, options);
}

} // namespace

RunOutcome runConversion(const RunInputs &inputs, RunReporter &reporter, RunView &window,
                         const RunTuning &tuning)
{
    return Run(inputs, reporter, window, tuning).go();
}

QString duplicateOutputsMessage(const QList<FileRow> &files, const CommandComposer &composer)
{
    QHash<QString, QStringList> sources; // by normalised output path
    QStringList order;
    for (const FileRow &file : files) {
        if (!file.selected)
            continue;
        const QString output = QDir::cleanPath(composer.compose(file.name).destinationPath);
        QStringList &names = sources[output];
        if (names.size() == 1)
            order += output;
        names += file.name;
    }
    if (order.isEmpty())
        return {};
    QString text =
        QStringLiteral("Nothing was converted: some of the selected files would be written to the same "
                       "output file, each over the one before.");
    for (qsizetype i = 0; i < order.size() && i < MaxListedOutputs; ++i)
        text += QStringLiteral("\n%1: %2")
                    .arg(order.at(i), sources.value(order.at(i)).join(QStringLiteral(", ")));
    if (order.size() > MaxListedOutputs)
        text += QStringLiteral("\n...and %1 more outputs").arg(order.size() - MaxListedOutputs);
    return text;
}

QString failureSummary(int failed, int selected)
{
    const QString how =
        selected == 1
            ? QStringLiteral("The selected file could not be converted.")
            : QStringLiteral("%1 of the %2 selected files could not be converted.").arg(failed).arg(selected);
    return how + QStringLiteral(" The Error Console lists why.");
}
