#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

#include "engine/listing/startpaths.h"

class FileListBox;

// The files handed over that were selected on their listing's word are looked at on a thread
// of their own while the window goes on (one stat each, for 100,000 paths longer than the
// listing took); those the file system turns down are then deselected in the list, if it
// still shows their folder, and each is reported. A run started meanwhile refuses them
// itself.
class HandedOverCheck : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(const QStringList &notes)>;
    HandedOverCheck(StartPaths start, FileListBox *list, Report report, QObject *parent = nullptr);
    // Stops the look at the next path and waits for it: nothing is deselected or reported.
    ~HandedOverCheck() override;

signals:
    void finished(); // after the deselection and the report

private:
    void conclude(const QString &folder, const QList<LateRefusal> &refused);

    FileListBox *m_list;
    Report m_report;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Deselects the list's rows of these names in one change of the selection.
void deselectNamesInList(FileListBox *list, const QStringList &names);
