#pragma once

#include <QList>
#include <QStringList>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/run/filegroups.h"
#include "engine/run/runfiles.h"

// One file of a task made ready for its converter: its state as prepare() left it and what the
// console says of it so far, or, for a file whose existing output the user chose to keep, only
// its state.
struct PreparedFile {
    RunFile file;
    QStringList lines;
    RunFile::Prepared prepared = RunFile::Prepared::Ready;
    bool kept = false;
};

// A task's files made ready, in file order, and the vector of those ready: their group's, or
// none when their vectors do not group.
struct PreparedTask {
    FileTask task;
    std::vector<PreparedFile> files;
    QList<int> ready;
    std::optional<QStringList> arguments;
};

// The tasks to come made ready on threads of its own, while the window's thread starts the
// converters of those before them: without it, every group of a round waits for the turns of
// all the groups before it (composing, looking at the source, making the job), so that on 15
// cores the last one starts well after the first.
class TaskPreparer {
public:
    // Makes one file ready; safe on the preparer's threads, several at once.
    using PrepareFile = std::function<PreparedFile(int index)>;
    static constexpr int Threads = 4;

    explicit TaskPreparer(PrepareFile prepareFile);
    // Waits for the tasks on their way; what they made goes with them.
    ~TaskPreparer();
    TaskPreparer(const TaskPreparer &) = delete;
    TaskPreparer &operator=(const TaskPreparer &) = delete;

    // Starts making these tasks ready, each once.
    void ahead(const QList<FileTask> &tasks);
    // The task made ready: waits for it when it is on its way, makes it here when it was never
    // asked for.
    PreparedTask take(const FileTask &task);
    // Drops every task made ready and not taken.
    void clear();

private:
    struct Slot; // one task on its way
    PreparedTask prepare(const FileTask &task) const;

    PrepareFile m_prepareFile;
    std::map<qsizetype, std::shared_ptr<Slot>> m_ahead; // by their first file
    QThreadPool m_threads;
};
