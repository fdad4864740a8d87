#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "engine/converter/processoutcome.h"
#include "engine/run/runrecord.h"

class CommandComposer;
class ConverterJob;
struct FileCommand;
struct FileRow;
struct ReplacePolicy;
struct RunPlan;

// Where one file is on its way through a run, once its turn has come.
enum class FileStage {
    Waiting, // composed, not launched; or to be converted again alone
    Running,
    Late,  // still running after the wait, reported as such
    Ended, // its end is known
};

// One selected file on its way through a run, from the turn it takes: its record, its job
// while it has one, and its stage. Each step that ends the file or adds to what it says returns
// its lines for the console; the run puts them in file order.
struct RunFile {
    enum class Prepared {
        Ready,
        Ended,    // it failed without a converter: its source is no regular file any more
        RunFails, // its job could not be made (no stand-in names could be): the run cannot go on
    };

    RunFile(const FileRow &row, const CommandComposer &composer);
    ~RunFile(); // removes its temporary output and stand-ins
    RunFile(RunFile &&) noexcept;
    RunFile &operator=(RunFile &&) noexcept;

    // Its command composed, its source looked at and its job made; the record keeps the
    // command's paths and vector from now on. lines gets what the console says of it so far.
    Prepared prepare(const CommandComposer &composer, QStringList &lines);
    // Launched in a converter of groupSize files; arguments only when it is its own.
    void launched(const QStringList &arguments, int groupSize);

    // Ended without a converter: the existing output kept, as the user chose or by a rule.
    QString skipKept(bool byRule);
    // Ended without a converter, or one that could not be started.
    QString fail(const QString &why);
    // Still running when the wait ran out.
    QString timedOut(int waitTimeoutMs);
    // Its converter has ended; the output replaces only what the policy allows.
    QStringList finish(const ProcessOutcome &outcome, const ReplacePolicy &policy);
    // Ended by Stop, with its converter or before it was converted again.
    QString stop(const ProcessOutcome &outcome);
    // Its group did not count: its output goes, and it waits to be converted alone.
    void convertAgain();
    // Its group, past the wait, did not count (how says why): it fails, not converted again.
    QString failLate(int groupSize, const QString &how, const ProcessOutcome &outcome);

    FileRecord record;
    std::unique_ptr<ConverterJob> job;
    FileStage stage = FileStage::Waiting;

private:
    FileCommand compose(const CommandComposer &composer);
    // Why the job cannot be made, or nothing.
    QString makeJob(FileCommand command, const QString &format);
};

// The files of a run whose turn has come, in file order: one state each, made as they take
// their turns, so that a run of 100,000 files holds none before it gets to them.
class RunFiles {
public:
    explicit RunFiles(int fileCount) { m_files.reserve(static_cast<std::size_t>(fileCount)); }

    // The next file takes its turn.
    RunFile &takeTurn(const FileRow &row, const CommandComposer &composer);
    // The next file takes its turn, made ready already.
    RunFile &adopt(RunFile &&file) { return m_files.emplace_back(std::move(file)); }
    RunFile &operator[](int index) { return m_files[static_cast<std::size_t>(index)]; }
    const RunFile &operator[](int index) const { return m_files[static_cast<std::size_t>(index)]; }
    int taken() const { return static_cast<int>(m_files.size()); }

    // Of files with jobs: their vectors, their jobs, and whether every one wrote its output.
    QList<QStringList> arguments(const QList<int> &files) const;
    std::vector<ConverterJob *> jobs(const QList<int> &files) const;
    bool wroteEveryOutput(const QList<int> &files) const;

    QList<FileRecord> records() const;
    int count(FileRecord::End end) const;
    // Every file's record, those whose turn never came as not started. Files still running
    // after the wait keep theirs for their ends; the others hand theirs over.
    QList<FileRecord> handOver(const RunPlan &plan, const CommandComposer &composer);
    // What only running files need goes: their jobs with their temporaries.
    void release() { std::vector<RunFile>().swap(m_files); }

private:
    std::vector<RunFile> m_files;
};
