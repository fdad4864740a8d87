#include "engine/run/filelauncher.h"

#include "engine/commands/commandline.h"
#include "engine/run/converterjob.h"
#include "engine/run/orderedreport.h"
#include "engine/run/runplan.h"

using Figure = OrderedReport::Figure;
using Prepared = RunFile::Prepared;

namespace {

// On a preparer's thread: only what reads the plan and the composer, and the file's own state.
PreparedFile prepareFile(const RunPlan &plan, const CommandComposer &composer, int index)
{
    PreparedFile file{
        RunFile(plan.file(index), composer), {}, Prepared::Ready, plan.files[index].keepExisting};
    if (!file.kept)
        file.prepared = file.file.prepare(composer, file.lines);
    return file;
}

} // namespace

FileLauncher::FileLauncher(const RunPlan &plan, const CommandComposer &composer, RunFiles &files,
                           OrderedReport &report, TaskScheduler &scheduler)
    : m_plan(plan)
    , m_composer(composer)
    , m_files(files)
    , m_report(report)
    , m_scheduler(scheduler)
{
    // One at a time there are no groups, and a file's source is weighed against its output
    // at its turn.
    if (plan.inputs.convertersAtOnce > 1 && scheduler.grouping())
        m_preparer = std::make_unique<TaskPreparer>(
            [&plan, &composer](int index) { return prepareFile(plan, composer, index); });
}

void FileLauncher::dropPrepared()
{
    if (m_preparer)
        m_preparer->clear();
}

FileLauncher::Result FileLauncher::launch(const TaskScheduler::Next &next)
{
    if (!next.again)
        return launchTask(next.task);
    const auto index = static_cast<int>(next.task.first);
    return startConverter({index}, m_files[index].job->arguments()) ? Result::Going : Result::RunFails;
}

// The files take their turns in order: the next one's state and record follow the last ones.
RunFile &FileLauncher::takeTurn(int index)
{
    const FileRow &row = m_plan.file(index);
    m_report.open(row.row);
    return m_files.takeTurn(row, m_composer);
}

FileLauncher::Result FileLauncher::launchTask(const FileTask &task)
{
    if (m_preparer)
        return launchPrepared(task);
    QList<int> ready;
    Prepared last = Prepared::Ended; // of the last file that took its turn
    for (qsizetype i = 0; i < task.count && last != Prepared::RunFails; ++i) {
        const auto index = static_cast<int>(task.first + i);
        const FileRecord &record = takeTurn(index).record;
        if (m_plan.files[index].keepExisting) {
            skipKept(index);
            continue;
        }
        if (m_plan.inputs.convertersAtOnce <= 1 && sameFile(record.destinationPath, record.sourcePath))
            return Result::SameName;
        last = prepare(index);
        if (last == Prepared::Ready)
            ready += index;
    }
    if (!ready.isEmpty() && !launchReady(ready, taskArguments(m_files.arguments(ready))))
        return Result::RunFails;
    return last == Prepared::RunFails ? Result::RunFails : Result::Going;
}

// As launchTask(), with the files made ready already; the tasks after it are made ready
// meanwhile, a round of them.
FileLauncher::Result FileLauncher::launchPrepared(const FileTask &task)
{
    m_preparer->ahead(m_scheduler.upcoming(m_plan.inputs.convertersAtOnce));
    PreparedTask prepared = m_preparer->take(task);
    QList<int> ready;
    Prepared last = Prepared::Ended;
    for (qsizetype i = 0; i < task.count && last != Prepared::RunFails; ++i) {
        const auto index = static_cast<int>(task.first + i);
        PreparedFile &file = prepared.files[static_cast<std::size_t>(i)];
        m_report.open(m_plan.file(index).row);
        m_files.adopt(std::move(file.file));
        if (file.kept) {
            skipKept(index);
            continue;
        }
        last = file.prepared;
        reportPrepared(index, last, file.lines);
        if (last == Prepared::Ready)
            ready += index;
    }
    // The files after one whose job could not be made never take their turns.
    const std::optional<QStringList> arguments =
        ready == prepared.ready ? prepared.arguments : taskArguments(m_files.arguments(ready));
    if (!ready.isEmpty() && !launchReady(ready, arguments))
        return Result::RunFails;
    return last == Prepared::RunFails ? Result::RunFails : Result::Going;
}

// The files ready go to one converter when their vectors group, otherwise each alone in turn.
bool FileLauncher::launchReady(const QList<int> &ready, const std::optional<QStringList> &arguments)
{
    if (arguments)
        return startConverter(ready, *arguments);
    m_scheduler.convertAlone(ready);
    return true;
}

void FileLauncher::skipKept(int index)
{
    m_report.add(index, m_files[index].skipKept(m_plan.inputs.existingByRule));
    m_report.close(index, Figure::Follows);
    m_report.countEnded();
}

// Without a converter, the file ends at once (Ended), or the run cannot go on (RunFails).
Prepared FileLauncher::prepare(int index)
{
    QStringList lines;
    const Prepared prepared = m_files[index].prepare(m_composer, lines);
    reportPrepared(index, prepared, lines);
    return prepared;
}

void FileLauncher::reportPrepared(int index, Prepared prepared, const QStringList &lines)
{
    m_report.add(index, lines);
    if (prepared == Prepared::Ended) {
        m_report.close(index, Figure::Follows);
        m_report.countEnded();
    } else if (prepared == Prepared::RunFails) {
        // The console says why, not only the message box; no progress: the error path follows.
        m_report.close(index, Figure::None);
    }
}

// One converter for the files, each with its job. False when it cannot be started: the error
// path follows once the converters before these files have ended and been reported.
bool FileLauncher::startConverter(const QList<int> &files, const QStringList &arguments)
{
    // One at a time, the command line reaches the console before its converter starts.
    m_report.flush();
    QString why;
    if (!m_scheduler.launch(files, arguments, why)) {
        // Its first file tells why, as prepare() does; the others were never started.
        for (int index : files.mid(1))
            m_files[index].job.reset();
        m_report.add(files.first(), m_files[files.first()].fail(why));
        m_report.close(files.first(), Figure::None);
        return false;
    }
    for (int index : files)
        m_files[index].launched(files.size() == 1 ? arguments : QStringList(),
                                static_cast<int>(files.size()));
    return true;
}
