#include "engine/run/runsummary.h"

#include <QStringList>

namespace {

QString duration(qint64 ms)
{
    return QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 1);
}

QString failureOf(const FileRecord &file)
{
    if (file.signal != 0)
        return QStringLiteral("convert was killed by signal %1").arg(file.signal);
    return QStringLiteral("convert exited with status %1").arg(file.exitStatus);
}

// Names and reasons end up on one line each: in the table, the copied text, a comment.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QString runSummary(const RunRecord &record)
{
    const QString when = record.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString how =
        record.stopped ? QStringLiteral("Run of %1, stopped after %2: ") : QStringLiteral("Run of %1, %2: ");
    // Files converted with warnings are counted apart from those converted plainly.
    const int warned = record.countWithWarnings();
    QStringList counts{QStringLiteral("%1 converted").arg(record.count(FileRecord::End::Converted) - warned)};
    if (warned > 0)
        counts += QStringLiteral("%1 with warnings").arg(warned);
    counts += QStringLiteral("%1 failed").arg(record.count(FileRecord::End::Failed));
    counts += QStringLiteral("%1 skipped").arg(record.count(FileRecord::End::Skipped));
    if (const int stopped = record.count(FileRecord::End::Stopped))
        counts += QStringLiteral("%1 stopped").arg(stopped);
    if (const int running = record.count(FileRecord::End::StillRunning))
        counts += QStringLiteral("%1 still running").arg(running);
    counts += QStringLiteral("%1 not started").arg(record.count(FileRecord::End::NotStarted));
    return how.arg(when, duration(record.elapsedMs)) + counts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString endOfRunCounts(const QList<FileRecord> &files, qint64 elapsedMs)
{
    int converted = 0, warned = 0, skipped = 0, failed = 0;
    for (const FileRecord &file : files) {
        converted += file.end == FileRecord::End::Converted ? 1 : 0;
        warned += file.end == FileRecord::End::Converted && file.warnings ? 1 : 0;
        skipped += file.end == FileRecord::End::Skipped ? 1 : 0;
        failed += file.end == FileRecord::End::Failed ? 1 : 0;
    }
    QString text = QStringLiteral("%1 converted in %2").arg(converted).arg(duration(elapsedMs));
    if (warned > 0)
        text += QStringLiteral(", %1 with warnings").arg(warned);
    if (skipped > 0)
        text += QStringLiteral(", %1 skipped").arg(skipped);
    if (failed > 0)
        text += QStringLiteral(", %1 failed").arg(failed);
    return text;
}

QList<FileRecord> filesNotConverted(const RunRecord &record)
{
    QList<FileRecord> files;
    for (const FileRecord &file : record.files)
        if (file.end != FileRecord::End::Converted)
            files += file;
    return files;
}

QList<FileRecord> filesToConvertAgain(const RunRecord &record)
{
    QList<FileRecord> files = filesNotConverted(record);
    files.removeIf([](const FileRecord &file) { return file.end == FileRecord::End::Skipped; });
    return files;
}

QList<FileRecord> filesWithWarnings(const RunRecord &record)
{
    QList<FileRecord> files;
    for (const FileRecord &file : record.files)
        if (file.end == FileRecord::End::Converted && file.warnings)
            files += file;
    return files;
}

QList<FileRecord> filesToReview(const RunRecord &record)
{
    QList<FileRecord> files;
    for (const FileRecord &file : record.files)
        if (file.end != FileRecord::End::Converted || file.warnings)
            files += file;
    return files;
}

QString fileReason(const FileRecord &file)
{
    if (file.end == FileRecord::End::Converted)
        return oneLine(QStringLiteral("converted, with warnings: ") + file.errorLines.value(0).trimmed());
    return notConvertedReason(file);
}

QString notConvertedReason(const FileRecord &file)
{
    QString reason = file.reason;
    if (reason.isEmpty()) {
        switch (file.end) {
        case FileRecord::End::Failed:
            reason = failureOf(file);
            break;
        case FileRecord::End::Skipped:
            reason = QStringLiteral("skipped");
            break;
        case FileRecord::End::Stopped:
            reason = QStringLiteral("stopped while convert was running");
            break;
        case FileRecord::End::StillRunning:
            reason = QStringLiteral("convert was still running when the run ended");
            break;
        case FileRecord::End::NotStarted:
            reason = QStringLiteral("not started");
            break;
        case FileRecord::End::Converted:
            break;
        }
    }
    if (!file.errorLines.isEmpty() && !reason.contains(file.errorLines.first()))
        reason += QStringLiteral(": ") + file.errorLines.first().trimmed();
    return oneLine(reason);
}

QString runReportText(const RunRecord &record)
{
    QString text = runSummary(record) + QLatin1Char('\n');
    for (const FileRecord &file : filesToReview(record))
        text += oneLine(file.fileName) + QLatin1Char('\t') + fileReason(file) + QLatin1Char('\n');
    return text;
}
