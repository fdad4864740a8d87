#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "engine/preview/previewplan.h"

class Form1;
class PreviewPane;
class PreviewRenderer;
class QCheckBox;
class QLabel;
class QPushButton;
struct PreviewResult;

// "Preview...": the current one of the selected files before and after the run's own
// conversion of it, side by side, with the command line the run logs for it. Not modal: it
// follows the main window's settings and selection, rendering again a short pause after the
// last change; while a run lasts it keeps what it shows and starts nothing.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    // How long the settings must rest before the preview renders again.
    static constexpr int PauseMs = 300;

    explicit PreviewWindow(Form1 &form);
    ~PreviewWindow() override;

    PreviewRenderer &renderer() const { return *m_renderer; }
    void setPause(int ms) { m_pause.setInterval(ms); }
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
    void followForm();
    void schedule();
    void refresh();
    void showProblem(const QString &text);
    void showResult(const PreviewResult &shown);
    void showOriginal(const QString &path, qint64 bytes);
    void moveSpot(QPointF by);

    Form1 &m_form;
    PreviewRenderer *m_renderer;
    PreviewSteps m_steps;
    QTimer m_pause;
    QStringList m_lastRender; // what the last render was given: its command, for its file
};
