#include "environment.h"

#include <QFile>
#include <QFileInfo>

#include "engine/files/nativename.h"

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->existed)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void ScopedEnvironment::remember(const char *name)
{
    m_saved += Saved{name, qEnvironmentVariableIsSet(name), qgetenv(name)};
}

void ScopedEnvironment::set(const char *name, const QByteArray &value)
{
    remember(name);
    qputenv(name, value);
}

void ScopedEnvironment::unset(const char *name)
{
    remember(name);
    qunsetenv(name);
}

void ScopedEnvironment::putFirstOnPath(const QString &folder, bool keepRest)
{
    QByteArray path = QFile::encodeName(folder);
    if (keepRest && !qgetenv("PATH").isEmpty())
        path += ':' + qgetenv("PATH");
    set("PATH", path);
}

QList<QStringList> readArgumentLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArrayList fields = file.readAll().split('\0');
    QList<QStringList> calls;
    for (qsizetype i = 0; i + 1 < fields.size();) {
        const int count = fields.at(i++).toInt();
        QStringList arguments;
        for (int n = 0; n < count && i < fields.size(); ++n)
            arguments += decodeFileName(fields.at(i++));
        calls += arguments;
    }
    return calls;
}

QList<QStringList> readNormalisedCalls(const QString &argumentLog, const QString &pathLog,
                                       const QHash<QString, QString> &realOutputs)
{
    QList<QStringList> calls = readArgumentLog(argumentLog);
    QFile file(pathLog);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArrayList paths = file.readAll().split('\0');
    for (qsizetype i = 0; i < calls.size() && 2 * i + 1 < paths.size(); ++i) {
        QStringList &call = calls[i];
        const QString source = decodeFileName(paths.at(2 * i));
        QString output = decodeFileName(paths.at(2 * i + 1));
        if (QFileInfo(output).fileName().startsWith(u".pictomill-"))
            output = realOutputs.value(source, output);
        call[1] = source;
        call.last() = call.last().section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + output;
    }
    return calls;
}
