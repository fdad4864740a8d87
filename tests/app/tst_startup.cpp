#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "app/application.h"
#include "app/startup.h"
#include "host/embeddedhost.h"
#include "host/host.h"
#include "host/hostwindow.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/focusorder.h"
#include "ui/mainwindow/form1.h"

using namespace Qt::StringLiterals;

namespace {

const QString HostClass = u"Corvane.Corvane_Class"_s;

} // namespace

class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hostThatCannotBeCreatedStopsBeforeAnyWindow_data();
    void hostThatCannotBeCreatedStopsBeforeAnyWindow();
    void hostReceivesTheMainWindowAndLoadsItOnce();
    void untrappedErrorIsShownTitledPictomill();
    void closingTheEmbeddedHostWindowUnloadsTheMainWindow();
    void unloadingTheMainWindowClosesTheEmbeddedHostWindow();
    void tabRunsThroughTheWindowThenTheConsole();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
};

void tst_Startup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void tst_Startup::cleanup()
{
    Form1::unload();
    releaseHostApp();
    QDir::setCurrent(m_savedCurrent);
}

void tst_Startup::hostThatCannotBeCreatedStopsBeforeAnyWindow_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("factory gives nothing") << true;
    QTest::newRow("factory throws") << false;
}

void tst_Startup::hostThatCannotBeCreatedStopsBeforeAnyWindow()
{
    QFETCH(bool, registered);
    if (registered)
        registerHostClass(HostClass, [] { return std::unique_ptr<Host>(); });
    else
        registerHostClass(HostClass,
                          []() -> std::unique_ptr<Host> { throw std::runtime_error("no host here"); });

    QVERIFY_THROWS_EXCEPTION(std::exception, Main());
    QVERIFY(!HostApp);
    QVERIFY(!Form1::isLoaded());
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!window->isVisible());
}

void tst_Startup::hostReceivesTheMainWindowAndLoadsItOnce()
{
    QList<QPair<QWidget *, qint16>> handOvers;
    registerHostClass(HostClass, [&handOvers] {
        auto host = std::make_unique<RecordingHost>();
        host->onSendFormObject = [&handOvers](QWidget *form, qint16 &flag) {
            handOvers.append({form, flag});
            form->show();
        };
        return host;
    });
    Main();

    QVERIFY(HostApp);
    QCOMPARE(handOvers.size(), 1);
    QCOMPARE(handOvers.first().first, &Form1::instance());
    QCOMPARE(handOvers.first().second, qint16(0));
    QVERIFY(Form1::isLoaded());
    Form1 &form = Form1::instance();
    QCOMPARE(ui(form).Text1->text(), m_dir->path());

    // Shown again, the window does not load again: what the user changed stays.
    ui(form).Pattern1->setEditText(u"*.png"_s);
    form.hide();
    form.show();
    QCOMPARE(ui(form).Pattern1->currentText(), u"*.png"_s);
}

void tst_Startup::untrappedErrorIsShownTitledPictomill()
{
    ModalScript modals({ModalScript::press(QMessageBox::Ok)});
    showFatalError(std::runtime_error("Cannot create object"));
    QCOMPARE(modals.seen().size(), 1);
    const SeenModal &box = modals.seen().first();
    QCOMPARE(box.title, u"Pictomill"_s);
    QCOMPARE(box.text, u"Cannot create object"_s);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
}

// The embedded host's window and the main window inside it end together, whichever closes.
static HostWindow &startEmbedded()
{
    registerHostClass(HostClass, [] { return std::make_unique<EmbeddedHost>(); });
    Main();
    return static_cast<EmbeddedHost *>(HostApp)->window();
}

void tst_Startup::closingTheEmbeddedHostWindowUnloadsTheMainWindow()
{
    HostWindow &window = startEmbedded();
    QPointer<Form1> form = &Form1::instance();
    QVERIFY(Form1::isLoaded());
    QVERIFY(window.close());
    QVERIFY(!Form1::isLoaded());
    QVERIFY(form.isNull());
    QVERIFY(!window.isVisible());
}

void tst_Startup::unloadingTheMainWindowClosesTheEmbeddedHostWindow()
{
    HostWindow &window = startEmbedded();
    QVERIFY(window.isVisible());
    QTest::mouseClick(ui(Form1::instance()).zq_button2, Qt::LeftButton); // "Close"
    QVERIFY(!Form1::isLoaded());
    QVERIFY(!window.isVisible());
}

// The focus starts in the file list; Tab runs through the main window's controls in their
// order, then the console, its Copy and Clear, and back to the file list. Stop, Last run...
// and Preview... are enabled for the walk: disabled, they take no focus.
void tst_Startup::tabRunsThroughTheWindowThenTheConsole()
{
    HostWindow &window = startEmbedded();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Form1 &form = Form1::instance();
    QCOMPARE(QApplication::focusWidget(), ui(form).file1);
    ui(form).zq_button4->setEnabled(true);
    ui(form).zq_button5->setEnabled(true);
    ui(form).zq_button6->setEnabled(true);

    QStringList expected;
    for (const char16_t *name : focusOrder())
        expected << QString::fromUtf16(name);
    expected << u"ConsoleText"_s << u"ConsoleCopy"_s << u"ConsoleClear"_s << expected.first();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
