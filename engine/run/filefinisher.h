#pragma once

#include <QList>
#include <QStringList>

#include <functional>

#include "engine/run/converterend.h"

class OrderedReport;
class OutputClaims;
class RunFiles;
class TaskScheduler;

// A converter's end for its files, as judgeEnd() says: each file finished (its outputs named
// as the claims allow), stopped, failed late, or handed back to the scheduler to be converted
// again alone; and each file still running when its wait ran out, reported as such. What a
// file says goes to its block of the report; the last lines of a file reported as still
// running go to lateEnded, which tells them whenever it ends.
class FileFinisher {
public:
    using LateEnded = std::function<void(int index, const QStringList &lines)>;

    FileFinisher(RunFiles &files, OrderedReport &report, OutputClaims &claims, TaskScheduler &scheduler,
                 LateEnded lateEnded);

    void timedOut(const QList<int> &files, int waitTimeoutMs);
    void converterEnded(const ConverterEnd &end, bool stopPressed);
    // On Stop: the files of groups that did not count, not yet converted again.
    void stopWaiting();

private:
    void endFile(int index, const ConverterEnd &end, const EndVerdict &verdict);
    QStringList finish(int index, const ProcessOutcome &outcome, bool stopped);

    RunFiles &m_files;
    OrderedReport &m_report;
    OutputClaims &m_claims;
    TaskScheduler &m_scheduler;
    LateEnded m_lateEnded;
};
