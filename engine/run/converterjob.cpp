#include "engine/run/converterjob.h"

#include <QFileInfo>

#include <algorithm>

#include "engine/files/outputfiles.h"
#include "engine/files/standins.h"
#include "engine/run/outputfinish.h"
#include "engine/run/runrecord.h"

QStringList messageLines(const ProcessOutcome &outcome, int maxLines)
{
    QStringList lines;
    qint64 more = 0;
    for (const QString &line : errorLines(outcome.standardError)) {
        if (line.trimmed().isEmpty())
            continue;
        if (lines.size() < maxLines)
            lines += line;
        else
            ++more;
    }
    more += outcome.unkeptErrorLines();
    if (more > 0)
        lines += QStringLiteral("(convert wrote %1 more lines)").arg(more);
    return lines;
}

ConverterJob::ConverterJob(FileCommand command, QString format)
    : m_command(std::move(command))
    , m_format(std::move(format))
{
    m_arguments = m_command.arguments;
    QString output;
    if (needsStandIns(m_command.sourcePath, m_command.destinationPath)) {
        m_standIns = std::make_unique<StandIns>(m_command.sourcePath, m_command.destinationPath, m_format);
        m_arguments[1] = m_standIns->inputPath();
        output = m_standIns->outputPath();
        m_written = &m_standIns->output();
    } else {
        m_output = std::make_unique<TemporaryOutput>(m_command.destinationPath, m_format);
        output = m_output->path();
        m_written = m_output.get();
    }
    m_arguments.last() = m_format + QLatin1Char(':') + output;
    m_arguments.last().squeeze(); // a run of many files keeps it for each
    m_hiddenOutput = std::move(output);
}

namespace {

// A text as a replacement of QString::replace with a pattern: its backslashes as they are.
QString literally(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// What names a hidden output in a converter's line, each with the real name: the name with the
// format's suffix, a numbered frame's too ("name-0.PNG"), where the real name may have its own
// suffix ("name-0.png"); then the name without its suffix.
QList<std::pair<QRegularExpression, QString>> realNamePatterns(const QString &hidden, const QString &real,
                                                               const QString &format)
{
    const QString hiddenStem = outputStem(hidden, format), realStem = outputStem(real, format);
    const QString stemPattern = QRegularExpression::escape(hiddenStem);
    return {{QRegularExpression(stemPattern + QStringLiteral("(-[0-9]+)?")
                                + QRegularExpression::escape(hidden.mid(hiddenStem.size()))),
             literally(realStem) + QStringLiteral("\\1") + literally(real.mid(realStem.size()))},
            {QRegularExpression(stemPattern), literally(realStem)}};
}

} // namespace

// Made only for a file whose converter said something: most say nothing.
QString ConverterJob::withRealNames(QString line) const
{
    if (m_realNames.isEmpty()) {
        if (m_standIns)
            m_realNames += {QRegularExpression(QRegularExpression::escape(m_standIns->inputPath())),
                            literally(m_command.sourcePath)};
        m_realNames += realNamePatterns(m_hiddenOutput, m_command.destinationPath, m_format);
        m_realNames += realNamePatterns(QFileInfo(m_hiddenOutput).fileName(),
                                        QFileInfo(m_command.destinationPath).fileName(), m_format);
    }
    for (const auto &[hidden, real] : m_realNames)
        line.replace(hidden, real);
    return line;
}

ConverterJob::~ConverterJob() = default;

QString ConverterJob::standInNote() const
{
    return m_standIns ? m_standIns->note() : QString();
}

bool ConverterJob::wroteOutput() const
{
    return m_written->written();
}

void ConverterJob::discardOutput()
{
    m_written->discard();
}

QString ConverterJob::stillRunningLine(const QString &fileName, int waitTimeoutMs)
{
    return QStringLiteral("%1: convert is still running after %2 ms; the run goes on without it")
        .arg(fileName)
        .arg(waitTimeoutMs);
}

JobReport ConverterJob::finish(const ProcessOutcome &outcome, const ReplacePolicy &policy)
{
    JobReport report;
    QString error;
    if (outcome.exitedWithZero())
        report.outputs = m_written->commit(policy, &error);
    report.failed = report.outputs.isEmpty() || !error.isEmpty();
    for (const QString &line : messageLines(outcome))
        report.errorLines += withRealNames(line);
    report.warnings = !report.failed && !report.errorLines.isEmpty();
    if (report.failed) {
        report.reason = failureLine(outcome, error);
        report.consoleLines += notConvertedLine(m_command.fileName, report.reason);
        if (std::any_of(report.errorLines.cbegin(), report.errorLines.cend(), saysNotAnImage))
            report.consoleLines += notAnImageLine(m_command.fileName);
    }
    report.consoleLines += report.errorLines;
    finishOutputs(m_command, report);
    return report;
}

QString ConverterJob::failureLine(const ProcessOutcome &outcome, const QString &error) const
{
    const QString program = m_command.arguments.value(0);
    if (!error.isEmpty())
        return error;
    if (outcome.exitedWithZero())
        return QStringLiteral("%1 exited with status 0 but wrote no \"%2\"")
            .arg(program, m_command.destinationPath);
    return program + QLatin1Char(' ') + outcome.describe();
}
