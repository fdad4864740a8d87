#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "host/colorvalue.h"
#include "host/embeddedhost.h"
#include "host/hostwindow.h"
#include "ui/form1.h"
#include "ui/zqbutton3.h"

using namespace Qt::StringLiterals;

class TestEmbeddedHost : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheMainWindowAtItsSize();
    void statusIsShownOnlyWhileOpen();
    void figuresAbove100AreShownAsGiven();
    void consoleTakesOneLinePerCall();
    void pensComeFromTheDesktop_data();
    void pensComeFromTheDesktop();
    void unknownPenThrows();
    void closingTheHostWindowUnloadsTheMainWindow();
    void unloadingTheMainWindowClosesTheHostWindow();
    void hostGoingAwayTakesTheMainWindowAlong();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
    EmbeddedHost *m_host = nullptr; // owned as HostApp, whose pens the main window reads
};

void TestEmbeddedHost::init()
{
    // The main window lists its starting folder; give it a small one.
    m_dir = std::make_unique<QTemporaryDir>();
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    auto host = std::make_unique<EmbeddedHost>();
    m_host = host.get();
    setHostApp(std::move(host));
    qint16 flag = 0;
    m_host->Crv_SendFormObject(&Form1::instance(), flag);
}

void TestEmbeddedHost::cleanup()
{
    Form1::unload();
    releaseHostApp();
    m_host = nullptr;
    QDir::setCurrent(m_savedCurrent);
}

void TestEmbeddedHost::showsTheMainWindowAtItsSize()
{
    HostWindow &window = m_host->window();
    QVERIFY(window.isVisible());
    QVERIFY(window.isWindow());
    QCOMPARE(window.windowTitle(), u"Pictomill"_s);
    Form1 &form = Form1::instance();
    QVERIFY(Form1::isLoaded());
    QVERIFY(form.isVisible());
    QCOMPARE(form.window(), &window);
    QCOMPARE(form.size(), QSize(715, 465));
    QVERIFY(window.width() >= 715);
    QCOMPARE(form.Pattern1->currentText(), u"*.*"_s); // its load ran
}

void TestEmbeddedHost::statusIsShownOnlyWhileOpen()
{
    HostWindow &window = m_host->window();
    QVERIFY(!window.isStatusOpen());
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    QVERIFY(window.isStatusOpen());
    QCOMPARE(window.statusCaption(), u"Pictomilling..."_s);
    auto *caption = window.findChild<QLabel *>(u"StatusCaption"_s);
    QVERIFY(caption->isVisible());
    m_host->Crv_status(50);
    QCOMPARE(window.statusFigureText(), u"50"_s);
    QCOMPARE(window.statusBarValue(), 50);
    m_host->crv_StatusClose();
    QVERIFY(!window.isStatusOpen());
    QVERIFY(!caption->isVisible());
}

void TestEmbeddedHost::figuresAbove100AreShownAsGiven()
{
    m_host->Crv_StatusOpen(u"Pictomilling..."_s);
    m_host->Crv_status(150);
    QCOMPARE(m_host->window().statusFigureText(), u"150"_s);
    QCOMPARE(m_host->window().statusBarValue(), 100);
    m_host->Crv_status(33.5);
    QCOMPARE(m_host->window().statusFigureText(), u"33.5"_s);
}

void TestEmbeddedHost::consoleTakesOneLinePerCall()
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

void TestEmbeddedHost::pensComeFromTheDesktop_data()
{
    QTest::addColumn<QString>("pen");
    QTest::addColumn<int>("role");
    QTest::newRow("background") << u"background"_s << int(QPalette::Window);
    QTest::newRow("text") << u"text"_s << int(QPalette::WindowText);
    QTest::newRow("textbackground") << u"textbackground"_s << int(QPalette::Base);
    QTest::newRow("outline") << u"outline"_s << int(QPalette::Mid);
    QTest::newRow("trim") << u"trim"_s << int(QPalette::Button);
}

void TestEmbeddedHost::pensComeFromTheDesktop()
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

void TestEmbeddedHost::unknownPenThrows()
{
    QVERIFY_THROWS_EXCEPTION(std::exception, m_host->Crv_GetInterfacePen(u"shadow"_s));
}

void TestEmbeddedHost::closingTheHostWindowUnloadsTheMainWindow()
{
    QPointer<Form1> form = &Form1::instance();
    QVERIFY(m_host->window().close());
    QVERIFY(!Form1::isLoaded());
    QVERIFY(form.isNull());
    QVERIFY(!m_host->window().isVisible());
}

void TestEmbeddedHost::unloadingTheMainWindowClosesTheHostWindow()
{
    QTest::mouseClick(Form1::instance().zq_button2, Qt::LeftButton); // "Close"
    QVERIFY(!Form1::isLoaded());
    QVERIFY(!m_host->window().isVisible());
}

void TestEmbeddedHost::hostGoingAwayTakesTheMainWindowAlong()
{
    QPointer<Form1> form = &Form1::instance();
    releaseHostApp();
    QVERIFY(form.isNull());
    QVERIFY(!Form1::isLoaded());
}

QTEST_MAIN(TestEmbeddedHost)
#include "tst_embeddedhost.moc"
