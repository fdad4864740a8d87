#pragma once

#include <QString>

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
};
