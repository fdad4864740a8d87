#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "engine/commandline.h"
#include "engine/launcher.h"
#include "engine/outputfiles.h"

class StandIns;

// What one file's conversion comes to, for the console and the run's count.
struct JobReport {
    bool failed = false;
    QStringList consoleLines; // how it failed, if it did, then each line the converter wrote
};

// One file's conversion from launch to its end: hands the converter stand-in names where
// the real ones would be misread, and decides afterwards whether the output was written.
class ConverterJob {
public:
    // Throws std::runtime_error when stand-in names are needed and cannot be made.
    ConverterJob(FileCommand command, QString format);
    ~ConverterJob();
    ConverterJob(const ConverterJob &) = delete;
    ConverterJob &operator=(const ConverterJob &) = delete;

    bool usesStandIns() const { return m_standIns != nullptr; }
    QString standInNote() const;
    const QStringList &arguments() const { return m_arguments; } // what is launched

    // Call once, right before the launch: remembers what the output's names hold.
    void aboutToLaunch();
    // After the wait. A converter still running is not a failure; finish() again once it ends.
    JobReport finish(const ProcessOutcome &outcome, int waitTimeoutMs);

private:
    QString failureLine(const ProcessOutcome &outcome, const QString &renameError) const;

    FileCommand m_command;
    QString m_format;
    std::unique_ptr<StandIns> m_standIns;
    QStringList m_arguments;
    OutputSnapshot m_before;
};
