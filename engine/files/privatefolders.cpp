#include "engine/files/privatefolders.h"

#include <QDir>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "engine/files/staletemporaries.h"
#include "engine/files/standins.h"

namespace {

// Ours alone: a folder (not a link to one) of this user, which no one else can write into.
bool isOwnFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(encodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::getuid();
}

} // namespace

QString privateFolderBase()
{
    const QString temp = QDir::tempPath();
    return temp.startsWith(QLatin1Char('/')) && !holdsInterpretedCharacters(temp) ? temp
                                                                                  : QStringLiteral("/tmp");
}

QString privateFolderTemplate(const QString &kind)
{
    const QString prefix = kind.isEmpty() ? QString() : kind + QLatin1Char('-');
    return QStringLiteral("%1/pictomill-%2%3-%4-XXXXXX")
        .arg(privateFolderBase(), prefix, thisMachineTag())
        .arg(::getpid());
}

int removeStalePrivateFolders()
{
    static const QRegularExpression folder(
        QStringLiteral(R"(^pictomill-(?:(?:preview|formats)-)?([^-]+)-(\d+)-[A-Za-z0-9]{6}$)"));
    const QString base = privateFolderBase();
    int removed = 0;
    for (const QString &name : entryNames(base)) {
        const QRegularExpressionMatch match = folder.match(name);
        if (!match.hasMatch() || !ownerIsGone(match.captured(1), match.captured(2).toLongLong()))
            continue;
        const QString path = base + QLatin1Char('/') + name;
        std::error_code error;
        // remove_all removes links themselves: the stand-in folder links to the destination.
        if (isOwnFolder(path)
            && std::filesystem::remove_all(std::filesystem::path(encodeFileName(path).toStdString()), error)
                   > 0)
            ++removed;
    }
    return removed;
}
