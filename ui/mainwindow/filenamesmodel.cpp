/*
 * Rows are entry numbers, turned into names through the shared listing whenever the view asks.
 * Replacing the rows resets the model, adding some only inserts them, and changing the loader
 * repaints those present.
 */
#include "ui/mainwindow/filenamesmodel.h"

#include <utility>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"
#include "ui/thumbnails/thumbnailloader.h"

void FileNamesModel::show(std::shared_ptr<const FolderListing> listing, QList<int> entries)
{
    beginResetModel();
    m_listing = std::move(listing);
    // A null listing leaves no rows, so name() fails its range check before touching the null
    // pointer.
    m_entries = m_listing ? std::move(entries) : QList<int>();
    endResetModel();
}

void FileNamesModel::extend(std::shared_ptr<const FolderListing> listing, const QList<int> &more)
{
    // Swapped even when no rows are added. The entries already held must mean the same names in
    // the new listing, as no dataChanged is sent for them.
    m_listing = std::move(listing);
    if (more.isEmpty())
        return;
    const int first = int(m_entries.size());
    // The last row is inclusive: 3 rows and 2 more announce 3 to 4; none more would announce 3 to
    // 2.
    beginInsertRows({}, first, first + int(more.size()) - 1);
    m_entries += more;
    endInsertRows();
}

QString FileNamesModel::name(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_listing->name(m_entries.at(row)) : QString();
}

void FileNamesModel::setThumbnails(ThumbnailLoader *thumbnails)
{
    m_thumbnails = thumbnails;
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {Qt::DecorationRole, Qt::ToolTipRole});
}

int FileNamesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FileNamesModel::data(const QModelIndex &index, int role) const
{
    // Each name is held whole (the run needs its exact bytes) and shown readable.
    if (role == Qt::DisplayRole)
        return displayFileName(name(index.row()));
    if (role == Qt::EditRole)
        return name(index.row());
    // Asked only for the rows the list paints: only those get a thumbnail made.
    if (role == Qt::DecorationRole && m_thumbnails)
        return m_thumbnails->decoration(index.row(), name(index.row()));
    if (role == Qt::ToolTipRole && m_thumbnails) {
        const QString problem = m_thumbnails->problem(name(index.row()));
        return problem.isEmpty() ? QVariant() : QVariant(problem);
    }
    return {};
}
