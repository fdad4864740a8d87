#include "ui/mainwindow/form1.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVariant>

#include "engine/commands/catalogue.h"
#include "engine/commands/functionargs.h"
#include "engine/commands/operationhelp.h"
#include "engine/commands/qualitywords.h"
#include "engine/files/nativename.h"
#include "engine/files/typedfolder.h"
#include "engine/formats/formatprobe.h"
#include "engine/formats/imageformats.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/startpaths.h"
#include "engine/run/runrecord.h"
#include "host/colorvalue.h"
#include "host/embeddedhost.h"
#include "host/host.h"
#include "ui/controls/band.h"
#include "ui/controls/focusmark.h"
#include "ui/controls/legiblestyle.h"
#include "ui/controls/zqbutton3.h"
#include "ui/lastrun/lastrundialog.h"
#include "ui/mainwindow/failedselection.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/focusorder.h"
#include "ui/mainwindow/folderpicker.h"
#include "ui/mainwindow/foldertreeicons.h"
#include "ui/mainwindow/form1design.h"
#include "ui/mainwindow/formatmarks.h"
#include "ui/mainwindow/handedover.h"
#include "ui/mainwindow/handedovercheck.h"
#include "ui/mainwindow/imagewildcard.h"
#include "ui/mainwindow/keptselection.h"
#include "ui/mainwindow/listcolumns.h"
#include "ui/mainwindow/listnotice.h"
#include "ui/mainwindow/namebox.h"
#include "ui/mainwindow/operationslabel.h"
#include "ui/mainwindow/windowgrowth.h"
#include "ui/preview/previewwindow.h"
#include "ui/prompts/genericoptions.h"
#include "ui/prompts/operationprompt.h"
#include "ui/run/runcontroller.h"
#include "ui/theme/colorblend.h"
#include "ui/theme/theme.h"

namespace {

using namespace Form1Design;

// Lines of the window's own for the host's console.
void printToConsole(const QStringList &lines)
{
    if (HostApp)
        for (const QString &line : lines)
            HostApp->crv_printerror(line);
}

Form1 *theInstance = nullptr;

// The buttons take the band's fill, read anew for each of these assignments in turn; the
// one beside the destination box does not stand on the band and takes only its face.
struct ButtonColouring {
    const char16_t *button; // its name
    const char *property;
};
constexpr ButtonColouring buttonColourings[] = {
    {u"zq_button1", "BackdropColor"}, {u"zq_button2", "BackdropColor"}, {u"zq_button1", "FaceColor"},
    {u"zq_button2", "FaceColor"},     {u"zq_button3", "FaceColor"},     {u"zq_button4", "BackdropColor"},
    {u"zq_button4", "FaceColor"},     {u"zq_button5", "BackdropColor"}, {u"zq_button5", "FaceColor"},
    {u"zq_button6", "BackdropColor"}, {u"zq_button6", "FaceColor"},
};

// Keys that change no text (Tab, Escape, Ctrl+C...) leave the pattern alone; Enter applies it
// again, and a key that types or deletes applies the text as it was before the key.
bool keyReappliesPattern(const QKeyEvent &event)
{
    const QString typed = event.text();
    const int key = event.key();
    if (typed.isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return true;
    return typed.at(0).isPrint();
}

// Asking the selection about one row walks all of its ranges, which in a folder of many
// files with many picked one by one takes far longer than the run's start may: the ranges
// are read once instead, straight into the rows.
QList<FileRow> fileRowsOf(const QStringList &names, const QItemSelection &selection)
{
    QList<FileRow> rows;
    rows.reserve(names.size());
    for (int row = 0; row < names.size(); ++row)
        rows.append({row, names.at(row), false});
    for (const QItemSelectionRange &range : selection)
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < rows.size(); ++row)
            rows[row].selected = true;
    return rows;
}

QString text(const char16_t *chars)
{
    return QString::fromUtf16(chars);
}

QFont arial(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    return font;
}

// In pixels, each twips figure rounded down on its own as the design table was always read.
QRect designedPlace(const ControlDesign &design)
{
    return QRect(design.left / TwipsPerPixel, design.top / TwipsPerPixel, design.width / TwipsPerPixel,
                 design.height / TwipsPerPixel);
}

template <typename Control> Control *makeControl(QWidget *parent, const char16_t *name)
{
    auto *control = new Control(parent);
    control->setObjectName(text(name));
    return control;
}

// Designed colours of the boxes that show text: white back, black text.
void setBoxColours(QWidget *box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colorFromRgbValue(0xFFFFFF));
    palette.setColor(QPalette::Text, colorFromRgbValue(0));
    box->setPalette(palette);
}

void setCaption(QWidget *control, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(caption);
}

} // namespace

Form1 &Form1::instance()
{
    if (!theInstance)
        theInstance = new Form1;
    return *theInstance;
}

bool Form1::isLoaded()
{
    return theInstance && theInstance->m_loaded;
}

void Form1::unload()
{
    delete theInstance;
    theInstance = nullptr;
}

Form1::Form1()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pictomill"));
    setFont(arial(WindowPoints));
    // The designed size is the smallest; larger, the lists and the console take the room.
    setMinimumSize(designedSize());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    resize(designedSize());
    setBackColor(WindowBackColor);
    setAcceptDrops(true);
    hostInterfaceColours() = {}; // read from the host as the window loads

    createControls();
    placeControls();
    fillLists();
    setUpFolderTree();
    connectHandlers();
    connectSettingsChanged();
    setTabOrder();
}

Form1::~Form1()
{
    if (theInstance == this)
        theInstance = nullptr;
    // Going down hides the window, and the focus leaving the wildcard box can still pick a
    // row there: no handler may run on a window that is half destroyed.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

// Created in the order of the design table, so that the band lies under the buttons on it.
void Form1::createControls()
{
    Dir1 = makeControl<QTreeView>(this, u"Dir1");
    file1 = makeControl<FileListBox>(this, u"file1");
    Label3 = makeControl<QLabel>(this, u"Label3");
    List1 = makeControl<QListWidget>(this, u"List1");
    Label4 = makeControl<QLabel>(this, u"Label4");
    List2 = makeControl<QListWidget>(this, u"List2");
    Label2 = makeControl<QLabel>(this, u"Label2");
    Text1 = makeControl<QLineEdit>(this, u"Text1");
    Label1 = makeControl<QLabel>(this, u"Label1");
    Pattern1 = makeControl<QComboBox>(this, u"Pattern1");
    Label6 = makeControl<QLabel>(this, u"Label6");
    Check1 = makeControl<QCheckBox>(this, u"Check1");
    Label5 = makeControl<QLabel>(this, u"Label5");
    Text2 = makeControl<QLineEdit>(this, u"Text2");
    zq_button3 = makeControl<ZQButton3>(this, u"zq_button3");
    Shape1 = makeControl<Band>(this, u"Shape1");
    zq_button1 = makeControl<ZQButton3>(this, u"zq_button1");
    Image1 = makeControl<QWidget>(this, u"Image1");
    zq_button2 = makeControl<ZQButton3>(this, u"zq_button2");
    zq_button4 = makeControl<ZQButton3>(this, u"zq_button4");
    Check2 = makeControl<QCheckBox>(this, u"Check2");
    Check2->setChecked(true); // every core by default: a photo folder converts several times faster
    zq_button5 = makeControl<ZQButton3>(this, u"zq_button5");
    zq_button5->setEnabled(false);
    zq_button6 = makeControl<ZQButton3>(this, u"zq_button6");
    zq_button6->setEnabled(false);
    Check3 = makeControl<QCheckBox>(this, u"Check3");
    zq_button7 = makeControl<ZQButton3>(this, u"zq_button7");
    zq_button8 = makeControl<ZQButton3>(this, u"zq_button8");
    Check4 = makeControl<QCheckBox>(this, u"Check4");
    Check5 = makeControl<QCheckBox>(this, u"Check5");
    Label7 = makeControl<QLabel>(this, u"Label7");
    Combo1 = makeControl<QComboBox>(this, u"Combo1");
    Label8 = makeControl<QLabel>(this, u"Label8");
    m_names = new NameBox(Combo1, Label8, this);

    Image1->hide();
    Pattern1->setEditable(true);
    // The wildcard box only ever holds its designed rows and what the user types.
    Pattern1->setInsertPolicy(QComboBox::NoInsert);
    Pattern1->setCompleter(nullptr);
    for (QWidget *box :
         std::initializer_list<QWidget *>{Dir1, file1, List1, List2, Text1, Text2, Pattern1, Combo1})
        setBoxColours(box);
    // The two buttons on the band paint their own backdrop; the one beside the destination
    // box shows the window's background around its face.
    for (ZQButton3 *onBand : {zq_button1, zq_button2, zq_button4, zq_button5, zq_button6})
        onBand->setBackdropColorIsAmbient(false);
    zq_button4->setEnabled(false);
    useLegibleStyle(this, {List1, Check1, Check2, Check3, Check4, Check5});
    markFocusOnTopRow({Dir1, file1, List1, List2});
    Check2->setText(QStringLiteral("Use &all %1 cores").arg(QThread::idealThreadCount()));
    m_folderNotice = new ListNotice(file1);
    m_folderWatch = new QFileSystemWatcher(this);
    connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, &Form1::shownFolderChanged);
    m_runs = new RunController(*this, this);
    connect(m_runs, &RunController::runRecordKept, zq_button5, [this] { zq_button5->setEnabled(true); });
}

void Form1::placeControls()
{
    // Each label's mnemonic takes the keyboard to its control.
    Label2->setBuddy(Text1);
    Label1->setBuddy(Pattern1);
    Label5->setBuddy(Check1);
    Label7->setBuddy(Combo1);
    for (const ControlDesign &design : controlDesigns) {
        auto *control = findChild<QWidget *>(text(design.name), Qt::FindDirectChildrenOnly);
        control->setGeometry(designedPlace(design));
        if (design.points > 0)
            control->setFont(arial(design.points));
        if (design.caption)
            setCaption(control, text(design.caption));
        if (design.toolTip)
            control->setToolTip(text(design.toolTip));
        if (design.sizedToCaption)
            control->adjustSize();
    }
    followSize();
}

QSize Form1::designedSize()
{
    return QSize(ClientWidthTwips, ClientHeightTwips) / TwipsPerPixel;
}

QSize Form1::sizeHint() const
{
    return designedSize();
}

// Every control of the design table at its place for the window's size now; a label sized to
// its caption keeps its size.
void Form1::followSize()
{
    const QSize extra = size() - designedSize();
    for (const ControlDesign &design : controlDesigns) {
        auto *control = findChild<QWidget *>(text(design.name), Qt::FindDirectChildrenOnly);
        QRect place = grownPlace(designedPlace(design), growthOf(design.name), extra);
        if (design.sizedToCaption)
            place.setSize(control->size());
        if (design.widensToCaption)
            place.setWidth(std::max(place.width(), control->sizeHint().width()));
        control->setGeometry(place);
    }
}

void Form1::resizeEvent(QResizeEvent *event)
{
    followSize();
    QWidget::resizeEvent(event);
}

void Form1::fillLists()
{
    for (const CatalogueRow &row : operationCatalogue()) {
        auto *item = new QListWidgetItem(row.text.toString(), List1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setToolTip(operationToolTip(item->text()));
    }
    // In the operation list a row counts as selected exactly when it is checked.
    List1->setSelectionMode(QAbstractItemView::NoSelection);
    setListColumns(List1, ListColumns1);

    for (const char16_t *row : formatRows)
        List2->addItem(text(row));
    List2->setSelectionMode(QAbstractItemView::SingleSelection);
    setListColumns(List2, ListColumns2);

    for (const char16_t *row : wildcardRows)
        Pattern1->addItem(text(row));
    setAllImagesExtensions(Pattern1, commonImageExtensions());
    Pattern1->setMaxVisibleItems(Pattern1->count());
    Pattern1->setCurrentIndex(-1);
}

void Form1::setUpFolderTree()
{
    Dir1Folders = new QFileSystemModel(this);
    // Connected before the tree's own handlers, which move its selection off rows going away.
    connect(Dir1Folders, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_treeRowsGoing = true; });
    connect(Dir1Folders, &QAbstractItemModel::rowsRemoved, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_treeRowsGoing = false;
            keepTreeOnShownFolder();
        });
    });
    Dir1Folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    Dir1Folders->setIconProvider(FolderTreeIcons::instance());
    Dir1Folders->setRootPath(QDir::rootPath());
    Dir1->setModel(Dir1Folders);
    for (int column = 1; column < Dir1Folders->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->setHeaderHidden(true);
    Dir1->setIndentation(19);
    Dir1->setUniformRowHeights(true);
    Dir1->setSelectionMode(QAbstractItemView::SingleSelection);
    Dir1->setDragEnabled(false);

    openTreeAt(QDir::currentPath());
}

// Opened down to the folder, which is shown but not selected.
void Form1::openTreeAt(const QString &folder)
{
    const QModelIndex index = Dir1Folders->index(folder);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        Dir1->expand(up);
    Dir1->scrollTo(index);
    followStartFolder(folder);
}

// The tree reads its folders in the background and sorts each level after it has arrived,
// which moves rows: keep the start folder in view until the levels down to it are sorted.
void Form1::followStartFolder(const QString &start)
{
    struct Follow {
        QString parent;
        bool parentLoaded = false;
        QMetaObject::Connection loaded, sorted;
    };
    auto follow = std::make_shared<Follow>();
    follow->parent = QFileInfo(start).absolutePath();
    const auto scroll = [this, start] { Dir1->scrollTo(Dir1Folders->index(start)); };
    follow->loaded = connect(Dir1Folders, &QFileSystemModel::directoryLoaded, this,
                             [scroll, follow](const QString &folder) {
                                 scroll();
                                 follow->parentLoaded = follow->parentLoaded || folder == follow->parent;
                             });
    follow->sorted = connect(Dir1Folders, &QAbstractItemModel::layoutChanged, this, [scroll, follow] {
        scroll();
        if (follow->parentLoaded) {
            disconnect(follow->loaded);
            disconnect(follow->sorted);
        }
    });
}

// "Include subfolders" lists the tree, without the destination folder when it lies inside.
void Form1::connectSubfolders()
{
    const auto follow = [this] {
        const QString leftOut = usesDestinationFolder() && !destinationFolder().isEmpty()
                                    ? QDir::current().absoluteFilePath(destinationFolder())
                                    : QString();
        file1->setIncludesSubfolders(Check4->isChecked(), leftOut);
    };
    connect(Check4, &QCheckBox::toggled, this, follow);
    connect(Check1, &QCheckBox::toggled, this, [this, follow] {
        if (Check4->isChecked())
            follow();
    });
    // Also when Browse... or a settings file fills the box; the list walks again only when
    // the folder left out changes.
    connect(Text2, &QLineEdit::textChanged, this, [this, follow] {
        if (Check4->isChecked())
            follow();
    });
    connect(file1, &FileListBox::folderSkipped, this, [](const QString &line) { printToConsole({line}); });
}

void Form1::connectHandlers()
{
    connect(Dir1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                const auto first = [](const QItemSelection &items) {
                    return items.isEmpty() ? QModelIndex() : items.indexes().constFirst().siblingAtColumn(0);
                };
                Dir1_SelChanged(first(deselected), first(selected), 0);
            });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connectPattern1();
    connectList1();
    connect(zq_button1, &QAbstractButton::clicked, this, [this] { zq_button1_Click(); });
    connect(zq_button2, &QAbstractButton::clicked, this, [this] { zq_button2_Click(); });
    connect(zq_button3, &QAbstractButton::clicked, this, [this] { zq_button3_Click(); });
    connect(zq_button4, &QAbstractButton::clicked, this, [this] { zq_button4_Click(); });
    connect(zq_button5, &QAbstractButton::clicked, this, [this] { zq_button5_Click(); });
    connect(zq_button6, &QAbstractButton::clicked, this, [this] { zq_button6_Click(); });
    connect(zq_button7, &QAbstractButton::clicked, this, [this] { zq_button7_Click(); });
    connect(zq_button8, &QAbstractButton::clicked, this, [this] { zq_button8_Click(); });
    // A new listing drops the selection without a word of it.
    connect(file1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { enablePreview(); });
    connect(file1->model(), &QAbstractItemModel::modelReset, this, [this] { enablePreview(); });
    connect(List2, &QListWidget::itemSelectionChanged, this, [this] { enablePreview(); });
    connect(Check3, &QCheckBox::toggled, file1, &FileListBox::setShowsThumbnails);
    connectSubfolders();
    // The run has the cores: no converter starts for a thumbnail while it lasts.
    connect(m_runs, &RunController::runStarting, file1,
            [this] { file1->setThumbnailConvertersPaused(true); });
    connect(m_runs, &RunController::runEnded, file1, [this] { file1->setThumbnailConvertersPaused(false); });
    connect(List2, &QListWidget::itemSelectionChanged, this, [this] { showQualityWords(); });
    Label5->installEventFilter(this);
    Label6->installEventFilter(this);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { Label6_Click(); });
}

void Form1::connectPattern1()
{
    connect(Pattern1->lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_patternRowJustSet = false;
        Pattern1_Change();
    });
    // A row picked by code raises only currentIndexChanged; a pick by the user raises it
    // too when the row changes, and then activated, which must not count twice. Picking
    // the row that is already current raises activated alone.
    connect(Pattern1, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row < 0)
            return;
        m_patternRowJustSet = true;
        Pattern1_Click();
    });
    connect(Pattern1, &QComboBox::activated, this, [this] {
        if (!std::exchange(m_patternRowJustSet, false))
            Pattern1_Click();
    });
    // Key presses reach the combo box before its text; the line edit is filtered too in
    // case it ever holds the focus itself.
    Pattern1->installEventFilter(this);
    Pattern1->lineEdit()->installEventFilter(this);
}

void Form1::connectList1()
{
    // Only a change of a row's check state is an item check; other changes of a row are not.
    connect(List1->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                if (!roles.contains(Qt::CheckStateRole))
                    return;
                m_rowToggledByClick = true;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    // The check handler works on the current row: make it the toggled one.
                    List1->setCurrentRow(row, QItemSelectionModel::NoUpdate);
                    List1_ItemCheck(row);
                    showOperationToolTip(row);
                }
                noteSettingsChanged(); // once the prompt has written the row's answer
                showQualityWords();
                showTickedCount();
            });
    // A click on a row's text ticks it as a click on its box does; a click on the box has
    // toggled it already by the time the click is reported.
    connect(List1, &QListWidget::pressed, this, [this] { m_rowToggledByClick = false; });
    connect(List1, &QListWidget::clicked, this, [this](const QModelIndex &index) {
        QListWidgetItem *item = List1->item(index.row());
        if (m_rowToggledByClick || !item)
            return;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

// The label counts the ticked rows, and its tooltip names them in the order they run.
void Form1::showTickedCount()
{
    QStringList ticked;
    for (int row = 0; row < List1->count(); ++row)
        if (List1->item(row)->checkState() == Qt::Checked)
            ticked << List1->item(row)->text();
    Label3->setText(operationsCaption(ticked));
    Label3->setToolTip(operationsToolTip(ticked));
    followSize();
}

// A row's tooltip says what it does, and once it is checked what it adds to the command line.
void Form1::showOperationToolTip(int row)
{
    QListWidgetItem *item = List1->item(row);
    const bool checked = item->checkState() == Qt::Checked && row < FunctionArgs.size();
    item->setToolTip(operationToolTip(item->text(), checked ? &FunctionArgs.at(row) : nullptr, saveFormat()));
}

// What the quality means for the format picked, and which one the converter takes unasked.
void Form1::showQualityWords()
{
    const QList<QListWidgetItem *> quality = List1->findItems(QStringLiteral("-quality"), Qt::MatchExactly);
    if (quality.isEmpty())
        return;
    showOperationToolTip(List1->row(quality.first()));
    const QString note =
        quality.first()->checkState() == Qt::Checked ? QString() : converterQualityNote(saveFormat());
    Label4->setText(saveFormatCaption(note));
    followSize(); // the note is read whole, past the label's designed width
}

void Form1::setTabOrder()
{
    applyFocusOrder(this);
}

void Form1::openPaths(const QStringList &paths)
{
    HandedOver handed =
        resolveHandedOverPainting(paths, QDir::currentPath(), Check4->isChecked(), file1->pattern());
    StartPaths &start = handed.start;
    if (!start.folder.isEmpty()) {
        try {
            // The folder box's change handler points the list at the folder: the listing read
            // with the paths is shown first, and is not read again unless the folder changed.
            const bool read = start.listing && !file1->includesSubfolders();
            if (read)
                file1->showRead(start.listing, handed.pattern, handed.entries);
            Text1->setText(start.folder);
            if (!read)
                file1->setPath(start.folder);
            openTreeAt(start.folder);
            waitForTheTree(file1);
            if (read && file1->shows(start.listing, handed.entries)) {
                selectRowsInList(file1, handed.rows);
                start.notes << handed.unlisted;
            } else {
                selectNamesInList(file1, start.selected, start.notes);
            }
        } catch (const FolderError &error) {
            start.notes << QStringLiteral("Not opened: \"%1\": %2")
                               .arg(displayFileName(start.folder), QString::fromUtf8(error.what()));
            start.unchecked.clear(); // nothing was selected
        }
    }
    printToConsole(start.notes);
    checkHandedOver(std::move(start));
}

void Form1::checkHandedOver(StartPaths start)
{
    delete m_handedOverCheck;
    m_handedOverCheck = nullptr;
    if (start.unchecked.isEmpty())
        return;
    m_handedOverCheck = new HandedOverCheck(std::move(start), file1, printToConsole, this);
    connect(m_handedOverCheck, &HandedOverCheck::finished, this, [this] {
        m_handedOverCheck->deleteLater();
        m_handedOverCheck = nullptr;
        emit handedOverChecked();
    });
}

// Files or folders dragged from a file manager open as if handed over on the command line.
void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty()
        && std::all_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths << localPathOfUrl(url);
    event->acceptProposedAction();
    openPaths(paths);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const bool onPattern1 = watched == Pattern1 || watched == Pattern1->lineEdit();
    if (onPattern1) {
        // Every pick by the user starts with one of these: a row set by code before it has
        // had its click already.
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Wheel)
            m_patternRowJustSet = false;
        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (keyReappliesPattern(*key))
                Pattern1_KeyPress(key->text().at(0).unicode());
        }
        return false;
    }
    if ((watched == Label5 || watched == Label6) && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = static_cast<QLabel *>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (watched == Label6)
                Label6_Click();
            else
                Check1->toggle(); // the check box's caption, as on every desktop
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void Form1::paintEvent(QPaintEvent *)
{
    Form_Paint();
}

void Form1::Form_Load()
{
    PrefsCallback(this);
    // The file list starts on the process's current directory; the folder box's change
    // handler points the list at it again.
    Text1->setText(file1->path());
    UpdateTitle();
    colourFolderTree();
    colourBand();
    colourButtons();
    FunctionArgs = QList<OperationArgument>(List1->count() + 1);
    // Replaces the file list's designed "*.tga" through the wildcard box's click handler.
    Pattern1->setCurrentIndex(AllFilesWildcardRow);
    file1->setFocus(Qt::OtherFocusReason);
}

void Form1::Form_Paint()
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void Form1::Dir1_SelChanged(const QModelIndex &, const QModelIndex &hNewItem, int)
{
    // The tree moving itself (to follow the folder box, or off a row that vanished) is no pick.
    if (m_treeFollows || m_treeRowsGoing)
        return;
    const QString path = Dir1Folders->filePath(hNewItem);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    const QString folder = Dir1Folders->filePath(hNewItem);
    Text1->setText(folder);
    // Also when the text did not change: the list may still be on an earlier folder.
    showFolder(folder);
}

void Form1::Text1_Change()
{
    showFolder(Text1->text());
}

// The list shows the typed folder's files, or none with the reason in the list's place; the
// tree follows a folder that can be listed.
void Form1::showFolder(const QString &typed)
{
    try {
        file1->setPath(expandedFolder(typed));
    } catch (const FolderError &) {
        file1->showNoFolder(expandedFolder(typed));
        m_folderNotice->say(folderProblem(typed));
        watchShownFolder();
        return;
    }
    m_folderNotice->say({});
    watchShownFolder();
    selectInTree(file1->path());
}

void Form1::selectInTree(const QString &folder)
{
    const QModelIndex index = Dir1Folders->index(folder);
    if (!index.isValid() || Dir1->selectionModel()->isSelected(index))
        return;
    const QScopedValueRollback following(m_treeFollows, true);
    Dir1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    openTreeAt(folder);
}

// The tree moves its selection off a row it removes: back to the shown folder, or to none.
void Form1::keepTreeOnShownFolder()
{
    const QModelIndex shown = Dir1Folders->index(file1->path());
    const QModelIndexList selected = Dir1->selectionModel()->selectedRows();
    if (selected.size() == 1 && selected.first() == shown)
        return;
    const QScopedValueRollback following(m_treeFollows, true);
    if (shown.isValid())
        Dir1->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    else
        Dir1->selectionModel()->clearSelection();
}

// A shown folder that goes away (deleted, a card unmounted) empties the list with the reason;
// nothing else moves until the user acts.
void Form1::watchShownFolder()
{
    if (!m_folderWatch->directories().isEmpty())
        m_folderWatch->removePaths(m_folderWatch->directories());
    if (m_folderNotice->isHidden())
        m_folderWatch->addPath(file1->path());
}

void Form1::shownFolderChanged(const QString &folder)
{
    if (folder != file1->path() || folderProblem(folder).isEmpty())
        return;
    file1->showNoFolder(folder);
    m_folderNotice->say(folderProblem(Text1->text()));
}

void Form1::Pattern1_Change()
{
    file1->setPattern(wildcardOf(Pattern1, Pattern1->currentText()));
}

void Form1::Pattern1_Click()
{
    file1->setPattern(wildcardOf(Pattern1, Pattern1->currentText()));
}

void Form1::Pattern1_KeyPress(int)
{
    // Comes before the key reaches the text, so a key that changes nothing (Enter) applies
    // the current text again.
    file1->setPattern(wildcardOf(Pattern1, Pattern1->currentText()));
}

void Form1::listImagesInBackground()
{
    ::listImagesInBackground(Pattern1, [this] {
        if (Pattern1->currentText() == AllImagesRowText)
            file1->setPattern(wildcardOf(Pattern1, Pattern1->currentText()));
    });
}

void Form1::askConverterInBackground()
{
    m_formatProbe = checkFormatsInBackground(List2);
    listImagesInBackground();
}

void Form1::zq_button3_Click()
{
    const QString chosen = BrowseForFolder(this, QStringLiteral("Select directory"), Text2->text());
    if (!chosen.isEmpty())
        Text2->setText(chosen);
}

void Form1::Label6_Click()
{
    // The embedded host's console is right below the window; a host has its own.
    const bool embedded = dynamic_cast<EmbeddedHost *>(HostApp);
    QString text = QStringLiteral("To examine the command line while processing, use the Error Console ")
                   + (embedded ? QStringLiteral("below.") : QStringLiteral("in Vossmark."));
    // With no host application of its own, this window is all the user has to go by.
    if (embedded)
        text += QStringLiteral(
            "\n\nPick a folder in the tree or type it into Folder; narrow the file list with "
            "Wildcard and select the files. Tick the operations to apply (in the order listed), pick a "
            "Save format, and tick \"Use dest folder\" to save elsewhere. Process converts the "
            "selected files; Stop ends a run without half-written files.\n\n"
            "Preview... shows the current file before and after, made by the run's own command. Last "
            "run... lists what the last run did, selects its failures and saves it as a script. "
            "\"Use all N cores\" runs one converter per core (fewer when memory is short).\n\n"
            "The manual: man pictomill, and the README.");
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), text, QMessageBox::Ok, this);
    box.exec();
}

void Form1::zq_button2_Click()
{
    if (m_runs->convertersRunning() > 0) {
        m_runs->closeWhenConvertersEnd(); // comes back here once the last one has ended
        return;
    }
    unloadValueDialog();
    unload(); // destroys this window; nothing may follow
}

// Colour steps of the load sequence, which colour what the theme's walk over the controls
// leaves alone: the folder tree takes the file list's colours, the band a blend of the
// theme's, the buttons the band's.
void Form1::colourFolderTree()
{
    assignProperty(Dir1, "BackColor", readProperty(file1, "BackColor"));
    assignProperty(Dir1, "ForeColor", readProperty(file1, "ForeColor"));
}

void Form1::colourBand()
{
    assignProperty(Shape1, "BackColor", BlendColors(MyTrimColor, backColor(), 0.5f));
    assignProperty(Shape1, "BorderColor", MyOutlineColor);
}

void Form1::colourButtons()
{
    for (const ButtonColouring &step : buttonColourings)
        assignProperty(findChild<QWidget *>(text(step.button), Qt::FindDirectChildrenOnly), step.property,
                       readProperty(Shape1, "BackColor"));
}

void Form1::setBackColor(int color)
{
    m_backColor = color;
    QPalette background = palette();
    background.setColor(QPalette::Window, colorFromRgbValue(color));
    setPalette(background);
}

// The value prompt dialog goes before the main window.
void Form1::unloadValueDialog()
{
    GenericOptions::unloadIfLoaded();
}

// Reads the host's colours into the fields, each before the next is asked for, and colours
// FormObject with them. A failing read is not caught here: it ends the call, and the fields
// read before it keep their new values.
void Form1::PrefsCallback(QWidget *FormObject)
{
    colourFromHost(FormObject);
}

qint32 Form1::GetGenericValue(const QString &WindowCaption, const QString &FrameCaption, const QVariant &Min,
                              const QVariant &max, const QVariant &value)
{
    return askGenericValue(this, WindowCaption, FrameCaption, Min, max, value);
}

void Form1::zq_button1_Click()
{
    m_runs->process(HostApp);
}

void Form1::zq_button4_Click()
{
    m_runs->stop();
}

QString Form1::sourceFolder() const
{
    return expandedFolder(Text1->text());
}

bool Form1::usesDestinationFolder() const
{
    return Check1->isChecked();
}

QString Form1::destinationFolder() const
{
    return expandedFolder(Text2->text());
}

QString Form1::saveFormat() const
{
    const QList<QListWidgetItem *> selected = List2->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QList<OperationArgument> Form1::checkedOperations() const
{
    QList<OperationArgument> operations;
    for (int row = 0; row < List1->count(); ++row)
        if (List1->item(row)->checkState() == Qt::Checked)
            operations.append(row < FunctionArgs.size() ? FunctionArgs.at(row) : OperationArgument{});
    return operations;
}

QList<FileRow> Form1::fileRows() const
{
    return fileRowsOf(file1->names(), file1->selectionModel()->selection());
}

bool Form1::usesAllCores() const
{
    return Check2->isChecked();
}

bool Form1::keepsSourceDates() const
{
    return Check5->isChecked();
}

QWidget *Form1::stopButton()
{
    return zq_button4;
}

void Form1::rereadFileList()
{
    rereadKeepingSelection(*file1, [this] { file1->refresh(); });
    if (folderProblem(file1->path()).isEmpty())
        m_folderNotice->say({});
    else
        m_folderNotice->say(folderProblem(Text1->text()));
    watchShownFolder();
}

void Form1::zq_button5_Click()
{
    const RunRecord *lastRun = m_runs->lastRunRecord();
    if (!lastRun)
        return;
    // The dialog shows the record as it is now; a converter left running may still add to it.
    const RunRecord shown = *lastRun;
    LastRunDialog dialog(shown, this);
    const int chosen = dialog.exec();
    if (chosen == LastRunDialog::SelectFailed)
        selectFilesNotConverted(*file1, shown);
    else if (chosen == LastRunDialog::SelectWarned)
        selectFilesWithWarnings(*file1, shown);
}

// Not modal: it follows this window's settings and selection while it is open.
void Form1::zq_button6_Click()
{
    if (!m_preview) {
        m_preview = new PreviewWindow(this, *m_runs);
        connect(this, &Form1::settingsChanged, m_preview, &PreviewWindow::follow);
        m_preview->follow(settings());
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void Form1::enablePreview()
{
    zq_button6->setEnabled(file1->selectionModel()->hasSelection() && !List2->selectedItems().isEmpty());
}

// Works on the current row, which the list makes the toggled one before this runs. A row
// whose prompt was cancelled is unchecked again and its slot keeps what it had.
void Form1::List1_ItemCheck(int)
{
    const int row = List1->currentRow();
    QListWidgetItem *item = List1->item(row);
    if (!item || item->checkState() != Qt::Checked || m_tickingWithAnswers)
        return;
    const auto askValue = [this](const QString &caption, const QString &text, const QVariant &min,
                                 const QVariant &max, const QVariant &start) {
        return GetGenericValue(caption, text, min, max, start);
    };
    if (const auto argument = promptOperationArgument(item->text(), this, askValue, saveFormat())) {
        if (row < FunctionArgs.size())
            FunctionArgs[row] = *argument;
    } else if (findCatalogueRow(item->text())) {
        item->setCheckState(Qt::Unchecked); // its tooltip follows the check state
    }
}

// Every control whose state is part of settings(); the file list's rows change with its
// folder and pattern too.
void Form1::connectSettingsChanged()
{
    const auto changed = [this] { noteSettingsChanged(); };
    connect(file1->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(file1->selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
    connect(file1->model(), &QAbstractItemModel::modelReset, this, changed);
    connect(file1->model(), &QAbstractItemModel::layoutChanged, this, changed);
    connect(List2, &QListWidget::itemSelectionChanged, this, changed);
    connect(Text1, &QLineEdit::textChanged, this, changed);
    connect(Text2, &QLineEdit::textChanged, this, changed);
    connect(Check1, &QCheckBox::toggled, this, changed);
    connect(Check2, &QCheckBox::toggled, this, changed);
    connect(Check4, &QCheckBox::toggled, this, changed);
    connect(Check5, &QCheckBox::toggled, this, changed);
    connect(m_names, &NameBox::edited, this, changed);
    connect(this, &Form1::settingsChanged, m_names, &NameBox::showSample);
}

// Selecting 100,000 handed-over files changes the selection as often: the value is made and
// handed over once, when the event loop next runs.
void Form1::noteSettingsChanged()
{
    if (std::exchange(m_settingsChangePending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_settingsChangePending = false;
        emit settingsChanged(settings());
    });
}

QString Form1::nameTemplate() const
{
    return m_names->nameTemplate();
}

RunSettings Form1::settings() const
{
    RunSettings now;
    now.folder = Text1->text();
    for (const FileRow &row : fileRows())
        if (row.selected)
            now.selectedFiles.append(row.name);
    const QModelIndex current = file1->currentIndex();
    if (current.isValid())
        now.currentFile = file1->name(current.row());
    now.operations = checkedOperations();
    now.saveFormat = saveFormat();
    now.useDestinationFolder = usesDestinationFolder();
    now.destinationFolder = Text2->text();
    now.useAllCores = usesAllCores();
    now.nameTemplate = nameTemplate();
    now.includeSubfolders = Check4->isChecked();
    now.keepSourceDates = keepsSourceDates();
    return now;
}
