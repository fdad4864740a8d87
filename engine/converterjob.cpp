#include "engine/converterjob.h"

#include <QRegularExpression>

#include "engine/standins.h"

namespace {

QStringList messageLines(const QByteArray &standardError)
{
    QStringList lines;
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const QString &line : QString::fromLocal8Bit(standardError).split(lineBreak))
        if (!line.trimmed().isEmpty())
            lines += line;
    return lines;
}

} // namespace

ConverterJob::ConverterJob(FileCommand command, QString format)
    : m_command(std::move(command))
    , m_format(std::move(format))
{
    if (!needsStandIns(m_command.sourcePath, m_command.destinationPath)) {
        m_arguments = m_command.arguments;
        return;
    }
    m_standIns = std::make_unique<StandIns>(m_command.sourcePath, m_command.destinationPath, m_format);
    m_arguments = m_command.arguments;
    m_arguments[1] = m_standIns->inputPath();
    m_arguments.last() = m_format + QLatin1Char(':') + m_standIns->outputPath();
}

ConverterJob::~ConverterJob() = default;

QString ConverterJob::standInNote() const
{
    return m_standIns ? m_standIns->note() : QString();
}

void ConverterJob::aboutToLaunch()
{
    if (!m_standIns)
        m_before = OutputSnapshot(m_command.destinationPath, m_format);
}

JobReport ConverterJob::finish(const ProcessOutcome &outcome, int waitTimeoutMs)
{
    JobReport report;
    if (outcome.end == ProcessOutcome::End::StillRunning) {
        report.consoleLines +=
            QStringLiteral("%1: convert is still running after %2 ms; the run goes on without it")
                .arg(m_command.fileName)
                .arg(waitTimeoutMs);
        return report;
    }
    bool written = false;
    QString renameError;
    if (outcome.exitedWithZero())
        written = m_standIns ? !m_standIns->finish(&renameError).isEmpty() : m_before.written();
    report.failed = !written || !renameError.isEmpty();
    if (report.failed)
        report.consoleLines += failureLine(outcome, renameError);
    report.consoleLines += messageLines(outcome.standardError);
    return report;
}

QString ConverterJob::failureLine(const ProcessOutcome &outcome, const QString &renameError) const
{
    QString how;
    if (!renameError.isEmpty())
        how = renameError;
    else if (outcome.exitedWithZero())
        how =
            QStringLiteral("convert exited with status 0 but wrote no \"%1\"").arg(m_command.destinationPath);
    else
        how = QStringLiteral("convert ") + outcome.describe();
    return QStringLiteral("%1 was not converted: %2").arg(m_command.fileName, how);
}
