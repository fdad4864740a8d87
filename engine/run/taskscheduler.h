#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/converter/processoutcome.h"
#include "engine/run/converterend.h"
#include "engine/run/filegroups.h"

class ChildEnvironment;
class ConverterProcess;
class SourceSurvey;

// The vector of one converter for files ready to start: a file's own, or, for several, their
// group's; none when their vectors do not group (each is then converted alone).
std::optional<QStringList> taskArguments(const QList<QStringList> &vectors);

// Which of a run's tasks start when: the tasks in file order, and before any new one the files
// of a group that did not count, each alone; no more converters at once than the cap (those
// past the wait among them when they count against it); nothing more once the run holds; and
// no more than a stride of files a pass of the event loop, so that when many converters end at
// once, each freeing a place for a group of many files, the next stride waits for the window's
// other events. With grouping, it weighs the sources away from this thread, and a task that
// needs their sizes waits for them. It owns the converters it starts and says when one runs past its wait and
// when one ends.
class TaskScheduler : public QObject {
    Q_OBJECT

public:
    struct Next {
        FileTask task;
        bool again = false; // one file of a group that did not count: its job is made already
    };

    // For grouping, the source of each file to weigh, on the survey's thread (so only what is
    // safe there); an empty path for a file the run does not convert. Without it, no groups.
    using SourceOf = std::function<QString(qsizetype file)>;

    TaskScheduler(int files, int atOnce, bool lateConvertersCount, int waitTimeoutMs,
                  SourceOf groupedSource = {}, QObject *parent = nullptr);
    // Converters still running are killed and reaped.
    ~TaskScheduler() override;

    // The next task to start; none while the cap is reached, once the run holds, once this
    // pass's stride is taken, while the sizes it needs are not known, or when every task has
    // been taken.
    std::optional<Next> next();
    // The tasks after those taken, up to count of them, as far as the sizes they need are
    // known: to be made ready ahead. None without grouping.
    QList<FileTask> upcoming(int count);
    bool grouping() const { return m_survey != nullptr; }
    // One converter for the files, with the wait of one file for each. False when it cannot be
    // started: why says why.
    bool launch(const QList<int> &files, const QStringList &arguments, QString &why);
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
    // A task that waited for its sources' sizes, or for the next stride, may start now.
    void moreMayStart();
    void timedOut(const QList<int> &files);
    void ended(const ConverterEnd &end);

private:
    struct Converter;
    void onTimedOut(Converter *converter);
    void onEnded(Converter *converter, const ProcessOutcome &outcome);

    FileTasks makeTasks(SourceOf groupedSource);
    void nextStride();

    int m_files;
    int m_atOnce;
    bool m_lateConvertersCount;
    int m_waitTimeoutMs;
    std::unique_ptr<ChildEnvironment> m_environment; // several at once only
    std::unique_ptr<SourceSurvey> m_survey;          // with grouping
    FileTasks m_tasks;
    std::vector<std::unique_ptr<Converter>> m_converters; // those running
    std::set<int> m_alone; // files of a group that did not count, to be converted alone
    int m_next = 0;        // the first file of the next task
    qsizetype m_sizesKnown = 0;
    int m_running = 0;
    int m_late = 0;
    bool m_holding = false;
    qsizetype m_strideFiles = 0;     // handed out in this pass of the event loop
    bool m_nextStridePosted = false; // the next pass is on its way
};
