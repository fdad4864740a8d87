#include "engine/conversionrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

#include "engine/converterjob.h"
#include "engine/converterprocess.h"
#include "engine/existingoutputs.h"
#include "engine/outputfiles.h"
#include "engine/runchecks.h"
#include "engine/setupchecks.h"
#include "engine/staletemporaries.h"

namespace {

constexpr int MaxListedFiles = 10;

} // namespace

// One selected file on its way through the run.
struct ConversionRun::Slot {
    int row = 0;
    QString fileName;
    std::unique_ptr<ConverterJob> job;
    ConverterProcess *process = nullptr;
    QElapsedTimer clock;
    QStringList pending;   // its lines not yet reported
    bool complete = false; // every line of its block is in pending
    bool progress = false; // a progress figure follows its lines
    bool late = false;     // still running after the wait
};

ConversionRun::ConversionRun(RunInputs inputs, RunReporter &reporter, RunView &view, RunTuning tuning,
                             QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_reporter(&reporter)
    , m_view(view)
    , m_tuning(tuning)
    , m_composer(m_inputs.settings)
    , m_atOnce(std::max(m_inputs.convertersAtOnce, 1))
{}

ConversionRun::~ConversionRun()
{
    for (Slot &slot : m_files) {
        delete slot.process; // kills and reaps it
        slot.job.reset();    // removes its temporary output and stand-ins
    }
}

// Only what the checks before the start need: a folder of 100,000 selected files must not
// wait for its first launch. A file's slot and record are made when its turn comes, the records
// of the files whose turn never came at the end; reserved now, so that neither ever moves.
void ConversionRun::planFiles()
{
    const qsizetype rows = m_inputs.files.size();
    m_selected.reserve(rows);
    m_stems.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i) {
        const FileRow &file = m_inputs.files.at(i);
        if (!file.selected)
            continue;
        m_selected.push_back(static_cast<int>(i));
        // Every output is in one folder with one format: two outputs are one when their stems are.
        m_stems.insert(strippedExtension(file.name)); // a view: no copy for each of many files
    }
    m_skip.resize(m_selected.size());
    m_files.reserve(m_selected.size());
    m_record.files.reserve(static_cast<qsizetype>(m_selected.size()));
}

QString ConversionRun::outputName(int index) const
{
    return m_composer.outputName(fileName(index));
}

QString ConversionRun::sourcePath(int index) const
{
    return m_composer.sourcePath(fileName(index));
}

QString ConversionRun::destinationPath(int index) const
{
    return m_composer.destinationPath(fileName(index));
}

void ConversionRun::fillPaths(int index)
{
    FileRecord &record = m_record.files[index];
    record.sourcePath = sourcePath(index);
    record.destinationPath = destinationPath(index);
}

// The files take their turns in order: the next one's slot and record follow the last ones.
ConversionRun::Slot &ConversionRun::takeTurn(int index)
{
    const FileRow &file = m_inputs.files.at(m_selected[index]);
    Slot &slot = m_files.emplace_back();
    slot.row = file.row;
    slot.fileName = file.name;
    recordTheRest(); // up to this one
    return slot;
}

// Records every file up to the last one whose turn has come, or all once the run has ended.
void ConversionRun::recordTheRest()
{
    const qsizetype last = m_state == State::Ended ? fileCount() : static_cast<qsizetype>(m_files.size());
    while (m_record.files.size() < last) {
        const int index = static_cast<int>(m_record.files.size());
        const FileRow &file = m_inputs.files.at(m_selected[index]);
        FileRecord &record = m_record.files.emplace_back();
        record.row = file.row;
        record.fileName = file.name;
        fillPaths(index);
    }
}

bool ConversionRun::prepare()
{
    if (const QStringList problems = setupProblems(m_inputs.settings); !problems.isEmpty()) {
        showMessage(setupRefusal(problems));
        return false;
    }
    planFiles();
    const int count = fileCount();
    if (count == 0) {
        showMessage(NoFilesSelectedMessage.toString());
        return false;
    }
    if (m_stems.size() != count) {
        QList<PlannedOutput> outputs;
        for (int i = 0; i < count; ++i)
            outputs += {fileName(i), destinationPath(i)};
        showMessage(duplicateOutputsMessage(outputs));
        return false;
    }

    // Every name the run may write that is taken is listed: an output's own name and each
    // numbered frame of it. Replace covers those names and no other.
    const ExistingOutputs present(entryNames(m_composer.destinationFolder()), m_composer.format());
    QStringList existing;
    QList<int> replacing;
    for (int i = 0; !present.isEmpty() && i < count; ++i) {
        const QString name = outputName(i);
        const QStringList taken = present.namesFor(name);
        if (taken.isEmpty())
            continue;
        if (sameFile(destinationPath(i), sourcePath(i))) {
            // Writing over the source is the same-name test's to refuse: up front when several
            // run at once, at the file's turn one at a time.
            m_clashUpFront = m_clashUpFront || m_atOnce > 1;
            continue;
        }
        for (const QString &file : taken) {
            existing += joinPath(m_composer.destinationFolder(), file, m_composer.style());
            m_listed.insert(file);
        }
        // Skip keeps an output's own name by not converting the file; frames it may write are
        // kept when the conversion ends, should it write frames at all.
        if (taken.first() == name)
            replacing += i;
    }
    if (m_clashUpFront)
        return true; // the clash is shown once the status display is open, as one at a time does
    if (!existing.isEmpty()) {
        const ExistingFiles answer = askAboutExistingFiles(existing);
        if (answer == ExistingFiles::Cancel)
            return false;
        m_replaceExisting = answer == ExistingFiles::Replace;
        if (!m_replaceExisting)
            for (int i : std::as_const(replacing))
                m_skip[i] = true;
    }

    // Only a destination folder of its own: the source folder is never made.
    const QString folder = m_composer.destinationFolder();
    if (folder != m_inputs.settings.sourceFolder && !folderExists(folder)) {
        const QString why = makeFolder(folder);
        if (!why.isEmpty()) {
            showMessage(
                QStringLiteral("The destination folder \"%1\" cannot be made: %2. Nothing was converted.")
                    .arg(folder, why));
            return false;
        }
        m_createdFolder = folder;
    }
    return true;
}

void ConversionRun::start()
{
    m_clock.start();
    m_startedAt = now();
    m_record.started = QDateTime::currentDateTime();
    m_record.settings = m_inputs.settings;
    m_record.workingFolder = QDir::currentPath();
    m_record.convertersAtOnce = m_atOnce;
    if (!prepare()) {
        end(RunOutcome::Refused);
        return;
    }
    const int stale = removeStaleTemporaries(m_composer.destinationFolder());
    if (m_atOnce > 1) {
        // One thread each is fastest when every core has a converter of its own.
        m_environment = std::make_unique<ChildEnvironment>();
        m_environment->setUnlessSet("MAGICK_THREAD_LIMIT", "1");
    }
    m_reporter->openStatus(RunStatusCaption.toString());
    m_state = State::Running;
    if (m_clashUpFront) {
        showMessage(SameNameMessage.toString());
        errorPath();
        return;
    }
    if (!m_inputs.atOnceNote.isEmpty())
        logNow(m_inputs.atOnceNote);
    if (!m_createdFolder.isEmpty())
        logNow(QStringLiteral("Made the destination folder \"%1\"").arg(m_createdFolder));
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
    for (Slot &slot : m_files)
        if (slot.process)
            slot.process->terminate(m_tuning.stopGraceMs);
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
        Slot &slot = m_files[m_head];
        while (!slot.pending.isEmpty())
            m_reporter->logLine(slot.pending.takeFirst());
        if (!slot.complete)
            return;
        ++m_head;
        if (slot.progress)
            m_reporter->reportProgress(100.0 / static_cast<double>(fileCount()) * slot.row);
    }
}

void ConversionRun::launchMore()
{
    const auto busy = [this] { return m_running + (m_inputs.lateConvertersCount ? m_late : 0); };
    while (!m_failing && !m_stopping && busy() < m_atOnce && m_next < fileCount()) {
        const bool skip = m_skip[m_next];
        Slot &slot = takeTurn(m_next);
        FileRecord &record = m_record.files[m_next];
        ++m_next;
        if (skip) {
            record.end = FileRecord::End::Skipped;
            record.reason = QStringLiteral("%1 was not converted: \"%2\" exists, and you chose to keep it")
                                .arg(slot.fileName, record.destinationPath);
            slot.pending += record.reason;
            slot.complete = slot.progress = true;
            fileEnded();
            continue;
        }
        if (m_atOnce == 1 && sameFile(record.destinationPath, record.sourcePath)) {
            showMessage(SameNameMessage.toString());
            m_failing = true;
            return;
        }
        if (!launch(slot))
            return;
    }
}

// False when the run cannot go on: the error path follows once the converters before this
// file have ended and been reported.
bool ConversionRun::launch(Slot &slot)
{
    const int index = static_cast<int>(&slot - m_files.data());
    FileRecord &record = m_record.files[index];
    const FileCommand command = m_composer.compose(slot.fileName);
    record.composedArguments = command.arguments;
    slot.pending += command.commandLine;
    // Replaced since it was listed: a FIFO or a device would hold the converter for good.
    if (const QString problem = sourceProblem(record.sourcePath); !problem.isEmpty()) {
        record.end = FileRecord::End::Failed;
        record.reason = QStringLiteral("%1 was not converted: %2").arg(slot.fileName, problem);
        slot.pending += record.reason;
        slot.complete = slot.progress = true;
        fileEnded();
        return true;
    }
    try {
        slot.job = std::make_unique<ConverterJob>(command, m_composer.format());
    } catch (const std::exception &error) { // no stand-in names could be made
        return launchFailed(slot, QString::fromLocal8Bit(error.what()));
    }
    record.usedStandIns = slot.job->usesStandIns();
    if (slot.job->usesStandIns())
        slot.pending += slot.job->standInNote();
    // One at a time, the command line reaches the console before its converter starts.
    flush();
    auto *process = new ConverterProcess(this);
    if (!process->start(slot.job->arguments(), m_environment.get(), m_tuning.waitTimeoutMs)) {
        const QString why = process->outcome().describe();
        delete process;
        return launchFailed(slot, why);
    }
    slot.process = process;
    record.launchedArguments = slot.job->arguments();
    slot.clock.start();
    ++m_running;
    connect(slot.process, &ConverterProcess::timedOut, this, [this, index] { onTimedOut(index); });
    connect(slot.process, &ConverterProcess::finished, this,
            [this, index](const ProcessOutcome &outcome) { onEnded(index, outcome); });
    return true;
}

bool ConversionRun::launchFailed(Slot &slot, const QString &why)
{
    FileRecord &record = m_record.files[static_cast<int>(&slot - m_files.data())];
    record.end = FileRecord::End::Failed;
    record.reason = QStringLiteral("%1 was not converted: %2").arg(slot.fileName, why);
    slot.pending += record.reason; // the console says why, not only the message box
    slot.job.reset();
    slot.complete = true; // its lines, and no progress: the error path follows
    m_failing = true;
    return false;
}

void ConversionRun::onTimedOut(int index)
{
    Slot &slot = m_files[index];
    slot.late = true;
    --m_running;
    ++m_late;
    m_record.files[index].end = FileRecord::End::StillRunning;
    slot.pending += ConverterJob::stillRunningLine(slot.fileName, m_tuning.waitTimeoutMs);
    slot.complete = slot.progress = true;
    advance();
}

void ConversionRun::onEnded(int index, const ProcessOutcome &outcome)
{
    Slot &slot = m_files[index];
    FileRecord &record = m_record.files[index];
    record.elapsedMs = slot.clock.elapsed();
    record.exitStatus = outcome.exitStatus;
    record.signal = outcome.signal;
    QStringList lines;
    if (slot.process->wasTerminated() && !outcome.exitedWithZero()) {
        record.end = FileRecord::End::Stopped;
        record.reason = QStringLiteral("%1 was not converted: the run was stopped").arg(slot.fileName);
        lines += record.reason;
    } else {
        const ReplacePolicy policy{
            [this, index](const QString &target) { return refusedReplacement(target, index); },
            [this](const QString &target) { return mayReplace(target); }};
        const JobReport report = slot.job->finish(outcome, policy);
        record.end = report.failed ? FileRecord::End::Failed : FileRecord::End::Converted;
        record.warnings = report.warnings;
        record.reason = report.reason;
        record.errorLines = report.errorLines;
        record.outputs = report.outputs;
        for (const QString &output : report.outputs)
            m_written.insert(QFileInfo(output).fileName());
        lines = report.consoleLines;
        if (slot.late && !report.failed)
            lines.prepend(QStringLiteral("%1 was converted after the wait: \"%2\"")
                              .arg(slot.fileName, report.outputs.join(QStringLiteral("\", \""))));
    }
    slot.job.reset();
    slot.process->deleteLater();
    slot.process = nullptr;
    if (slot.late) {
        --m_late;
        // A file before it may still hold the console: then these lines wait their turn too.
        const bool reported = index < m_head;
        if (reported)
            reportLate(lines);
        else
            slot.pending += lines;
        emit lateFileEnded(record);
        if (m_state == State::Ended && convertersRunning() == 0)
            emit convertersEnded();
        // Its place is free for the next launch.
        if (reported && !m_inputs.lateConvertersCount)
            maybeEnd();
        else
            advance();
        return;
    }
    --m_running;
    fileEnded();
    slot.pending += lines;
    slot.complete = true;
    slot.progress = record.end != FileRecord::End::Stopped;
    advance();
}

// A file left running was reported when the wait ran out; how it ended follows whenever it does.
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
    const QString name = QFileInfo(target).fileName(); // every output is in the one folder
    const QString suffix = QLatin1Char('.') + m_composer.format();
    const bool planned = name.endsWith(suffix) && m_stems.contains(QStringView(name).chopped(suffix.size()));
    if (name != outputName(index) && (planned || m_written.contains(name)))
        return QStringLiteral("its frame would replace \"%1\", another output of this run").arg(target);
    if (!mayReplace(target) && nameExists(target))
        return m_listed.contains(name)
                   ? QStringLiteral("its frame would replace \"%1\", which you chose to keep").arg(target)
                   : QStringLiteral("its frame would replace \"%1\", which appeared while the run lasted")
                         .arg(target);
    return {};
}

// Only a name the question listed, and only when the user chose to replace them.
bool ConversionRun::mayReplace(const QString &target) const
{
    return m_replaceExisting && m_listed.contains(QFileInfo(target).fileName());
}

void ConversionRun::failReports()
{
    m_reportsFailed = true;
    m_failing = true;
    for (Slot &slot : m_files)
        if (slot.process && !slot.late)
            slot.process->terminate(m_tuning.stopGraceMs);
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
    } else if (m_next == fileCount() && m_head == m_next) {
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
    const int failed = m_record.count(FileRecord::End::Failed);
    const int stillRunning = m_late;
    const int warned = m_record.countWithWarnings();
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
    try {
        flush();
        m_reporter->logLine(stoppedLine(m_record.count(FileRecord::End::Converted), fileCount()));
        m_reporter->closeStatus();
    } catch (...) { // the run is over either way
    }
    m_view.rereadFileList();
    end(RunOutcome::StoppedByUser);
}

void ConversionRun::end(RunOutcome outcome)
{
    m_state = State::Ended;
    recordTheRest();
    m_outcome = outcome;
    fixDuration();
    emit finished(m_record);
    if (convertersRunning() == 0)
        emit convertersEnded();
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

qint64 ConversionRun::now() const
{
    return m_tuning.clock ? m_tuning.clock() : m_clock.elapsed();
}

// Once the last file has ended: what follows (closing the status, the end message) is not
// the run's time.
void ConversionRun::fixDuration()
{
    if (m_durationFixed)
        return;
    m_durationFixed = true;
    m_record.elapsedMs = std::max<qint64>(0, now() - m_startedAt - m_withUserMs);
}

void ConversionRun::showMessage(const QString &text)
{
    const qint64 before = now();
    m_view.showMessage(text);
    m_withUserMs += now() - before;
}

ExistingFiles ConversionRun::askAboutExistingFiles(const QStringList &existing)
{
    const qint64 before = now();
    const ExistingFiles answer = m_view.askAboutExistingFiles(existing);
    m_withUserMs += now() - before;
    return answer;
}

RunOutcome runConversion(const RunInputs &inputs, RunReporter &reporter, RunView &view,
                         const RunTuning &tuning)
{
    // Lives on while converters left running after the wait still work, so that their outputs
    // get their real names.
    QPointer<ConversionRun> run =
        new ConversionRun(inputs, reporter, view, tuning, QCoreApplication::instance());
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

QString existingFilesQuestion(const QStringList &existing)
{
    QString text = existing.size() == 1
                       ? QStringLiteral("An output of this run would replace a file that exists already:")
                       : QStringLiteral("Outputs of this run would replace %1 files that exist already:")
                             .arg(existing.size());
    for (qsizetype i = 0; i < existing.size() && i < MaxListedFiles; ++i)
        text += QLatin1Char('\n') + existing.at(i);
    if (existing.size() > MaxListedFiles)
        text += QStringLiteral("\n...and %1 more").arg(existing.size() - MaxListedFiles);
    text += QStringLiteral("\n\nReplace them, skip the files whose outputs exist, or cancel the run?");
    return text;
}

QString stoppedLine(int converted, int selected)
{
    return QStringLiteral("Stopped: %1 of the %2 selected files were converted; the rest were not.")
        .arg(converted)
        .arg(selected);
}
