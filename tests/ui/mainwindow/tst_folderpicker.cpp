/*
 * Drives BrowseForFolder through its real folder dialog and checks what comes back. The call
 * returns only once the dialog has closed, so each test first hands a ModalScript the action that
 * will answer the dialog, then calls BrowseForFolder and checks the result. Before each test,
 * init() lays out a new temporary folder holding photos/raw, and the paths used are built from it.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/modalscript.h"
#include "ui/mainwindow/folderpicker.h"

using namespace Qt::StringLiterals;

class tst_FolderPicker : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cancelGivesEmptyText_data();
    void cancelGivesEmptyText();
    void opensModalOverTheOwnerWithTheTitle();
    void existingInitialFolderIsPreselected_data();
    void existingInitialFolderIsPreselected();
    void chosenFolderIsReturned();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QWidget m_owner;
};

void tst_FolderPicker::init()
{
    // Runs before every test function and every data row; the assignment deletes the previous
    // folder with its contents, so nothing carries over.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(u"photos/raw"_s));
}

namespace {

// Clicks a standard button of the open file dialog, which ends the BrowseForFolder call waiting on
// it. The button is looked up among the dialog's child widgets, so this needs the dialog Qt draws
// itself.
void press(QWidget *modal, QDialogButtonBox::StandardButton which)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    QPushButton *button = dialog->findChild<QDialogButtonBox *>()->button(which);
    // The dialog reads its folders in the background and enables "Open" only once it knows
    // the selected one exists; under load that can take a while.
    if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 30000)) {
        dialog->reject(); // fail here rather than wait for the test's time limit
        QFAIL("the dialog's button is disabled");
    }
    button->click();
}

} // namespace

void tst_FolderPicker::cancelGivesEmptyText_data()
{
    QTest::addColumn<QString>("initial");
    QTest::newRow("no initial folder") << QString();
    QTest::newRow("existing folder") << u"photos"_s;
    QTest::newRow("missing folder") << u"missing"_s;
}

void tst_FolderPicker::cancelGivesEmptyText()
{
    QFETCH(QString, initial);
    ModalScript modals({[](QWidget *modal) { press(modal, QDialogButtonBox::Cancel); }});
    // An empty name must stay an empty path: filePath() would turn it into the temporary folder,
    // which exists, and the "no initial folder" row would test something else.
    const QString initialPath = initial.isEmpty() ? QString() : m_dir->filePath(initial);
    const QString chosen = BrowseForFolder(&m_owner, u"Select directory"_s, initialPath);
    QVERIFY(chosen.isEmpty());
}

void tst_FolderPicker::opensModalOverTheOwnerWithTheTitle()
{
    QString title;
    // The starting values are ones the checks below reject, so the test also fails if the script
    // never ran.
    QWidget *parent = nullptr;
    bool foldersOnly = false;
    bool modal = false;
    ModalScript modals({[&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        title = dialog->windowTitle();
        parent = dialog->parentWidget();
        foldersOnly =
            dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
        modal = dialog->isModal();
        press(widget, QDialogButtonBox::Cancel);
    }});
    BrowseForFolder(&m_owner, u"Select directory"_s, QString());
    QCOMPARE(title, u"Select directory"_s);
    QCOMPARE(parent, &m_owner);
    QVERIFY(foldersOnly);
    QVERIFY(modal);
}

void tst_FolderPicker::existingInitialFolderIsPreselected_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << u"photos"_s << u"photos"_s;
    // The slash goes, the last folder stays: "photos/raw/" must come back as "photos/raw", not as
    // "photos/raw/" or "photos".
    QTest::newRow("trailing slash") << u"photos/raw/"_s << u"photos/raw"_s;
}

void tst_FolderPicker::existingInitialFolderIsPreselected()
{
    QFETCH(QString, initial);
    QFETCH(QString, expected);
    // Open is pressed with nothing picked, so the result can only come from the initial folder.
    ModalScript modals({[](QWidget *modal) { press(modal, QDialogButtonBox::Open); }});
    const QString chosen = BrowseForFolder(&m_owner, u"Select directory"_s, m_dir->filePath(initial));
    QCOMPARE(chosen, m_dir->filePath(expected));
    QVERIFY(!chosen.contains(QChar(u'\0')));
}

void tst_FolderPicker::chosenFolderIsReturned()
{
    const QString other = m_dir->filePath(u"photos/raw"_s);
    ModalScript modals({[&](QWidget *modal) {
        // selectFile() leaves the name box alone while it has the focus, which the dialog
        // gives it at some moment after it shows; as a click into the folder list would.
        auto *name = modal->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        name->clearFocus();
        static_cast<QFileDialog *>(modal)->selectFile(other);
        press(modal, QDialogButtonBox::Open);
    }});
    // Starts in photos while the script picks photos/raw, so handing back the initial folder would
    // fail.
    QCOMPARE(BrowseForFolder(&m_owner, u"Select directory"_s, m_dir->filePath(u"photos"_s)), other);
}

QTEST_MAIN(tst_FolderPicker)
#include "tst_folderpicker.moc"
