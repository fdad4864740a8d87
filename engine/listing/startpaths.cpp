#include "engine/listing/startpaths.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QSet>
#include <QThread>
#include <QUrl>

#include "engine/files/nativename.h"

namespace {

enum class Kind { Missing, Unreadable, Other, Folder, File };

// Whether this process may read the entry (and enter it, for a folder). The owner's own bits
// say so without asking the kernel again: they are the owner's entry of any access list, and
// the files handed over are mostly the user's own.
bool readable(const QByteArray &native, const struct stat &info, int mode)
{
    const mode_t ownerBits = (mode & R_OK ? S_IRUSR : 0) | (mode & X_OK ? S_IXUSR : 0);
    if (info.st_uid == ::geteuid() && (info.st_mode & ownerBits) == ownerBits)
        return true;
    return ::access(native.constData(), mode) == 0;
}

Kind kindOf(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISDIR(info.st_mode))
        return readable(native, info, R_OK | X_OK) ? Kind::Folder : Kind::Unreadable;
    if (S_ISREG(info.st_mode))
        return readable(native, info, R_OK) ? Kind::File : Kind::Unreadable;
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

// Each path's kind; a long list is looked at by several threads at once, since each look is
// a wait on the file system of its own (100,000 paths of one folder take longer than listing
// it when looked at one after the other).
std::vector<Kind> kindsOf(const QStringList &paths)
{
    std::vector<Kind> kinds(size_t(paths.size()));
    constexpr qsizetype PathsPerThread = 4096;
    const qsizetype threads =
        std::clamp<qsizetype>(paths.size() / PathsPerThread, 1, std::max(1, QThread::idealThreadCount()));
    const qsizetype share = (paths.size() + threads - 1) / threads;
    const auto look = [&](qsizetype begin) {
        for (qsizetype i = begin; i < std::min(paths.size(), begin + share); ++i)
            kinds[size_t(i)] = kindOf(paths.at(i));
    };
    std::vector<std::thread> helpers;
    for (qsizetype begin = share; begin < paths.size(); begin += share)
        helpers.emplace_back(look, begin);
    look(0);
    for (std::thread &helper : helpers)
        helper.join();
    return kinds;
}

} // namespace

StartPaths resolveStartPaths(const QStringList &given, const QString &workingFolder, bool includeSubfolders)
{
    const QDir working(workingFolder);
    QStringList paths;
    paths.reserve(given.size());
    for (const QString &path : given)
        paths << QDir::cleanPath(working.absoluteFilePath(path));
    const std::vector<Kind> kinds = kindsOf(paths);
    StartPaths start;
    QSet<QString> taken; // the names selected so far: each is looked up once, not in a list
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const Kind kind = kinds[size_t(i)];
        if (kind != Kind::Folder && kind != Kind::File) {
            start.notes << whyNot(kind, given.at(i));
            continue;
        }
        const auto [folder, name] =
            kind == Kind::Folder ? std::pair{paths.at(i), QString()} : splitPath(paths.at(i));
        if (start.folder.isEmpty())
            start.folder = folder;
        const bool inSubfolder = kind == Kind::File && folder.startsWith(start.folder + u'/');
        if (inSubfolder && !includeSubfolders) {
            start.notes << QStringLiteral("Left out: \"%1\" is in a subfolder of \"%2\", the folder opened; "
                                          "tick Include subfolders to take it.")
                               .arg(shown(given.at(i)), shown(start.folder));
            continue;
        }
        if (inSubfolder && !taken.contains(paths.at(i).mid(start.folder.size() + 1))) {
            taken.insert(paths.at(i).mid(start.folder.size() + 1));
            start.selected << paths.at(i).mid(start.folder.size() + 1);
            continue;
        }
        if (folder != start.folder) {
            start.notes << QStringLiteral("Left out: \"%1\" is not in \"%2\", the folder opened.")
                               .arg(shown(given.at(i)), shown(start.folder));
            continue;
        }
        if (!name.isEmpty() && !taken.contains(name)) {
            taken.insert(name);
            start.selected << name;
        }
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
