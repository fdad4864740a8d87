#pragma once

#include <QAbstractListModel>
#include <QList>

#include <memory>

class FolderListing;
class ThumbnailLoader;

// The rows of the file list: some entries of one folder listing, shown by name. The names
// stay in the listing; a row costs one number, so a folder of 100,000 files makes no
// 100,000 strings or items.
class FileNamesModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Shows these entries of the listing (none when it is null), as a new set of rows.
    void show(std::shared_ptr<const FolderListing> listing, QList<int> entries);
    // Takes a listing that holds the one shown and more after it, and adds these entries of
    // the more as rows after the ones shown.
    void extend(std::shared_ptr<const FolderListing> listing, const QList<int> &more);

    const std::shared_ptr<const FolderListing> &listing() const { return m_listing; }
    const QList<int> &entries() const { return m_entries; }
    QString name(int row) const;
    // With a loader, each row shows its file's thumbnail before its name, and a file without
    // one says why in its tooltip; without (at first), the rows are names alone.
    void setThumbnails(ThumbnailLoader *thumbnails);
    ThumbnailLoader *thumbnails() const { return m_thumbnails; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const FolderListing> m_listing;
    QList<int> m_entries;
    ThumbnailLoader *m_thumbnails = nullptr;
};
