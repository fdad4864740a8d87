#include "engine/files/typedfolder.h"

#include <cerrno>
#include <cstring>

#include <QDir>

#include <dirent.h>

#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"

namespace {

QString reasonOf(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("it does not exist.");
    case ENOTDIR:
        return QStringLiteral("it is not a folder.");
    case EACCES:
        return QStringLiteral("it cannot be read (no permission).");
    default:
        return QStringLiteral("it cannot be read (%1).").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace

QString expandedFolder(const QString &typed)
{
    if (typed == u'~')
        return QDir::homePath();
    if (typed.startsWith(QLatin1String("~/")))
        return QDir::homePath() + typed.mid(1);
    return typed;
}

QString folderProblem(const QString &typed)
{
    const QString folder = expandedFolder(typed);
    int error = ENOENT;
    if (!folder.isEmpty()) {
        DIR *dir = ::opendir(encodeFileName(folder).constData());
        if (dir) {
            ::closedir(dir);
            return {};
        }
        error = errno;
    }
    return QStringLiteral("No folder \"%1\": %2").arg(typed, reasonOf(error));
}

bool answersInAnotherCase(const QString &folder, const QString &name)
{
    const QSet<QString> names = entryNames(folder);
    if (names.contains(name))
        return false;
    for (const QString &entry : names)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
