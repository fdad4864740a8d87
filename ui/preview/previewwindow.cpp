/*
 * Shows a file before and after its conversion, and renders again as the settings change. Settings
 * enter through follow(), which has schedule() start the m_pause timer; its timeout runs
 * refresh(), which composes the command and hands it to the renderer, whose signal leads to
 * showResult(). m_lastRender holds the command last rendered, so an unchanged one is skipped;
 * wherever a render is dropped or must be repeated, it is cleared. Pictures a pane refuses come
 * back through SizedCopy objects, which are reset when the picture they belong to is replaced.
 */
#include "ui/preview/previewwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "engine/commands/setupchecks.h"
#include "engine/commands/webchecks.h"
#include "engine/preview/previewrenderer.h"
#include "engine/preview/sizedcopy.h"
#include "ui/preview/previewpane.h"
#include "ui/preview/previewplacement.h"
#include "ui/run/runcontroller.h"

namespace {

const QSize WantedSize(960, 640);

// "3024 × 4032 pixels (4032 × 3024 stored, shown upright)".
QString pixelSizeText(const PreviewPane &pane)
{
    const QSize shown = pane.imageSize();
    if (shown.isEmpty())
        return QStringLiteral("size unknown");
    QString text = QStringLiteral("%1 × %2 pixels").arg(shown.width()).arg(shown.height());
    const QSize stored = pane.storedSize();
    // An empty or equal stored size adds nothing; the note appears only when the picture is shown
    // in other dimensions than its file holds.
    if (stored.isValid() && stored != shown)
        text += QStringLiteral(" (%1 × %2 stored, shown upright)").arg(stored.width()).arg(stored.height());
    return text;
}

QLabel *selectableLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // File names, command lines and converter messages may contain characters such as < or &;
    // plain text shows them literally instead of as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

PreviewWindow::PreviewWindow(QWidget *mainWindow, RunController &runs)
    : QWidget(mainWindow, Qt::Window)
    , m_mainWindow(mainWindow)
    , m_runs(runs)
    , m_renderer(new PreviewRenderer(QImageReader::supportedImageFormats(), this))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Preview"));
    // Must come first: layOut() and the connection to status below use widgets that
    // createControls() makes.
    createControls();
    layOut();
    // Each start() leads to one refresh, and a start() while the timer is running pushes that
    // refresh back.
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &PreviewWindow::refresh);
    connect(m_renderer, &PreviewRenderer::rendered, this, &PreviewWindow::showResult);
    connect(m_renderer, &PreviewRenderer::timedOut, status, &QLabel::setText);
    followRuns(runs);
    resize(WantedSize);
}

// Defined here because destroying the unique_ptr members needs the full SizedCopy type, which the
// header only declares.
PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::createControls()
{
    fileName = selectableLabel(this, QStringLiteral("fileName"));
    position = new QLabel(this);
    previousButton = new QPushButton(QStringLiteral("&Previous"), this);
    nextButton = new QPushButton(QStringLiteral("&Next"), this);
    actualSize = new QCheckBox(QStringLiteral("&Actual size (100%)"), this);
    actualSize->setToolTip(QStringLiteral("Both sides at 100%, on the same spot; drag either to move both."));
    original = new PreviewPane(this);
    result = new PreviewPane(this);
    originalInfo = selectableLabel(this, QStringLiteral("originalInfo"));
    resultInfo = selectableLabel(this, QStringLiteral("resultInfo"));
    status = selectableLabel(this, QStringLiteral("status"));
    commandLine = selectableLabel(this, QStringLiteral("commandLine"));
    commandLine->setToolTip(QStringLiteral("The command line the run logs for this file."));

    connect(previousButton, &QPushButton::clicked, this, [this] { stepBy(-1); });
    connect(nextButton, &QPushButton::clicked, this, [this] { stepBy(1); });
    // A QShortcut works for the whole window by default, so these keys step through the files
    // whichever of its widgets has the focus.
    for (const auto &[key, by] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_PageUp, -1},
                                  std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_PageDown, 1}})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                [this, by] { stepBy(by); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(actualSize, &QCheckBox::toggled, this, [this](bool actual) {
        original->setActualSize(actual);
        result->setActualSize(actual);
    });
    for (PreviewPane *pane : {original, result})
        connect(pane, &PreviewPane::dragged, this, &PreviewWindow::moveSpot);
    connect(original, &PreviewPane::loaded, this, [this] {
        updateOriginalInfo();
        updateResultInfo(); // the change in size needs the original's
    });
    connect(result, &PreviewPane::loaded, this, &PreviewWindow::updateResultInfo);
    connect(original, &PreviewPane::refused, this, [this] { copyRefused(original, m_originalCopy); });
    connect(original, &PreviewPane::clipWanted, this,
            [this](const QRect &part) { copyPart(original, part, m_originalCrop); });
    connect(result, &PreviewPane::clipWanted, this,
            [this](const QRect &part) { copyPart(result, part, m_resultCrop); });
    // A result Qt cannot read for its format has its copy from the render; one too large, here.
    connect(result, &PreviewPane::refused, this, [this] {
        if (!result->imageSize().isEmpty())
            copyRefused(result, m_resultCopy);
    });
}

void PreviewWindow::layOut()
{
    auto *top = new QHBoxLayout;
    top->addWidget(fileName, 1);
    top->addWidget(position);
    top->addWidget(previousButton);
    top->addWidget(nextButton);
    top->addWidget(actualSize);

    auto *sides = new QGridLayout;
    sides->addWidget(new QLabel(QStringLiteral("Original"), this), 0, 0);
    sides->addWidget(new QLabel(QStringLiteral("Result"), this), 0, 1);
    sides->addWidget(original, 1, 0);
    sides->addWidget(result, 1, 1);
    sides->addWidget(originalInfo, 2, 0);
    sides->addWidget(resultInfo, 2, 1);
    // Row 1 holds the two panes, so spare height goes to the pictures and not to the captions or
    // info lines.
    sides->setRowStretch(1, 1);

    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(sides, 1);
    all->addWidget(status);
    all->addWidget(commandLine);
}

// The run's converters come first: a render under way stops before a run starts its own,
// and what changed while the run lasted is rendered once it has ended.
void PreviewWindow::followRuns(RunController &runs)
{
    connect(&runs, &RunController::runStarting, this, [this] {
        if (m_renderer->isRendering()) {
            m_renderer->stopRendering();
            // Without this, the refresh after the run would find the same command as before and
            // return, and the stopped render would never be made up for.
            m_lastRender.clear();
            status->clear();
        }
    });
    connect(&runs, &RunController::runEnded, this, [this] { schedule(); });
}

void PreviewWindow::follow(const RunSettings &settings)
{
    // Settings handed over again unchanged must not count as a change, or they would restart the
    // burst clock and delay a pending render.
    if (settings == m_settings)
        return;
    m_settings = settings;
    schedule();
}

// A refresh already waiting is started anew with the new length, even one that was due at once.
void PreviewWindow::setPause(int ms)
{
    m_pauseMs = ms;
    if (m_pause.isActive())
        m_pause.start(ms);
}

// A single change renders at once (once the event loop runs, so that what one action changes
// renders once); a change soon after another is part of a burst, which renders once it rests.
void PreviewWindow::schedule()
{
    // Nothing is lost while hidden: m_settings already holds the latest settings, and showEvent()
    // refreshes from them.
    if (!isVisible())
        return;
    // With a pause of 150 ms, changes at 0, 100 and 200 ms refresh at about 0 and 350 ms: the
    // first is no burst, the second waits until 250, and the third moves that to 350. The clock
    // restarts at each change, so what counts is the gap between neighbours, not the length of the
    // burst.
    const bool burst = m_sinceChange.isValid() && m_sinceChange.elapsed() < m_pauseMs;
    m_sinceChange.start();
    m_pause.start(burst ? m_pauseMs : 0);
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // std::exchange returns the old flag, so the window is placed on its first showing only and
    // later keeps the position the user gave it.
    if (!std::exchange(m_placed, true))
        placeBesideMainWindow();
    // Forces a render on showing even if the command is the same as before, as closeEvent() has
    // thrown the earlier result away.
    m_lastRender.clear();
    refresh();
}

// The main window's borders stand for the preview's own, which are not known before it shows.
void PreviewWindow::placeBesideMainWindow()
{
    if (!m_mainWindow || !m_mainWindow->screen())
        return;
    // geometry() is the area inside the borders and frameGeometry() includes them. A frame
    // starting at x 100 with its inside at 108 gives a left margin of 8.
    const QMargins borders(m_mainWindow->geometry().left() - m_mainWindow->frameGeometry().left(),
                           m_mainWindow->geometry().top() - m_mainWindow->frameGeometry().top(),
                           m_mainWindow->frameGeometry().right() - m_mainWindow->geometry().right(),
                           m_mainWindow->frameGeometry().bottom() - m_mainWindow->geometry().bottom());
    // placeBeside() works on whole frames, so the borders are added for it and taken off again
    // below, since setGeometry() expects the inside area.
    const QSize wanted = WantedSize.grownBy(borders);
    const QRect frame =
        placeBeside(m_mainWindow->frameGeometry(), wanted, m_mainWindow->screen()->availableGeometry());
    setGeometry(frame.marginsRemoved(borders));
}

// Nothing of the preview stays: its converters are stopped and its files removed.
void PreviewWindow::closeEvent(QCloseEvent *event)
{
    // Stopped first, so that a change still waiting cannot start a render after the window has
    // closed.
    m_pause.stop();
    m_renderer->clear();
    m_lastRender.clear();
    // The original pane is emptied below; with the old path kept here, showFile() would return
    // early on reopening and leave it empty.
    m_shownSource.clear();
    m_originalCopy.reset();
    m_resultCopy.reset();
    m_originalCrop.reset();
    m_resultCrop.reset();
    original->setImage({});
    result->setImage({});
    QWidget::closeEvent(event);
}

// Only the sign of the number counts: a negative one calls previous() once, anything else next()
// once. A step that leaves the current file as it was does nothing more. During a run the step is
// taken, but refresh() returns at once, so the new file appears after the run.
void PreviewWindow::stepBy(int files)
{
    const QString before = m_steps.current();
    files < 0 ? m_steps.previous() : m_steps.next();
    if (m_steps.current() != before)
        refresh();
}

void PreviewWindow::refresh()
{
    // The run's converters come first.
    if (m_runs.isRunning())
        return;
    // Handed over before anything else because the position, both buttons and the file name are
    // read from m_steps.
    m_steps.setFiles(m_settings.selectedFiles);
    position->setText(m_steps.position());
    previousButton->setEnabled(m_steps.hasPrevious());
    nextButton->setEnabled(m_steps.hasNext());
    fileName->setText(m_steps.current());
    if (m_steps.isEmpty()) {
        // This order matters: showFile() may blank the message of the result pane, which
        // showProblem() then fills.
        showFile(QString());
        return showProblem(QStringLiteral("No file is selected."));
    }
    const ConversionSettings conversion = m_settings.conversion();
    // What would refuse the run refuses the preview, in the same words.
    if (const QStringList problems = setupProblems(conversion); !problems.isEmpty())
        return showProblem(problems.join(QStringLiteral("\n\n")));

    CommandComposer composer(conversion);
    composer.numberFiles(m_settings.selectedFiles); // {counter} as the run counts
    const FileCommand command = composer.compose(m_steps.current());
    // The key is the command for this one file, so a change of settings that does not alter that
    // command ends at the comparison below without a render.
    const QStringList key = QStringList{command.commandLine} + command.arguments;
    if (key == m_lastRender)
        return;
    m_lastRender = key;
    commandLine->setText(command.commandLine);
    // For a source already shown this returns at once, so the former result stays in view while
    // the new one is rendered.
    showFile(command.sourcePath);
    status->setText(QStringLiteral("Rendering…"));
    m_renderer->render(conversion, m_steps.current());
}

// A new file: its original is read, and until its result comes, neither side shows another
// file's picture or sizes.
void PreviewWindow::showFile(const QString &sourcePath)
{
    if (sourcePath == m_shownSource)
        return;
    m_shownSource = sourcePath;
    // Destroying a copy also drops its connections, so one that would have finished late cannot
    // put the earlier file's picture into a pane.
    m_originalCopy.reset();
    m_resultCopy.reset();
    m_originalCrop.reset();
    m_resultCrop.reset();
    original->setImage(sourcePath);
    originalInfo->setText(sourcePath.isEmpty() ? QString() : QStringLiteral("Rendering…"));
    result->setMessage(sourcePath.isEmpty() ? QString() : QStringLiteral("Rendering…"));
    resultInfo->clear();
}

void PreviewWindow::showProblem(const QString &text)
{
    // Stops what may still be rendering for earlier settings. With m_lastRender cleared as well,
    // going back to the very command rendered before the problem renders it again.
    m_renderer->clear();
    m_lastRender.clear();
    m_resultCopy.reset();
    m_resultCrop.reset();
    result->setMessage(text);
    resultInfo->clear();
    status->setText(text);
}

void PreviewWindow::showResult(const PreviewResult &shown)
{
    // These copies were made from the previous result and must not land on the new one.
    m_resultCopy.reset();
    m_resultCrop.reset();
    if (shown.failed) {
        result->setMessage((QStringList{shown.reason} + shown.messageLines).join(u'\n'));
        resultInfo->clear();
        status->setText(shown.reason);
        return;
    }
    // The conversion itself succeeded here; an empty path means only that there is no picture to
    // display, and the pane says why.
    if (shown.displayPath.isEmpty())
        result->setMessage(shown.displayProblem);
    else
        result->setImage(shown.displayPath, true);
    updateResultInfo();
    status->setText(shown.messageLines.isEmpty()
                        ? QString()
                        : QStringLiteral("convert warned:\n") + shown.messageLines.join(u'\n'));
}

// What Qt refused to read is shown through the converter's copy, at the size it is shown.
void PreviewWindow::copyRefused(PreviewPane *pane, std::unique_ptr<SizedCopy> &copy)
{
    // If not even the dimensions could be read, the pane's own size bounds the copy, and the image
    // size is taken from the copy once it is made.
    const QSize fit = pane->imageSize().isEmpty() ? pane->size() : pane->fittedSize();
    copy = std::make_unique<SizedCopy>(pane->path(), fit);
    SizedCopy *made = copy.get();
    // The copy is itself the sender, so the raw pointer is valid whenever this runs; replacing or
    // resetting the unique_ptr ends the connection.
    connect(made, &SizedCopy::finished, this, [this, pane, made](bool ok) {
        if (ok)
            pane->setCopy(made->copyPath(),
                          pane->imageSize().isEmpty() ? made->imageSize() : pane->imageSize());
        else if (pane == original)
            pane->setMessage(
                QStringLiteral("The original cannot be shown: neither Qt nor ImageMagick reads it."));
        else
            pane->setMessage(
                QStringLiteral("The result cannot be shown: ImageMagick cannot read it back (%1)")
                    .arg(made->problem()));
        pane == original ? updateOriginalInfo() : updateResultInfo();
    });
    made->start();
}

// At 100%, the part in view of what Qt refused, copied by the converter.
void PreviewWindow::copyPart(PreviewPane *pane, const QRect &part, std::unique_ptr<SizedCopy> &copy)
{
    // Replaces the copy of a part asked for earlier, whose late arrival would show a spot no
    // longer in view.
    copy = std::make_unique<SizedCopy>(pane->path(), part.size(), part);
    SizedCopy *made = copy.get();
    connect(made, &SizedCopy::finished, this, [pane, made, part](bool ok) {
        // On failure the pane keeps what it shows. The part goes along with the copy so that the
        // pane knows which area it covers.
        if (ok)
            pane->setClipCopy(made->copyPath(), part);
    });
    made->start();
}

void PreviewWindow::updateOriginalInfo()
{
    if (m_shownSource.isEmpty() || !original->isLoaded())
        return;
    QString info = pixelSizeText(*original);
    // A negative count means the size of the file is not known, and it is left out.
    if (original->fileBytes() >= 0)
        info += QStringLiteral(", ") + fileSizeText(original->fileBytes());
    originalInfo->setText(info);
}

void PreviewWindow::updateResultInfo()
{
    const PreviewResult *shown = m_renderer->shown();
    // Called both when a render ends and when either pane has loaded, in whichever order these
    // come. Until there is a successful render, a loaded result and no newer render under way, the
    // call returns and leaves the line as it is.
    if (!shown || shown->failed || !result->isLoaded() || m_renderer->isRendering())
        return;
    QString info = pixelSizeText(*result) + QStringLiteral(", ") + fileSizeText(shown->resultBytes);
    if (const QString change = sizeChangeText(original->fileBytes(), shown->resultBytes); !change.isEmpty())
        info += QStringLiteral(" (%1)").arg(change);
    if (const QString cap = sizeCapNote(m_settings.operations, shown->resultBytes); !cap.isEmpty())
        info += QStringLiteral(", ") + cap;
    if (result->frames() > 1)
        info += QStringLiteral(", frame 1 of %1 shown").arg(result->frames());
    if (shown->resultFiles > 1)
        info += QStringLiteral(", %1 files; the first is shown").arg(shown->resultFiles);
    resultInfo->setText(info);
}

void PreviewWindow::moveSpot(QPointF by)
{
    // Both panes receive one centre, worked out from the original's even if the result was
    // dragged, so the two sides cannot drift apart.
    const QPointF centre = original->centre() + by;
    original->setCentre(centre);
    result->setCentre(centre);
}
