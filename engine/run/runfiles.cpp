/*
 * Carries each file's record, job and stage through a run. A file takes its turn, prepare()
 * composes its command and makes its job, and launched() marks it running. finish(), stop(),
 * fail() or failLate() then fills in the record, drops the job and sets the stage to Ended, while
 * convertAgain() sends it back to Waiting with its job kept. RunFiles holds these files by index,
 * and handOver() turns them into the run's final list of records.
 */
#include "engine/run/runfiles.h"

#include <algorithm>

#include "engine/commands/commandline.h"
#include "engine/files/filechecks.h"
#include "engine/run/converterjob.h"
#include "engine/run/runplan.h"

namespace {

// A file's record as its turn comes, or as the run ends before it does.
FileRecord turnRecord(const FileRow &row, const CommandComposer &composer)
{
    // The end is left at its default, which is what handOver() relies on for files whose turn did
    // not come.
    FileRecord record;
    record.row = row.row;
    record.fileName = row.name;
    record.sourcePath = composer.sourcePath(row.name);
    record.destinationPath = composer.destinationPath(row.name);
    return record;
}

} // namespace

RunFile::RunFile(const FileRow &row, const CommandComposer &composer)
    : record(turnRecord(row, composer))
{}

// Defined here, where ConverterJob is a complete type: the unique_ptr member needs that to delete
// the job, and the header only declares the class.
RunFile::~RunFile() = default;
RunFile::RunFile(RunFile &&) noexcept = default;
RunFile &RunFile::operator=(RunFile &&) noexcept = default;

RunFile::Prepared RunFile::prepare(const CommandComposer &composer, QStringList &lines)
{
    FileCommand command = compose(composer);
    // Added before the checks, so that a failure line follows the command it belongs to.
    lines += command.commandLine;
    // Replaced since it was listed: a FIFO or a device would hold the converter for good.
    if (const QString problem = sourceProblem(record.sourcePath); !problem.isEmpty()) {
        lines += fail(problem);
        return Prepared::Ended;
    }
    // The command is moved into the job, so nothing after this may read it; compose() has already
    // copied its paths and arguments into the record.
    if (const QString why = makeJob(std::move(command), composer.format()); !why.isEmpty()) {
        lines += fail(why);
        return Prepared::RunFails;
    }
    if (job->usesStandIns())
        lines += job->standInNote();
    return Prepared::Ready;
}

FileCommand RunFile::compose(const CommandComposer &composer)
{
    FileCommand command = composer.compose(record.fileName);
    // The record keeps this vector after the job is gone, so spare capacity would be held once for
    // each file. The next line needs at least one argument, as last() on an empty list is not
    // allowed.
    command.arguments.squeeze();
    command.arguments.last().squeeze(); // its own: the record keeps it
    // The record keeps the command's own paths, which its vectors and outputs share.
    record.sourcePath = command.sourcePath;
    record.destinationPath = command.destinationPath;
    record.composedArguments = command.arguments;
    return command;
}

QString RunFile::makeJob(FileCommand command, const QString &format)
{
    // The constructor reports trouble by throwing. Caught here, it becomes a text for the console,
    // and job stays null because the assignment is not reached.
    try {
        job = std::make_unique<ConverterJob>(std::move(command), format);
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    }
    record.usedStandIns = job->usesStandIns();
    return {};
}

void RunFile::launched(const QStringList &arguments, int groupSize)
{
    record.launchedArguments = arguments;
    record.groupSize = groupSize;
    stage = FileStage::Running;
}

QString RunFile::skipKept(bool byRule)
{
    record.end = FileRecord::End::Skipped;
    record.reason =
        byRule ? QStringLiteral("kept: \"%1\" exists").arg(record.destinationPath)
               : QStringLiteral("\"%1\" exists, and you chose to keep it").arg(record.destinationPath);
    stage = FileStage::Ended;
    return notConvertedLine(record.fileName, record.reason);
}

QString RunFile::fail(const QString &why)
{
    record.end = FileRecord::End::Failed;
    record.reason = why;
    job.reset();
    stage = FileStage::Ended;
    return notConvertedLine(record.fileName, why);
}

QString RunFile::timedOut(int waitTimeoutMs)
{
    // The job is kept, unlike in the steps that end a file: its converter still runs, and finish()
    // or failLate() needs the job later. The end set here is provisional and is overwritten then.
    stage = FileStage::Late;
    record.end = FileRecord::End::StillRunning;
    return ConverterJob::stillRunningLine(record.fileName, waitTimeoutMs);
}

QStringList RunFile::finish(const ProcessOutcome &outcome, const ReplacePolicy &policy)
{
    record.exitStatus = outcome.exitStatus;
    record.signal = outcome.signal;
    // Needs the job, so it must come before the reset below. The report is a value of its own and
    // outlives the job.
    const JobReport report = job->finish(outcome, policy);
    record.end = report.failed ? FileRecord::End::Failed : FileRecord::End::Converted;
    record.warnings = report.warnings;
    record.reason = report.reason;
    record.errorLines = report.errorLines;
    record.outputs = report.outputs;
    QStringList lines = report.consoleLines;
    // Must be tested before the stage becomes Ended below. The extra line answers the earlier one
    // that said the file was still running.
    if (stage == FileStage::Late && !report.failed)
        lines.prepend(QStringLiteral("%1 was converted after the wait: \"%2\"")
                          .arg(record.fileName, report.outputs.join(QStringLiteral("\", \""))));
    job.reset();
    stage = FileStage::Ended;
    return lines;
}

QString RunFile::stop(const ProcessOutcome &outcome)
{
    record.exitStatus = outcome.exitStatus;
    record.signal = outcome.signal;
    record.end = FileRecord::End::Stopped;
    record.reason = QStringLiteral("the run was stopped");
    job.reset();
    stage = FileStage::Ended;
    return notConvertedLine(record.fileName, record.reason);
}

// Keeps the job and its arguments for the second launch and removes only what the group wrote. The
// record's end is not touched, as the file has none yet.
void RunFile::convertAgain()
{
    job->discardOutput();
    stage = FileStage::Waiting;
}

// Reported as still running when the wait ran out, it is not converted again: the run gave up
// waiting for it.
QString RunFile::failLate(int groupSize, const QString &how, const ProcessOutcome &outcome)
{
    // The output has to be discarded while the job still exists.
    job->discardOutput();
    job.reset();
    stage = FileStage::Ended;
    record.end = FileRecord::End::Failed;
    record.exitStatus = outcome.exitStatus;
    record.signal = outcome.signal;
    // groupSize counts this file too: 2 gives "1 other file", 5 gives "4 other files".
    const QString others =
        groupSize == 2 ? QStringLiteral("1 other file") : QStringLiteral("%1 other files").arg(groupSize - 1);
    // value(0) gives an empty text, not a crash, when no command was composed.
    record.reason = QStringLiteral("%1, converting it with %2 after the wait, %3")
                        .arg(record.composedArguments.value(0), others, how);
    return notConvertedLine(record.fileName, record.reason);
}

// The constructor reserved room for the whole run, so the returned reference stays valid while
// later files take their turns, as long as no more than fileCount do and release() is not called.
RunFile &RunFiles::takeTurn(const FileRow &row, const CommandComposer &composer)
{
    return m_files.emplace_back(row, composer);
}

// The index must belong to a file that still has its job: after fail(), finish() or stop() the
// pointer is null. The same holds for jobs() and wroteEveryOutput().
QList<QStringList> RunFiles::arguments(const QList<int> &files) const
{
    QList<QStringList> vectors;
    for (int index : files)
        vectors += (*this)[index].job->arguments();
    return vectors;
}

std::vector<ConverterJob *> RunFiles::jobs(const QList<int> &files) const
{
    std::vector<ConverterJob *> jobs;
    // Borrowed pointers: each RunFile still owns its job, so none may be ended while the list is
    // in use.
    for (int index : files)
        jobs.push_back((*this)[index].job.get());
    return jobs;
}

bool RunFiles::wroteEveryOutput(const QList<int> &files) const
{
    return std::all_of(files.cbegin(), files.cend(),
                       [this](int index) { return (*this)[index].job->wroteOutput(); });
}

QList<FileRecord> RunFiles::records() const
{
    QList<FileRecord> records;
    for (const RunFile &file : m_files)
        records += file.record;
    return records;
}

int RunFiles::count(FileRecord::End end) const
{
    return static_cast<int>(std::count_if(m_files.cbegin(), m_files.cend(),
                                          [end](const RunFile &file) { return file.record.end == end; }));
}

QList<FileRecord> RunFiles::handOver(const RunPlan &plan, const CommandComposer &composer)
{
    QList<FileRecord> records;
    records.reserve(plan.fileCount());
    // A late file's record is copied, since finish() or failLate() still writes to it and reads
    // its name. The others are moved out, so records() should not be asked for them afterwards.
    for (RunFile &file : m_files)
        records += file.stage == FileStage::Late ? file.record : std::move(file.record);
    // With 10 files planned and 4 taken, indexes 4 to 9 get fresh records here, so the list has
    // one record for each planned file, in plan order.
    for (int index = taken(); index < plan.fileCount(); ++index)
        records += turnRecord(plan.file(index), composer);
    return records;
}
