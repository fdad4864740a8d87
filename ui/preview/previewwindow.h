#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "engine/preview/previewplan.h"
#include "engine/run/runsettings.h"

class PreviewPane;
class PreviewRenderer;
class QCheckBox;
class QLabel;
class QPushButton;
class RunController;
class SizedCopy;
struct PreviewResult;

// "Preview...": the current one of the selected files before and after the run's own
// conversion of it, side by side, with the command line the run logs for it. Not modal: it
// follows the settings it is handed (follow()), rendering at once after a single change and a
// short pause after the last of a burst; while a run lasts it keeps what it shows and starts
// nothing. It never reads a file on the window thread.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    // A burst is changes closer than this; it renders this long after its last change.
    static constexpr int PauseMs = 150;

    // Opens beside mainWindow; runs: the run's converters come first.
    PreviewWindow(QWidget *mainWindow, RunController &runs);
    ~PreviewWindow() override;

    void follow(const RunSettings &settings);
    const RunSettings &settings() const { return m_settings; } // the last handed over

    PreviewRenderer &renderer() const { return *m_renderer; }
    void setPause(int ms);
    bool renderPending() const { return m_pause.isActive(); } // a change waits for the pause to end
    void stepBy(int files); // through the selected files: -1 previous, 1 next

    QLabel *fileName;
    QLabel *position;
    QPushButton *previousButton;
    QPushButton *nextButton;
    QCheckBox *actualSize;
    PreviewPane *original;
    PreviewPane *result;
    QLabel *originalInfo;
    QLabel *resultInfo;
    QLabel *status; // "Rendering…", warnings
    QLabel *commandLine;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void layOut();
    void placeBesideMainWindow();
    void followRuns(RunController &runs);
    void schedule();
    void refresh();
    void showFile(const QString &sourcePath);
    void showProblem(const QString &text);
    void showResult(const PreviewResult &shown);
    void copyRefused(PreviewPane *pane, std::unique_ptr<SizedCopy> &copy);
    void copyPart(PreviewPane *pane, const QRect &part, std::unique_ptr<SizedCopy> &copy);
    void updateOriginalInfo();
    void updateResultInfo();
    void moveSpot(QPointF by);

    QWidget *m_mainWindow;
    RunController &m_runs;
    RunSettings m_settings;
    PreviewRenderer *m_renderer;
    PreviewSteps m_steps;
    QTimer m_pause;
    QElapsedTimer m_sinceChange;
    int m_pauseMs = PauseMs;
    bool m_placed = false;
    QStringList m_lastRender; // what the last render was given: its command, for its file
    QString m_shownSource;    // the source whose original is shown
    std::unique_ptr<SizedCopy> m_originalCopy;
    std::unique_ptr<SizedCopy> m_resultCopy;
    std::unique_ptr<SizedCopy> m_originalCrop; // at 100%
    std::unique_ptr<SizedCopy> m_resultCrop;
};
