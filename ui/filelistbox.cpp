/*
 * Fills a list view with the file names of one folder that match a pattern. setPath(),
 * setPattern() and refresh() each read the folder anew and pass the names to showNames(), which
 * replaces the rows. A row number therefore holds only until the next of these calls.
 */
#include "ui/filelistbox.h"

#include <QDir>
#include <QStringListModel>

#include "engine/filelisting.h"
#include "engine/nativename.h"
#include "engine/wildcard.h"

namespace {

// Holds each name whole (the run needs its exact bytes) and shows it readable.
class FileNameModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant name = QStringListModel::data(index, role);
        return role == Qt::DisplayRole ? QVariant(displayFileName(name.toString())) : name;
    }
};

} // namespace

FileListBox::FileListBox(QWidget *parent)
    : QListView(parent)
    , m_model(new FileNameModel(this))
    , m_path(QDir::currentPath())
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Folders of many thousands of files: every row has the same height, so the view can
    // place rows without measuring each one.
    setUniformItemSizes(true);
    refresh();
}

void FileListBox::setPath(const QString &folder)
{
    if (folder.isEmpty())
        throw FolderError("Path not found: the folder name is empty");
    // With /home/a as the current directory, "../b/" becomes /home/b.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    // The folder is read before m_path changes, so a FolderError leaves path and rows as they
    // were.
    showNames(listFolderFiles(absolute, WildcardPattern(m_pattern)));
    m_path = absolute;
}

void FileListBox::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    refresh();
}

void FileListBox::refresh()
{
    try {
        showNames(listFolderFiles(m_path, WildcardPattern(m_pattern)));
    } catch (const FolderError &) {
        // m_path is kept, so a later refresh() lists the folder again once it can be read.
        showNames({});
    }
}

int FileListBox::count() const
{
    return m_model->rowCount();
}

QString FileListBox::name(int row) const
{
    // EditRole yields the stored name; DisplayRole would yield the readable form, which may differ
    // from the file's real name.
    return m_model->index(row).data(Qt::EditRole).toString();
}

QStringList FileListBox::names() const
{
    return m_model->stringList();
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

void FileListBox::showNames(const QStringList &names)
{
    m_model->setStringList(names);
}
