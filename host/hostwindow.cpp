#include "host/hostwindow.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTime>
#include <QVBoxLayout>

#include "host/errorconsole.h"
#include "host/screenfit.h"

namespace {
constexpr int ConsoleHeight = 130;

QString percentText(double figure)
{
    return QString::number(qRound64(figure)) + u'%';
}

QString endedText(int ended, int total)
{
    return QStringLiteral("%1 of %2 done").arg(ended).arg(total);
}

int barValue(double figure)
{
    return int(std::clamp<qint64>(qRound64(figure), 0, 100));
}
} // namespace

HostWindow::HostWindow()
    : m_content(new QWidget(this))
    , m_formArea(new QWidget(m_content))
    , m_figureShown(RefreshMilliseconds, [this] { showPendingFigure(); })
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Pictomill"));
    m_content->setObjectName(QStringLiteral("HostContent"));
    // Opened at the form's size over a console of ConsoleHeight; a larger window gives the
    // form three quarters of the extra height and the console the rest.
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    layout->addWidget(m_formArea, 3);
    layout->addWidget(createStatus());
    layout->addWidget(createConsole(), 1);
    auto *formLayout = new QVBoxLayout(m_formArea);
    formLayout->setContentsMargins(0, 0, 0, 0);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->addWidget(m_content);
}

HostWindow::~HostWindow()
{
    // A form still inside goes down with the window; it must not call back into a window
    // that is half destroyed.
    if (m_form)
        disconnect(m_form, nullptr, this, nullptr);
}

QWidget *HostWindow::createStatus()
{
    // The status line keeps its room while closed, so that opening it during a run (when
    // the window handles no events) needs no new layout of the window.
    m_status = new QStackedWidget(this);
    m_status->addWidget(new QWidget(m_status));
    auto *open = new QWidget(m_status);
    auto *row = new QHBoxLayout(open);
    row->setContentsMargins(6, 0, 6, 0);
    m_statusCaption = new QLabel(open);
    m_statusCaption->setObjectName(QStringLiteral("StatusCaption"));
    m_statusBar = new QProgressBar(open);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setRange(0, 100);
    m_statusBar->setTextVisible(true);
    m_statusBar->setAlignment(Qt::AlignCenter);
    m_statusEnded = new QLabel(open);
    m_statusEnded->setObjectName(QStringLiteral("StatusEnded"));
    // Room for the widest count from the start: a label that grows would lay the window out
    // again during the run.
    m_statusEnded->setMinimumWidth(m_statusEnded->fontMetrics().horizontalAdvance(endedText(888888, 888888)));
    m_statusEnded->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_statusCaption);
    row->addWidget(m_statusBar, 1);
    row->addWidget(m_statusEnded);
    m_status->addWidget(open);
    return m_status;
}

QWidget *HostWindow::createConsole()
{
    m_console = new ErrorConsole(this);
    // Its own size is no hint: it opens at ConsoleHeight and grows with the window.
    m_console->text()->setMinimumHeight(ConsoleHeight);
    m_console->text()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return m_console;
}

void HostWindow::showForm(QWidget *form)
{
    m_form = form;
    form->setParent(m_formArea);
    m_formArea->layout()->addWidget(form);
    // A form of fixed size keeps the window at it; one that grows grows with the window.
    if (form->minimumSize() == form->maximumSize())
        m_formArea->setFixedSize(form->size());
    connect(form, &QObject::destroyed, this, [this] {
        m_form = nullptr; // already half destroyed: no longer a main window to close
        close();
    });
    chainConsoleAfter(form);
    if (const QScreen *where = screen())
        fitToScreen(where->availableGeometry());
    show();
    form->show();
}

// Tab goes from the form's last control on to the console and its buttons, then round to the
// form's first.
void HostWindow::chainConsoleAfter(QWidget *form)
{
    QWidget *last = form;
    for (QWidget *next = form->nextInFocusChain(); form->isAncestorOf(next); next = next->nextInFocusChain())
        last = next;
    QWidget *previous = last;
    for (QWidget *next : m_console->focusOrder()) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void HostWindow::fitToScreen(const QRect &available)
{
    m_content->adjustSize();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const ScreenFit fit = fitOnScreen(m_content->sizeHint(), available.size(), scrollBar);
    if (!fit.scrolls || m_scroll)
        return;
    // Too big for the screen: the content scrolls, so that every control stays in reach.
    m_outer->removeWidget(m_content);
    m_outer->setSizeConstraint(QLayout::SetDefaultConstraint);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("HostScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab passes through to the controls, scrolling to each
    // Never smaller than its content's smallest; larger as the user makes the window larger.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_content);
    m_outer->addWidget(m_scroll);
    m_outer->activate();
    setMinimumSize(QSize(1, 1));
    resize(fit.size);
}

QScrollArea *HostWindow::scrollArea() const
{
    return m_scroll;
}

void HostWindow::openStatus(const QString &caption)
{
    m_statusCaption->setText(caption);
    m_figureShown.cancel();
    m_figurePending = false;
    m_countPending = false;
    m_statusEnded->clear();
    showStatusPercent(0);
    m_status->setCurrentIndex(1);
    repaintStatus();
}

// A run of many small files sends a figure every few milliseconds; drawing each would hold
// up the run, so the bar shows the latest figure at most every RefreshMilliseconds.
void HostWindow::setStatusFigure(double figure)
{
    m_pendingFigure = figure;
    m_figurePending = true;
    m_figureShown.request();
}

void HostWindow::setRunSummary(const QString &summary)
{
    m_runSummary = summary;
}

void HostWindow::setEndedCount(int ended, int total)
{
    m_ended = ended;
    m_total = total;
    m_countPending = true;
    m_figureShown.request();
}

void HostWindow::showPendingFigure()
{
    const bool figure = std::exchange(m_figurePending, false);
    const bool count = std::exchange(m_countPending, false);
    if (figure)
        showStatusPercent(m_pendingFigure);
    if (count)
        m_statusEnded->setText(endedText(m_ended, m_total));
    if (figure || count)
        repaintStatus();
}

// The host's figure is a percentage; it reads rounded, however large, and the bar simply
// stays full past 100.
void HostWindow::showStatusPercent(double figure)
{
    m_statusBar->setValue(barValue(figure));
    m_statusBar->setFormat(percentText(figure));
}

void HostWindow::closeStatus()
{
    m_figureShown.cancel();
    m_figurePending = false;
    m_countPending = false;
    m_status->setCurrentIndex(0);
    repaintStatus();
    m_console->appendRunEnd(QTime::currentTime(), std::exchange(m_runSummary, {}));
}

bool HostWindow::isStatusOpen() const
{
    return m_status->currentIndex() == 1;
}

QString HostWindow::statusCaption() const
{
    return m_statusCaption->text();
}

QString HostWindow::statusFigureText() const
{
    return m_figurePending ? percentText(m_pendingFigure) : m_statusBar->text();
}

QString HostWindow::endedCountText() const
{
    return m_countPending ? endedText(m_ended, m_total) : m_statusEnded->text();
}

int HostWindow::statusBarValue() const
{
    return m_figurePending ? barValue(m_pendingFigure) : m_statusBar->value();
}

void HostWindow::appendConsoleLine(const QString &line)
{
    m_console->appendLine(line);
}

QPlainTextEdit *HostWindow::console()
{
    return m_console->text();
}

// Only the status display changes; the event loop paints it with everything else pending,
// so a run of many small files does not repaint the whole window for every figure.
void HostWindow::repaintStatus()
{
    m_status->update();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // Whoever handed the form over decides what closing means for it: the window closes once
    // the form is gone, and stays while its owner keeps it (waiting for converters to end).
    if (m_form)
        emit closing();
    if (m_form)
        event->ignore();
    else
        event->accept();
}
