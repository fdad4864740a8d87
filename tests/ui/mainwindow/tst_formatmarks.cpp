/*
 * Checks how the format list is marked by a background check that tries out which formats the
 * converter can write. init() puts a fake converter first on the PATH, and tests steer it through
 * environment variables: a gate file that the trials wait for, and the name of a format to refuse.
 * A test starts the check, waits for its end and then looks at the flags and tool tips of the
 * rows. One test needs no check and calls the marking function on a list of its own.
 */
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "engine/formats/formatprobe.h"
#include "host/embeddedhost.h"
#include "host/host.h"
#include "support/environment.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/paintcounter.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/formatmarks.h"
#include "ui/mainwindow/mainwindow.h"

using namespace Qt::StringLiterals;

namespace {

// Counts the paints of one widget.
QListWidgetItem *row(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Both flags have to be set: testFlags() on a combination is false as soon as one of the two is
// missing.
bool pickable(const QListWidgetItem *item)
{
    return item->flags().testFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void click(QListWidget *list, QListWidgetItem *item)
{
    // A row that is scrolled away has its rectangle outside the viewport, and the click would miss
    // it. The click goes to the viewport because that is where an item view gets its mouse events.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace

class tst_FormatMarks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowPaintsBeforeTheCheckEnds();
    void noConverterLeavesTheRowsAlone();
    void markedRowsCannotBePicked();
    void settingsAtTheStartWaitForTheCheck();

private:
    // The main window as the program starts it: handed to the host, then the check begun.
    FormatProbe *startProgram();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnvironment> m_environment;
    // The folder to go back to in cleanup(), so that the process has left the temporary folder
    // before the next init() deletes it.
    QString m_savedCurrent;
};

void tst_FormatMarks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_environment = std::make_unique<ScopedEnvironment>();
    // With the current folder and TMPDIR both inside m_dir, what the check leaves behind can be
    // seen by listing that one folder.
    m_environment->set("TMPDIR", QFile::encodeName(m_dir->path()));
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    // Made after the environment is set, so that nothing started through the host can find another
    // converter first.
    setHostApp(std::make_unique<EmbeddedHost>());
}

void tst_FormatMarks::cleanup()
{
    // The window goes before the host it was handed to, and the environment is given up last.
    Form1::unload();
    releaseHostApp();
    QDir::setCurrent(m_savedCurrent);
    m_environment.reset();
}

FormatProbe *tst_FormatMarks::startProgram()
{
    qint16 flag = 0;
    HostApp->Crv_SendFormObject(&Form1::instance(), flag);
    return checkFormatsInBackground(ui(Form1::instance()).List2);
}

void tst_FormatMarks::windowPaintsBeforeTheCheckEnds()
{
    // Every trial waits for the gate, which opens only once the window has painted.
    const QString gate = m_dir->filePath(u"gate"_s);
    m_environment->set("FAKECONVERT_WAIT_FOR", QFile::encodeName(gate));
    m_environment->set("FAKECONVERT_REFUSE", "PS");
    Form1 &form = Form1::instance();
    // Installed before the window is started, so that its first paint is counted too.
    PaintCounter counter(ui(form).List2->viewport());
    FormatProbe *probe = startProgram();
    QSignalSpy finished(probe, &FormatProbe::finished);

    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(counter.paints > 0);
    // The gate is still closed, so the window has painted while the check was under way. Until the
    // check ends no row is marked, and all of them can still be picked.
    QVERIFY(probe->isRunning());
    QListWidget *list = ui(form).List2;
    for (int i = 0; i < list->count(); ++i)
        QVERIFY(pickable(list->item(i)));

    // The gate opens just before wait(), which takes only a signal emitted while it waits. A check
    // that had ended earlier would make it time out.
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    QVERIFY(finished.wait(30000));
    QListWidgetItem *refused = row(list, u"PS"_s);
    QVERIFY(!pickable(refused));
    // In plain words first (which depend on what is installed here), then ImageMagick's own.
    QVERIFY2(refused->toolTip().endsWith(u".\nImageMagick: no encode delegate for this image format `PS'"_s),
             qPrintable(refused->toolTip()));
    // The refused format is the one row that has lost its flags; marking must not spill over to
    // its neighbours.
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(pickable(list->item(i)), list->item(i) != refused);
    // The private folder of the trials is gone.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"gate"_s});
}

void tst_FormatMarks::noConverterLeavesTheRowsAlone()
{
    // The folder put on the PATH is empty, so there is no converter to ask. The check still has to
    // end and emit finished(), and failing to run a trial must not count as a refusal of the
    // format.
    QVERIFY(QDir(m_dir->path()).mkdir(u"bin"_s));
    m_environment->putFirstOnPath(m_dir->filePath(u"bin"_s), false);
    FormatProbe *probe = startProgram();
    QSignalSpy finished(probe, &FormatProbe::finished);
    QVERIFY(finished.wait(30000));
    QListWidget *list = ui(Form1::instance()).List2;
    for (int i = 0; i < list->count(); ++i) {
        QVERIFY(pickable(list->item(i)));
        QVERIFY(list->item(i)->toolTip().isEmpty());
    }
}

void tst_FormatMarks::markedRowsCannotBePicked()
{
    QListWidget list;
    // RW stands twice and the last row ends in a space. Marking has to reach both rows of one name
    // and look past the space: "TIFF" in the marks below greys "TIFF " here.
    list.addItems({u"PNG"_s, u"RW"_s, u"PS"_s, u"RW"_s, u"TIFF "_s});
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    click(&list, list.item(4));
    QCOMPARE(list.selectedItems(), QList<QListWidgetItem *>{list.item(4)});

    markUnwritableFormats(&list, {{u"RW"_s, u"no encoder"_s}, {u"TIFF"_s, u"policy"_s}});
    QVERIFY(list.selectedItems().isEmpty()); // the row picked before is let go
    for (int i : {1, 3})
        QCOMPARE(list.item(i)->toolTip(),
                 u"ImageMagick cannot write this format here.\nImageMagick: no encoder"_s);
    // The ordinary text colour, taken from the list's own palette so that the comparison holds
    // under any colour scheme.
    const QColor text = list.palette().color(QPalette::Text);
    for (int i : {1, 3, 4}) {
        QVERIFY(!pickable(list.item(i)));
        QVERIFY(list.item(i)->foreground().color() != text); // it looks greyed, too
        click(&list, list.item(i));
        QVERIFY(list.selectedItems().isEmpty());
    }
    click(&list, list.item(2));
    QCOMPARE(list.selectedItems(), QList<QListWidgetItem *>{list.item(2)});
    QVERIFY(list.item(2)->toolTip().isEmpty());

    // Nor are they picked from the keyboard: the arrows pass over them.
    list.setFocus();
    // The keys start from row 2. Below it rows 3 and 4 are both greyed, so the Down keys have
    // nothing to pick; going up, row 1 is passed over and row 0 is the end, where further Up keys
    // change nothing.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}) {
        QTest::keyClick(&list, key);
        for (QListWidgetItem *picked : list.selectedItems())
            QVERIFY2(pickable(picked), qPrintable(picked->text()));
    }
    QCOMPARE(list.selectedItems(), QList<QListWidgetItem *>{list.item(0)});
}

// A settings file handed over at the start is weighed once the check has ended: a format the
// converter cannot write is refused in one message, and nothing of the file is applied.
void tst_FormatMarks::settingsAtTheStartWaitForTheCheck()
{
    const QString gate = m_dir->filePath(u"gate"_s);
    m_environment->set("FAKECONVERT_WAIT_FOR", QFile::encodeName(gate));
    m_environment->set("FAKECONVERT_REFUSE", "PS");
    const QString settings = m_dir->filePath(u"print.pictomill"_s);
    QFile file(settings);
    QVERIFY(
        file.open(QIODevice::WriteOnly)
        && file.write(R"({"pictomill settings": 1, "operations": [{"row": "-flip"}], "save format": "PS"})")
               > 0);
    file.close();
    qint16 flag = 0;
    HostApp->Crv_SendFormObject(&Form1::instance(), flag);
    Form1 &form = Form1::instance();
    // Begun through the window and not by startProgram(), so that the window can hold the settings
    // file back until the check ends.
    form.askConverterInBackground();
    ModalScript message({ModalScript::press(QMessageBox::Ok)});
    // The gate is closed at this point, so the check cannot have ended and the file has to wait.
    // The script already exists, ready for the message that comes later from the event loop.
    MainWindow::openSettingsFile(settings);

    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    QTRY_COMPARE_WITH_TIMEOUT(message.seen().size(), 1, 30000);
    QVERIFY2(message.texts().value(0).contains(u"PS cannot be written"_s),
             qPrintable(message.texts().value(0)));
    // Empty because no format was ever picked, neither by the test nor by the refused file.
    QCOMPARE(form.saveFormat(), QString());
    QCOMPARE(row(ui(form).List1, u"-flip"_s)->checkState(), Qt::Unchecked);
}

QTEST_MAIN(tst_FormatMarks)
#include "tst_formatmarks.moc"
