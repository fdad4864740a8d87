#include "ui/mainwindow/filelistbox.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>

#include "engine/listing/filelisting.h"
#include "engine/listing/wildcard.h"
#include "ui/mainwindow/filenamesmodel.h"
#include "ui/mainwindow/keptselection.h"
#include "ui/mainwindow/treelister.h"
#include "ui/thumbnails/thumbnailloader.h"

FileListBox::FileListBox(QWidget *parent)
    : QListView(parent)
    , m_model(new FileNamesModel(this))
    , m_path(QDir::currentPath())
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Folders of many thousands of files: every row has the same height, so the view can
    // place rows without measuring each one.
    setUniformItemSizes(true);
    refresh();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { tellViewToThumbnails(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_thumbnails)
            m_thumbnails->forgetRequests(); // the rows are others now: they are asked for again
        tellViewToThumbnails();
    });
}

FileListBox::~FileListBox() = default;

void FileListBox::setPath(const QString &folder)
{
    if (folder.isEmpty())
        throw FolderError("Path not found: the folder name is empty");
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (m_tree) {
        std::shared_ptr<const FolderListing> listing = m_model->listing();
        if (listing && listing->folder() == absolute && (m_tree->isWalking() || listing->isCurrent()))
            return;
        const QString before = std::exchange(m_path, absolute);
        if (absolute != before)
            m_namedSkipped.clear();
        try {
            walkTree();
        } catch (const FolderError &) {
            m_path = before;
            throw;
        }
        return;
    }
    std::shared_ptr<const FolderListing> listing = m_model->listing();
    // Pointing the list at the folder it shows happens twice for one pick in the tree.
    const bool justRead = listing && listing == m_justRead && listing->isUnchanged();
    if (!listing || listing->folder() != absolute || !(justRead || listing->isCurrent()))
        listing = std::make_shared<const FolderListing>(FolderListing::read(absolute));
    m_path = absolute;
    showListing(std::move(listing));
}

void FileListBox::showNoFolder(const QString &folder)
{
    m_path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    m_model->show(nullptr, {});
}

void FileListBox::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    std::shared_ptr<const FolderListing> listing = m_model->listing();
    if (listing && ((m_tree && m_tree->isWalking()) || listing->isCurrent()))
        showListing(std::move(listing));
    else
        refresh();
}

void FileListBox::refresh()
{
    if (m_tree) {
        try {
            walkTree();
        } catch (const FolderError &) {
            m_model->show(nullptr, {});
        }
        return;
    }
    std::shared_ptr<const FolderListing> listing;
    try {
        listing = std::make_shared<const FolderListing>(FolderListing::read(m_path));
    } catch (const FolderError &) {
        if (m_thumbnails)
            m_thumbnails->setFolder({});
        m_model->show(nullptr, {});
        return;
    }
    showListing(std::move(listing));
}

void FileListBox::showListing(std::shared_ptr<const FolderListing> listing)
{
    // A key typed into the wildcard box applies the text before the key, which is mostly
    // the pattern already shown: its rows are known unless a link among them changed.
    QList<int> entries;
    if (listing == m_model->listing() && m_pattern == m_shownPattern && !listing->hasLinks())
        entries = m_model->entries();
    else
        entries = listing->matching(WildcardPattern(m_pattern));
    showEntries(std::move(listing), std::move(entries));
}

void FileListBox::showRead(std::shared_ptr<const FolderListing> listing, const QString &pattern,
                           QList<int> entries)
{
    m_path = listing->folder();
    if (!m_justRead) // forgotten once the loop runs again: later changes may share its times
        QMetaObject::invokeMethod(
            this, [this] { m_justRead.reset(); }, Qt::QueuedConnection);
    m_justRead = listing;
    if (pattern == m_pattern)
        showEntries(std::move(listing), std::move(entries));
    else
        showListing(std::move(listing));
}

void FileListBox::showEntries(std::shared_ptr<const FolderListing> listing, QList<int> entries)
{
    m_shownPattern = m_pattern;
    if (m_thumbnails && listing != m_model->listing())
        m_thumbnails->setFolder(listing ? listing->folder() : QString());
    m_model->show(std::move(listing), std::move(entries));
}

namespace {

// The folder a walk of `top` leaves out, as far as it matters to the walk: an existing folder
// inside it. Empty otherwise.
QString folderWithin(const QString &top, const QString &inner)
{
    const QString within = QFileInfo(top).canonicalFilePath();
    const QString folder = inner.isEmpty() ? QString() : QFileInfo(inner).canonicalFilePath();
    if (within.isEmpty() || folder.isEmpty()
        || !folder.startsWith(within.endsWith(QLatin1Char('/')) ? within : within + QLatin1Char('/')))
        return {};
    return folder;
}

} // namespace

void FileListBox::setIncludesSubfolders(bool included, const QString &leftOut)
{
    // A destination typed key by key names no folder inside most of the way.
    const bool same =
        included == includesSubfolders() && folderWithin(m_path, leftOut) == folderWithin(m_path, m_leftOut);
    m_leftOut = leftOut;
    if (same)
        return;
    if (!included) {
        m_namedSkipped.clear();
        delete std::exchange(m_tree, nullptr);
    } else if (!m_tree) {
        m_tree = new TreeLister(this);
        connect(m_tree, &TreeLister::grown, this,
                [this](std::shared_ptr<const FolderListing> found, bool done) {
                    if (found)
                        showTreeGrown(std::move(found));
                    else
                        m_model->show(nullptr, {});
                    if (done)
                        emit listingDone();
                });
        connect(m_tree, &TreeLister::skipped, this, [this](const QString &line) {
            if (!m_namedSkipped.contains(line)) {
                m_namedSkipped.insert(line);
                emit folderSkipped(line);
            }
        });
    }
    // The rows stay what they were but for the folder left out: so does the selection.
    rereadKeepingSelection(*this, [this] { refresh(); });
}

bool FileListBox::isListing() const
{
    return m_tree && m_tree->isWalking();
}

void FileListBox::walkTree()
{
    m_tree->walk(m_path, m_leftOut);
    m_firstOfWalk = true;
}

// A walk's listings grow by appending: rows already shown stay, with their selection, and the
// new ones are added after them.
void FileListBox::showTreeGrown(std::shared_ptr<const FolderListing> listing)
{
    const std::shared_ptr<const FolderListing> &shown = m_model->listing();
    if (std::exchange(m_firstOfWalk, false) || !shown || m_pattern != m_shownPattern
        || shown->folder() != listing->folder() || listing->size() < shown->size()) {
        showListing(std::move(listing));
        return;
    }
    const int from = int(shown->size());
    m_model->extend(listing, listing->matching(WildcardPattern(m_pattern), from));
}

bool FileListBox::shows(const std::shared_ptr<const FolderListing> &listing, const QList<int> &entries) const
{
    return m_model->listing() == listing && m_model->entries() == entries;
}

int FileListBox::count() const
{
    return m_model->rowCount();
}

QString FileListBox::name(int row) const
{
    return m_model->name(row);
}

QStringList FileListBox::names() const
{
    return m_model->listing() ? m_model->listing()->names(m_model->entries()) : QStringList();
}

bool FileListBox::isSelected(int row) const
{
    return selectionModel()->isSelected(m_model->index(row));
}

void FileListBox::setSelected(int row, bool selected)
{
    selectionModel()->select(m_model->index(row),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void FileListBox::setShowsThumbnails(bool shown)
{
    if (shown == showsThumbnails())
        return;
    if (shown) {
        m_thumbnails = new ThumbnailLoader(ThumbnailEdge, this);
        m_thumbnails->setFolder(m_path);
        m_thumbnails->setConvertersPaused(m_thumbnailConvertersPaused);
        connect(m_thumbnails, &ThumbnailLoader::made, this, &FileListBox::thumbnailMade);
        setIconSize(QSize(ThumbnailEdge, ThumbnailEdge));
    } else {
        setIconSize(QSize());
    }
    ThumbnailLoader *before = m_thumbnails;
    m_model->setThumbnails(shown ? m_thumbnails : nullptr);
    if (!shown) {
        m_thumbnails = nullptr;
        delete before; // stops its converters, waits for the thumbnails being made
    }
    tellViewToThumbnails();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void FileListBox::setThumbnailConvertersPaused(bool paused)
{
    m_thumbnailConvertersPaused = paused;
    if (m_thumbnails)
        m_thumbnails->setConvertersPaused(paused);
}

void FileListBox::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    tellViewToThumbnails();
}

void FileListBox::tellViewToThumbnails()
{
    if (!m_thumbnails)
        return;
    const int first = std::max(indexAt(QPoint(0, 0)).row(), 0);
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    m_thumbnails->setView(first, bottom.isValid() ? bottom.row() : count() - 1);
}

void FileListBox::thumbnailMade(int row, const QString &name)
{
    if (m_model->name(row) == name)
        update(m_model->index(row));
    else
        viewport()->update(); // the rows changed meanwhile: those in view ask again
}
