#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "engine/converter/parallelism.h"
#include "engine/run/runrecord.h"
#include "host/host.h"
#include "support/convertergate.h"
#include "support/environment.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"
#include "ui/run/runcontroller.h"
#include "ui/run/runwindow.h"

using namespace Qt::StringLiterals;

namespace {

// A window of a text box and a Stop button that gives the run whatever the test sets.
class FakeWindow : public RunWindow {
public:
    FakeWindow()
        : before(new QLineEdit(&widget))
        , stop(new QPushButton(u"Stop"_s, &widget))
    {
        stop->setEnabled(false);
    }

    QString sourceFolder() const override { return source; }
    bool usesDestinationFolder() const override { return useDestination; }
    QString destinationFolder() const override { return destination; }
    QString saveFormat() const override { return format; }
    QList<OperationArgument> checkedOperations() const override { return operations; }
    QList<FileRow> fileRows() const override { return rows; }
    bool usesAllCores() const override { return allCores; }
    QWidget *dialogParent() override { return &widget; }
    QWidget *stopButton() override { return stop; }
    void rereadFileList() override { ++rereads; }
    void closeWindow() override { ++closes; }

    QString source, destination, format = u"PNG"_s;
    bool useDestination = true, allCores = false;
    QList<OperationArgument> operations;
    QList<FileRow> rows;
    int rereads = 0, closes = 0;

    QWidget widget;
    QLineEdit *before;
    QPushButton *stop;
};

} // namespace

// The controller against a window that is not the main window: it reads the run's inputs and
// drives Stop, the file list and the close through the window's interface alone.
class tst_RunController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // First: the program asks the converter for its limits once, with the first controller.
    void allCoresWaitForTheConvertersLimits();
    void inputsComeFromTheWindow_data();
    void inputsComeFromTheWindow();
    void runDrivesTheWindow();
    void declinedQuestionStartsNothing();
    void questionComesAfterEveryRefusal_data();
    void questionComesAfterEveryRefusal();
    void closeWaitsForTheConvertersAndKeepsTheRecordUpToDate();

private:
    QString in(const QString &name = {}) const { return m_root->filePath(u"in/"_s + name); }
    QString out(const QString &name = {}) const { return m_root->filePath(u"out/"_s + name); }
    void setUpFiles(const QStringList &names, const QList<bool> &selected);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScopedEnvironment> m_environment;
    std::unique_ptr<FakeWindow> m_window;
    RecordingHost *m_host = nullptr;
};

void tst_RunController::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const char *folder : {"in", "out", "tmp"})
        QVERIFY(QDir(m_root->path()).mkdir(QString::fromLatin1(folder)));
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->set("TMPDIR", QFile::encodeName(m_root->filePath(u"tmp"_s)));
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    auto host = std::make_unique<RecordingHost>();
    m_host = host.get();
    setHostApp(std::move(host));
    m_window = std::make_unique<FakeWindow>();
    m_window->source = in();
    m_window->destination = out();
    m_window->widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window->widget));
}

void tst_RunController::cleanup()
{
    m_window.reset();
    releaseHostApp();
    m_host = nullptr;
    m_environment.reset();
    m_root.reset();
}

void tst_RunController::setUpFiles(const QStringList &names, const QList<bool> &selected)
{
    for (int row = 0; row < names.size(); ++row) {
        QFile file(in(names.at(row)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        m_window->rows.append({row, names.at(row), selected.at(row)});
    }
}

// Process comes while the converter is still answering for its memory limits: the run waits
// for the answer instead of running on every core uncapped.
void tst_RunController::allCoresWaitForTheConvertersLimits()
{
    setUpFiles({u"a.tga"_s}, {true});
    m_window->allCores = true;
    ConverterGate gate(*m_environment, m_root->filePath(u"gate"_s));
    RunController controller(*m_window);
    QVERIFY(converterLimitsPending());
    QTimer opener; // fires while the run waits, and goes before the gate
    opener.setSingleShot(true);
    connect(&opener, &QTimer::timeout, [&gate] { QVERIFY(gate.open()); });
    opener.start(0);
    controller.process(m_host);
    QVERIFY(!converterLimitsPending());
    QTRY_VERIFY(!controller.isRunning());
    const QVariantList lines = m_host->firstArguments(u"crv_printerror"_s);
    QVERIFY(!lines.isEmpty());
    // The stand-in answers without limits: that is what the console is told.
    QVERIFY2(lines.first().toString().contains(u"gave no Memory or Map limit"_s),
             qPrintable(lines.first().toString()));
    QVERIFY(QFile::exists(out(u"a.PNG"_s)));
}

void tst_RunController::inputsComeFromTheWindow_data()
{
    QTest::addColumn<bool>("useDestination");
    QTest::addColumn<bool>("allCores");
    QTest::newRow("destination folder, all cores") << true << true;
    QTest::newRow("source folder, one at a time") << false << false;
}

void tst_RunController::inputsComeFromTheWindow()
{
    QFETCH(bool, useDestination);
    QFETCH(bool, allCores);
    m_window->useDestination = useDestination;
    m_window->allCores = allCores;
    m_window->operations = {{u"-blur 2"_s, {u"-blur"_s, u"2"_s}}, {u"-flip"_s, {u"-flip"_s}}};
    m_window->rows = {{0, u"a.tga"_s, false}, {1, u"b.tga"_s, true}};

    const RunInputs inputs = readRunInputs(*m_window);
    QCOMPARE(inputs.settings.sourceFolder, in());
    QCOMPARE(inputs.settings.destinationFolder, useDestination ? out() : in());
    QCOMPARE(inputs.settings.format, u"PNG"_s);
    QCOMPARE(inputs.settings.operations.size(), 2);
    QCOMPARE(inputs.settings.operations.at(0).arguments, (QStringList{u"-blur"_s, u"2"_s}));
    QCOMPARE(inputs.files.size(), 2);
    QVERIFY(!inputs.files.at(0).selected && inputs.files.at(1).selected);
    QCOMPARE(inputs.lateConvertersCount, allCores);
    QCOMPARE(inputs.groupSmallFiles, allCores);
    if (!allCores)
        QCOMPARE(inputs.convertersAtOnce, 1);
}

// Stop is enabled and has the keyboard while converters run; at the end the focus goes back,
// the file list is read again and the record is kept.
void tst_RunController::runDrivesTheWindow()
{
    setUpFiles({u"a.tga"_s, u"b.tga"_s, u"c.tga"_s}, {true, false, true});
    m_window->operations = {{u"-flip"_s, {u"-flip"_s}}};
    ConverterGate gate(*m_environment, m_root->filePath(u"gate"_s));
    m_window->before->setFocus();
    RunController controller(*m_window);
    QSignalSpy kept(&controller, &RunController::runRecordKept);

    controller.process(m_host);
    QVERIFY(controller.isRunning());
    QVERIFY(m_window->stop->isEnabled());
    QCOMPARE(m_window->widget.focusWidget(), m_window->stop);
    QVERIFY(!controller.lastRunRecord());
    QVERIFY(gate.open());
    QTRY_VERIFY(!controller.isRunning());

    QVERIFY(!m_window->stop->isEnabled());
    QCOMPARE(m_window->widget.focusWidget(), m_window->before);
    QCOMPARE(m_window->rereads, 1);
    QCOMPARE(m_window->closes, 0);
    QCOMPARE(kept.size(), 1);
    const QVariantList lines = m_host->firstArguments(u"crv_printerror"_s);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).toString().contains(u"-flip"_s) && lines.at(0).toString().contains(u"a.tga"_s));
    QVERIFY(lines.at(1).toString().contains(u"c.tga"_s));
    const RunRecord *record = controller.lastRunRecord();
    QVERIFY(record);
    QCOMPARE(record->count(FileRecord::End::Converted), 2);
    QVERIFY(QFile::exists(out(u"a.PNG"_s)) && QFile::exists(out(u"c.PNG"_s)));
}

// Without a destination folder the question is the window's, and No leaves everything as it was.
void tst_RunController::declinedQuestionStartsNothing()
{
    setUpFiles({u"a.tga"_s}, {true});
    m_window->useDestination = false;
    RunController controller(*m_window);
    QWidget *owner = nullptr;
    ModalScript question({[&owner](QWidget *modal) {
        owner = modal->parentWidget();
        ModalScript::press(QMessageBox::No)(modal);
    }});
    controller.process(m_host);
    QCOMPARE(question.texts(), QStringList{NoDestinationQuestion});
    QCOMPARE(owner, &m_window->widget);
    QVERIFY(m_host->calls().isEmpty());
    QCOMPARE(m_window->rereads, 0);
    QVERIFY(!m_window->stop->isEnabled());
    QVERIFY(!controller.lastRunRecord());
}

void tst_RunController::questionComesAfterEveryRefusal_data()
{
    QTest::addColumn<QStringList>("names"); // in the source folder, all selected
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("allCores");
    QTest::addColumn<QString>("refusal"); // how the first message begins; empty: none
    QTest::newRow("no refusal: asked") << QStringList{u"a.tga"_s} << u"PNG"_s << true << QString();
    QTest::newRow("no format") << QStringList{u"a.tga"_s} << QString() << true << u"Nothing was converted."_s;
    QTest::newRow("same output for two files")
        << QStringList{u"a.bmp"_s, u"a.tga"_s} << u"PNG"_s << true
        << u"Nothing was converted: some of the selected files would be written to the same"_s;
    QTest::newRow("an output replacing its input, all cores")
        << QStringList{u"a.tga"_s, u"b.PNG"_s} << u"PNG"_s << true << u"New and old filenames are the same"_s;
    QTest::newRow("the first output replacing its input, one at a time")
        << QStringList{u"a.PNG"_s, u"b.tga"_s} << u"PNG"_s << false
        << u"New and old filenames are the same"_s;
}

// Without a destination folder, the question comes once nothing can refuse the run any more:
// a yes is never followed by a refusal, and a refusal comes without the question.
void tst_RunController::questionComesAfterEveryRefusal()
{
    QFETCH(QStringList, names);
    QFETCH(QString, format);
    QFETCH(bool, allCores);
    QFETCH(QString, refusal);
    setUpFiles(names, QList<bool>(names.size(), true));
    m_window->useDestination = false;
    m_window->format = format;
    m_window->allCores = allCores;
    const auto answer = [](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ModalScript::press(box && box->button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok)(modal);
    };
    RunController controller(*m_window);
    ModalScript messages({answer, answer});
    controller.process(m_host);
    QTRY_VERIFY(!controller.isRunning());
    const QStringList texts = messages.texts();
    QVERIFY(!texts.isEmpty());
    if (refusal.isEmpty()) {
        QCOMPARE(texts, QStringList{NoDestinationQuestion});
        return;
    }
    QVERIFY2(texts.first().startsWith(refusal), qPrintable(texts.first()));
    QVERIFY(!texts.contains(NoDestinationQuestion));
    QVERIFY(m_host->firstArguments(u"crv_printerror"_s).isEmpty()); // nothing was converted
    QCOMPARE(QDir(in()).entryList(QDir::Files), names);
}

// A converter outlives its run's wait: the record kept says so, and follows it when it ends;
// the close asked for meanwhile waits for it, with Stop as the way out, then closes the window.
void tst_RunController::closeWaitsForTheConvertersAndKeepsTheRecordUpToDate()
{
    setUpFiles({u"a.tga"_s}, {true});
    ConverterGate gate(*m_environment, m_root->filePath(u"gate"_s));
    RunController controller(*m_window);
    controller.setTuning({300, 2000});
    {
        ModalScript message({ModalScript::press(QMessageBox::Ok)});
        controller.process(m_host);
        QTRY_VERIFY(!controller.isRunning());
        QCOMPARE(message.answered(), 1);
    }
    QCOMPARE(controller.convertersRunning(), 1);
    QVERIFY(controller.lastRunRecord());
    QCOMPARE(controller.lastRunRecord()->files.at(0).end, FileRecord::End::StillRunning);

    ModalScript question({ModalScript::press(QMessageBox::Yes)});
    controller.closeWhenConvertersEnd();
    QCOMPARE(question.texts(), QStringList{closeQuestion(false, 0, 0, 1)});
    QVERIFY(m_window->stop->isEnabled());
    QCOMPARE(m_window->closes, 0);
    QVERIFY(gate.open());
    QTRY_COMPARE(m_window->closes, 1);
    QCOMPARE(controller.convertersRunning(), 0);
    QCOMPARE(controller.lastRunRecord()->files.at(0).end, FileRecord::End::Converted);
}

QTEST_MAIN(tst_RunController)
#include "tst_runcontroller.moc"
