#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

#include "engine/commandline.h"
#include "engine/launcher.h"
#include "engine/runrecord.h"
#include "engine/runreporter.h"

class ConverterJob;
class ConverterProcess;

// One row of the file list, as the run reads it.
struct FileRow {
    int row = 0; // counted from 0
    QString name;
    bool selected = false;
};

// What the window hands the run, read once when it starts.
struct RunInputs {
    ConversionSettings settings;
    QList<FileRow> files;     // every row of the file list, in order
    int convertersAtOnce = 1; // more than one: every check is made before the first launch
    // Converters left running after the wait count against convertersAtOnce (a cap for the
    // machine's memory); one at a time, the next file starts while they work.
    bool lateConvertersCount = false;
    QString atOnceNote = {}; // for the console: why convertersAtOnce is what it is
    // With more than one at once: small files are converted several to one converter.
    bool groupSmallFiles = false;
};

// The answer to the question asked when outputs would replace existing files.
enum class ExistingFiles {
    Replace,
    Skip,   // those files are not converted
    Cancel, // nothing happens
};

// The run's view of the window: what it needs the window to do.
class RunView {
public:
    virtual ~RunView() = default;
    // A modal message with an OK button, titled "Pictomill", without icon.
    virtual void showMessage(const QString &text) = 0;
    // Asked once before anything starts, with every existing file that outputs would replace.
    virtual ExistingFiles askAboutExistingFiles(const QStringList &existing) = 0;
    // Makes the file list read its folder again.
    virtual void rereadFileList() = 0;
};

enum class RunOutcome {
    Finished,             // every selected file was converted
    FinishedWithFailures, // the run went through, but some files could not be converted
    Stopped,              // the error path ended the run
    Refused,              // nothing was started: no selection, shared outputs, a question declined...
    StoppedByUser,        // Stop ended the run
};

struct RunTuning {
    int waitTimeoutMs = WaitTimeoutMs;
    int stopGraceMs = 2000; // from SIGTERM to SIGKILL
    // Milliseconds on a steady clock, for the run's duration; empty: the system's own.
    std::function<qint64()> clock = {};
};

inline constexpr QStringView RunStatusCaption = u"Pictomilling...";
inline constexpr QStringView SameNameMessage = u"New and old filenames are the same";
inline constexpr QStringView RunErrorMessage = u"An error occured an not all images may have been converted";
inline constexpr QStringView NoFilesSelectedMessage = u"No files are selected.";

// A conversion run, driven by the event loop: logs each command line, runs the converters (one
// at a time, or several) and reports each file's progress; ends by closing the status display
// and re-reading the file list. Whatever the number at once, the reports reach the reporter in
// file order, exactly as one at a time gives them: a file's lines and progress figure are held
// until every file before it has been reported. A failure once the status display is open (a
// same-name clash, a converter that cannot be started, a failed report) closes it and shows one
// message. The confirmation question and the pointer are the window's.
class ConversionRun : public QObject {
    Q_OBJECT

public:
    ConversionRun(RunInputs inputs, RunReporter &reporter, RunView &view, RunTuning tuning = {},
                  QObject *parent = nullptr);
    // Converters still running are killed; nothing of theirs stays behind.
    ~ConversionRun() override;

    // Checks (the settings first: a format, usable sizes), asks, opens the status display and
    // makes the first launches. A status display that cannot be opened throws out of here,
    // with nothing started. When nothing is started, finished() has been emitted before this
    // returns.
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
    const RunRecord &record() const { return m_record; }

signals:
    void finished(const RunRecord &record);
    // A file still running when the run ended has ended; record() tells how.
    void lateFileEnded(const FileRecord &file);
    // The last converter of this run has ended, after finished().
    void convertersEnded();

private:
    struct Slot;
    enum class State { Idle, Running, Ended };

    bool prepare(); // the checks and the question; false when nothing is to start
    void planFiles();
    int fileCount() const { return static_cast<int>(m_selected.size()); }
    const QString &fileName(int index) const { return m_inputs.files.at(m_selected[index]).name; }
    QString outputName(int index) const;
    QString sourcePath(int index) const;
    QString destinationPath(int index) const;
    void fillPaths(int index);
    Slot &takeTurn(int index);
    void recordTheRest();
    void advance();
    void flush();
    void launchMore();
    bool launch(Slot &slot);
    bool launchFailed(Slot &slot, const QString &why);
    void onTimedOut(int index);
    void onEnded(int index, const ProcessOutcome &outcome);
    void reportLate(const QStringList &lines);
    QString refusedReplacement(const QString &target, int index) const;
    bool mayReplace(const QString &target) const;
    void failReports();
    void maybeEnd();
    void normalEnd();
    void errorPath();
    void stoppedEnd();
    void end(RunOutcome outcome);
    void logNow(const QString &line);
    void fileEnded();
    qint64 now() const;
    void fixDuration();
    // The view's messages and questions, whose time the run's duration leaves out.
    void showMessage(const QString &text);
    ExistingFiles askAboutExistingFiles(const QStringList &existing);

    RunInputs m_inputs;
    RunReporter *m_reporter;
    RunView &m_view;
    RunTuning m_tuning;
    CommandComposer m_composer;
    std::unique_ptr<ChildEnvironment> m_environment; // several at once only
    std::vector<int> m_selected;                     // the selected files' places in m_inputs
    std::vector<bool> m_skip;                        // the user chose to keep its existing output
    std::vector<Slot> m_files;                       // the files whose turn has come, in order
    QSet<QStringView> m_stems;                       // of the outputs' names, in m_inputs
    QSet<QString> m_written;
    QSet<QString> m_listed; // the names of existing files the question listed
    QString m_createdFolder;
    int m_atOnce = 1;
    int m_next = 0; // the next file to launch
    int m_head = 0; // the first file not yet reported in full
    int m_running = 0;
    int m_late = 0;
    int m_ended = 0; // files whose end is known, in any order
    bool m_replaceExisting = false;
    bool m_clashUpFront = false;
    bool m_failing = false; // the error path follows once no converter runs
    bool m_reportsFailed = false;
    bool m_stopping = false;
    State m_state = State::Idle;
    RunOutcome m_outcome = RunOutcome::Refused;
    RunRecord m_record;
    QElapsedTimer m_clock;
    qint64 m_startedAt = 0;
    qint64 m_withUserMs = 0; // spent in messages and questions
    bool m_durationFixed = false;
};

// Runs a conversion to its end in an event loop of its own, for callers that have none (tests,
// benchmarks); the window starts a ConversionRun instead. Converters left running after the
// wait go on after this returns and are reported nowhere.
RunOutcome runConversion(const RunInputs &inputs, RunReporter &reporter, RunView &view,
                         const RunTuning &tuning = {});

// The message at the end of a run in which some files could not be converted, are still
// being converted, or were converted with warnings.
QString failureSummary(int failed, int selected, int stillRunning = 0, int warned = 0);

// The question asked when outputs would replace existing files, listing the first ten.
QString existingFilesQuestion(const QStringList &existing);

// The console's last line after Stop.
QString stoppedLine(int converted, int selected);
