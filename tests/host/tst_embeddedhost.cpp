#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTime>

#include <stdexcept>

#include "host/colorvalue.h"
#include "host/embeddedhost.h"
#include "host/errorconsole.h"
#include "host/hostwindow.h"
#include <QSignalSpy>

using namespace Qt::StringLiterals;

class tst_EmbeddedHost : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheMainWindowAtItsSize();
    void statusIsShownOnlyWhileOpen();
    void figureReadsAsRoundedPercent_data();
    void figureReadsAsRoundedPercent();
    void consoleTakesOneLinePerCall();
    void statusCountsTheFilesEnded();
    void consoleMarksTheEndOfEachRun();
    void pensComeFromTheDesktop_data();
    void pensComeFromTheDesktop();
    void unknownPenThrows();
    void closingTheHostWindowTellsWhoHandedTheFormOver();
    void destroyingTheFormClosesTheHostWindow();
    void hostGoingAwayTakesTheMainWindowAlong();
    void windowScrollsOnlyOnAScreenTooSmall();

private:
    EmbeddedHost *m_host = nullptr; // owned as HostApp
    QPointer<QWidget> m_form;       // the handed-over window, owned by the host's window
};

void tst_EmbeddedHost::init()
{
    auto host = std::make_unique<EmbeddedHost>();
    m_host = host.get();
    setHostApp(std::move(host));
    // A window of fixed size, as the main window is.
    m_form = new QWidget;
    m_form->setWindowTitle(u"Pictomill"_s);
    m_form->setFixedSize(715, 465);
    qint16 flag = 0;
    m_host->Crv_SendFormObject(m_form, flag);
}

void tst_EmbeddedHost::cleanup()
{
    delete m_form;
    releaseHostApp();
    m_host = nullptr;
}

void tst_EmbeddedHost::showsTheMainWindowAtItsSize()
{
    HostWindow &window = m_host->window();
    QVERIFY(window.isVisible());
    QVERIFY(window.isWindow());
    QCOMPARE(window.windowTitle(), u"Pictomill"_s);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->window(), &window);
    QCOMPARE(m_form->size(), QSize(715, 465));
    QVERIFY(window.width() >= 715);
}

void tst_EmbeddedHost::statusIsShownOnlyWhileOpen()
{
    HostWindow &window = m_host->window();
    QVERIFY(!window.isStatusOpen());
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    QVERIFY(window.isStatusOpen());
    QCOMPARE(window.statusCaption(), u"Pictomilling..."_s);
    auto *caption = window.findChild<QLabel *>(u"StatusCaption"_s);
    QVERIFY(caption->isVisible());
    QCOMPARE(window.statusFigureText(), u"0%"_s);
    m_host->Crv_status(50);
    QCOMPARE(window.statusFigureText(), u"50%"_s);
    QCOMPARE(window.statusBarValue(), 50);
    m_host->crv_StatusClose();
    QVERIFY(!window.isStatusOpen());
    QVERIFY(!caption->isVisible());
}

void tst_EmbeddedHost::figureReadsAsRoundedPercent_data()
{
    QTest::addColumn<double>("figure");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0.0 << 0 << u"0%"_s;
    QTest::newRow("4 of 11 files") << 36.3636 << 36 << u"36%"_s;
    QTest::newRow("half up") << 33.5 << 34 << u"34%"_s;
    QTest::newRow("end") << 100.0 << 100 << u"100%"_s;
    QTest::newRow("past the end: the bar stays full") << 150.0 << 100 << u"150%"_s;
}

void tst_EmbeddedHost::figureReadsAsRoundedPercent()
{
    QFETCH(double, figure);
    QFETCH(int, bar);
    QFETCH(QString, text);
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    m_host->Crv_status(figure);
    HostWindow &window = m_host->window();
    QCOMPARE(window.statusFigureText(), text);
    QCOMPARE(window.statusBarValue(), bar);
    auto *progress = window.findChild<QProgressBar *>(u"StatusBar"_s);
    QVERIFY(progress->isVisible() && progress->isTextVisible());
    // Figures that come in a burst are drawn together: the bar shows the latest one soon.
    QTRY_COMPARE(progress->text(), text);
    QCOMPARE(window.findChild<QLabel *>(u"StatusCaption"_s)->text(), u"Pictomilling..."_s);
}

void tst_EmbeddedHost::consoleTakesOneLinePerCall()
{
    m_host->crv_printerror(u"convert \"/in/a.tga\" -flip  PNG:\"/in/a.PNG\""_s);
    m_host->crv_printerror(u"second"_s);
    QPlainTextEdit *console = m_host->window().console();
    QCOMPARE(console->toPlainText(), u"convert \"/in/a.tga\" -flip  PNG:\"/in/a.PNG\"\nsecond"_s);
    QVERIFY(console->isReadOnly());
    QVERIFY(console->textInteractionFlags() & Qt::TextSelectableByMouse);

    m_host->window().findChild<QPushButton *>(u"ConsoleCopy"_s)->click();
    QCOMPARE(QApplication::clipboard()->text(), console->toPlainText());
    m_host->window().findChild<QPushButton *>(u"ConsoleClear"_s)->click();
    QVERIFY(console->toPlainText().isEmpty());
}

// Beside the in-order figure, how many files have ended; a fresh status starts without it.
void tst_EmbeddedHost::statusCountsTheFilesEnded()
{
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    m_host->Crv_status(0);
    m_host->showEndedCount(101, 120);
    HostWindow &window = m_host->window();
    QCOMPARE(window.endedCountText(), u"101 of 120 done"_s);
    QTRY_COMPARE(window.findChild<QLabel *>(u"StatusEnded"_s)->text(), u"101 of 120 done"_s);
    QCOMPARE(window.statusFigureText(), u"0%"_s);
    m_host->crv_StatusClose();
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    QCOMPARE(window.endedCountText(), QString());
}

// Closing the status ends the run's lines with a line of the console's own.
void tst_EmbeddedHost::consoleMarksTheEndOfEachRun()
{
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    m_host->crv_printerror(u"first run"_s);
    m_host->crv_StatusClose();
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    m_host->crv_printerror(u"second run"_s);
    const QStringList lines = m_host->window().console()->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), u"first run"_s);
    QVERIFY2(lines.at(1).contains(u"run ended at "_s), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), u"second run"_s);
    QCOMPARE(runEndLine(QTime(9, 5, 7)), u"──────── run ended at 09:05:07 ────────"_s);

    // A run that says what it did has it on its end line, that run's alone.
    m_host->showRunSummary(u"2 converted in 1.5 s"_s);
    m_host->crv_StatusClose();
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    m_host->crv_StatusClose();
    const QStringList more = m_host->window().console()->toPlainText().split(u'\n');
    QVERIFY2(more.at(3).startsWith(u"──────── 2 converted in 1.5 s · run ended at "_s),
             qPrintable(more.at(3)));
    QVERIFY2(more.at(4).startsWith(u"──────── run ended at "_s), qPrintable(more.at(4)));
}

void tst_EmbeddedHost::pensComeFromTheDesktop_data()
{
    QTest::addColumn<QString>("pen");
    QTest::addColumn<int>("role");
    QTest::newRow("background") << u"background"_s << int(QPalette::Window);
    QTest::newRow("text") << u"text"_s << int(QPalette::WindowText);
    QTest::newRow("textbackground") << u"textbackground"_s << int(QPalette::Base);
    QTest::newRow("outline") << u"outline"_s << int(QPalette::Mid);
    QTest::newRow("trim") << u"trim"_s << int(QPalette::Button);
}

void tst_EmbeddedHost::pensComeFromTheDesktop()
{
    QFETCH(QString, pen);
    QFETCH(int, role);
    const QColor expected = QApplication::palette().color(QPalette::Active, QPalette::ColorRole(role));
    const qint32 colour = m_host->Crv_GetInterfacePen(pen);
    QCOMPARE(colour & 0xFF, expected.red());
    QCOMPARE((colour >> 8) & 0xFF, expected.green());
    QCOMPARE((colour >> 16) & 0xFF, expected.blue());
    QCOMPARE(colour >> 24, 0);
}

void tst_EmbeddedHost::unknownPenThrows()
{
    QVERIFY_THROWS_EXCEPTION(std::exception, m_host->Crv_GetInterfacePen(u"shadow"_s));
}

// The owner decides: while it keeps the form, the window stays; once the form is gone, it closes.
void tst_EmbeddedHost::closingTheHostWindowTellsWhoHandedTheFormOver()
{
    QSignalSpy closing(&m_host->window(), &HostWindow::closing);
    QVERIFY(!m_host->window().close());
    QCOMPARE(closing.size(), 1);
    QVERIFY(m_host->window().isVisible());

    connect(&m_host->window(), &HostWindow::closing, this, [this] { delete m_form.data(); });
    QVERIFY(m_host->window().close());
    QCOMPARE(closing.size(), 2);
    QVERIFY(!m_host->window().isVisible());
}

void tst_EmbeddedHost::destroyingTheFormClosesTheHostWindow()
{
    delete m_form;
    QVERIFY(!m_host->window().isVisible());
}

void tst_EmbeddedHost::hostGoingAwayTakesTheMainWindowAlong()
{
    releaseHostApp();
    QVERIFY(m_form.isNull());
}

// The offscreen screen is 800x600: a form of 600x300 and the console under it fit there, and
// not on a screen of 640x512 (1280x1024 at twice the scale).
void tst_EmbeddedHost::windowScrollsOnlyOnAScreenTooSmall()
{
    HostWindow window;
    auto *form = new QWidget;
    form->setFixedSize(600, 300);
    window.showForm(form);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.scrollArea());
    QCOMPARE(window.size(), window.sizeHint());
    const QSize fitting = window.size();

    window.fitToScreen(QRect(0, 0, 640, 512));
    QScrollArea *scroll = window.scrollArea();
    QVERIFY(scroll);
    QVERIFY(window.width() <= 640 && window.height() <= 512);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Every control can be scrolled into view; the content keeps its size.
    auto *clear = window.findChild<QPushButton *>(u"ConsoleClear"_s);
    scroll->ensureWidgetVisible(clear);
    const QRect shown = QRect(clear->mapTo(scroll->viewport(), QPoint()), clear->size());
    QVERIFY(scroll->viewport()->rect().contains(shown));
    QCOMPARE(scroll->widget()->size(), fitting);
    delete form;
}

QTEST_MAIN(tst_EmbeddedHost)
#include "tst_embeddedhost.moc"
