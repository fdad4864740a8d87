#include "engine/conversionrun.h"

#include <QDir>
#include <QHash>

#include <memory>

#include "engine/converterjob.h"
#include "host/host.h"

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
    Run(const RunInputs &inputs, Host &host, RunWindow &window, const RunTuning &tuning)
        : m_inputs(inputs)
        , m_host(host)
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
    Host &m_host;
    RunWindow &m_window;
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
    m_host.Crv_StatusOpen(RunStatusCaption.toString());
    try {
        return convertAll();
    } catch (...) { // a clash, a converter that cannot be started, a failed host call...
    }
    m_host.crv_StatusClose();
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
    m_host.crv_StatusClose();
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
    m_host.crv_printerror(command.commandLine);
    const auto job = std::make_shared<ConverterJob>(command, m_composer.format());
    if (job->usesStandIns())
        m_host.crv_printerror(job->standInNote());
    const ProcessOutcome outcome = launchAndWait(job);
    const JobReport report = job->finish(outcome, m_tuning.waitTimeoutMs);
    for (const QString &line : report.consoleLines)
        m_host.crv_printerror(line);
    m_host.Crv_status(100.0 / m_selected * file.row);
    return !report.failed;
}

ProcessOutcome Run::launchAndWait(const std::shared_ptr<ConverterJob> &job)
{
    job->aboutToLaunch();
    const qint32 pid = launchConverter(job->arguments());
    WaitOptions options;
    options.timeoutMs = m_tuning.waitTimeoutMs;
    options.sliceMs = m_tuning.sliceMs;
    options.betweenSlices = [this] { m_window.processNonInputEvents(); };
    // A converter left running keeps its job, so that its output gets its real name (and
    // the stand-ins are removed) once it ends.
    options.whenEndedLater = [job, timeout = m_tuning.waitTimeoutMs](const ProcessOutcome &late) {
        job->finish(late, timeout);
    };
    return WaitForProcess(pid, options);
}

} // namespace

RunOutcome runConversion(const RunInputs &inputs, Host &host, RunWindow &window, const RunTuning &tuning)
{
    return Run(inputs, host, window, tuning).go();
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
