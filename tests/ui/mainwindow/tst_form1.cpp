#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <QUrl>

#include "engine/commands/functionargs.h"
#include "engine/listing/startpaths.h"
#include "engine/listing/wildcard.h"
#include "host/embeddedhost.h"
#include "host/host.h"
#include "host/hostwindow.h"
#include "support/environment.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"
#include "ui/controls/band.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/focusorder.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/handedovercheck.h"

using namespace Qt::StringLiterals;

class tst_Form1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void windowAsDesigned();
    void maximisedWindowShowsEveryRow();
    void listRowsAsDesigned();
    void nameBoxShowsItsWholeTemplate();
    void formatRowsKeepTheirTexts();
    void loadEndState();

    void treeSelectionListsTheFolder();
    void treeItemThatIsNoFolderChangesNothing();
    void treeSelectionOfTheNamedFolderStillPointsTheList();
    void typingAPathFollowsEachReadablePrefix();
    void homeFolderIsExpanded();
    void vanishedFolderMovesNothing();

    void typingAWildcardSetsThePatternAfterEachEdit();
    void keyPressComesBeforeTheCharacter();
    void enterAppliesTheTextAgain();
    void pickingARowAppliesIt();
    void allImagesListsOnlyImages();
    void keysThatTypeNothingKeepTheSelection();

    void tabFollowsTheFocusOrder();
    void darkPaletteKeepsCheckBoxesInSight_data();
    void darkPaletteKeepsCheckBoxesInSight();
    void mnemonicsAreDistinct();
    void helpNamesTheHostsConsole();
    void handedOverFilesAreSelected();
    void destinationInsideTheTreeIsLeftOut();
    void treeReadAgainKeepsItsSelection();
    void manyHandedOverFilesAreSelectedAtOnce();
    void droppedFilesAreSelected();
    void pathsNotUsedAreReported();
    void filesTurnedDownLaterAreDeselected();

    void operationChecksReachTheCheckHandlerRow();
    void operationRowsExplainThemselves_data();
    void operationRowsExplainThemselves();
    void captionTogglesTheCheckBox();
    void operationRowTextTicksTheRow();
    void settingsChangedHandsOverTheWholeValue();
    void helpShowsItsMessage();
    void browseCancelledLeavesTheDestination();
    void browseChosenReplacesTheDestination();
    void closeUnloadsTheWindow();

private:
    QString touch(const QString &name);
    int operationRow(const QString &text) const;
    QStringList patternsFromKeyPresses(const QString &typed);
    void pickFromList(QComboBox *box, int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
    Form1 *m_form = nullptr;
};

void tst_Form1::initTestCase()
{
    setHostApp(std::make_unique<EmbeddedHost>());
}

void tst_Form1::cleanupTestCase()
{
    releaseHostApp();
}

void tst_Form1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    for (const char *name : {"a.tga", "b.PNG", "c.png", "readme", ".hidden"})
        touch(QString::fromUtf8(name));
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
    touch(u"sub/x.png"_s);
    touch(u"sub/y.bmp"_s);

    m_form = &Form1::instance();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void tst_Form1::cleanup()
{
    Form1::unload();
    QVERIFY(!Form1::isLoaded());
    QDir::setCurrent(m_savedCurrent);
}

int tst_Form1::operationRow(const QString &text) const
{
    const QList<QListWidgetItem *> found = ui(m_form).List1->findItems(text, Qt::MatchExactly);
    if (found.size() != 1)
        qFatal("no operation row %s", qPrintable(text));
    return ui(m_form).List1->row(found.first());
}

QString tst_Form1::touch(const QString &name)
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create a test file");
    return file.fileName();
}

void tst_Form1::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // pixels; an empty size for labels sized to their caption
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");

    const auto row = [](const char *name, QRect place, double points, const char *caption = "",
                        const char *toolTip = "") {
        QTest::newRow(name) << QString::fromUtf8(name) << place << points << QString::fromUtf8(caption)
                            << QString::fromUtf8(toolTip);
    };
    row("Dir1", {4, 4, 224, 317}, 9, "", "The folders: pick the one whose files to list.");
    row("file1", {228, 4, 229, 317}, 9, "",
        "Use CTRL or Shift to multiple select images to convert or process.");
    row("Label3", {462, 4, 173, 19}, 9.75, "Apply these functions",
        "Apply all selected functions to the selected files.");
    row("List1", {464, 24, 241, 155}, 9, "", "Apply all selected functions to the selected files.");
    row("Label4", {464, 200, 173, 19}, 9.75, "Save format", "Save all files in the selected format.");
    row("List2", {464, 218, 241, 137}, 9, "", "Save all files in the selected format.");
    const char *folder = "The folder whose files are listed: type its path, or pick it in the tree.";
    const char *wildcard =
        "List only the files whose names match, such as *.png; several patterns are separated by blanks "
        "or \";\" (*.jpg *.jpeg). Enter reads the folder again.";
    const char *destination =
        "Save the converted files in the destination folder instead of beside the originals.";
    row("Label2", {8, 338, 0, 0}, 9, "&Folder", folder);
    row("Text1", {66, 334, 390, 21}, 9.75, "", folder);
    row("Label1", {8, 362, 0, 0}, 9, "&Wildcard", wildcard);
    row("Pattern1", {66, 358, 90, 24}, 9.75, "", wildcard);
    row("Label6", {668, 368, 0, 0}, 8.25, "Help", "Where to see what the converter is told (F1).");
    row("Check1", {8, 402, 14, 14}, 8.25, "Check1", destination);
    row("Label5", {28, 402, 0, 0}, 8.25, "Use &dest folder", destination);
    row("Text2", {124, 398, 496, 21}, 8.25, "", "The folder the converted files are saved in.");
    row("zq_button3", {622, 398, 83, 21}, 9.75, "&Browse...", "Choose the destination folder.");
    row("Shape1", {0, 434, 715, 31}, 8.25);
    row("zq_button1", {4, 438, 83, 23}, 9.75, "&Process", "Process all of the selected files.");
    row("Image1", {264, 438, 35, 19}, 8.25);
    row("zq_button2", {628, 438, 83, 23}, 9.75, "&Close", "Close Pictomill.");
    row("zq_button4", {91, 438, 83, 23}, 9.75, "&Stop", "Stop the run: no file is left half written (Esc).");
    const QByteArray cores = u"Use &all %1 cores"_s.arg(QThread::idealThreadCount()).toUtf8();
    row("zq_button5", {178, 438, 83, 23}, 9.75, "&Last run...",
        "What the last run did: re-run its failures or save it as a script.");
    row("zq_button6", {265, 438, 83, 23}, 9.75, "Pre&view...",
        "Look first: the current selected file before and after, rendered by the run's own command.");
    row("Check2", {352, 442, 120, 15}, 8.25, cores.constData(),
        "Run one converter per core; fewer when memory is short.");
    row("Check3", {164, 362, 104, 15}, 8.25, "&Thumbnails",
        "Show a small picture of each file before its name; only the files in view are read.");
}

void tst_Form1::controlsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(double, points);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);

    auto *control = m_form->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control);
    QCOMPARE(control->pos(), place.topLeft());
    if (place.isEmpty()) {
        // Sized to the caption: wide enough to show it whole, its mnemonic mark aside.
        QVERIFY(control->width() >= control->fontMetrics().horizontalAdvance(QString(caption).remove(u'&')));
    } else {
        QCOMPARE(control->size(), place.size());
    }
    QCOMPARE(control->font().family(), u"Arial"_s);
    QCOMPARE(control->font().pointSizeF(), points);
    QCOMPARE(control->toolTip(), toolTip);
    if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), caption);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QCOMPARE(button->text(), caption);
}

void tst_Form1::windowAsDesigned()
{
    QCOMPARE(m_form->objectName(), u"Form1"_s);
    QCOMPARE(m_form->windowTitle(), u"Pictomill"_s);
    QCOMPARE(m_form->size(), QSize(715, 465));
    QCOMPARE(m_form->minimumSize(), QSize(715, 465)); // the smallest; it may grow
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(!(flags
              & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                 | Qt::WindowSystemMenuHint)));
    QVERIFY(ui(m_form).Image1->isHidden());
    QVERIFY(!ui(m_form).zq_button4->isEnabled()); // until a run starts
    QVERIFY(ui(m_form).Check2->isChecked());      // every core, unless the user unticks it
    QVERIFY(!ui(m_form).Check3->isChecked() && !ui(m_form).file1->showsThumbnails()); // the names alone
}

// A full-HD screen's window: every operation and format in sight, the buttons as designed in
// their order along the bottom, the lists and the console larger, no two controls overlapping.
void tst_Form1::maximisedWindowShowsEveryRow()
{
    qint16 flag = 0;
    HostApp->Crv_SendFormObject(m_form, flag);
    QWidget *window = m_form->window();
    QVERIFY(window != m_form);
    const QList<QWidget *> buttons{ui(m_form).zq_button1, ui(m_form).zq_button4, ui(m_form).zq_button5,
                                   ui(m_form).zq_button6, ui(m_form).zq_button2};
    QList<QRect> designed;
    for (QWidget *button : buttons)
        designed << button->geometry();
    QList<QWidget *> controls;
    for (QWidget *control : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control->isVisible() && control != ui(m_form).Shape1)
            controls << control;
    // Pairs that touch by design (a label's last pixel row on its list) may go on touching.
    QSet<std::pair<QWidget *, QWidget *>> touching;
    for (QWidget *control : controls)
        for (QWidget *other : controls)
            if (control->geometry().intersects(other->geometry()))
                touching.insert({control, other});
    window->resize(1920, 1040);
    QTRY_VERIFY(m_form->width() > 1800 && m_form->height() > 600);

    for (QListWidget *list : {ui(m_form).List1, ui(m_form).List2}) {
        QTRY_COMPARE(list->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < list->count(); ++row)
            QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(list->item(row))),
                     qPrintable(list->item(row)->text()));
    }
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->size(), designed[i].size());
        QCOMPARE(buttons[i]->y(), designed[i].y() + m_form->height() - 465);
        if (i > 0)
            QVERIFY(buttons[i]->x() > buttons[i - 1]->x());
    }
    QCOMPARE(ui(m_form).zq_button2->geometry().right(),
             m_form->width() - 1 - (715 - 1 - designed.last().right()));
    QVERIFY(window->findChild<QPlainTextEdit *>()->height() > 130 + 50);

    const QList<QWidget *> onTheBand{ui(m_form).zq_button1, ui(m_form).zq_button2, ui(m_form).zq_button4,
                                     ui(m_form).zq_button5, ui(m_form).zq_button6, ui(m_form).Check2};
    for (QWidget *control : controls) {
        QVERIFY2(m_form->rect().contains(control->geometry()), qPrintable(control->objectName()));
        if (onTheBand.contains(control))
            QVERIFY(ui(m_form).Shape1->geometry().contains(control->geometry()));
        for (QWidget *other : controls)
            QVERIFY2(touching.contains(std::pair(control, other))
                         || !control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + u" overlaps "_s + other->objectName()));
    }
}

// Where the line edit draws the text's first character with its cursor at the end, as after a
// row is picked: at the start only when nothing is scrolled out of sight.
static int textStartWithCursorAtEnd(QLineEdit *edit)
{
    edit->setCursorPosition(int(edit->text().size()));
    edit->grab(); // the scroll is worked out as it paints
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x()
           - edit->fontMetrics().horizontalAdvance(edit->text());
}

void tst_Form1::nameBoxShowsItsWholeTemplate()
{
    QComboBox *box = ui(m_form).Combo1;
    QLineEdit *edit = box->lineEdit();
    QCOMPARE(edit->text(), u"{name}.{FORMAT}"_s);
    const int endStart = textStartWithCursorAtEnd(edit);
    edit->setCursorPosition(0);
    edit->grab();
    QVERIFY2(qAbs(endStart - edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x()) <= 1,
             "the template does not fit its box");
    QVERIFY(box->geometry().right() < ui(m_form).zq_button2->geometry().left());
    QVERIFY(box->geometry().left() > ui(m_form).Check2->geometry().right());

    // A longer template, opened or picked while the box is not being edited, shows its start.
    box->setCurrentText(u"{folder}_{base}-{counter:4}_web.{ext}"_s);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->cursorPosition(), 0);
    box->setCurrentIndex(3);
    QCOMPARE(edit->cursorPosition(), 0);
}

void tst_Form1::listRowsAsDesigned()
{
    // The designed rows in their order, the photo rows in their alphabetical places.
    const QStringList designed{
        u"-antialias"_s,   u"-blur"_s,     u"-charcoal"_s,  u"-colors"_s,   u"-comment"_s,    u"-contrast"_s,
        u"-density"_s,     u"-depth"_s,    u"-despeckle"_s, u"-dither"_s,   u"-edge"_s,       u"-emboss"_s,
        u"-enhance"_s,     u"-equalize"_s, u"-flip"_s,      u"-flop"_s,     u"-fuzz"_s,       u"-gamma"_s,
        u"-gaussian"_s,    u"-implode"_s,  u"-median"_s,    u"-modulate"_s, u"-monochrome"_s, u"-negate"_s,
        u"-noise"_s,       u"-paint"_s,    u"-quality"_s,   u"-raise"_s,    u"-rotate"_s,     u"-sample"_s,
        u"-scale"_s,       u"-shade"_s,    u"-sharpen"_s,   u"-solarize"_s, u"-swirl"_s,      u"-threshold"_s,
        u"-transparent"_s, u"-wave"_s};
    const QStringList added{u"-auto-orient"_s, u"-define"_s, u"-extent"_s,
                            u"-profile"_s,     u"-resize"_s, u"-strip"_s};
    QStringList rows;
    for (int row = 0; row < ui(m_form).List1->count(); ++row) {
        QVERIFY(ui(m_form).List1->item(row)->flags() & Qt::ItemIsUserCheckable);
        rows << ui(m_form).List1->item(row)->text();
    }
    QStringList sorted = rows;
    sorted.sort();
    QCOMPARE(rows, sorted);
    QStringList withoutAdded = rows;
    for (const QString &row : added)
        QCOMPARE(withoutAdded.removeAll(row), 1);
    QCOMPARE(withoutAdded, designed);

    QCOMPARE(ui(m_form).List2->count(), 74);
    QCOMPARE(ui(m_form).List2->item(0)->text(), u"ART"_s);
    QCOMPARE(ui(m_form).List2->item(73)->text(), u"YUV"_s);
    // The modern formats stand in their alphabetical places.
    for (const auto &[row, format] : {std::pair{1, u"AVIF"_s}, {21, u"HEIC"_s}, {68, u"WEBP"_s}}) {
        QCOMPARE(ui(m_form).List2->item(row)->text(), format);
        QVERIFY(ui(m_form).List2->item(row - 1)->text() < format);
        QVERIFY(format < ui(m_form).List2->item(row + 1)->text());
    }
    QCOMPARE(ui(m_form).List2->selectionMode(), QAbstractItemView::SingleSelection);

    QStringList wildcards;
    for (int row = 0; row < ui(m_form).Pattern1->count(); ++row)
        wildcards.append(ui(m_form).Pattern1->itemText(row));
    // The designed rows keep their places; every image and the modern formats follow.
    QCOMPARE(wildcards,
             (QStringList{u"*.tga"_s, u"*.bmp"_s, u"*.jpg"_s, u"*.png"_s, u"*.psd"_s, u"*.tif"_s, u"*.*"_s,
                          u"All images"_s, u"*.jpeg"_s, u"*.gif"_s, u"*.webp"_s, u"*.heic"_s, u"*.avif"_s}));
    QCOMPARE(ui(m_form).Pattern1->maxVisibleItems(), ui(m_form).Pattern1->count());

    // Columns fill from top to bottom and scroll sideways.
    for (QListWidget *list : {ui(m_form).List1, ui(m_form).List2}) {
        QCOMPARE(list->flow(), QListView::TopToBottom);
        QVERIFY(list->isWrapping());
    }
    QCOMPARE(ui(m_form).List1->gridSize().width(), ui(m_form).List1->viewport()->width() / 2);
    QCOMPARE(ui(m_form).List2->gridSize().width(), ui(m_form).List2->viewport()->width() / 3);
}

void tst_Form1::formatRowsKeepTheirTexts()
{
    QListWidget *list = ui(m_form).List2;
    QCOMPARE(list->item(48)->text(), u"RW"_s);
    QCOMPARE(list->item(50)->text(), u"RW"_s);
    QCOMPARE(list->item(61)->text(), u"TIFF "_s);

    for (int row : {48, 50, 61}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().constFirst()->text(), list->item(row)->text());
    }
}

void tst_Form1::loadEndState()
{
    QVERIFY(Form1::isLoaded());
    QCOMPARE(ui(m_form).Text1->text(), m_dir->path());
    QCOMPARE(ui(m_form).Pattern1->currentText(), u"*.*"_s);
    QCOMPARE(ui(m_form).Pattern1->currentIndex(), 6);
    QCOMPARE(ui(m_form).file1->path(), m_dir->path());
    QCOMPARE(ui(m_form).file1->pattern(), u"*.*"_s);
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"a.tga"_s, u"b.PNG"_s, u"c.png"_s, u"readme"_s}));
    for (int row = 0; row < ui(m_form).file1->count(); ++row)
        QVERIFY(!ui(m_form).file1->isSelected(row));
    for (int row = 0; row < ui(m_form).List1->count(); ++row)
        QCOMPARE(ui(m_form).List1->item(row)->checkState(), Qt::Unchecked);
    QVERIFY(ui(m_form).List2->selectedItems().isEmpty());
    QVERIFY(ui(m_form).Text2->text().isEmpty());
    QVERIFY(!ui(m_form).Check1->isChecked());
    QCOMPARE(QApplication::focusWidget(), ui(m_form).file1);

    QCOMPARE(FunctionArgs.size(), ui(m_form).List1->count() + 1);
    for (const OperationArgument &slot : std::as_const(FunctionArgs))
        QVERIFY(slot.text.isEmpty() && slot.arguments.isEmpty());

    // The tree is open down to the current directory, the folder listed, and selects it.
    const QModelIndex start = ui(m_form).Dir1Folders->index(m_dir->path());
    for (QModelIndex up = start.parent(); up.isValid(); up = up.parent())
        QVERIFY(ui(m_form).Dir1->isExpanded(up));
    QCOMPARE(ui(m_form).Dir1->selectionModel()->selectedIndexes(), QModelIndexList{start});
}

void tst_Form1::treeSelectionListsTheFolder()
{
    ui(m_form).Pattern1->setCurrentIndex(3); // "*.png"
    const QString sub = m_dir->filePath(u"sub"_s);
    ui(m_form).Dir1->setCurrentIndex(ui(m_form).Dir1Folders->index(sub));
    QCOMPARE(ui(m_form).Text1->text(), sub);
    QCOMPARE(ui(m_form).file1->path(), sub);
    QCOMPARE(ui(m_form).file1->names(), QStringList{u"x.png"_s});
}

void tst_Form1::treeItemThatIsNoFolderChangesNothing()
{
    const QString gone = m_dir->filePath(u"gone"_s);
    QVERIFY(QDir().mkdir(gone));
    const QModelIndex item = ui(m_form).Dir1Folders->index(gone);
    QVERIFY(item.isValid());
    QVERIFY(QDir().rmdir(gone));

    ui(m_form).Dir1->setCurrentIndex(item);
    QCOMPARE(ui(m_form).Text1->text(), m_dir->path());
    QCOMPARE(ui(m_form).file1->path(), m_dir->path());

    m_form->Dir1_SelChanged({}, {}, 0); // an item with no path at all
    QCOMPARE(ui(m_form).Text1->text(), m_dir->path());
}

void tst_Form1::treeSelectionOfTheNamedFolderStillPointsTheList()
{
    // The folder box names a folder that did not exist when it was typed...
    const QString later = m_dir->filePath(u"later"_s);
    ui(m_form).Text1->setText(later);
    QCOMPARE(ui(m_form).file1->count(), 0);
    // ...and exists by the time the tree selects it: the text stays, the list moves.
    QVERIFY(QDir().mkdir(later));
    touch(u"later/z.png"_s);
    ui(m_form).Dir1->setCurrentIndex(ui(m_form).Dir1Folders->index(later));
    QCOMPARE(ui(m_form).Text1->text(), later);
    QCOMPARE(ui(m_form).file1->path(), later);
    QCOMPARE(ui(m_form).file1->names(), QStringList{u"z.png"_s});
}

// Each prefix typed that names a folder lists it and moves the tree there; one that names none
// empties the list and says why in its place.
void tst_Form1::typingAPathFollowsEachReadablePrefix()
{
    const QString target = m_dir->filePath(u"sub/xyz"_s);
    ui(m_form).Text1->clear();
    ui(m_form).Text1->setFocus();
    const QLabel *notice = ui(m_form).file1->viewport()->findChild<QLabel *>();
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), u"No folder \"\": it does not exist."_s);

    for (int i = 0; i < target.size(); ++i) {
        QTest::keyClick(ui(m_form).Text1, target.at(i).toLatin1());
        const QString prefix = target.left(i + 1);
        if (QFileInfo(prefix).isDir()) {
            QCOMPARE(ui(m_form).file1->path(), QDir::cleanPath(prefix));
            QVERIFY(notice->isHidden());
        } else {
            QCOMPARE(ui(m_form).file1->count(), 0);
            QCOMPARE(notice->text(), u"No folder \"%1\": it does not exist."_s.arg(prefix));
        }
    }
    QCOMPARE(ui(m_form).Text1->text(), target);
    QCOMPARE(ui(m_form).file1->count(), 0);
    // The tree is where the last folder listed was.
    QCOMPARE(ui(m_form).Dir1->selectionModel()->selectedIndexes(),
             QModelIndexList{ui(m_form).Dir1Folders->index(m_dir->filePath(u"sub"_s))});
}

// "~" stands for the home folder: the list and the run's paths use it, the box keeps the text.
void tst_Form1::homeFolderIsExpanded()
{
    ScopedEnvironment home;
    home.set("HOME", QFile::encodeName(m_dir->path()));
    ui(m_form).Text1->setText(u"~/sub"_s);
    QCOMPARE(ui(m_form).Text1->text(), u"~/sub"_s);
    QCOMPARE(ui(m_form).file1->path(), m_dir->filePath(u"sub"_s));
    QCOMPARE(m_form->sourceFolder(), m_dir->filePath(u"sub"_s));
    QCOMPARE(m_form->settings().conversion().sourceFolder, m_dir->filePath(u"sub"_s));
    ui(m_form).Text1->setText(u"~"_s);
    QCOMPARE(ui(m_form).file1->path(), m_dir->path());
}

// A shown folder deleted from outside empties the list with the reason; the folder box and the
// tree stay on it, even as the tree drops its row.
void tst_Form1::vanishedFolderMovesNothing()
{
    const QString sub = m_dir->filePath(u"sub"_s);
    QVERIFY(QDir(m_dir->path()).mkdir(u"beside"_s));
    ui(m_form).Text1->setText(sub);
    ui(m_form).file1->setSelected(0, true);
    QTRY_VERIFY(ui(m_form).Dir1Folders->index(sub).isValid());
    QVERIFY(QDir(sub).removeRecursively());

    const QLabel *notice = ui(m_form).file1->viewport()->findChild<QLabel *>();
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->text(), u"No folder \"%1\": it does not exist."_s.arg(sub));
    QCOMPARE(ui(m_form).file1->count(), 0);
    QTRY_VERIFY(!ui(m_form).Dir1Folders->index(sub).isValid()); // the tree has seen it go
    QCOMPARE(ui(m_form).Text1->text(), sub);
    QCOMPARE(ui(m_form).file1->path(), sub);
    QTRY_COMPARE(ui(m_form).Dir1->selectionModel()->selectedIndexes(), QModelIndexList());
}

// The file list's pattern after each typed key, with the handling of text edits held off, so
// that only the key press handler has set it.
QStringList tst_Form1::patternsFromKeyPresses(const QString &typed)
{
    QSignalBlocker noEdits(ui(m_form).Pattern1->lineEdit());
    ui(m_form).Pattern1->setFocus();
    QStringList seen;
    for (const QChar key : typed) {
        QTest::keyClicks(ui(m_form).Pattern1, QString(key));
        seen.append(ui(m_form).file1->pattern());
    }
    return seen;
}

void tst_Form1::typingAWildcardSetsThePatternAfterEachEdit()
{
    const int rows = ui(m_form).Pattern1->count();
    ui(m_form).Pattern1->clearEditText();
    ui(m_form).Pattern1->setFocus();
    QStringList patterns;
    for (const QString &key : {u"*"_s, u"."_s, u"p"_s, u"n"_s, u"g"_s}) {
        QTest::keyClicks(ui(m_form).Pattern1, key);
        patterns.append(ui(m_form).file1->pattern());
        if (key == u".")
            QCOMPARE(ui(m_form).file1->names(), QStringList{u"readme"_s}); // "*." : names without a dot
    }
    QCOMPARE(patterns, (QStringList{u"*"_s, u"*."_s, u"*.p"_s, u"*.pn"_s, u"*.png"_s}));
    QCOMPARE(ui(m_form).Pattern1->count(), rows); // nothing typed becomes a row
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"b.PNG"_s, u"c.png"_s}));
}

void tst_Form1::keyPressComesBeforeTheCharacter()
{
    ui(m_form).Pattern1->clearEditText();
    // The key press sets the pattern from the text as it was before the key.
    QCOMPARE(patternsFromKeyPresses(u"*.png"_s), (QStringList{u""_s, u"*"_s, u"*."_s, u"*.p"_s, u"*.pn"_s}));
    QCOMPARE(ui(m_form).Pattern1->currentText(), u"*.png"_s);
}

void tst_Form1::enterAppliesTheTextAgain()
{
    const int rows = ui(m_form).Pattern1->count();
    ui(m_form).Pattern1->clearEditText();
    ui(m_form).Pattern1->setFocus();
    QTest::keyClicks(ui(m_form).Pattern1, u"*.png"_s);
    touch(u"d.png"_s);
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"b.PNG"_s, u"c.png"_s}));
    QTest::keyClick(ui(m_form).Pattern1, Qt::Key_Return);
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"b.PNG"_s, u"c.png"_s, u"d.png"_s}));
    QCOMPARE(ui(m_form).Pattern1->count(), rows);
}

void tst_Form1::pickingARowAppliesIt()
{
    QComboBox *box = ui(m_form).Pattern1;
    box->setCurrentIndex(0); // by code
    QCOMPARE(ui(m_form).file1->pattern(), u"*.tga"_s);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down); // the next row, by the user
    QCOMPARE(ui(m_form).file1->pattern(), u"*.bmp"_s);

    // The user edits the text, then picks the row that is still current from the list.
    QTest::keyClicks(box, u"x"_s);
    QCOMPARE(ui(m_form).file1->pattern(), u"*.bmpx"_s);
    QCOMPARE(box->currentIndex(), 1);
    pickFromList(box, 1);
    QCOMPARE(box->currentText(), u"*.bmp"_s);
    QCOMPARE(ui(m_form).file1->pattern(), u"*.bmp"_s);
    pickFromList(box, 3);
    QCOMPARE(ui(m_form).file1->pattern(), u"*.png"_s);
}

// A camera's folder: the images and their sidecars, and a note. "All images" lists the images,
// first by the common extensions, then by what the converter here says it reads.
void tst_Form1::allImagesListsOnlyImages()
{
    QVERIFY(QDir(m_dir->path()).mkdir(u"camera"_s));
    for (const char *name : {"a.jpg", "a.xmp", "b.webp", "c.PGM", "notes.txt"})
        touch(u"camera/"_s + QString::fromLatin1(name));
    ui(m_form).Text1->setText(m_dir->filePath(u"camera"_s));
    QComboBox *box = ui(m_form).Pattern1;
    const int row = box->findText(u"All images"_s);
    pickFromList(box, row);
    QCOMPARE(box->currentText(), u"All images"_s);
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"a.jpg"_s, u"b.webp"_s}));
    QVERIFY(box->itemData(row, Qt::ToolTipRole).toString().contains(u"jpeg"_s));

    m_form->askConverterInBackground();
    QTRY_COMPARE_WITH_TIMEOUT(ui(m_form).file1->names(), (QStringList{u"a.jpg"_s, u"b.webp"_s, u"c.PGM"_s}),
                              60000);
    QVERIFY(box->itemData(row, Qt::ToolTipRole).toString().contains(u"pgm"_s));

    // Another row, and back: the row keeps the converter's answer.
    pickFromList(box, box->findText(u"*.*"_s));
    QCOMPARE(ui(m_form).file1->count(), 5);
    pickFromList(box, row);
    QCOMPARE(ui(m_form).file1->count(), 3);
}

void tst_Form1::pickFromList(QComboBox *box, int row)
{
    const QRect arrow(box->width() - 12, 0, 12, box->height());
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView *popup = box->view();
    QTRY_VERIFY(popup->isVisible());
    // The list ignores a click that comes too soon after it opened, by a timer that a busy
    // machine may serve late: click the row until the list takes it.
    const QPoint centre = popup->visualRect(popup->model()->index(row, 0)).center();
    const auto clickTaken = [&] {
        if (popup->isVisible())
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, centre);
        return !popup->isVisible();
    };
    QTRY_VERIFY(clickTaken());
}

void tst_Form1::keysThatTypeNothingKeepTheSelection()
{
    ui(m_form).file1->setSelected(1, true);
    ui(m_form).file1->setSelected(2, true);
    touch(u"d.png"_s); // listed once the folder is read again
    ui(m_form).Pattern1->setFocus();
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier},
                                         {Qt::Key_C, Qt::ControlModifier},
                                         {Qt::Key_Tab, Qt::NoModifier},
                                         {Qt::Key_Backtab, Qt::ShiftModifier}}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QVERIFY(ui(m_form).file1->isSelected(1) && ui(m_form).file1->isSelected(2));
    }
    QCOMPARE(QApplication::focusWidget(), ui(m_form).Pattern1); // Tab went, Shift+Tab came back
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"a.tga"_s, u"b.PNG"_s, u"c.png"_s, u"readme"_s}));
    QTest::keyClick(ui(m_form).Pattern1, Qt::Key_Return); // still reads the folder again
    QVERIFY(ui(m_form).file1->names().contains(u"d.png"_s));
}

// Pressing Tab from the first control visits every control of the table in its order and
// comes back to the first. Stop, Last run... and Preview... are enabled for the walk:
// disabled, they take no focus.
void tst_Form1::tabFollowsTheFocusOrder()
{
    ui(m_form).zq_button4->setEnabled(true);
    ui(m_form).zq_button5->setEnabled(true);
    ui(m_form).zq_button6->setEnabled(true);
    QStringList expected;
    for (const char16_t *name : focusOrder())
        expected << QString::fromUtf16(name);
    expected << expected.first();

    ui(m_form).file1->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected.at(expected.size() - 2));
}

// On a dark palette the style's edge of an unticked box is all but its fill: the box must
// still stand out from the background around it.
void tst_Form1::darkPaletteKeepsCheckBoxesInSight_data()
{
    QTest::addColumn<int>("window"); // greys of the background, the boxes' fill and the text
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("text");
    QTest::newRow("dark") << 45 << 36 << 226;
    QTest::newRow("high contrast") << 0 << 0 << 255;
}

void tst_Form1::darkPaletteKeepsCheckBoxesInSight()
{
    QFETCH(int, window);
    QFETCH(int, base);
    QFETCH(int, text);
    Form1::unload();
    const QPalette saved = QApplication::palette();
    QPalette dark;
    for (auto [role, grey] : {std::pair{QPalette::Window, window},
                              {QPalette::WindowText, text},
                              {QPalette::Base, base},
                              {QPalette::Text, text},
                              {QPalette::Button, window},
                              {QPalette::ButtonText, text}})
        dark.setColor(role, QColor(grey, grey, grey));
    QApplication::setPalette(dark);
    m_form = &Form1::instance();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));

    // Lightest against darkest grey within the box's square, beside no text.
    const auto spread = [](const QImage &image) {
        int low = 255, high = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(image.pixel(x, y));
                low = std::min(low, grey);
                high = std::max(high, grey);
            }
        return high - low;
    };
    const QRect row = ui(m_form).List1->visualItemRect(ui(m_form).List1->item(0));
    const QImage box =
        ui(m_form).List1->viewport()->grab(QRect(row.topLeft(), QSize(row.height(), row.height()))).toImage();
    const QImage check = ui(m_form).Check1->grab().toImage();
    QApplication::setPalette(saved);
    QVERIFY2(spread(box) >= 60, qPrintable(QString::number(spread(box))));
    QVERIFY2(spread(check) >= 60, qPrintable(QString::number(spread(check))));
}

// Every button and labelled control answers Alt and a letter of its own.
void tst_Form1::mnemonicsAreDistinct()
{
    QHash<QKeySequence, QString> taken;
    const auto take = [&](const QString &owner, const QString &caption) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
        QVERIFY2(!mnemonic.isEmpty(), qPrintable(owner + u" has no mnemonic"_s));
        QVERIFY2(!taken.contains(mnemonic), qPrintable(owner + u" clashes with "_s + taken.value(mnemonic)));
        taken.insert(mnemonic, owner);
    };
    for (ZQButton3 *button : m_form->findChildren<ZQButton3 *>())
        take(button->objectName(), button->text());
    take(u"Check2"_s, ui(m_form).Check2->text());
    take(u"Check3"_s, ui(m_form).Check3->text());
    take(u"Check4"_s, ui(m_form).Check4->text());
    take(u"Check5"_s, ui(m_form).Check5->text());
    for (QLabel *label : {ui(m_form).Label1, ui(m_form).Label2, ui(m_form).Label5, ui(m_form).Label7}) {
        QVERIFY(label->buddy());
        take(label->objectName(), label->text());
    }
    QTest::keyClick(m_form, Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(ui(m_form).Check1->isChecked()); // a label's mnemonic clicks its check box
    QCOMPARE(QApplication::focusWidget(), ui(m_form).Check1);
    QTest::keyClick(m_form, Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(ui(m_form).file1->showsThumbnails());
}

void tst_Form1::helpNamesTheHostsConsole()
{
    // The embedded host's console is in the same window.
    ModalScript modals({ModalScript::press(QMessageBox::Ok), ModalScript::press(QMessageBox::Ok)});
    QTest::keyClick(m_form, Qt::Key_F1);
    QVERIFY(modals.texts().value(0).startsWith(
        u"To examine the command line while processing, use the Error Console below.\n\n"_s));
    QVERIFY(modals.texts().value(0).contains(u"Preview..."_s)); // the embedded host says more
    // Another host keeps the designed text.
    setHostApp(std::make_unique<RecordingHost>());
    QTest::mouseClick(ui(m_form).Label6, Qt::LeftButton);
    setHostApp(std::make_unique<EmbeddedHost>());
    QCOMPARE(modals.texts().value(1),
             u"To examine the command line while processing, use the Error Console in Vossmark."_s);
}

void tst_Form1::handedOverFilesAreSelected()
{
    const QString sub = m_dir->filePath(u"sub"_s);
    m_form->openPaths({sub + u"/y.bmp"_s, u"sub/x.png"_s});
    QCOMPARE(ui(m_form).Text1->text(), sub);
    QCOMPARE(ui(m_form).file1->path(), sub);
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"x.png"_s, u"y.bmp"_s}));
    QVERIFY(ui(m_form).file1->isSelected(0) && ui(m_form).file1->isSelected(1));

    m_form->openPaths({m_dir->path()}); // a folder selects nothing
    QCOMPARE(ui(m_form).file1->path(), m_dir->path());
    QVERIFY(ui(m_form).file1->selectionModel()->selectedRows().isEmpty());

    // With subfolders the list walks the tree; a file of a subfolder is selected by its path.
    ui(m_form).Pattern1->setCurrentText(u"*.png"_s);
    ui(m_form).Check4->setChecked(true);
    m_form->openPaths({m_dir->filePath(u"c.png"_s), m_dir->filePath(u"sub/x.png"_s)});
    QCOMPARE(ui(m_form).file1->path(), m_dir->path());
    QStringList selected;
    for (const QModelIndex &row : ui(m_form).file1->selectionModel()->selectedRows())
        selected << ui(m_form).file1->name(row.row());
    selected.sort();
    QCOMPARE(selected, (QStringList{u"c.png"_s, u"sub/x.png"_s}));
    ui(m_form).Check4->setChecked(false);
}

// However the destination comes into its box (typed, Browse..., a settings file), a tree
// listed leaves it out while it lies inside the folder.
void tst_Form1::destinationInsideTheTreeIsLeftOut()
{
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub/out"_s));
    touch(u"sub/out/old.png"_s);
    ui(m_form).Text1->setText(m_dir->path());
    ui(m_form).file1->setPattern(u"*.png"_s);
    ui(m_form).Check4->setChecked(true);
    QTRY_VERIFY(!ui(m_form).file1->isListing());
    QCOMPARE(ui(m_form).file1->names(),
             (QStringList{u"b.PNG"_s, u"c.png"_s, u"sub/x.png"_s, u"sub/out/old.png"_s}));
    ui(m_form).file1->setSelected(2, true);
    ui(m_form).Check1->setChecked(true);
    ui(m_form).Text2->setText(m_dir->filePath(u"sub/out"_s)); // as Browse... sets it
    QTRY_VERIFY(!ui(m_form).file1->isListing());
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"b.PNG"_s, u"c.png"_s, u"sub/x.png"_s}));
    QCOMPARE(ui(m_form).file1->selectionModel()->selectedRows().size(), 1); // sub/x.png still
    QVERIFY(ui(m_form).file1->isSelected(2));
    ui(m_form).Check1->setChecked(false);
    QTRY_VERIFY(!ui(m_form).file1->isListing());
    QCOMPARE(ui(m_form).file1->names().size(), 4);
    ui(m_form).Check4->setChecked(false);
    ui(m_form).Text2->clear();
}

// After a run the tree is walked again in the background; what was selected is selected
// again once its rows are back.
void tst_Form1::treeReadAgainKeepsItsSelection()
{
    ui(m_form).Text1->setText(m_dir->path());
    ui(m_form).file1->setPattern(u"*.*"_s);
    ui(m_form).Check4->setChecked(true);
    QTRY_VERIFY(!ui(m_form).file1->isListing());
    const qsizetype inSub = ui(m_form).file1->names().indexOf(u"sub/y.bmp"_s);
    QVERIFY(inSub > 0);
    ui(m_form).file1->setSelected(0, true);
    ui(m_form).file1->setSelected(int(inSub), true);
    m_form->rereadFileList();
    QTRY_VERIFY(!ui(m_form).file1->isListing());
    QStringList selected;
    for (const QModelIndex &row : ui(m_form).file1->selectionModel()->selectedRows())
        selected << ui(m_form).file1->name(row.row());
    selected.sort();
    QCOMPARE(selected, (QStringList{u"a.tga"_s, u"sub/y.bmp"_s}));
    ui(m_form).Check4->setChecked(false);
}

// A file manager hands over tens of thousands of paths: they are selected in one change of
// the selection (one change per path made it quadratic), every path in, every other left out.
void tst_Form1::manyHandedOverFilesAreSelectedAtOnce()
{
    QTemporaryDir many;
    QStringList paths;
    for (int i = 0; i < 20000; ++i) {
        const QString path = many.filePath(u"f%1.png"_s.arg(i, 5, 10, QLatin1Char('0')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (i % 2 == 0) // every other one: the rows between stay unselected
            paths << path;
    }
    paths << paths.first(); // given twice, selected once
    ui(m_form).Pattern1->setCurrentText(u"*.png"_s);
    QSignalSpy changes(ui(m_form).file1->selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy checked(m_form, &Form1::handedOverChecked);
    m_form->openPaths(paths);
    QCOMPARE(ui(m_form).file1->count(), 20000);
    QCOMPARE(changes.size(), 1);
    // The files are looked at afterwards; every one can be read, so nothing changes.
    QVERIFY(m_form->checkingHandedOver());
    QVERIFY(checked.wait());
    QCOMPARE(changes.size(), 1);
    const QModelIndexList rows = ui(m_form).file1->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 10000);
    QVERIFY(
        std::all_of(rows.cbegin(), rows.cend(), [](const QModelIndex &row) { return row.row() % 2 == 0; }));
    QCOMPARE(ui(m_form).file1->currentIndex().row(), 0);
}

void tst_Form1::droppedFilesAreSelected()
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_dir->filePath(u"sub/x.png"_s)),
                  QUrl::fromLocalFile(m_dir->filePath(u"sub/y.bmp"_s))});
    const QPoint inside = ui(m_form).Shape1->geometry().center();
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(m_form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(m_form, &drop);
    QCOMPARE(ui(m_form).file1->path(), m_dir->filePath(u"sub"_s));
    QCOMPARE(ui(m_form).file1->selectionModel()->selectedRows().size(), 2);

    QMimeData web;
    web.setUrls({QUrl(u"https://example.org/a.png"_s)});
    QDragEnterEvent refused(inside, Qt::CopyAction, &web, Qt::LeftButton, {});
    QApplication::sendEvent(m_form, &refused);
    QVERIFY(!refused.isAccepted());
}

// One console line for each path not used; the window stays as it was.
void tst_Form1::pathsNotUsedAreReported()
{
    ui(m_form).file1->setSelected(0, true);
    m_form->openPaths({m_dir->filePath(u"missing.png"_s)});
    QCOMPARE(ui(m_form).file1->path(), m_dir->path());
    QVERIFY(ui(m_form).file1->isSelected(0));

    ui(m_form).Pattern1->setCurrentIndex(0); // "*.tga"
    m_form->openPaths({m_dir->filePath(u"readme"_s), m_dir->filePath(u"a.tga"_s)});
    QCOMPARE(ui(m_form).file1->names(), QStringList{u"a.tga"_s});
    QVERIFY(ui(m_form).file1->isSelected(0));
    const QString console = static_cast<EmbeddedHost *>(HostApp)->window().console()->toPlainText();
    QCOMPARE(console.split(u'\n'),
             (QStringList{u"Not opened: \"%1\" does not exist."_s.arg(m_dir->filePath(u"missing.png"_s)),
                          u"Not selected: \"readme\" is not listed under the wildcard \"*.tga\"."_s}));
}

// A file the later look turns down is deselected, if the list still shows its folder, and
// reported; the rest stay selected.
void tst_Form1::filesTurnedDownLaterAreDeselected()
{
    const QStringList paths{m_dir->filePath(u"b.PNG"_s), m_dir->filePath(u"c.png"_s),
                            m_dir->filePath(u"a.tga"_s)};
    ui(m_form).Pattern1->setCurrentText(u"*.*"_s);
    QSignalSpy checked(m_form, &Form1::handedOverChecked);
    m_form->openPaths(paths);
    QVERIFY(checked.wait());
    FileListBox *list = ui(m_form).file1;
    QCOMPARE(list->selectionModel()->selectedRows().size(), 3);

    const WildcardPattern everything(u"*.*"_s);
    StartPaths start = resolveStartPaths(paths, m_dir->path(), false, &everything, FileChecks::Later);
    QCOMPARE(start.unchecked.size(), 2); // the first named the folder
    QVERIFY(QFile::remove(m_dir->filePath(u"c.png"_s)));
    QStringList reported;
    HandedOverCheck check(start, list, [&](const QStringList &notes) { reported << notes; });
    QSignalSpy finished(&check, &HandedOverCheck::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reported, QStringList{u"Not opened: \"%1\" does not exist."_s.arg(paths.at(1))});
    QStringList selected;
    for (const QModelIndex &row : list->selectionModel()->selectedRows())
        selected << list->name(row.row());
    selected.sort();
    QCOMPARE(selected, (QStringList{u"a.tga"_s, u"b.PNG"_s}));

    // Once the list shows another folder, the look only reports.
    list->setPath(m_dir->filePath(u"sub"_s));
    list->setSelected(0, true);
    reported.clear();
    HandedOverCheck elsewhere(start, list, [&](const QStringList &notes) { reported << notes; });
    QVERIFY(QSignalSpy(&elsewhere, &HandedOverCheck::finished).wait());
    QCOMPARE(reported.size(), 1);
    QVERIFY(list->isSelected(0));
}

void tst_Form1::operationChecksReachTheCheckHandlerRow()
{
    // The check handler works on the current row, so a check makes the toggled row current;
    // a change of a row that is no check does not.
    QListWidget *list = ui(m_form).List1;
    const int flip = operationRow(u"-flip"_s);
    const int monochrome = operationRow(u"-monochrome"_s); // no prompt
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    list->item(operationRow(u"-contrast"_s))->setToolTip(u"a change that is no check"_s);
    QCOMPARE(list->currentRow(), 0);
    list->item(flip)->setCheckState(Qt::Checked);
    QCOMPARE(list->currentRow(), flip);

    list->setFocus();
    list->setCurrentRow(monochrome, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->item(monochrome)->checkState(), Qt::Checked);
    QVERIFY(list->selectedItems().isEmpty()); // checks are the list's only selection
}

void tst_Form1::operationRowsExplainThemselves_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("does");
    QTest::addColumn<int>("value");         // answered in the value prompt dialog; -1: none
    QTest::addColumn<QStringList>("typed"); // answered in the input boxes or the resize prompt
    QTest::addColumn<QString>("adds");
    QTest::newRow("value row: its prompt's text")
        << u"-rotate"_s << u"Apply Paeth rotation to the image"_s << 90 << QStringList() << u"-rotate 90"_s;
    QTest::newRow("flag row: a plain description")
        << u"-flip"_s << u"Mirror the image from top to bottom"_s << -1 << QStringList() << u"-flip"_s;
    QTest::newRow("text row of one prompt: its title")
        << u"-comment"_s << u"Annotate image with comment"_s << -1 << QStringList{u"hello"_s}
        << u"-set comment hello"_s;
    QTest::newRow("text row of two sizes: a plain description")
        << u"-density"_s
        << u"Set the resolution stored in the image (dots per inch); its pixels stay as they are"_s << -1
        << QStringList{u"300"_s, u"72"_s} << u"-units PixelsPerInch -density 72x300"_s;
    QTest::newRow("resize row: a plain description")
        << u"-resize"_s << u"Resize the image smoothly to fit a width and height, keeping its proportions"_s
        << -1 << QStringList{u"1920"_s, QString()} << u"-resize \"1920x>\""_s;
}

// Unchecked, a row says what it does; checked, also what it adds to the command line.
void tst_Form1::operationRowsExplainThemselves()
{
    QFETCH(QString, row);
    QFETCH(QString, does);
    QFETCH(int, value);
    QFETCH(QStringList, typed);
    QFETCH(QString, adds);
    QListWidgetItem *item = ui(m_form).List1->item(operationRow(row));
    QCOMPARE(item->toolTip(), does);

    QList<ModalScript::Action> answers;
    if (value >= 0)
        answers << ModalScript::slideTo(value);
    if (row == u"-resize")
        answers << ModalScript::resizeTo(typed.at(0), typed.at(1));
    else
        for (const QString &text : typed)
            answers << ModalScript::type(text);
    ModalScript modals(answers);
    item->setCheckState(Qt::Checked);
    QCOMPARE(modals.answered(), answers.size());
    QCOMPARE(item->checkState(), Qt::Checked);
    QCOMPARE(item->toolTip(), does + u"\nAdds to the command line: "_s + adds);

    item->setCheckState(Qt::Unchecked);
    QCOMPARE(item->toolTip(), does);
}

// A click on a row's text ticks it as its box does, prompt and all; the label counts the
// ticked rows and its tooltip names them in the order they run.
void tst_Form1::operationRowTextTicksTheRow()
{
    QListWidget *list = ui(m_form).List1;
    QListWidgetItem *flip = list->item(operationRow(u"-flip"_s));
    QListWidgetItem *blur = list->item(operationRow(u"-blur"_s));
    const auto clickText = [list](QListWidgetItem *item) {
        const QRect row = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.center().y()));
    };
    const auto clickBox = [list](QListWidgetItem *item) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    };

    clickText(flip);
    QCOMPARE(flip->checkState(), Qt::Checked);
    QCOMPARE(ui(m_form).Label3->text(), u"Apply these functions (1 ticked)"_s);
    QVERIFY(ui(m_form).Label3->width() >= ui(m_form).Label3->sizeHint().width());
    {
        ModalScript modals({ModalScript::slideTo(3)});
        clickText(blur);
        QCOMPARE(modals.answered(), 1);
    }
    QCOMPARE(blur->checkState(), Qt::Checked);
    QCOMPARE(ui(m_form).Label3->text(), u"Apply these functions (2 ticked)"_s);
    QVERIFY(ui(m_form).Label3->toolTip().endsWith(u"Ticked, in the order they are applied: -blur, -flip"_s));

    clickBox(flip); // the box toggles once, not twice
    QCOMPARE(flip->checkState(), Qt::Unchecked);
    clickText(blur);
    QCOMPARE(blur->checkState(), Qt::Unchecked);
    QCOMPARE(ui(m_form).Label3->text(), u"Apply these functions"_s);
    QCOMPARE(ui(m_form).Label3->toolTip(), u"Apply all selected functions to the selected files."_s);
}

void tst_Form1::captionTogglesTheCheckBox()
{
    QTest::mouseClick(ui(m_form).Label5, Qt::LeftButton);
    QVERIFY(ui(m_form).Check1->isChecked());
    QTest::mouseClick(ui(m_form).Label5, Qt::LeftButton);
    QVERIFY(!ui(m_form).Check1->isChecked());
}

// One value after a burst of changes, holding every choice of the window as it is now.
void tst_Form1::settingsChangedHandsOverTheWholeValue()
{
    QSignalSpy changes(m_form, &Form1::settingsChanged);
    ui(m_form).file1->setSelected(ui(m_form).file1->names().indexOf(u"b.PNG"_s), true);
    ui(m_form).file1->setSelected(ui(m_form).file1->names().indexOf(u"c.png"_s), true);
    ui(m_form).file1->selectionModel()->setCurrentIndex(
        ui(m_form).file1->model()->index(ui(m_form).file1->names().indexOf(u"c.png"_s), 0),
        QItemSelectionModel::NoUpdate);
    ui(m_form).List1->item(operationRow(u"-monochrome"_s))->setCheckState(Qt::Checked);
    ui(m_form).List1->item(operationRow(u"-flip"_s))->setCheckState(Qt::Checked);
    ui(m_form).List2->setCurrentRow(
        ui(m_form).List2->row(ui(m_form).List2->findItems(u"PNG"_s, Qt::MatchExactly).first()));
    ui(m_form).Check1->setChecked(true);
    ui(m_form).Text2->setText(u"out"_s);
    ui(m_form).Check2->setChecked(!ui(m_form).Check2->isChecked());
    QTRY_COMPARE(changes.size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(changes.size(), 1); // the burst was one change

    const auto settings = changes.constFirst().constFirst().value<RunSettings>();
    QCOMPARE(settings, m_form->settings());
    QCOMPARE(settings.folder, m_dir->path());
    QCOMPARE(settings.selectedFiles, (QStringList{u"b.PNG"_s, u"c.png"_s}));
    QCOMPARE(settings.currentFile, u"c.png"_s);
    QStringList operations;
    for (const OperationArgument &operation : settings.operations)
        operations << operation.text;
    QCOMPARE(operations, (QStringList{u"-flip"_s, u"-monochrome"_s})); // in run order
    QCOMPARE(settings.saveFormat, u"PNG"_s);
    QVERIFY(settings.useDestinationFolder);
    QCOMPARE(settings.conversion().destinationFolder, u"out"_s);
    QCOMPARE(settings.useAllCores, ui(m_form).Check2->isChecked());

    ui(m_form).Check1->setChecked(false);
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.constLast().constFirst().value<RunSettings>().conversion().destinationFolder,
             m_dir->path());
}

void tst_Form1::helpShowsItsMessage()
{
    ModalScript modals({ModalScript::press(QMessageBox::Ok)});
    QTest::mouseClick(ui(m_form).Label6, Qt::LeftButton);
    QCOMPARE(modals.seen().size(), 1);
    const SeenModal &box = modals.seen().first();
    QVERIFY(
        box.text.startsWith(u"To examine the command line while processing, use the Error Console below."_s));
    QVERIFY(box.text.contains(u"man pictomill"_s));
    QCOMPARE(box.title, u"Pictomill"_s);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void tst_Form1::browseCancelledLeavesTheDestination()
{
    ui(m_form).Text2->setText(u"typed by hand"_s);
    QString title;
    ModalScript modals({[&](QWidget *modal) {
        title = modal->windowTitle();
        static_cast<QDialog *>(modal)->reject();
    }});
    QTest::mouseClick(ui(m_form).zq_button3, Qt::LeftButton);
    QCOMPARE(title, u"Select directory"_s);
    QCOMPARE(ui(m_form).Text2->text(), u"typed by hand"_s);
}

void tst_Form1::browseChosenReplacesTheDestination()
{
    const QString sub = m_dir->filePath(u"sub"_s);
    ui(m_form).Text2->setText(sub);
    ModalScript modals({[&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        // The name box keeps what it holds while it has the focus, and "Open" waits until
        // the dialog has read the folder: both come at some moment after the dialog shows.
        if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
            name->clearFocus();
        dialog->selectFile(m_dir->path());
        QPushButton *open = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
        QVERIFY(QTest::qWaitFor([open] { return open->isEnabled(); }, 30000));
        open->click();
    }});
    ui(m_form).zq_button3->click();
    QCOMPARE(ui(m_form).Text2->text(), m_dir->path());
    QVERIFY(!ui(m_form).Check1->isChecked());
}

void tst_Form1::closeUnloadsTheWindow()
{
    QPointer<Form1> form = m_form;
    QTest::mouseClick(ui(m_form).zq_button2, Qt::LeftButton);
    QVERIFY(!Form1::isLoaded());
    QVERIFY(form.isNull());
}

QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
