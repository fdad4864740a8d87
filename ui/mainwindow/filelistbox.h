#pragma once

#include <QListView>
#include <QSet>
#include <QStringList>

#include <memory>

class FileNamesModel;
class FolderListing;
class ThumbnailLoader;
class TreeLister;

// The list of the files of one folder that match a pattern ("*.tga" until told otherwise),
// with extended selection (click, Ctrl+click, Shift+click). Its rows are the bare names, each
// held whole (see engine/commands/nativename.h) and shown with a replacement for bytes that are not UTF-8.
// A folder is read once and kept while it stays unchanged: a new pattern filters what was
// read, and pointing the list at the folder it shows reads nothing when nothing changed.
class FileListBox : public QListView {
    Q_OBJECT

public:
    explicit FileListBox(QWidget *parent = nullptr);
    ~FileListBox() override;

    // The folder listed, as an absolute path; at first the process's current directory.
    QString path() const { return m_path; }
    // Lists another folder (relative paths count from the current directory), also when it
    // is the one already listed; the rows are what the folder holds now. Throws
    // FolderError when the folder cannot be read; the list then keeps its previous folder
    // and rows.
    void setPath(const QString &folder);
    // Lists nothing, for a folder that cannot be read; refresh() lists it once it can be.
    void showNoFolder(const QString &folder);

    QString pattern() const { return m_pattern; }
    // Applies at once to the folder's files as they are now.
    void setPattern(const QString &pattern);

    // Reads the folder again. A folder that has become unreadable leaves the list empty.
    void refresh();
    // Shows a folder's listing read elsewhere (off the window thread) as setPath() would
    // after reading it, with the entries that the pattern takes in it, found there too. For a
    // list without subfolders. Until the event loop runs again, pointing the list at that
    // folder reads it again only if it changed since, also if it had changed just before.
    void showRead(std::shared_ptr<const FolderListing> listing, const QString &pattern, QList<int> entries);

    // Off at first. On, the rows are the files of the folder and of its subfolders, by path
    // relative to the folder ("2023/trip/a.jpg"), read off the window thread and shown as
    // they come; leftOut (the destination folder) is not listed.
    void setIncludesSubfolders(bool included, const QString &leftOut = {});
    bool includesSubfolders() const { return m_tree != nullptr; }
    // A tree's walk is under way: more rows may come.
    bool isListing() const;

    // Whether the rows are exactly these entries of this listing.
    bool shows(const std::shared_ptr<const FolderListing> &listing, const QList<int> &entries) const;

    int count() const;
    QString name(int row) const;
    QStringList names() const;
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);

    // Off at first. On, each row shows a thumbnail of its file before its name; only the
    // rows in view get one made. Off again, everything of them is dropped at once.
    void setShowsThumbnails(bool shown);
    bool showsThumbnails() const { return m_thumbnails != nullptr; }
    ThumbnailLoader *thumbnails() const { return m_thumbnails; }
    // While a run lasts, no converter is started for a thumbnail.
    void setThumbnailConvertersPaused(bool paused);

    // The side of a thumbnail, in pixels.
    static constexpr int ThumbnailEdge = 48;

signals:
    // A subfolder that could not be read, one line each while the list shows the folder; and
    // the walk of a tree has ended.
    void folderSkipped(const QString &line);
    void listingDone();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tellViewToThumbnails();
    void thumbnailMade(int row, const QString &name);

    // Shows the listing's files under the current pattern.
    void showListing(std::shared_ptr<const FolderListing> listing);
    void showEntries(std::shared_ptr<const FolderListing> listing, QList<int> entries);

    FileNamesModel *m_model;
    QString m_path;
    QString m_pattern = QStringLiteral("*.tga");
    // The pattern whose files the rows show, while the listing is unchanged.
    QString m_shownPattern;
    void walkTree();
    void showTreeGrown(std::shared_ptr<const FolderListing> listing);

    ThumbnailLoader *m_thumbnails = nullptr;
    bool m_thumbnailConvertersPaused = false;
    TreeLister *m_tree = nullptr;
    QString m_leftOut;
    QSet<QString> m_namedSkipped; // the lines of unreadable subfolders said for this folder
    std::shared_ptr<const FolderListing> m_justRead; // shown by showRead() in this pass of the loop
    bool m_firstOfWalk = false;                      // the walk's first rows replace the rows shown
};
