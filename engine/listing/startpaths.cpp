#include "engine/listing/startpaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QUrl>

#include "engine/files/nativename.h"

namespace {

enum class Kind { Missing, Unreadable, Other, Folder, File };

Kind kindOf(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISDIR(info.st_mode))
        return ::access(native.constData(), R_OK | X_OK) == 0 ? Kind::Folder : Kind::Unreadable;
    if (S_ISREG(info.st_mode))
        return ::access(native.constData(), R_OK) == 0 ? Kind::File : Kind::Unreadable;
    return Kind::Other;
}

QString shown(const QString &path)
{
    return displayFileName(path);
}

QString whyNot(Kind kind, const QString &path)
{
    switch (kind) {
    case Kind::Missing:
        return QStringLiteral("Not opened: \"%1\" does not exist.").arg(shown(path));
    case Kind::Unreadable:
        return QStringLiteral("Not opened: \"%1\" cannot be read.").arg(shown(path));
    default:
        return QStringLiteral("Not opened: \"%1\" is neither a file nor a folder.").arg(shown(path));
    }
}

// The name's folder and bare name, split at the last slash; the root's files keep "/".
std::pair<QString, QString> splitPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

} // namespace

StartPaths resolveStartPaths(const QStringList &paths, const QString &workingFolder)
{
    StartPaths start;
    for (const QString &given : paths) {
        const QString path = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(given));
        const Kind kind = kindOf(path);
        if (kind != Kind::Folder && kind != Kind::File) {
            start.notes << whyNot(kind, given);
            continue;
        }
        const auto [folder, name] = kind == Kind::Folder ? std::pair{path, QString()} : splitPath(path);
        if (start.folder.isEmpty())
            start.folder = folder;
        if (folder != start.folder) {
            start.notes << QStringLiteral("Left out: \"%1\" is not in \"%2\", the folder opened.")
                               .arg(shown(given), shown(start.folder));
            continue;
        }
        if (!name.isEmpty() && !start.selected.contains(name))
            start.selected << name;
    }
    return start;
}

QString localPathOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // toLocalFile() would read the escaped bytes as UTF-8 and replace those that are not.
    return decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
