#include "engine/run/conversionrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

#include "engine/commands/groupcommand.h"
#include "engine/converter/converterprocess.h"
#include "engine/files/filechecks.h"
#include "engine/files/outputfiles.h"
#include "engine/files/staletemporaries.h"
#include "engine/run/converterjob.h"

// One selected file on its way through the run, from the turn it takes.
struct ConversionRun::FileState {
    FileRecord record;
    std::unique_ptr<ConverterJob> job;
    QStringList pending;   // its lines not yet reported
    bool complete = false; // every line of its block is in pending
    bool progress = false; // a progress figure follows its lines
    bool late = false;     // still running after the wait
};

// One converter process and the files it converts: one, or a group.
struct ConversionRun::Converter {
    ConverterProcess *process = nullptr; // the run's child, deleted once it has ended
    QList<int> files;                    // in file order
    QElapsedTimer clock;
    bool late = false; // still running after the wait
};

ConversionRun::ConversionRun(RunPlan plan, RunReporter &reporter, RunView &view, RunTuning tuning,
                             QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
    , m_reporter(&reporter)
    , m_view(view)
    , m_tuning(std::move(tuning))
    , m_composer(planComposer(m_plan))
    , m_atOnce(std::max(m_plan.inputs.convertersAtOnce, 1))
{
    QStringList operations;
    for (const OperationArgument &operation : std::as_const(m_plan.inputs.settings.operations))
        operations += operation.arguments;
    m_grouping = m_plan.inputs.groupSmallFiles && m_atOnce > 1 && operationsGroup(operations)
                 && formatGroups(m_composer.format());
    // Reserved: one state per file is made as the files take their turns.
    m_files.reserve(m_plan.files.size());
}

ConversionRun::~ConversionRun()
{
    for (const auto &converter : m_converters)
        delete converter->process; // kills and reaps it
    m_files.clear();               // removes temporary outputs and stand-ins
}

// The files take their turns in order: the next one's state and record follow the last ones.
ConversionRun::FileState &ConversionRun::takeTurn(int index)
{
    const FileRow &row = m_plan.file(index);
    FileState &file = m_files.emplace_back();
    file.record.row = row.row;
    file.record.fileName = row.name;
    file.record.sourcePath = m_composer.sourcePath(row.name);
    file.record.destinationPath = m_composer.destinationPath(row.name);
    return file;
}

void ConversionRun::start()
{
    m_record.started = m_plan.started;
    m_record.settings = m_plan.inputs.settings;
    m_record.workingFolder = m_plan.workingFolder;
    m_record.convertersAtOnce = m_atOnce;
    const int stale = removeStaleTemporaries(m_composer.destinationFolder());
    if (m_atOnce > 1) {
        // One thread each is fastest when every core has a converter of its own.
        m_environment = std::make_unique<ChildEnvironment>();
        m_environment->setUnlessSet("MAGICK_THREAD_LIMIT", "1");
    }
    m_reporter->openStatus(RunStatusCaption.toString());
    m_state = State::Running;
    // The sizes that grouping needs, read now for a few files, otherwise as the tasks come.
    m_tasks.emplace(
        fileCount(),
        [this](qsizetype index) {
            const PlannedFile &file = m_plan.files[static_cast<std::size_t>(index)];
            return file.keepExisting
                       ? 0
                       : QFileInfo(m_composer.sourcePath(m_plan.inputs.files.at(file.input).name)).size();
        },
        m_grouping, m_atOnce);
    if (m_plan.clashUpFront) {
        showMessage(SameNameMessage.toString());
        errorPath();
        return;
    }
    if (!m_plan.inputs.atOnceNote.isEmpty())
        logNow(m_plan.inputs.atOnceNote);
    if (!m_plan.createdFolder.isEmpty())
        logNow(QStringLiteral("Made the destination folder \"%1\"").arg(m_plan.createdFolder));
    if (stale > 0)
        logNow(QStringLiteral("Removed %1 temporary files of ended runs from \"%2\"")
                   .arg(stale)
                   .arg(m_composer.destinationFolder()));
    advance();
}

void ConversionRun::stop()
{
    if (m_state == State::Idle || m_stopping)
        return;
    // After the run, only converters left running after the wait are still to stop.
    if (m_state == State::Running) {
        m_stopping = true;
        m_record.stopped = true;
    }
    for (const auto &converter : m_converters)
        converter->process->terminate(m_tuning.stopGraceMs);
    stopWaitingFiles();
    maybeEnd();
}

void ConversionRun::advance()
{
    if (m_state != State::Running)
        return;
    try {
        flush();
        launchMore();
        flush();
    } catch (...) { // a failed report
        failReports();
    }
    maybeEnd();
}

// Reports every file whose turn has come: its lines as they arrive, its progress figure once
// it has ended. A file's turn comes when every file before it has been reported in full.
void ConversionRun::flush()
{
    while (!m_reportsFailed && m_head < static_cast<int>(m_files.size())) {
        FileState &file = m_files[m_head];
        while (!file.pending.isEmpty())
            m_reporter->logLine(file.pending.takeFirst());
        if (!file.complete)
            return;
        ++m_head;
        if (file.progress)
            m_reporter->reportProgress(100.0 / static_cast<double>(fileCount()) * file.record.row);
    }
}

void ConversionRun::launchMore()
{
    const auto busy = [this] { return m_running + (m_plan.inputs.lateConvertersCount ? m_late : 0); };
    while (!m_failing && !m_stopping && busy() < m_atOnce && (!m_alone.empty() || m_next < fileCount())) {
        if (!m_alone.empty()) {
            // Earlier files than any new task's; each already has its job and its lines.
            const int index = m_alone.extract(m_alone.begin()).value();
            if (!startConverter({index}, m_files[index].job->arguments()))
                return;
            continue;
        }
        if (!launchTask(m_tasks->taskAt(m_next)))
            return;
    }
}

// Each file of the task takes its turn; those ready go to one converter. False when the run
// cannot go on.
bool ConversionRun::launchTask(const FileTask &task)
{
    QList<int> ready;
    Prepared last = Prepared::Ended;
    for (qsizetype i = 0; i < task.count && last != Prepared::RunFails; ++i) {
        const bool keep = m_plan.files[m_next].keepExisting;
        FileState &file = takeTurn(m_next);
        FileRecord &record = file.record;
        const int index = m_next++;
        if (keep) {
            record.end = FileRecord::End::Skipped;
            record.reason =
                QStringLiteral("\"%1\" exists, and you chose to keep it").arg(record.destinationPath);
            file.pending += notConvertedLine(record.fileName, record.reason);
            file.complete = file.progress = true;
            fileEnded();
            continue;
        }
        if (m_atOnce == 1 && sameFile(record.destinationPath, record.sourcePath)) {
            showMessage(SameNameMessage.toString());
            m_failing = true;
            return false;
        }
        last = prepare(index);
        if (last == Prepared::Ready)
            ready += index;
    }
    QList<QStringList> vectors;
    for (int index : std::as_const(ready))
        vectors += m_files[index].job->arguments();
    if (ready.size() == 1) {
        if (!startConverter(ready, vectors.first()))
            return false;
    } else if (ready.size() > 1) {
        if (canGroup(vectors)) {
            if (!startConverter(ready, groupArguments(vectors)))
                return false;
        } else {
            m_alone.insert(ready.cbegin(), ready.cend());
        }
    }
    return last != Prepared::RunFails;
}

// The file's command line and its job: Ended when it ends without a converter, RunFails when
// the run cannot go on.
ConversionRun::Prepared ConversionRun::prepare(int index)
{
    FileState &file = m_files[index];
    FileRecord &record = file.record;
    const FileCommand command = m_composer.compose(record.fileName);
    record.composedArguments = command.arguments;
    file.pending += command.commandLine;
    // Replaced since it was listed: a FIFO or a device would hold the converter for good.
    if (const QString problem = sourceProblem(record.sourcePath); !problem.isEmpty()) {
        record.end = FileRecord::End::Failed;
        record.reason = problem;
        file.pending += notConvertedLine(record.fileName, record.reason);
        file.complete = file.progress = true;
        fileEnded();
        return Prepared::Ended;
    }
    try {
        file.job = std::make_unique<ConverterJob>(command, m_composer.format());
    } catch (const std::exception &error) { // no stand-in names could be made
        launchFailed(file, QString::fromLocal8Bit(error.what()));
        return Prepared::RunFails;
    }
    record.usedStandIns = file.job->usesStandIns();
    if (file.job->usesStandIns())
        file.pending += file.job->standInNote();
    return Prepared::Ready;
}

// One converter for the files, each with its job. False when it cannot be started: the error
// path follows once the converters before these files have ended and been reported.
bool ConversionRun::startConverter(const QList<int> &files, const QStringList &arguments)
{
    // One at a time, the command line reaches the console before its converter starts.
    flush();
    auto *process = new ConverterProcess(this);
    if (!process->start(arguments, m_environment.get(), m_tuning.waitTimeoutMs)) {
        const QString why = process->outcome().describe();
        delete process;
        // Its first file tells why; the others were never started.
        for (int index : files.mid(1))
            m_files[index].job.reset();
        return launchFailed(m_files[files.first()], why);
    }
    for (int index : files)
        m_files[index].record.launchedArguments = arguments;
    Converter *converter = m_converters.emplace_back(std::make_unique<Converter>()).get();
    converter->process = process;
    converter->files = files;
    converter->clock.start();
    ++m_running;
    connect(process, &ConverterProcess::timedOut, this, [this, converter] { onTimedOut(converter); });
    connect(process, &ConverterProcess::finished, this,
            [this, converter](const ProcessOutcome &outcome) { onEnded(converter, outcome); });
    return true;
}

bool ConversionRun::launchFailed(FileState &file, const QString &why)
{
    FileRecord &record = file.record;
    record.end = FileRecord::End::Failed;
    record.reason = why;
    file.pending += notConvertedLine(record.fileName, why); // the console says why, not only the message box
    file.job.reset();
    file.complete = true; // its lines, and no progress: the error path follows
    m_failing = true;
    return false;
}

void ConversionRun::onTimedOut(Converter *converter)
{
    converter->late = true;
    --m_running;
    ++m_late;
    for (int index : std::as_const(converter->files)) {
        FileState &file = m_files[index];
        file.late = true;
        file.record.end = FileRecord::End::StillRunning;
        file.pending += ConverterJob::stillRunningLine(file.record.fileName, m_tuning.waitTimeoutMs);
        file.complete = file.progress = true;
    }
    advance();
}

void ConversionRun::onEnded(Converter *converter, const ProcessOutcome &outcome)
{
    bool stopped = converter->process->wasTerminated() && !outcome.exitedWithZero();
    const QString failure =
        stopped || converter->files.size() == 1 ? QString() : groupFailure(*converter, outcome);
    bool counts = failure.isEmpty();
    // Not converted again once Stop was pressed: its files were stopped with their group.
    if (!counts && m_stopping)
        stopped = counts = true;
    const qint64 elapsed = converter->clock.elapsed();
    const QList<int> files = converter->files;
    const bool late = converter->late;
    converter->process->deleteLater();
    std::erase_if(m_converters, [converter](const auto &c) { return c.get() == converter; });
    if (late)
        --m_late;
    else
        --m_running;
    for (int index : files) {
        FileState &file = m_files[index];
        file.record.elapsedMs = elapsed;
        if (!counts) {
            // Converted again alone; or, reported as still running long ago, failed.
            file.job->discardOutput();
            if (late)
                groupFailedLate(index, static_cast<int>(files.size()), failure, outcome);
            else
                m_alone.insert(index);
            continue;
        }
        const QStringList lines = finishFile(index, outcome, stopped);
        if (late)
            lateFileDone(index, lines);
    }
    if (!late) {
        advance();
        return;
    }
    if (m_state == State::Ended && convertersRunning() == 0)
        emit convertersEnded();
    // Its place is free for the next launch.
    if (files.last() < m_head && !m_plan.inputs.lateConvertersCount)
        maybeEnd();
    else
        advance();
}

// Why a group does not count, as its converter's end ("exited with status 1"); empty when it
// does: status 0, nothing said beyond what every start says, and every file's output written.
QString ConversionRun::groupFailure(const Converter &converter, const ProcessOutcome &outcome) const
{
    if (!outcome.exitedWithZero())
        return outcome.describe();
    if (!std::all_of(converter.files.cbegin(), converter.files.cend(),
                     [this](int index) { return m_files[index].job->wroteOutput(); }))
        return QStringLiteral("did not write every output");
    return groupEndedWell(outcome) ? QString() : QStringLiteral("said more than it says on every start");
}

// A group past the wait that did not count: its files, reported as still running when the wait
// ran out, are not converted again (the run gave up waiting for them) but fail, each with its
// own line.
void ConversionRun::groupFailedLate(int index, int groupSize, const QString &how,
                                    const ProcessOutcome &outcome)
{
    FileState &file = m_files[index];
    FileRecord &record = file.record;
    file.job.reset();
    record.end = FileRecord::End::Failed;
    record.exitStatus = outcome.exitStatus;
    record.signal = outcome.signal;
    const QString others =
        groupSize == 2 ? QStringLiteral("1 other file") : QStringLiteral("%1 other files").arg(groupSize - 1);
    record.reason = QStringLiteral("%1, converting it with %2 after the wait, %3")
                        .arg(record.composedArguments.value(0), others, how);
    lateFileDone(index, {notConvertedLine(record.fileName, record.reason)});
}

// On Stop: the files of groups that did not count, not yet converted again.
void ConversionRun::stopWaitingFiles()
{
    for (int index : std::exchange(m_alone, {}))
        finishFile(index, {}, true);
}

// The file's record from its converter's end; returns its lines for the console.
QStringList ConversionRun::finishFile(int index, const ProcessOutcome &outcome, bool stopped)
{
    FileState &file = m_files[index];
    FileRecord &record = file.record;
    record.exitStatus = outcome.exitStatus;
    record.signal = outcome.signal;
    QStringList lines;
    if (stopped) {
        record.end = FileRecord::End::Stopped;
        record.reason = QStringLiteral("the run was stopped");
        lines += notConvertedLine(record.fileName, record.reason);
    } else {
        const ReplacePolicy policy{
            [this, index](const QString &target) { return refusedReplacement(target, index); },
            [this](const QString &target) { return mayReplace(target); }};
        const JobReport report = file.job->finish(outcome, policy);
        record.end = report.failed ? FileRecord::End::Failed : FileRecord::End::Converted;
        record.warnings = report.warnings;
        record.reason = report.reason;
        record.errorLines = report.errorLines;
        record.outputs = report.outputs;
        for (const QString &output : report.outputs)
            m_written.insert(m_composer.relativeOutput(output));
        lines = report.consoleLines;
        if (file.late && !report.failed)
            lines.prepend(QStringLiteral("%1 was converted after the wait: \"%2\"")
                              .arg(record.fileName, report.outputs.join(QStringLiteral("\", \""))));
    }
    file.job.reset();
    if (!file.late) {
        fileEnded();
        file.pending += lines;
        file.complete = true;
        file.progress = record.end != FileRecord::End::Stopped;
    }
    return lines;
}

// A file left running was reported when the wait ran out; how it ended follows whenever it does.
void ConversionRun::lateFileDone(int index, const QStringList &lines)
{
    // A file before it may still hold the console: then these lines wait their turn too.
    if (index < m_head)
        reportLate(lines);
    else
        m_files[index].pending += lines;
    publish(index);
    emit lateFileEnded(m_files[index].record);
}

void ConversionRun::reportLate(const QStringList &lines)
{
    if (!m_reporter || m_reportsFailed)
        return;
    try {
        for (const QString &line : lines)
            m_reporter->logLine(line);
    } catch (...) {
        if (m_state == State::Running)
            failReports();
    }
}

// A numbered frame never replaces another output of this run, nor a file the run did not
// write unless the user chose to replace existing files.
QString ConversionRun::refusedReplacement(const QString &target, int index) const
{
    const QString name = m_composer.relativeOutput(target);
    if (name != m_composer.relativeOutput(m_files[index].record.destinationPath)
        && (m_plan.plansOutput(name) || m_written.contains(name)))
        return QStringLiteral("its frame would replace \"%1\", another output of this run").arg(target);
    if (!mayReplace(target) && nameExists(target))
        return m_plan.listed.contains(name)
                   ? QStringLiteral("its frame would replace \"%1\", which you chose to keep").arg(target)
                   : QStringLiteral("its frame would replace \"%1\", which appeared while the run lasted")
                         .arg(target);
    return {};
}

// Only a name the question listed, and only when the user chose to replace them.
bool ConversionRun::mayReplace(const QString &target) const
{
    return m_plan.replaceExisting && m_plan.listed.contains(m_composer.relativeOutput(target));
}

void ConversionRun::failReports()
{
    m_reportsFailed = true;
    m_failing = true;
    for (const auto &converter : m_converters)
        if (!converter->late)
            converter->process->terminate(m_tuning.stopGraceMs);
}

void ConversionRun::maybeEnd()
{
    if (m_state != State::Running || m_running > 0)
        return;
    if (m_stopping) {
        if (m_late == 0) {
            fixDuration();
            stoppedEnd();
        }
        return;
    }
    if (m_failing) {
        fixDuration();
        errorPath();
    } else if (m_next == fileCount() && m_head == m_next && m_alone.empty()) {
        fixDuration();
        normalEnd();
    }
}

void ConversionRun::normalEnd()
{
    try {
        m_reporter->closeStatus();
    } catch (...) {
        errorPath();
        return;
    }
    m_view.rereadFileList();
    // Files skipped at the user's word are not failures; the console says why each was.
    int failed = 0;
    int stillRunning = 0;
    int warned = 0;
    for (const FileState &file : m_files) {
        failed += file.record.end == FileRecord::End::Failed ? 1 : 0;
        stillRunning += file.record.end == FileRecord::End::StillRunning ? 1 : 0;
        warned += file.record.end == FileRecord::End::Converted && file.record.warnings ? 1 : 0;
    }
    if (failed > 0 || stillRunning > 0 || warned > 0)
        showMessage(failureSummary(failed, fileCount(), stillRunning, warned));
    end(failed > 0 ? RunOutcome::FinishedWithFailures : RunOutcome::Finished);
}

void ConversionRun::errorPath()
{
    try {
        m_reporter->closeStatus();
    } catch (...) { // nothing more to tell it
    }
    showMessage(RunErrorMessage.toString());
    end(RunOutcome::Stopped);
}

// Every file's lines up to the last one launched (each has ended by now), then one line for
// the whole run.
void ConversionRun::stoppedEnd()
{
    int converted = 0;
    for (const FileState &file : m_files)
        converted += file.record.end == FileRecord::End::Converted ? 1 : 0;
    try {
        flush();
        m_reporter->logLine(stoppedLine(converted, fileCount()));
        m_reporter->closeStatus();
    } catch (...) { // the run is over either way
    }
    m_view.rereadFileList();
    end(RunOutcome::StoppedByUser);
}

// The record gets every file: those whose turn came as they are, the rest not started.
void ConversionRun::end(RunOutcome outcome)
{
    m_state = State::Ended;
    m_record.files.reserve(fileCount());
    for (const FileState &file : m_files)
        m_record.files += file.record;
    for (int index = static_cast<int>(m_files.size()); index < fileCount(); ++index) {
        const FileRow &row = m_plan.file(index);
        FileRecord &record = m_record.files.emplace_back();
        record.row = row.row;
        record.fileName = row.name;
        record.sourcePath = m_composer.sourcePath(row.name);
        record.destinationPath = m_composer.destinationPath(row.name);
    }
    m_outcome = outcome;
    fixDuration();
    emit finished(m_record);
    if (convertersRunning() == 0)
        emit convertersEnded();
}

// A file that ends after the run has: its record follows.
void ConversionRun::publish(int index)
{
    if (m_state == State::Ended)
        m_record.files[index] = m_files[index].record;
}

void ConversionRun::logNow(const QString &line)
{
    try {
        m_reporter->logLine(line);
    } catch (...) {
        failReports();
    }
}

void ConversionRun::fileEnded()
{
    ++m_ended;
    try {
        if (m_reporter)
            m_reporter->reportEnded(m_ended, fileCount());
    } catch (...) { // a count shown or not changes nothing of the run
    }
}

// Once the last file has ended: what follows (closing the status, the end message) is not
// the run's time.
void ConversionRun::fixDuration()
{
    if (m_durationFixed)
        return;
    m_durationFixed = true;
    m_record.elapsedMs = std::max<qint64>(0, m_tuning.now() - m_plan.startedAt - m_plan.withUserMs);
}

void ConversionRun::showMessage(const QString &text)
{
    timedForUser(m_tuning, m_plan.withUserMs, [&] { m_view.showMessage(text); });
}

RunOutcome runConversion(const RunInputs &inputs, RunReporter &reporter, RunView &view,
                         const RunTuning &tuning)
{
    std::optional<RunPlan> plan = planRun(inputs, view, tuning);
    if (!plan)
        return RunOutcome::Refused;
    // Lives on while converters left running after the wait still work, so that their outputs
    // get their real names.
    QPointer<ConversionRun> run =
        new ConversionRun(std::move(*plan), reporter, view, tuning, QCoreApplication::instance());
    QEventLoop loop;
    QObject::connect(run, &ConversionRun::finished, &loop, &QEventLoop::quit);
    try {
        run->start();
    } catch (...) {
        delete run;
        throw;
    }
    if (run->isRunning())
        loop.exec();
    const RunOutcome outcome = run->outcome();
    run->detachReporter();
    if (run->convertersRunning() == 0)
        delete run;
    else
        QObject::connect(run, &ConversionRun::convertersEnded, run, &QObject::deleteLater);
    return outcome;
}

QString failureSummary(int failed, int selected, int stillRunning, int warned)
{
    QStringList parts;
    if (failed > 0)
        parts += selected == 1 ? QStringLiteral("The selected file could not be converted.")
                               : QStringLiteral("%1 of the %2 selected files could not be converted.")
                                     .arg(failed)
                                     .arg(selected);
    if (stillRunning > 0)
        parts += selected == 1 ? QStringLiteral("The selected file is still being converted.")
                               : QStringLiteral("%1 of the %2 selected files are still being converted.")
                                     .arg(stillRunning)
                                     .arg(selected);
    if (failed > 0 || stillRunning > 0)
        parts += failed > 0 ? QStringLiteral("The Error Console lists why.")
                            : QStringLiteral("The Error Console will say how they end.");
    if (warned > 0)
        parts += (selected == 1 ? QStringLiteral("The selected file was converted, with warnings.")
                                : QStringLiteral("%1 of the %2 selected files were converted, with warnings.")
                                      .arg(warned)
                                      .arg(selected))
                 + QStringLiteral(" The Error Console shows them after each command line; \"Last run...\" "
                                  "lists and selects them.");
    return parts.join(QLatin1Char(' '));
}

QString stoppedLine(int converted, int selected)
{
    return QStringLiteral("Stopped: %1 of the %2 selected files were converted; the rest were not.")
        .arg(converted)
        .arg(selected);
}
