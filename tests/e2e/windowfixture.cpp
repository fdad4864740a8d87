/*
 * Puts the application's window through its paces as a user would: sets up folders and
 * environment, loads the window through Main(), then works its controls mostly with simulated
 * clicks and keys. A recording host has to be registered before openWindow(), as Main() looks it
 * up. openWindow() sets m_form, which the helpers below it reach the controls through until
 * closeWindow() clears it. The helpers check themselves with QVERIFY and QCOMPARE; a failed check
 * returns from the helper alone, so the calling test runs on with the failure recorded.
 */
#include "windowfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include "app/startup.h"
#include "host/host.h"
#include "support/formcontrols.h"
#include "support/recordinghost.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"

bool isConvertersNote(const QString &line)
{
    static const QRegularExpression note(QStringLiteral("memory limits are not known|cores run a converter"));
    return line.contains(note);
}

QVariantList printedLines(const RecordingHost &host)
{
    QVariantList lines = host.firstArguments(QStringLiteral("crv_printerror"));
    lines.removeIf([](const QVariant &line) { return isConvertersNote(line.toString()); });
    return lines;
}

void WindowFixture::registerRecordingHost(const std::function<void(RecordingHost &)> &configure)
{
    // The factory runs later, when a host is asked for, so it holds its own copy of configure: the
    // default argument is a temporary that is gone once this call ends.
    registerHostClass(QStringLiteral("Corvane.Corvane_Class"), [configure] {
        auto host = std::make_unique<RecordingHost>();
        // Set before configure runs, so a test can put its own handler in place of this one.
        host->onSendFormObject = [](QWidget *form, qint16 &) { form->show(); };
        if (configure)
            configure(*host);
        return host;
    });
}

void WindowFixture::openWindow()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid() && m_scratch->isValid());
    for (const char *folder : {"in", "out", "tmp"})
        QVERIFY(QDir(m_root->path()).mkdir(QString::fromLatin1(folder)));
    m_tools = std::make_unique<ImageTools>(m_scratch->path());
    m_environment = std::make_unique<ScopedEnvironment>();
    // The run's temporary files (the converter's, the stand-in names) land where the test
    // sees them, and must be gone when the run ends.
    m_environment->set("TMPDIR", QFile::encodeName(m_root->filePath(QStringLiteral("tmp"))));
    // Read before setCurrent() changes it, for closeWindow() to go back to.
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root->path()));

    Main();
    m_form = &Form1::instance();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void WindowFixture::closeWindow()
{
    Form1::unload();
    m_form = nullptr;
    releaseHostApp();
    QDir::setCurrent(m_savedCurrent);
    m_environment.reset();
}

QString WindowFixture::inFolder(const QString &folder, const QString &name) const
{
    return m_root->filePath(name.isEmpty() ? folder : folder + u'/' + name);
}

void WindowFixture::selectFiles(const QStringList &names)
{
    FileListBox *list = ui(m_form).file1;
    for (const QString &name : names) {
        const int row = int(list->names().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = list->model()->index(row, 0);
        // The click goes to a point in the viewport, so the row must be scrolled into view first.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(index).center());
        QVERIFY(list->isSelected(row));
    }
}

void WindowFixture::openFolder(const QString &folder)
{
    ui(m_form).Text1->setText(folder);
    QCOMPARE(ui(m_form).file1->path(), folder);
}

// With the keyboard, as a user does: the row made current, then Space.
void WindowFixture::checkOperation(const QString &text)
{
    QListWidget *list = ui(m_form).List1;
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->setFocus();
    // NoUpdate moves the current row without touching the selection, leaving Space as the one
    // action on the row.
    list->setCurrentItem(found.first(), QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Space);
}

void WindowFixture::pickFormat(const QString &format)
{
    QListWidget *list = ui(m_form).List2;
    const QList<QListWidgetItem *> found = list->findItems(format, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{found.first()});
}

void WindowFixture::useDestination(const QString &folder)
{
    // A click toggles the box, so one that is already checked is left alone.
    if (!ui(m_form).Check1->isChecked())
        QTest::mouseClick(ui(m_form).Check1, Qt::LeftButton);
    QVERIFY(ui(m_form).Check1->isChecked());
    // keyClicks() types into whatever text is there, so the old folder has to go first.
    ui(m_form).Text2->clear();
    QTest::keyClicks(ui(m_form).Text2, folder);
    QCOMPARE(ui(m_form).Text2->text(), folder);
}
