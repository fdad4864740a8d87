#include "ui/preview/previewwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "engine/commands/setupchecks.h"
#include "engine/preview/previewrenderer.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/preview/previewpane.h"
#include "ui/run/runcontroller.h"

namespace {

QString pixelSizeText(QSize size)
{
    return size.isEmpty() ? QStringLiteral("size unknown")
                          : QStringLiteral("%1 × %2 pixels").arg(size.width()).arg(size.height());
}

QLabel *selectableLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QStringList selectedNames(const RunInputs &inputs)
{
    QStringList names;
    for (const FileRow &file : inputs.files)
        if (file.selected)
            names += file.name;
    return names;
}

} // namespace

PreviewWindow::PreviewWindow(Form1 &form)
    : QWidget(&form, Qt::Window)
    , m_form(form)
    , m_renderer(new PreviewRenderer(QImageReader::supportedImageFormats(), this))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Preview"));
    createControls();
    layOut();
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &PreviewWindow::refresh);
    connect(m_renderer, &PreviewRenderer::rendered, this, &PreviewWindow::showResult);
    connect(m_renderer, &PreviewRenderer::timedOut, status, &QLabel::setText);
    followForm();
    resize(960, 640);
}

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
    sides->setRowStretch(1, 1);

    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(sides, 1);
    all->addWidget(status);
    all->addWidget(commandLine);
}

// Everything that changes what the run would do with the current file.
void PreviewWindow::followForm()
{
    const auto changed = [this] { schedule(); };
    connect(m_form.file1->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(m_form.file1->model(), &QAbstractItemModel::modelReset, this, changed);
    connect(m_form.file1->model(), &QAbstractItemModel::layoutChanged, this, changed);
    // The check handler writes a row's argument before the row's tooltip follows it.
    connect(m_form.List1->model(), &QAbstractItemModel::dataChanged, this, changed);
    connect(m_form.List2, &QListWidget::itemSelectionChanged, this, changed);
    connect(m_form.Text1, &QLineEdit::textChanged, this, changed);
    connect(m_form.Text2, &QLineEdit::textChanged, this, changed);
    connect(m_form.Check1, &QCheckBox::toggled, this, changed);
    // The run's converters come first: a render under way stops before a run starts its own,
    // and what changed while the run lasted is rendered once it has ended.
    connect(&m_form.runController(), &RunController::runStarting, this, [this] {
        if (m_renderer->isRendering()) {
            m_renderer->stopRendering();
            m_lastRender.clear();
            status->clear();
        }
    });
    connect(&m_form.runController(), &RunController::runEnded, this, changed);
}

void PreviewWindow::schedule()
{
    if (isVisible())
        m_pause.start();
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_lastRender.clear();
    refresh();
}

// Nothing of the preview stays: its converters are stopped and its files removed.
void PreviewWindow::closeEvent(QCloseEvent *event)
{
    m_pause.stop();
    m_renderer->clear();
    m_lastRender.clear();
    original->setImage({});
    result->setImage({});
    QWidget::closeEvent(event);
}

void PreviewWindow::stepBy(int files)
{
    const QString before = m_steps.current();
    files < 0 ? m_steps.previous() : m_steps.next();
    if (m_steps.current() != before)
        refresh();
}

void PreviewWindow::refresh()
{
    // The run's converters come first; a value prompt may still be writing its row.
    if (m_form.isRunning())
        return;
    if (QApplication::activeModalWidget()) {
        m_pause.start();
        return;
    }
    const RunInputs inputs = readRunInputs(m_form);
    m_steps.setFiles(selectedNames(inputs));
    position->setText(m_steps.position());
    previousButton->setEnabled(m_steps.hasPrevious());
    nextButton->setEnabled(m_steps.hasNext());
    fileName->setText(m_steps.current());
    if (m_steps.isEmpty())
        return showProblem(QStringLiteral("No file is selected."));
    // What would refuse the run refuses the preview, in the same words.
    if (const QStringList problems = setupProblems(inputs.settings); !problems.isEmpty())
        return showProblem(problems.join(QStringLiteral("\n\n")));

    const FileCommand command = CommandComposer(inputs.settings).compose(m_steps.current());
    const QStringList key = QStringList{command.commandLine} + command.arguments;
    if (key == m_lastRender)
        return;
    m_lastRender = key;
    commandLine->setText(command.commandLine);
    const bool readable = QImageReader(command.sourcePath).canRead();
    if (readable) {
        showOriginal(command.sourcePath, QFileInfo(command.sourcePath).size());
    } else if (original->path() != command.sourcePath) {
        original->setMessage(QStringLiteral("Rendering…")); // a copy Qt can read comes with the result
        originalInfo->clear();
    }
    status->setText(QStringLiteral("Rendering…"));
    m_renderer->render(inputs.settings, m_steps.current(), readable);
}

void PreviewWindow::showProblem(const QString &text)
{
    // A copy of the original goes with the render that made it.
    const PreviewResult *shown = m_renderer->shown();
    if (shown && original->path() == shown->originalDisplayPath
        && shown->originalDisplayPath != shown->sourcePath) {
        original->setMessage(QString());
        originalInfo->clear();
    }
    m_renderer->clear();
    m_lastRender.clear();
    result->setMessage(text);
    resultInfo->clear();
    status->setText(text);
}

void PreviewWindow::showOriginal(const QString &path, qint64 bytes)
{
    if (original->path() != path)
        original->setImage(path);
    originalInfo->setText(pixelSizeText(original->imageSize()) + QStringLiteral(", ") + fileSizeText(bytes));
}

void PreviewWindow::showResult(const PreviewResult &shown)
{
    const qint64 sourceBytes = QFileInfo(shown.sourcePath).size();
    if (!shown.originalDisplayPath.isEmpty())
        showOriginal(shown.originalDisplayPath, sourceBytes);
    else if (original->path() != shown.sourcePath) {
        original->setMessage(
            QStringLiteral("The original cannot be shown: neither Qt nor ImageMagick reads it."));
        originalInfo->setText(fileSizeText(sourceBytes));
    }
    if (shown.failed) {
        result->setMessage((QStringList{shown.reason} + shown.messageLines).join(u'\n'));
        resultInfo->clear();
        status->setText(shown.reason);
        return;
    }
    if (shown.displayPath.isEmpty())
        result->setMessage(shown.displayProblem);
    else
        result->setImage(shown.displayPath);
    QString info =
        pixelSizeText(result->imageSize()) + QStringLiteral(", ") + fileSizeText(shown.resultBytes);
    if (const QString change = sizeChangeText(sourceBytes, shown.resultBytes); !change.isEmpty())
        info += QStringLiteral(" (%1)").arg(change);
    if (shown.resultFiles > 1)
        info += QStringLiteral(", %1 files; the first is shown").arg(shown.resultFiles);
    resultInfo->setText(info);
    status->setText(shown.messageLines.isEmpty()
                        ? QString()
                        : QStringLiteral("convert warned:\n") + shown.messageLines.join(u'\n'));
}

void PreviewWindow::moveSpot(QPointF by)
{
    const QPointF centre = original->centre() + by;
    original->setCentre(centre);
    result->setCentre(centre);
}
