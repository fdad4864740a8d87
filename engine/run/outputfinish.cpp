#include "engine/run/outputfinish.h"

#include <QFileInfo>

#include "engine/commands/webchecks.h"
#include "engine/files/filedates.h"
#include "engine/run/converterjob.h"

void finishOutputs(const FileCommand &command, JobReport &report)
{
    if (report.failed)
        return;
    const std::optional<qint64> cap = sizeCapBytes(command.arguments);
    QStringList notes;
    for (const QString &output : std::as_const(report.outputs)) {
        // Before the dates are touched: a cap that is not met is the size of what was written.
        if (cap)
            notes += overCapLine(QFileInfo(output).fileName(), QFileInfo(output).size(), *cap);
        if (command.keepSourceDates)
            notes += copyFileTimes(command.sourcePath, output);
    }
    notes.removeAll(QString());
    if (notes.isEmpty())
        return;
    report.errorLines += notes;
    report.consoleLines += notes;
    report.warnings = true;
}
