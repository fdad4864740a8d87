#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "engine/commands/commandline.h"
#include "engine/run/filefinisher.h"
#include "engine/run/filelauncher.h"
#include "engine/run/orderedreport.h"
#include "engine/run/outputclaims.h"
#include "engine/run/outputsettler.h"
#include "engine/run/runfiles.h"
#include "engine/run/runplan.h"
#include "engine/run/runrecord.h"
#include "engine/run/runreporter.h"
#include "engine/run/taskscheduler.h"

enum class RunOutcome {
    Finished,             // every selected file was converted
    FinishedWithFailures, // the run went through, but some files could not be converted
    Stopped,              // the error path ended the run
    Refused,              // nothing was started: no selection, shared outputs, a question declined...
    StoppedByUser,        // Stop ended the run
};

// A conversion run, driven by the event loop: logs each command line, runs the converters (one
// at a time, or several) and reports each file's progress; ends by closing the status display
// and re-reading the file list. It joins two parts: the TaskScheduler says which files start
// when, and the OrderedReport hands the reporter each file's lines and progress figure in file
// order, exactly as one at a time gives them. Each file's progress is a RunFile, whose stage
// says where it is; the FileLauncher takes a task's files to their converter, the FileFinisher
// takes them from its end. The run holds its own state (running, failing, stopping, ended),
// decides what follows each step, and keeps the record. A failure once the status display is
// open (a same-name clash, a converter that cannot be started, a failed report) closes it and
// shows one message. The confirmation question and the pointer are the window's.
//
// With grouping asked for and more than one at once, small files are converted several to one
// converter (see engine/commands/groupcommand.h). A group counts only when its converter ends
// well and writes every output; otherwise each of its files is converted again alone, so that
// the console, the record and the counts tell of every file exactly what a run without groups
// would (see converterend.h).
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

    bool isRunning() const;
    // Converters of this run still running, those left running after the wait included.
    int convertersRunning() const;
    // While it runs: the selected files, and those of them not yet done.
    int filesSelected() const { return fileCount(); }
    int filesLeft() const;
    // Reports of converters left running go nowhere after this (for a reporter that goes away).
    void detachReporter();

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
    // Running while it may launch; Failing and Stopping until its last converter has ended.
    enum class State { Idle, Running, Failing, Stopping, Ended };

    int fileCount() const { return m_plan.fileCount(); }
    void makeScheduler();
    void advance();
    void launchMore();
    void onTimedOut(const QList<int> &files);
    void onEnded(const ConverterEnd &end);
    void endFiles(const ConverterEnd &end);
    void lateConverterEnded(const ConverterEnd &end);
    void lateFileDone(int index, const QStringList &lines);
    void failReports();
    void failRun();
    void maybeEnd();
    void normalEnd();
    void errorPath();
    void stoppedEnd();
    void end(RunOutcome outcome);
    void publish(int index);
    void fixDuration();
    void showMessage(const QString &text); // its time is left out of the run's duration

    RunPlan m_plan;
    RunView &m_view;
    RunTuning m_tuning;
    CommandComposer m_composer;
    OutputClaims m_claims; // reads the plan and the composer
    RunFiles m_files;
    OrderedReport m_report;
    std::unique_ptr<TaskScheduler> m_scheduler; // from the start; goes before the files
    std::optional<FileLauncher> m_launcher;     // from the start
    std::optional<FileFinisher> m_finisher;     // from the start
    int m_atOnce = 1;
    State m_state = State::Idle;
    RunOutcome m_outcome = RunOutcome::Refused;
    RunRecord m_record;
    bool m_durationFixed = false;
    OutputSettler m_settler;
};
