#include "shellrun.h"

#include <QProcess>
#include <QStringList>

ShellRun runUnderDash(const QString &script, const QString &how, const QString &folder)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    if (how.contains(QLatin1Char('|')))
        shell.start(QStringLiteral("dash"),
                    {QStringLiteral("-c"), QStringLiteral("dash \"$0\" ") + how, script});
    else
        shell.start(QStringLiteral("dash"),
                    QStringList{script} + how.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    if (!shell.waitForFinished(120000))
        qFatal("the script did not end");
    return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1, shell.readAllStandardOutput(),
            shell.readAllStandardError()};
}
