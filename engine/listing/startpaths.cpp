#include "engine/listing/startpaths.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QSet>
#include <QThread>
#include <QUrl>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/wildcard.h"

namespace {

enum class Kind { Missing, Unreadable, Other, Folder, File };

bool usable(Kind kind)
{
    return kind == Kind::Folder || kind == Kind::File;
}

// Whether this process may read the entry (and enter it, for a folder). The owner's own bits
// say so without asking the kernel again: they are the owner's entry of any access list, and
// the files handed over are mostly the user's own.
bool readable(int dirFd, const char *name, const struct stat &info, int mode)
{
    const mode_t ownerBits = (mode & R_OK ? S_IRUSR : 0) | (mode & X_OK ? S_IXUSR : 0);
    if (info.st_uid == ::geteuid() && (info.st_mode & ownerBits) == ownerBits)
        return true;
    return ::faccessat(dirFd, name, mode, 0) == 0;
}

// The kind of what the name leads to, relative to the folder dirFd (AT_FDCWD for a path).
Kind kindAt(int dirFd, const QString &name)
{
    const QByteArray native = encodeFileName(name);
    struct stat info {};
    if (::fstatat(dirFd, native.constData(), &info, 0) != 0)
        return Kind::Missing;
    if (S_ISDIR(info.st_mode))
        return readable(dirFd, native.constData(), info, R_OK | X_OK) ? Kind::Folder : Kind::Unreadable;
    if (S_ISREG(info.st_mode))
        return readable(dirFd, native.constData(), info, R_OK) ? Kind::File : Kind::Unreadable;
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

// The folder holding the path, up to its last slash; the root's files are held by "/".
QStringView parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash == 0 ? QStringView(u"/") : QStringView(path).left(slash);
}

// Where a usable path lies against the folder opened.
enum class Place { Opened, InFolder, InSubfolder, Elsewhere };

struct Looked {
    QString path; // absolute and clean
    Kind kind = Kind::Missing;
    Place place = Place::Elsewhere;
    QString name;   // a file's path relative to the folder opened, when it lies in it or below
    int entry = -1; // a file of the folder opened: its entry in the folder's listing
};

// The folder opened, once the first usable path has named it.
struct Opened {
    QString folder;
    QString below; // the start of the paths under it
    int fd = -1;   // open on it while the paths are looked at, for lookups by bare name
};

void place(Looked &looked, const Opened &opened)
{
    if (looked.kind == Kind::Folder) {
        looked.place = looked.path == opened.folder ? Place::Opened : Place::Elsewhere;
        return;
    }
    const QStringView parent = parentOf(looked.path);
    if (parent == opened.folder) {
        looked.place = Place::InFolder;
        if (looked.name.isEmpty())
            looked.name = looked.path.mid(parent.size() == 1 ? 1 : parent.size() + 1);
    } else if (parent.startsWith(opened.below)) {
        looked.place = Place::InSubfolder;
        looked.name = looked.path.mid(opened.folder.size() + 1);
    }
}

// A path of the folder opened is looked up by its bare name there: the kernel then walks no
// folder above it, once for each of maybe 100,000 paths.
void lookAt(Looked &looked, const Opened &opened)
{
    if (opened.fd >= 0 && parentOf(looked.path) == opened.folder) {
        looked.name = looked.path.mid(looked.path.lastIndexOf(u'/') + 1); // kept if it is a file
        looked.kind = kindAt(opened.fd, looked.name);
    } else {
        looked.kind = kindAt(AT_FDCWD, looked.path);
    }
    if (usable(looked.kind))
        place(looked, opened);
}

// Calls work(from, to) on shares of the range from 0 to count; a long list is shared by
// several threads, since each look at a path is a wait on the file system of its own.
template <typename Work> void inShares(qsizetype count, const Work &work)
{
    constexpr qsizetype PathsPerThread = 4096;
    const qsizetype threads =
        std::clamp<qsizetype>(count / PathsPerThread, 1, std::max(1, QThread::idealThreadCount()));
    const qsizetype share = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (qsizetype from = share; from < count; from += share)
        helpers.emplace_back(work, from, std::min(count, from + share));
    work(0, std::min(count, share));
    for (std::thread &helper : helpers)
        helper.join();
}

// Shut until opened once; then every wait returns at once.
class Gate {
public:
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// The names selected so far, each looked up once: by its entry in the listing, or by name.
class Taken {
public:
    explicit Taken(qsizetype entries)
        : m_entries(size_t(entries))
    {}
    bool take(int entry, const QString &name)
    {
        if (entry >= 0)
            return !std::exchange(m_entries[size_t(entry)], char(1));
        if (m_names.contains(name))
            return false;
        m_names.insert(name);
        return true;
    }

private:
    std::vector<char> m_entries;
    QSet<QString> m_names;
};

// Selects or leaves out each usable path, in the order given.
void sortOut(StartPaths &start, std::vector<Looked> &looked, const QStringList &given, bool includeSubfolders)
{
    Taken taken(start.listing ? start.listing->size() : 0);
    start.selected.reserve(qsizetype(looked.size()));
    start.entries.reserve(qsizetype(looked.size()));
    for (size_t i = 0; i < looked.size(); ++i) {
        Looked &path = looked[i];
        if (!usable(path.kind)) {
            start.notes << whyNot(path.kind, given.at(qsizetype(i)));
        } else if (path.place == Place::Elsewhere) {
            start.notes << QStringLiteral("Left out: \"%1\" is not in \"%2\", the folder opened.")
                               .arg(shown(given.at(qsizetype(i))), shown(start.folder));
        } else if (path.place == Place::InSubfolder && !includeSubfolders) {
            start.notes << QStringLiteral("Left out: \"%1\" is in a subfolder of \"%2\", the folder opened; "
                                          "tick Include subfolders to take it.")
                               .arg(shown(given.at(qsizetype(i))), shown(start.folder));
        } else if (path.place != Place::Opened && taken.take(path.entry, path.name)) {
            start.selected << std::move(path.name);
            start.entries << path.entry;
        }
    }
}

// The folder's listing, and the entries the pattern takes in it.
std::pair<std::shared_ptr<const FolderListing>, QList<int>> listingOf(const QString &folder,
                                                                      const WildcardPattern *pattern)
{
    try {
        auto listing = std::make_shared<const FolderListing>(FolderListing::read(folder));
        QList<int> shown = pattern ? listing->matching(*pattern) : QList<int>();
        return {std::move(listing), std::move(shown)};
    } catch (const FolderError &) {
        return {}; // the file list says why when it is pointed at it
    }
}

// Each share's files of the folder opened, found in its listing once it is read: names handed
// over mostly come in the list's order, each the entry after the one before.
void findEntries(std::vector<Looked> &looked, qsizetype from, qsizetype to, const FolderListing *listing)
{
    int guess = -1;
    for (qsizetype i = from; listing && i < to; ++i) {
        Looked &path = looked[size_t(i)];
        if (usable(path.kind) && path.place == Place::InFolder) {
            path.entry = listing->find(path.name, guess);
            guess = path.entry >= 0 ? path.entry + 1 : guess;
        }
    }
}

} // namespace

StartPaths resolveStartPaths(const QStringList &given, const QString &workingFolder, bool includeSubfolders,
                             const WildcardPattern *pattern)
{
    const QString working = QDir(workingFolder).absolutePath();
    std::vector<Looked> looked(size_t(given.size()));
    const auto clean = [&](qsizetype i) {
        const QString &path = given.at(i);
        looked[size_t(i)].path = QDir::cleanPath(path.startsWith(u'/') ? path : working + u'/' + path);
    };
    // The first usable path names the folder opened.
    qsizetype first = 0;
    for (; first < given.size(); ++first) {
        clean(first);
        looked[size_t(first)].kind = kindAt(AT_FDCWD, looked[size_t(first)].path);
        if (usable(looked[size_t(first)].kind))
            break;
    }
    StartPaths start;
    if (first < given.size()) {
        const Looked &opener = looked[size_t(first)];
        start.folder = opener.kind == Kind::Folder ? opener.path : parentOf(opener.path).toString();
        Opened opened{start.folder, start.folder + u'/', -1};
        place(looked[size_t(first)], opened);
        // The file list reads the folder's own files anyway: read while the paths are looked at.
        Gate listed;
        std::thread lister([&] {
            if (!includeSubfolders)
                std::tie(start.listing, start.shown) = listingOf(start.folder, pattern);
            listed.open();
        });
        opened.fd = ::open(encodeFileName(start.folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        inShares(given.size(), [&](qsizetype from, qsizetype to) {
            for (qsizetype i = std::max(from, first + 1); i < to; ++i) {
                clean(i);
                lookAt(looked[size_t(i)], opened);
            }
            listed.wait();
            findEntries(looked, from, to, start.listing.get());
        });
        if (opened.fd >= 0)
            ::close(opened.fd);
        lister.join();
    }
    sortOut(start, looked, given, includeSubfolders);
    return start;
}

QString localPathOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // toLocalFile() would read the escaped bytes as UTF-8 and replace those that are not.
    return decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
