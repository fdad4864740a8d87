#include "engine/converterjob.h"

#include <QRegularExpression>

#include "engine/standins.h"

QStringList messageLines(const ProcessOutcome &outcome, int maxLines)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    const QStringList all = QString::fromLocal8Bit(outcome.standardError).split(lineBreak);
    QStringList lines;
    qint64 more = 0;
    for (const QString &line : all) {
        if (line.trimmed().isEmpty())
            continue;
        if (lines.size() < maxLines)
            lines += line;
        else
            ++more;
    }
    // What was not kept is counted by its line ends alone.
    more += std::max<qint64>(0, outcome.standardErrorLines - outcome.standardError.count('\n'));
    if (more > 0)
        lines += QStringLiteral("(convert wrote %1 more lines)").arg(more);
    return lines;
}

ConverterJob::ConverterJob(FileCommand command, QString format)
    : m_command(std::move(command))
    , m_format(std::move(format))
{
    m_arguments = m_command.arguments;
    if (needsStandIns(m_command.sourcePath, m_command.destinationPath)) {
        m_standIns = std::make_unique<StandIns>(m_command.sourcePath, m_command.destinationPath, m_format);
        m_arguments[1] = m_standIns->inputPath();
        m_arguments.last() = m_format + QLatin1Char(':') + m_standIns->outputPath();
    } else {
        m_output = std::make_unique<TemporaryOutput>(m_command.destinationPath, m_format);
        m_arguments.last() = m_format + QLatin1Char(':') + m_output->path();
    }
}

ConverterJob::~ConverterJob() = default;

QString ConverterJob::standInNote() const
{
    return m_standIns ? m_standIns->note() : QString();
}

QString ConverterJob::stillRunningLine(const QString &fileName, int waitTimeoutMs)
{
    return QStringLiteral("%1: convert is still running after %2 ms; the run goes on without it")
        .arg(fileName)
        .arg(waitTimeoutMs);
}

JobReport ConverterJob::finish(const ProcessOutcome &outcome, const ReplaceCheck &check)
{
    JobReport report;
    QString error;
    if (outcome.exitedWithZero())
        report.outputs = m_standIns ? m_standIns->finish(check, &error) : m_output->commit(check, &error);
    report.failed = report.outputs.isEmpty() || !error.isEmpty();
    report.errorLines = messageLines(outcome);
    if (report.failed) {
        report.reason = failureLine(outcome, error);
        report.consoleLines += report.reason;
    }
    report.consoleLines += report.errorLines;
    return report;
}

QString ConverterJob::failureLine(const ProcessOutcome &outcome, const QString &error) const
{
    const QString program = m_command.arguments.value(0);
    QString how;
    if (!error.isEmpty())
        how = error;
    else if (outcome.exitedWithZero())
        how = QStringLiteral("%1 exited with status 0 but wrote no \"%2\"")
                  .arg(program, m_command.destinationPath);
    else
        how = program + QLatin1Char(' ') + outcome.describe();
    return QStringLiteral("%1 was not converted: %2").arg(m_command.fileName, how);
}
