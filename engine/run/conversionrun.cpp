#include "engine/run/conversionrun.h"

#include "engine/commands/groupcommand.h"
#include "engine/files/staletemporaries.h"
#include "engine/run/runmessages.h"

ConversionRun::ConversionRun(RunPlan plan, RunReporter &reporter, RunView &view, RunTuning tuning,
                             QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
    , m_view(view)
    , m_tuning(std::move(tuning))
    , m_composer(planComposer(m_plan))
    , m_claims(m_plan, m_composer)
    , m_files(m_plan.fileCount())
    , m_report(reporter, m_plan.fileCount())
    , m_atOnce(std::max(m_plan.inputs.convertersAtOnce, 1))
{}

ConversionRun::~ConversionRun()
{
    if (m_launcher)
        m_launcher->dropPrepared(); // its threads read the plan
    m_settler.waitForDone();        // it works on the files' outputs
    m_scheduler.reset();            // kills and reaps the converters; stops reading the plan's sources
    m_files.release();              // removes temporary outputs and stand-ins
}

bool ConversionRun::isRunning() const
{
    return m_state == State::Running || m_state == State::Failing || m_state == State::Stopping;
}

int ConversionRun::convertersRunning() const
{
    return m_scheduler ? m_scheduler->converters() : 0;
}

int ConversionRun::filesLeft() const
{
    return fileCount() - m_report.reported();
}

void ConversionRun::detachReporter()
{
    m_report.detach();
}

void ConversionRun::start()
{
    m_record.started = m_plan.started;
    m_record.settings = m_plan.inputs.settings;
    m_record.workingFolder = m_plan.workingFolder;
    m_record.convertersAtOnce = m_atOnce;
    const int stale = removeStaleTemporaries(m_composer.destinationFolder());
    m_report.reporter()->openStatus(RunStatusCaption.toString());
    m_state = State::Running;
    makeScheduler();
    if (m_plan.clashUpFront) {
        m_scheduler->hold(); // the sources' survey ends while the message is open: nothing starts
        showMessage(SameNameMessage.toString());
        errorPath();
        return;
    }
    for (const QString &note : runStartNotes(m_plan, stale, m_composer.destinationFolder()))
        if (!m_report.logNow(note))
            failReports();
    advance();
}

// The scheduler, the launcher and the finisher, once the status display is open. The scheduler
// weighs the sources on a thread of its own: they are read from the plan and the composer.
void ConversionRun::makeScheduler()
{
    m_scheduler = std::make_unique<TaskScheduler>(fileCount(), m_atOnce, m_plan.inputs.lateConvertersCount,
                                                  m_tuning.waitTimeoutMs, groupedSources(m_plan, m_composer));
    m_launcher.emplace(m_plan, m_composer, m_files, m_report, *m_scheduler);
    m_finisher.emplace(m_files, m_report, m_claims, *m_scheduler,
                       [this](int index, const QStringList &lines) { lateFileDone(index, lines); });
    connect(m_scheduler.get(), &TaskScheduler::moreMayStart, this, &ConversionRun::advance);
    connect(m_scheduler.get(), &TaskScheduler::timedOut, this, &ConversionRun::onTimedOut);
    connect(m_scheduler.get(), &TaskScheduler::ended, this, &ConversionRun::onEnded);
}

void ConversionRun::stop()
{
    if (m_state == State::Idle || m_record.stopped)
        return;
    // After the run, only converters left running after the wait are still to stop: files that
    // waited to go alone when it ended never start, and their states may be gone.
    const bool running = isRunning();
    if (running) {
        m_state = State::Stopping;
        m_record.stopped = true;
    }
    m_scheduler->terminate(m_tuning.stopGraceMs);
    if (running)
        m_finisher->stopWaiting();
    maybeEnd();
}

void ConversionRun::advance()
{
    if (!isRunning())
        return;
    try {
        m_report.flush();
        launchMore();
        m_report.flush();
    } catch (...) { // a failed report
        failReports();
    }
    maybeEnd();
}

void ConversionRun::launchMore()
{
    while (const std::optional<TaskScheduler::Next> next = m_scheduler->next()) {
        const FileLauncher::Result result = m_launcher->launch(*next);
        if (result == FileLauncher::Result::Going)
            continue;
        if (result == FileLauncher::Result::SameName)
            showMessage(SameNameMessage.toString());
        failRun();
        return;
    }
}

void ConversionRun::onTimedOut(const QList<int> &files)
{
    m_finisher->timedOut(files, m_tuning.waitTimeoutMs);
    advance();
}

// One at a time, the next command line must reach the console before its launch: all of a
// converter's end is handled here. With several at once its outputs are named away from this
// thread (see OutputSettler), and its place goes to the next launch meanwhile.
void ConversionRun::onEnded(const ConverterEnd &end)
{
    if (m_atOnce == 1 || end.late || end.terminated || !end.outcome.exitedWithZero()) {
        endFiles(end);
        return;
    }
    const bool endedWell = end.files.size() == 1 || groupEndedWell(end.outcome);
    m_settler.settle(
        m_files.jobs(end.files), endedWell,
        [this](const QString &target) { return m_claims.mayReplace(target); },
        [this, end] { endFiles(end); });
    advance();
}

void ConversionRun::endFiles(const ConverterEnd &end)
{
    m_finisher->converterEnded(end, m_record.stopped);
    if (end.late)
        lateConverterEnded(end);
    else
        advance();
}

// Its place is free for the next launch; after the run's end it may have been the last one.
void ConversionRun::lateConverterEnded(const ConverterEnd &end)
{
    if (m_state == State::Ended && convertersRunning() == 0)
        emit convertersEnded();
    if (end.files.last() < m_report.reported() && !m_plan.inputs.lateConvertersCount)
        maybeEnd();
    else
        advance();
}

// A file left running was reported when the wait ran out; how it ended follows whenever it does.
void ConversionRun::lateFileDone(int index, const QStringList &lines)
{
    if (!m_report.addAfter(index, lines) && isRunning())
        failReports();
    publish(index);
    emit lateFileEnded(m_files[index].record);
}

// A report failed: nothing more is reported, and the converters within their wait are stopped.
void ConversionRun::failReports()
{
    m_report.fail();
    failRun();
    m_scheduler->terminate(m_tuning.stopGraceMs, false);
}

// No more launches: the error path follows once the converters within their wait have ended
// (Stop, pressed already, ends the run its own way).
void ConversionRun::failRun()
{
    if (m_state == State::Running)
        m_state = State::Failing;
    m_scheduler->hold();
}

void ConversionRun::maybeEnd()
{
    if (!isRunning() || m_scheduler->running() > 0 || m_settler.settling() > 0)
        return;
    if (m_state == State::Stopping) {
        if (m_scheduler->late() == 0) {
            fixDuration();
            stoppedEnd();
        }
        return;
    }
    if (m_state == State::Failing) {
        fixDuration();
        errorPath();
    } else if (m_scheduler->allTaken() && m_report.reported() == fileCount()) {
        fixDuration();
        normalEnd();
    }
}

void ConversionRun::normalEnd()
{
    const NormalEnd ending = ::normalEnd(m_files.records(), fileCount(), m_record.elapsedMs);
    if (!m_report.closeWithSummary(ending.summary)) {
        errorPath();
        return;
    }
    m_view.rereadFileList();
    if (!ending.message.isEmpty())
        showMessage(ending.message);
    end(ending.failures ? RunOutcome::FinishedWithFailures : RunOutcome::Finished);
}

void ConversionRun::errorPath()
{
    m_report.closeAnyway();
    showMessage(RunErrorMessage.toString());
    end(RunOutcome::Stopped);
}

// Every file's lines up to the last one launched (each has ended by now), then one line for
// the whole run.
void ConversionRun::stoppedEnd()
{
    m_report.closeStopped(stoppedLine(m_files.count(FileRecord::End::Converted), fileCount()));
    m_view.rereadFileList();
    end(RunOutcome::StoppedByUser);
}

// The record gets every file: those whose turn came as they are, the rest not started.
void ConversionRun::end(RunOutcome outcome)
{
    m_state = State::Ended;
    m_launcher->dropPrepared(); // with their stand-ins
    m_record.files = m_files.handOver(m_plan, m_composer);
    // The window keeps the run until the next one: what only running files need goes now.
    if (convertersRunning() == 0) {
        m_files.release();
        m_claims.clear();
        m_plan.stems = {};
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
