#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "engine/run/runfiles.h"
#include "engine/run/taskpreparer.h"
#include "engine/run/taskscheduler.h"

class CommandComposer;
class OrderedReport;
struct RunPlan;

// A task's files from their turn to their converter: each file takes its turn (its block of
// the report opened, its record made) and is skipped when the user chose to keep its existing
// output, or is composed and given its job; the files ready then go to one converter, or each
// alone in turn when their vectors do not group. A file to be converted again alone goes to a
// converter of its own. What a file says on its way goes to its block of the report. With
// groups, the tasks to come are made ready on other threads meanwhile (see TaskPreparer), and
// their files take their turns here as they were made.
class FileLauncher {
public:
    enum class Result {
        Going,
        SameName, // one at a time, an output would replace its own source
        RunFails, // a job could not be made or a converter could not be started
    };

    FileLauncher(const RunPlan &plan, const CommandComposer &composer, RunFiles &files, OrderedReport &report,
                 TaskScheduler &scheduler);

    // Anything but Going: nothing more is to start. A failed report throws out of here.
    Result launch(const TaskScheduler::Next &next);
    // Drops the tasks made ready ahead and not taken: the run takes no more.
    void dropPrepared();

private:
    RunFile &takeTurn(int index);
    Result launchTask(const FileTask &task);
    Result launchPrepared(const FileTask &task);
    bool launchReady(const QList<int> &ready, const std::optional<QStringList> &arguments);
    void skipKept(int index);
    RunFile::Prepared prepare(int index);
    void reportPrepared(int index, RunFile::Prepared prepared, const QStringList &lines);
    bool startConverter(const QList<int> &files, const QStringList &arguments);

    const RunPlan &m_plan;
    const CommandComposer &m_composer;
    RunFiles &m_files;
    OrderedReport &m_report;
    TaskScheduler &m_scheduler;
    std::unique_ptr<TaskPreparer> m_preparer; // with groups
};
