#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/commands/commandline.h"
#include "engine/converter/launcher.h"
#include "engine/run/filegroups.h"
#include "engine/run/runplan.h"
#include "engine/run/runrecord.h"
#include "engine/run/runreporter.h"

class ConverterJob;
class ConverterProcess;

enum class RunOutcome {
    Finished,             // every selected file was converted
    FinishedWithFailures, // the run went through, but some files could not be converted
    Stopped,              // the error path ended the run
    Refused,              // nothing was started: no selection, shared outputs, a question declined...
    StoppedByUser,        // Stop ended the run
};

inline constexpr QStringView RunStatusCaption = u"Pictomilling...";
inline constexpr QStringView SameNameMessage = u"New and old filenames are the same";
inline constexpr QStringView RunErrorMessage = u"An error occured an not all images may have been converted";

// A conversion run, driven by the event loop: logs each command line, runs the converters (one
// at a time, or several) and reports each file's progress; ends by closing the status display
// and re-reading the file list. Whatever the number at once, the reports reach the reporter in
// file order, exactly as one at a time gives them: a file's lines and progress figure are held
// until every file before it has been reported. A failure once the status display is open (a
// same-name clash, a converter that cannot be started, a failed report) closes it and shows one
// message. The confirmation question and the pointer are the window's.
//
// With grouping asked for and more than one at once, small files are converted several to one
// converter (see engine/commands/groupcommand.h). A group counts only when its converter ends well and writes
// every output; otherwise each of its files is converted again alone, so that the console, the
// record and the counts tell of every file exactly what a run without groups would.
class ConversionRun : public QObject {
    Q_OBJECT

public:
    ConversionRun(RunPlan plan, RunReporter &reporter, RunView &view, RunTuning tuning = {},
                  QObject *parent = nullptr);
    // Converters still running are killed; nothing of theirs stays behind.
    ~ConversionRun() override;

    // Opens the status display and makes the first launches. A status display that cannot be
    // opened throws out of here, with nothing started.
    void start();
    // No further launches; running converters get SIGTERM, then SIGKILL after the grace time.
    // After the run's end, stops the converters still running after the wait.
    void stop();

    bool isRunning() const { return m_state == State::Running; }
    // Converters of this run still running, those left running after the wait included.
    int convertersRunning() const { return m_running + m_late; }
    // While it runs: the selected files, and those of them not yet done.
    int filesSelected() const { return fileCount(); }
    int filesLeft() const { return fileCount() - m_head; }
    // Reports of converters left running go nowhere after this (for a reporter that goes away).
    void detachReporter() { m_reporter = nullptr; }

    RunOutcome outcome() const { return m_outcome; }
    // Every file's record once the run has ended.
    const RunRecord &record() const { return m_record; }

signals:
    void finished(const RunRecord &record);
    // A file still running when the run ended has ended; record() tells how.
    void lateFileEnded(const FileRecord &file);
    // The last converter of this run has ended, after finished().
    void convertersEnded();

private:
    struct FileState;
    struct Converter;
    enum class State { Idle, Running, Ended };

    int fileCount() const { return m_plan.fileCount(); }
    FileState &takeTurn(int index);
    void advance();
    void flush();
    enum class Prepared { Ready, Ended, RunFails };
    void launchMore();
    bool launchTask(const FileTask &task);
    Prepared prepare(int index);
    bool startConverter(const QList<int> &files, const QStringList &arguments);
    bool launchFailed(FileState &file, const QString &why);
    void onTimedOut(Converter *converter);
    void onEnded(Converter *converter, const ProcessOutcome &outcome);
    QString groupFailure(const Converter &converter, const ProcessOutcome &outcome) const;
    void groupFailedLate(int index, int groupSize, const QString &how, const ProcessOutcome &outcome);
    void stopWaitingFiles();
    QStringList finishFile(int index, const ProcessOutcome &outcome, bool stopped);
    void lateFileDone(int index, const QStringList &lines);
    void reportLate(const QStringList &lines);
    QString refusedReplacement(const QString &target, int index) const;
    bool mayReplace(const QString &target) const;
    void failReports();
    void maybeEnd();
    void normalEnd();
    void errorPath();
    void stoppedEnd();
    void end(RunOutcome outcome);
    void publish(int index);
    void logNow(const QString &line);
    void fileEnded();
    void fixDuration();
    void showMessage(const QString &text); // its time is left out of the run's duration

    RunPlan m_plan;
    RunReporter *m_reporter;
    RunView &m_view;
    RunTuning m_tuning;
    CommandComposer m_composer;
    std::unique_ptr<ChildEnvironment> m_environment;      // several at once only
    std::vector<FileState> m_files;                       // the files whose turn has come, in order
    std::vector<std::unique_ptr<Converter>> m_converters; // those running
    std::optional<FileTasks> m_tasks;                     // from the start
    std::set<int> m_alone; // files of a group that did not count, to be converted alone
    QSet<QString> m_written;
    int m_atOnce = 1;
    bool m_grouping = false; // small files several to a converter
    int m_next = 0;          // the next file to launch
    int m_head = 0;          // the first file not yet reported in full
    int m_running = 0;
    int m_late = 0;
    int m_ended = 0;        // files whose end is known, in any order
    bool m_failing = false; // the error path follows once no converter runs
    bool m_reportsFailed = false;
    bool m_stopping = false;
    State m_state = State::Idle;
    RunOutcome m_outcome = RunOutcome::Refused;
    RunRecord m_record;
    bool m_durationFixed = false;
};

// Runs a conversion to its end in an event loop of its own, for callers that have none (tests,
// benchmarks); the window starts a ConversionRun instead. Converters left running after the
// wait go on after this returns and are reported nowhere.
// Plans first: Refused when the plan is.
RunOutcome runConversion(const RunInputs &inputs, RunReporter &reporter, RunView &view,
                         const RunTuning &tuning = {});

// The message at the end of a run in which some files could not be converted, are still
// being converted, or were converted with warnings.
QString failureSummary(int failed, int selected, int stillRunning = 0, int warned = 0);

// The console's last line after Stop.
QString stoppedLine(int converted, int selected);
