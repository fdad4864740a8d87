#include "host/hostwindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "host/errorconsole.h"
#include "ui/form1.h"

namespace {
constexpr int ConsoleHeight = 130;
}

HostWindow::HostWindow()
    : m_formArea(new QWidget(this))
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Pictomill"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    layout->addWidget(m_formArea);
    layout->addWidget(createStatus());
    layout->addWidget(createConsole());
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
    m_statusBar->setTextVisible(false);
    m_statusFigure = new QLabel(open);
    m_statusFigure->setObjectName(QStringLiteral("StatusFigure"));
    m_statusFigure->setMinimumWidth(60);
    row->addWidget(m_statusCaption);
    row->addWidget(m_statusBar, 1);
    row->addWidget(m_statusFigure);
    m_status->addWidget(open);
    return m_status;
}

QWidget *HostWindow::createConsole()
{
    m_console = new ErrorConsole(this);
    m_console->text()->setFixedHeight(ConsoleHeight);
    return m_console;
}

void HostWindow::showForm(QWidget *form)
{
    m_form = form;
    form->setParent(m_formArea);
    form->move(0, 0);
    m_formArea->setFixedSize(form->size());
    connect(form, &QObject::destroyed, this, [this] {
        m_form = nullptr; // already half destroyed: no longer a main window to close
        close();
    });
    show();
    form->show();
}

void HostWindow::openStatus(const QString &caption)
{
    m_statusCaption->setText(caption);
    m_statusBar->setValue(0);
    m_statusFigure->setText(QString::number(0));
    m_status->setCurrentIndex(1);
    repaintNow();
}

void HostWindow::setStatusFigure(double figure)
{
    // The figure is shown as given, however large; the bar simply stays full past 100.
    m_statusFigure->setText(QString::number(figure));
    m_statusBar->setValue(int(qBound(0.0, figure, 100.0)));
    repaintNow();
}

void HostWindow::closeStatus()
{
    m_status->setCurrentIndex(0);
    repaintNow();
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
    return m_statusFigure->text();
}

int HostWindow::statusBarValue() const
{
    return m_statusBar->value();
}

void HostWindow::appendConsoleLine(const QString &line)
{
    m_console->appendLine(line);
}

QPlainTextEdit *HostWindow::console()
{
    return m_console->text();
}

// A conversion run keeps the event loop waiting, so the host draws its news at once.
void HostWindow::repaintNow()
{
    if (isVisible())
        repaint();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // Closing the host's window ends the program the way the main window's "Close" does.
    if (auto *mainWindow = qobject_cast<Form1 *>(m_form.data()))
        mainWindow->zq_button2_Click();
    event->accept();
}
