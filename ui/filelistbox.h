#pragma once

#include <QListView>
#include <QStringList>

class QStringListModel;

// The list of the files of one folder that match a pattern ("*.tga" until told otherwise),
// with extended selection (click, Ctrl+click, Shift+click). Its rows are the bare names, each
// held whole (see engine/nativename.h) and shown with a replacement for bytes that are not UTF-8.
class FileListBox : public QListView {
    Q_OBJECT

public:
    explicit FileListBox(QWidget *parent = nullptr);

    // The folder listed, as an absolute path; at first the process's current directory.
    QString path() const { return m_path; }
    // Lists another folder (relative paths count from the current directory), also when it
    // is the one already listed. Throws FolderError when the folder cannot be read; the list
    // then keeps its previous folder and rows.
    void setPath(const QString &folder);

    QString pattern() const { return m_pattern; }
    // Applies at once: the folder is read again under the new pattern.
    void setPattern(const QString &pattern);

    // Reads the folder again. A folder that has become unreadable leaves the list empty.
    void refresh();

    int count() const;
    QString name(int row) const;
    QStringList names() const;
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);

private:
    void showNames(const QStringList &names);

    QStringListModel *m_model;
    QString m_path;
    QString m_pattern = QStringLiteral("*.tga");
};
