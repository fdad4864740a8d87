#pragma once

#include <QString>
#include <QtGlobal>

// Where a conversion run reports what it does: a status display that is open while the run
// lasts, one line per command line or failure, and a progress figure after each file. Every
// call may throw; a throwing call is a failed report, which ends the run.
class RunReporter {
public:
    virtual ~RunReporter() = default;
    virtual void openStatus(const QString &caption) = 0;
    virtual void logLine(const QString &line) = 0;
    virtual void reportProgress(double figure) = 0;
    virtual void closeStatus() = 0;
    // How many of the run's files have ended, as they end and not in file order; for a display
    // that shows it beside the figure. A reporter without one ignores it; it never fails the run.
    virtual void reportEnded(int ended, int total)
    {
        Q_UNUSED(ended);
        Q_UNUSED(total);
    }
    // What a run did, once, before its status closes at its normal end; as reportEnded, for a
    // display that can show it, never failing the run.
    virtual void reportSummary(const QString &summary) { Q_UNUSED(summary); }
};
