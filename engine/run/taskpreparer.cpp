/*
 * Prepares tasks on a small thread pool and hands each over once. ahead() puts a Slot per task
 * into m_ahead, keyed by the task's first file, and queues the work; take() removes the slot and
 * blocks until its result or exception is there. The map has no lock, so ahead(), take() and
 * clear() must be called from one thread, while each slot has its own mutex.
 */
#include "engine/run/taskpreparer.h"

#include <QMutex>
#include <QWaitCondition>

#include "engine/run/converterjob.h"
#include "engine/run/taskscheduler.h"

// Not std::promise, whose std::call_once would tie the program to the dynamic loader's
// thread-local storage.
struct TaskPreparer::Slot {
    QMutex mutex;
    QWaitCondition done;
    std::optional<PreparedTask> task;
    std::exception_ptr error;

    void set(std::optional<PreparedTask> made, std::exception_ptr failure)
    {
        const QMutexLocker lock(&mutex);
        task = std::move(made);
        error = std::move(failure);
        done.wakeAll();
    }
    PreparedTask take()
    {
        QMutexLocker lock(&mutex);
        // Tests the state and not just the wake-up: set() may have run before this call, and a
        // wait can end without cause.
        while (!task && !error)
            done.wait(&mutex);
        if (error)
            std::rethrow_exception(error);
        return std::move(*task);
    }
};

TaskPreparer::TaskPreparer(PrepareFile prepareFile)
    : m_prepareFile(std::move(prepareFile))
{
    m_threads.setMaxThreadCount(Threads);
}

TaskPreparer::~TaskPreparer()
{
    clear();
}

void TaskPreparer::ahead(const QList<FileTask> &tasks)
{
    for (const FileTask &task : tasks) {
        if (m_ahead.count(task.first) > 0)
            continue;
        // Shared by the map and the worker, so the slot outlives its entry in m_ahead.
        auto slot = std::make_shared<Slot>();
        m_ahead.emplace(task.first, slot);
        m_threads.start([this, task, slot] {
            try {
                slot->set(prepare(task), nullptr);
            } catch (...) {
                slot->set(std::nullopt, std::current_exception());
            }
        });
    }
}

PreparedTask TaskPreparer::take(const FileTask &task)
{
    const auto found = m_ahead.find(task.first);
    if (found == m_ahead.end())
        return prepare(task);
    const std::shared_ptr<Slot> slot = found->second;
    // Erased before the wait, so a failure thrown below leaves no entry behind for this first
    // file.
    m_ahead.erase(found);
    PreparedTask prepared = slot->take();
    // Asked for with other sizes known: made again as it is now.
    if (prepared.task.count != task.count)
        return prepare(task);
    return prepared;
}

void TaskPreparer::clear()
{
    // The workers use this object, so they have to end before it can go.
    m_threads.waitForDone();
    m_ahead.clear();
}

PreparedTask TaskPreparer::prepare(const FileTask &task) const
{
    PreparedTask prepared{task, {}, {}, {}};
    prepared.files.reserve(static_cast<std::size_t>(task.count));
    QList<QStringList> vectors;
    for (qsizetype i = 0; i < task.count; ++i) {
        const auto index = static_cast<int>(task.first + i);
        PreparedFile &file = prepared.files.emplace_back(m_prepareFile(index));
        if (!file.kept && file.prepared == RunFile::Prepared::Ready) {
            prepared.ready += index;
            vectors += file.file.job->arguments();
        }
    }
    if (!vectors.isEmpty())
        prepared.arguments = taskArguments(vectors);
    return prepared;
}
