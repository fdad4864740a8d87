#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

#include "engine/commands/commandline.h"
#include "engine/converter/processoutcome.h"
#include "engine/files/temporaryoutput.h"

class StandIns;

// What one file's conversion comes to, for the console and the run's record.
struct JobReport {
    bool failed = false;
    bool warnings = false;    // converted, but the converter wrote to its standard error
    QString reason;           // why it was not converted, bare (see notConvertedLine())
    QStringList consoleLines; // the reason's line, if it failed, then the converter's first lines
    QStringList errorLines;   // the converter's first lines alone, naming the real files
    QStringList outputs;      // the real names written
};

// One file's conversion from launch to its end: hands the converter a temporary output in the
// destination folder (and stand-in names where the real ones would be misread), and afterwards
// gives the output its real name or removes it.
class ConverterJob {
public:
    // How many of the converter's lines the console gets per file.
    static constexpr int MaxConsoleLines = 20;

    // Throws std::runtime_error when stand-in names are needed and cannot be made.
    ConverterJob(FileCommand command, QString format);
    ~ConverterJob();
    ConverterJob(const ConverterJob &) = delete;
    ConverterJob &operator=(const ConverterJob &) = delete;

    bool usesStandIns() const { return m_standIns != nullptr; }
    QString standInNote() const;
    const QStringList &arguments() const { return m_arguments; } // what is launched

    // Whether the converter wrote this file's output (or a numbered frame of it).
    bool wroteOutput() const;
    // Removes what a converter wrote for this file, which can then be converted again.
    void discardOutput();

    // Once the converter has ended well, on any thread: gives an unnumbered output its real
    // name now (see TemporaryOutput::settle), for finish() to report.
    void settle(const std::function<bool(const QString &realName)> &mayReplace)
    {
        m_written->settle(mayReplace);
    }
    // Once the converter has ended; the output replaces only what the policy allows.
    JobReport finish(const ProcessOutcome &outcome, const ReplacePolicy &policy);

    static QString stillRunningLine(const QString &fileName, int waitTimeoutMs);

private:
    // The line with every temporary or stand-in name put back to the name it stands for.
    QString withRealNames(QString line) const;
    QString failureLine(const ProcessOutcome &outcome, const QString &error) const;

    FileCommand m_command;
    QString m_format;
    std::unique_ptr<StandIns> m_standIns;
    std::unique_ptr<TemporaryOutput> m_output; // without stand-ins
    TemporaryOutput *m_written = nullptr;      // the one or the other
    QStringList m_arguments;
    QString m_hiddenOutput; // as the converter is given it
    // Hidden name, what replaces it; longest first. Made when a line first needs them.
    mutable QList<std::pair<QRegularExpression, QString>> m_realNames;
};

// The converter's lines for the console: the first MaxConsoleLines that hold text, then one
// line saying how many more there were.
QStringList messageLines(const ProcessOutcome &outcome, int maxLines = ConverterJob::MaxConsoleLines);
