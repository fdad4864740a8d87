#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "host/application.h"
#include "host/host.h"
#include "host/startup.h"
#include "support/modalscript.h"
#include "ui/form1.h"

using namespace Qt::StringLiterals;

namespace {

// A host that records what it is handed and shows the window the way a host would.
class RecordingHost : public Host {
public:
    static inline QWidget *receivedForm = nullptr;
    static inline qint16 receivedFlag = -1;
    static inline int handOvers = 0;

    void Crv_SendFormObject(QWidget *form, qint16 &flag) override
    {
        receivedForm = form;
        receivedFlag = flag;
        ++handOvers;
        form->show();
    }
    qint32 Crv_GetInterfacePen(const QString &) override { return 0; }
    void Crv_StatusOpen(const QString &) override {}
    void crv_printerror(const QString &) override {}
    void Crv_status(double) override {}
    void crv_StatusClose() override {}
};

const QString HostClass = u"Corvane.Corvane_Class"_s;

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hostThatCannotBeCreatedStopsBeforeAnyWindow_data();
    void hostThatCannotBeCreatedStopsBeforeAnyWindow();
    void hostReceivesTheMainWindowAndLoadsItOnce();
    void untrappedErrorIsShownTitledPictomill();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestStartup::cleanup()
{
    Form1::unload();
    releaseHostApp();
    QDir::setCurrent(m_savedCurrent);
}

void TestStartup::hostThatCannotBeCreatedStopsBeforeAnyWindow_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("factory gives nothing") << true;
    QTest::newRow("factory throws") << false;
}

void TestStartup::hostThatCannotBeCreatedStopsBeforeAnyWindow()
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

void TestStartup::hostReceivesTheMainWindowAndLoadsItOnce()
{
    registerHostClass(HostClass, [] { return std::make_unique<RecordingHost>(); });
    RecordingHost::handOvers = 0;
    Main();

    QVERIFY(HostApp);
    QCOMPARE(RecordingHost::handOvers, 1);
    QCOMPARE(RecordingHost::receivedForm, &Form1::instance());
    QCOMPARE(RecordingHost::receivedFlag, qint16(0));
    QVERIFY(Form1::isLoaded());
    Form1 &form = Form1::instance();
    QCOMPARE(form.Text1->text(), m_dir->path());

    // Shown again, the window does not load again: what the user changed stays.
    form.Pattern1->setEditText(u"*.png"_s);
    form.hide();
    form.show();
    QCOMPARE(form.Pattern1->currentText(), u"*.png"_s);
}

void TestStartup::untrappedErrorIsShownTitledPictomill()
{
    ModalScript modals({ModalScript::press(QMessageBox::Ok)});
    showFatalError(std::runtime_error("Cannot create object"));
    QCOMPARE(modals.seen().size(), 1);
    const SeenModal &box = modals.seen().first();
    QCOMPARE(box.title, u"Pictomill"_s);
    QCOMPARE(box.text, u"Cannot create object"_s);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
