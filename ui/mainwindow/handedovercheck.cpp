/*
 * Checks handed-over files on a second thread and takes the refused ones out of the list's
 * selection. The worker uses its own copy of the paths and the stop flag; its findings return as a
 * queued call to conclude(), so the list is touched only on this object's thread.
 */
#include "ui/mainwindow/handedovercheck.h"

#include <QItemSelection>
#include <QSet>

#include <utility>

#include "ui/mainwindow/filelistbox.h"

HandedOverCheck::HandedOverCheck(StartPaths start, FileListBox *list, Report report, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_report(std::move(report))
{
    m_thread = std::thread([this, start = std::move(start)] {
        QList<LateRefusal> refused = checkLater(start, m_stop);
        if (m_stop)
            return;
        QMetaObject::invokeMethod(
            this, [this, folder = start.folder, refused = std::move(refused)] { conclude(folder, refused); },
            Qt::QueuedConnection);
    });
}

HandedOverCheck::~HandedOverCheck()
{
    // The flag must be raised before join(), or the wait would last for the whole check. A call to
    // conclude() still queued is dropped with the object.
    m_stop = true;
    m_thread.join();
}

void HandedOverCheck::conclude(const QString &folder, const QList<LateRefusal> &refused)
{
    QStringList names, notes;
    for (const LateRefusal &file : refused) {
        names << file.name;
        notes << file.note;
    }
    // The list may have moved to another folder meanwhile, where an equal name is a different
    // file. The notes are reported all the same.
    if (!names.isEmpty() && m_list->path() == folder)
        deselectNamesInList(m_list, names);
    if (!notes.isEmpty())
        m_report(notes);
    emit finished();
}

void deselectNamesInList(FileListBox *list, const QStringList &names)
{
    const QSet<QString> refused(names.cbegin(), names.cend());
    const QStringList listed = list->names();
    QItemSelection rows;
    for (int row = 0; row < listed.size(); ++row)
        if (refused.contains(listed.at(row)))
            rows.select(list->model()->index(row, 0), list->model()->index(row, 0));
    list->selectionModel()->select(rows, QItemSelectionModel::Deselect);
}
