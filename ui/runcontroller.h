#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "engine/conversionrun.h"

class Form1;
class HostRunReporter;
class InputBlocker;
class FormRunView;
struct BusyPointer;

// What a conversion run reads from the main window: the folders and the format once, the
// checked operations in row order, every row of the file list, and how many converters at once.
RunInputs readRunInputs(const Form1 &form);

// The run's controller behind "Process" and "Stop", owned by the main window: asks first when
// no destination folder is in use, then starts the run and returns; while it lasts the pointer
// is busy, "Stop" is enabled and the window keeps repainting but takes no input other than
// "Stop". It keeps the record of the last run, and the runs whose converters outlive them.
class RunController : public QObject {
    Q_OBJECT

public:
    explicit RunController(Form1 &form);
    ~RunController() override; // converters still running are killed, their temporaries removed

    // Nothing when the user declines the question. A failure before the run has opened the
    // host's status display leaves this function as an exception.
    void process();
    void stop();
    // For the window closed while converters still run: asks whether to wait for them or stop
    // them; either way the window is unloaded once the last one has ended.
    void closeWhenConvertersEnd();

    bool isRunning() const;
    int convertersRunning() const; // of every run, those left running after the wait included
    const RunRecord *lastRunRecord() const;
    void setTuning(const RunTuning &tuning) { m_tuning = tuning; }

signals:
    void runEnded(const RunRecord &record);
    void convertersEnded(); // no converter of any run is left

private:
    void runFinished();
    void lateFileEnded(const FileRecord &file);
    void takeStopFocus();
    void giveBackFocus();
    void retire(std::unique_ptr<ConversionRun> run);
    void checkConvertersEnded();

    Form1 &m_form;
    RunTuning m_tuning;
    std::unique_ptr<FormRunView> m_view;
    std::unique_ptr<HostRunReporter> m_reporter;
    std::unique_ptr<ConversionRun> m_run;                  // the last run
    std::vector<std::unique_ptr<ConversionRun>> m_earlier; // ended, with converters still running
    std::unique_ptr<InputBlocker> m_blocker;
    std::unique_ptr<BusyPointer> m_busy;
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
