#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/converter/processoutcome.h"
#include "engine/run/converterend.h"
#include "engine/run/filegroups.h"

class ChildEnvironment;
class ConverterProcess;

// Which of a run's tasks start when: the tasks in file order, and before any new one the files
// of a group that did not count, each alone; no more converters at once than the cap (those
// past the wait among them when they count against it); nothing more once the run holds. It
// owns the converters it starts and says when one runs past its wait and when one ends.
class TaskScheduler : public QObject {
    Q_OBJECT

public:
    struct Next {
        FileTask task;
        bool again = false; // one file of a group that did not count: its job is made already
    };

    TaskScheduler(FileTasks tasks, int files, int atOnce, bool lateConvertersCount,
                  QObject *parent = nullptr);
    // Converters still running are killed and reaped.
    ~TaskScheduler() override;

    // The next task to start; none while the cap is reached, once the run holds, while the
    // sizes it needs are not known, or when every task has been taken.
    std::optional<Next> next();
    // One converter for the files. False when it cannot be started: why says why.
    bool launch(const QList<int> &files, const QStringList &arguments, const ChildEnvironment *environment,
                int waitTimeoutMs, QString &why);
    // The sizes of this many files, from the first, are known to the tasks' SizeOf: a task
    // starts once the sizes it needs are.
    void setSizesKnown(qsizetype files) { m_sizesKnown = files; }
    // Files to be converted again, each alone, before any new task.
    void convertAlone(const QList<int> &files);

    // No further launches.
    void hold() { m_holding = true; }
    // Holds, and hands back the files that waited to be converted alone.
    QList<int> takeWaiting();
    // SIGTERM now, SIGKILL graceMs later: to every converter, or only to those within their wait.
    void terminate(int graceMs, bool pastTheWaitToo = true);

    int running() const { return m_running; } // within their wait
    int late() const { return m_late; }       // past it
    int converters() const { return m_running + m_late; }
    // Every task has been taken and no file waits to be converted alone.
    bool allTaken() const { return m_next == m_files && m_alone.empty(); }

signals:
    void timedOut(const QList<int> &files);
    void ended(const ConverterEnd &end);

private:
    struct Converter;
    void onTimedOut(Converter *converter);
    void onEnded(Converter *converter, const ProcessOutcome &outcome);

    FileTasks m_tasks;
    int m_files;
    int m_atOnce;
    bool m_lateConvertersCount;
    std::vector<std::unique_ptr<Converter>> m_converters; // those running
    std::set<int> m_alone; // files of a group that did not count, to be converted alone
    int m_next = 0;        // the first file of the next task
    qsizetype m_sizesKnown = 0;
    int m_running = 0;
    int m_late = 0;
    bool m_holding = false;
};
