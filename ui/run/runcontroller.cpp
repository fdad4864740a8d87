#include "ui/run/runcontroller.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/converter/parallelism.h"
#include "engine/files/nativename.h"
#include "ui/run/hostrunreporter.h"
#include "ui/run/inputblocker.h"
#include "ui/run/runwindow.h"

const QString NoDestinationQuestion =
    QStringLiteral("A destination folder has not been specified, or (Use dest folder) has bot been checked,")
    + QStringLiteral("\r\n")
    + QStringLiteral("The files will be saved to the source folder.  Do you want to continue?");

namespace {

bool confirmSourceFolder(QWidget *parent)
{
    // The user's turn: the usual pointer, not the run's hourglass.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto pointer = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), NoDestinationQuestion,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

// Shows the busy pointer while it lives.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

namespace {

constexpr int LimitsWaitMs = 6000; // the question gives up after 5 s of its own

// How many converters run at once follows their memory limits: a run started while the
// converter still answers for them (just after the program started) waits for the answer
// rather than run on every core uncapped. The window repaints and takes no input meanwhile.
void awaitConverterLimits()
{
    if (!converterLimitsPending())
        return;
    const BusyPointer busy;
    const InputBlocker blocker;
    waitForConverterLimits(LimitsWaitMs);
}

} // namespace

// The window's side of a run: messages, the existing-files question, re-reading the file list.
class WindowRunView : public RunView {
public:
    explicit WindowRunView(RunWindow &window)
        : m_window(window)
    {}

    void showMessage(const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), displayFileName(text),
                        QMessageBox::Ok, m_window.dialogParent());
        box.exec();
    }
    ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &found) override
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), existingFilesQuestion(found),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_window.dialogParent());
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Replace"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Skip"));
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return ExistingFiles::Replace;
        case QMessageBox::No:
            return ExistingFiles::Skip;
        default:
            return ExistingFiles::Cancel;
        }
    }
    void rereadFileList() override { m_window.rereadFileList(); }

private:
    RunWindow &m_window;
};

RunInputs readRunInputs(const RunWindow &window)
{
    RunInputs inputs;
    inputs.settings.sourceFolder = window.sourceFolder();
    inputs.settings.destinationFolder =
        window.usesDestinationFolder() ? window.destinationFolder() : window.sourceFolder();
    inputs.settings.format = window.saveFormat();
    inputs.settings.operations = window.checkedOperations();
    inputs.settings.nameTemplate = window.nameTemplate();
    inputs.settings.keepSourceDates = window.keepsSourceDates();
    inputs.files = window.fileRows();
    if (window.usesAllCores()) {
        const ConvertersAtOnce atOnce = machineConvertersAtOnce();
        inputs.convertersAtOnce = atOnce.count;
        inputs.atOnceNote = atOnce.note;
        inputs.lateConvertersCount = true;
        inputs.groupSmallFiles = true;
    }
    return inputs;
}

RunController::RunController(RunWindow &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_view(std::make_unique<WindowRunView>(window))
{
    // Asked now, away from the window's thread, so that the answer is in by the first run.
    askConverterLimitsInBackground();
}

RunController::~RunController()
{
    // The runs go first: they report to the reporter and the view.
    m_run.reset();
    m_earlier.clear();
}

// What a run's start takes over, and gives back unless the run starts: the busy pointer, the
// window's input, and the last run, kept aside so that a run refused at once leaves it the last.
class RunController::Attempt {
public:
    explicit Attempt(RunController &controller)
        : m_controller(controller)
        , m_previous(std::move(controller.m_run))
    {
        controller.m_busy = std::make_unique<BusyPointer>();
        controller.m_blocker = std::make_unique<InputBlocker>(controller.m_window.stopButton());
    }
    ~Attempt()
    {
        if (m_started)
            return;
        m_controller.m_window.stopButton()->setEnabled(m_controller.m_closing);
        m_controller.m_blocker.reset();
        m_controller.m_run = std::move(m_previous);
        m_controller.m_busy.reset();
    }
    Attempt(const Attempt &) = delete;
    Attempt &operator=(const Attempt &) = delete;

    // The run has started: what was taken over stays so; the last run is handed back.
    std::unique_ptr<ConversionRun> started()
    {
        m_started = true;
        return std::move(m_previous);
    }

private:
    RunController &m_controller;
    std::unique_ptr<ConversionRun> m_previous;
    bool m_started = false;
};

void RunController::process(Host *host)
{
    if (isRunning())
        return;
    if (m_window.usesAllCores())
        awaitConverterLimits();
    RunInputs inputs = readRunInputs(m_window);
    reportTo(host);
    Attempt attempt(*this);
    // Asked once every check that can refuse the run has passed: a yes is never refused.
    const auto confirm = [this] {
        return m_window.usesDestinationFolder() || confirmSourceFolder(m_window.dialogParent());
    };
    std::optional<RunPlan> plan = planRun(std::move(inputs), *m_view, m_tuning, confirm);
    if (!plan)
        return;
    ConversionRun &run = startRun(std::move(*plan));
    if (std::unique_ptr<ConversionRun> previous = attempt.started())
        retire(std::move(previous));
    // Enabled once converters may run, not while a question before the run is open; the
    // keyboard goes to it, since it is the one control that takes input meanwhile.
    if (run.isRunning())
        takeStopFocus();
}

// One reporter per host; runs still reporting to another host's report nowhere from now on.
void RunController::reportTo(Host *host)
{
    if (!host)
        throw std::runtime_error("No host application to report to");
    if (m_reporter && &m_reporter->host() == host)
        return;
    for (const auto &run : m_earlier)
        run->detachReporter();
    if (m_run)
        m_run->detachReporter();
    m_reporter = std::make_unique<HostRunReporter>(*host);
}

// The run becomes the last one and starts; a status display that cannot be opened throws.
ConversionRun &RunController::startRun(RunPlan plan)
{
    m_run = std::make_unique<ConversionRun>(std::move(plan), *m_reporter, *m_view, m_tuning);
    ConversionRun *run = m_run.get();
    connect(run, &ConversionRun::finished, this, &RunController::runFinished);
    connect(run, &ConversionRun::convertersEnded, this, &RunController::checkConvertersEnded);
    connect(run, &ConversionRun::lateFileEnded, this,
            [this, run](const FileRecord &file) { lateFileEnded(*run, file); });
    emit runStarting();
    run->start();
    return *run;
}

void RunController::takeStopFocus()
{
    QWidget *stopButton = m_window.stopButton();
    stopButton->setEnabled(true);
    m_focusBeforeRun = stopButton->window()->focusWidget();
    stopButton->setFocus(Qt::OtherFocusReason);
}

void RunController::giveBackFocus()
{
    // Disabling Stop has already moved the focus on; it goes back where the run began.
    if (m_focusBeforeRun && m_focusBeforeRun->isEnabled())
        m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
    m_focusBeforeRun = nullptr;
}

void RunController::runFinished()
{
    // Closing waits for the converters still running: Stop stays the way out.
    m_window.stopButton()->setEnabled(m_closing);
    if (!m_closing) {
        m_blocker.reset();
        giveBackFocus();
    }
    m_busy.reset();
    if (m_closing)
        for (const FileRecord &file : m_run->record().files)
            noteFailureWhileClosing(file);
    // A run refused before it started leaves the last record as it was.
    if (m_run->outcome() != RunOutcome::Refused) {
        keepRecord(m_run->record(), m_run.get());
        emit runEnded(m_run->record());
    }
}

// The run, and the converters earlier runs left running after the wait.
void RunController::stop()
{
    for (const auto &run : m_earlier)
        run->stop();
    if (m_run)
        m_run->stop();
}

void RunController::closeWhenConvertersEnd()
{
    if (m_closing)
        return;
    const int running = convertersRunning();
    const bool runGoesOn = isRunning();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"),
                    closeQuestion(runGoesOn, runGoesOn ? m_run->filesLeft() : 0,
                                  runGoesOn ? m_run->filesSelected() : 0, running),
                    QMessageBox::Yes | QMessageBox::No, m_window.dialogParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Wait"));
    box.button(QMessageBox::No)
        ->setText(runGoesOn || running == 1 ? QStringLiteral("Stop it") : QStringLiteral("Stop them"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Yes);
    const bool stopThem = box.exec() == QMessageBox::No;
    m_closing = true;
    if (!m_blocker)
        m_blocker = std::make_unique<InputBlocker>(m_window.stopButton());
    if (stopThem)
        stop();
    else
        m_window.stopButton()->setEnabled(true); // waiting: Stop is the way out of a converter that hangs
    checkConvertersEnded();
}

bool RunController::isRunning() const
{
    return m_run && m_run->isRunning();
}

int RunController::convertersRunning() const
{
    int count = m_run ? m_run->convertersRunning() : 0;
    for (const auto &run : m_earlier)
        count += run->convertersRunning();
    return count;
}

const RunRecord *RunController::lastRunRecord() const
{
    return m_lastRecord ? &*m_lastRecord : nullptr;
}

void RunController::keepRunRecord(RunRecord record)
{
    keepRecord(std::move(record), nullptr);
}

void RunController::keepRecord(RunRecord record, ConversionRun *run)
{
    m_lastRecord = std::move(record);
    m_lastRecordOf = run;
    emit runRecordKept();
}

void RunController::retire(std::unique_ptr<ConversionRun> run)
{
    if (run->convertersRunning() == 0)
        return;
    ConversionRun *raw = run.get();
    m_earlier.push_back(std::move(run));
    connect(raw, &ConversionRun::convertersEnded, this, [this, raw] {
        // Not from within its own signal.
        QTimer::singleShot(0, this, [this, raw] {
            std::erase_if(m_earlier, [raw](const auto &run) { return run.get() == raw; });
        });
    });
}

void RunController::lateFileEnded(const ConversionRun &run, const FileRecord &file)
{
    if (&run == m_lastRecordOf.data())
        m_lastRecord = run.record();
    noteFailureWhileClosing(file);
}

// Also for each file of a run that ends while the close waits.
void RunController::noteFailureWhileClosing(const FileRecord &file)
{
    if (m_closing && file.end == FileRecord::End::Failed)
        m_failedWhileClosing += notConvertedLine(file.fileName, file.reason);
}

void RunController::checkConvertersEnded()
{
    if (convertersRunning() > 0)
        return;
    emit convertersEnded();
    if (!m_closing)
        return;
    // Without a host of its own, the program ends with the window: the console goes with it.
    if (!m_failedWhileClosing.isEmpty())
        m_view->showMessage(failedWhileClosingMessage(std::exchange(m_failedWhileClosing, {})));
    QTimer::singleShot(0, this, [this] { m_window.closeWindow(); });
}

QString closeQuestion(bool runGoesOn, int filesLeft, int selected, int converters)
{
    if (runGoesOn)
        return QStringLiteral(
                   "The run is still going: %1 of the %2 selected files are not done yet. Wait for "
                   "the run to finish them, or stop it?")
            .arg(filesLeft)
            .arg(selected);
    return converters == 1 ? QStringLiteral("A converter is still running. Wait for it to end, or stop it?")
                           : QStringLiteral("%1 converters are still running. Wait for them to end, or "
                                            "stop them?")
                                 .arg(converters);
}

QString failedWhileClosingMessage(const QStringList &reasons)
{
    constexpr qsizetype Listed = 10;
    QString text = QStringLiteral("Not every file was converted while the window waited to close:");
    for (qsizetype i = 0; i < reasons.size() && i < Listed; ++i)
        text += QLatin1Char('\n') + reasons.at(i);
    if (reasons.size() > Listed)
        text += QStringLiteral("\n...and %1 more").arg(reasons.size() - Listed);
    return text;
}
