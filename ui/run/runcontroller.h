#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "engine/run/conversionrun.h"

class Host;
class HostRunReporter;
class InputBlocker;
class RunWindow;
class WindowRunView;
struct BusyPointer;

// What a conversion run reads from its window: the folders and the format once, the checked
// operations in row order, every row of the file list, and how many converters at once.
RunInputs readRunInputs(const RunWindow &window);

// The run's controller behind "Process" and "Stop": asks first when no destination folder is
// in use, then starts the run and returns; while it lasts the pointer is busy, "Stop" is
// enabled and the window keeps repainting but takes no input other than "Stop". It keeps the
// record of the last run, and the runs whose converters outlive them.
class RunController : public QObject {
    Q_OBJECT

public:
    explicit RunController(RunWindow &window, QObject *parent = nullptr);
    ~RunController() override; // converters still running are killed, their temporaries removed

    // Nothing when the user declines the question. The run reports to the host (the same one
    // from run to run, as a rule). A failure before the run has opened the host's status
    // display, no host among them, leaves this function as an exception.
    void process(Host *host);
    void stop();
    // For the window closed while converters still run: asks whether to wait for them or stop
    // them; either way the window is unloaded once the last one has ended.
    void closeWhenConvertersEnd();

    bool isRunning() const;
    int convertersRunning() const; // of every run, those left running after the wait included
    void setTuning(const RunTuning &tuning) { m_tuning = tuning; }

    // The record of the last run that was not refused, kept until the next one ends; its files
    // still converting when it ended are brought up to date as they end. Null before the first.
    const RunRecord *lastRunRecord() const;
    // Keeps a record as the last run's, as the end of each run does.
    void keepRunRecord(RunRecord record);

signals:
    void runStarting(); // a planned run is about to start its converters
    void runEnded(const RunRecord &record);
    void runRecordKept();   // lastRunRecord() has a record
    void convertersEnded(); // no converter of any run is left

private:
    class Attempt;
    void reportTo(Host *host);
    ConversionRun &startRun(RunPlan plan);
    void runFinished();
    void lateFileEnded(const ConversionRun &run, const FileRecord &file);
    void noteFailureWhileClosing(const FileRecord &file);
    void keepRecord(RunRecord record, ConversionRun *run);
    void takeStopFocus();
    void giveBackFocus();
    void retire(std::unique_ptr<ConversionRun> run);
    void checkConvertersEnded();

    RunWindow &m_window;
    RunTuning m_tuning;
    std::unique_ptr<WindowRunView> m_view;
    std::unique_ptr<HostRunReporter> m_reporter;
    std::unique_ptr<ConversionRun> m_run;                  // the last run
    std::vector<std::unique_ptr<ConversionRun>> m_earlier; // ended, with converters still running
    std::unique_ptr<InputBlocker> m_blocker;
    std::unique_ptr<BusyPointer> m_busy;
    std::optional<RunRecord> m_lastRecord;
    QPointer<ConversionRun> m_lastRecordOf; // the run it is the record of, while it lasts
    bool m_closing = false;
    QStringList m_failedWhileClosing; // why each file that ended while the close waited failed
    QPointer<QWidget> m_focusBeforeRun;
};

// The question asked when the window is closed while converters still run: what Wait waits
// for, the rest of the run (files left of selected) or the converters left after the wait.
QString closeQuestion(bool runGoesOn, int filesLeft, int selected, int converters);

// Said before the window closes when files that ended while it waited were not converted.
QString failedWhileClosingMessage(const QStringList &reasons);

// The question asked when "Use dest folder" is not checked.
extern const QString NoDestinationQuestion;
