#include "engine/listing/startpaths.h"

#include <algorithm>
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
    case Kind::Folder: // a file a moment ago, in its folder's listing
        return QStringLiteral("Not opened: \"%1\" is no longer a file.").arg(shown(path));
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
    QString name;           // a file's path relative to the folder opened, when it lies in it or below
    int entry = -1;         // a file of the folder opened: its entry in the folder's listing
    bool unchecked = false; // taken on the listing's word, with FileChecks::Later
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

// The folder's listing, with the entries the pattern shows marked, by entry.
struct Listed {
    std::shared_ptr<const FolderListing> listing;
    std::vector<char> shown;
};

// The bare name of a path of the folder opened, found while its listing is read.
void nameIn(Looked &looked, const Opened &opened)
{
    if (parentOf(looked.path) == opened.folder)
        looked.name = looked.path.mid(looked.path.lastIndexOf(u'/') + 1);
}

// A file of the folder opened that its listing shows was a regular file, or a link to one, a
// moment ago: it is taken on the listing's word, found at once when it follows the one before.
bool takeFromListing(Looked &looked, const Listed &listed, int &guess)
{
    if (!listed.listing || looked.name.isEmpty())
        return false;
    const int entry = listed.listing->find(looked.name, guess);
    if (entry < 0 || !listed.shown[size_t(entry)])
        return false;
    guess = entry + 1;
    looked.kind = Kind::File;
    looked.place = Place::InFolder;
    looked.entry = entry;
    looked.unchecked = true;
    return true;
}

// Calls work(from, to) on shares of the range from 0 to count; a long list is shared by
// several threads, since each look at a path is a wait on the file system of its own.
constexpr qsizetype PathsPerThread = 4096;

template <typename Work> void inShares(qsizetype count, int mostThreads, const Work &work)
{
    const qsizetype threads = std::clamp<qsizetype>(count / PathsPerThread, 1,
                                                    std::clamp(mostThreads, 1, QThread::idealThreadCount()));
    const qsizetype share = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (qsizetype from = share; from < count; from += share)
        helpers.emplace_back(work, from, std::min(count, from + share));
    work(0, std::min(count, share));
    for (std::thread &helper : helpers)
        helper.join();
}

// With the files checked later, the paths are only cleaned while their folder is listed: a few
// threads do, leaving the cores to the listing. The check itself runs beside a window that
// paints, on a machine that may be busy: a few threads too.
constexpr int CleaningThreads = 4;
constexpr int CheckingThreads = 4;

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
    start.unchecked.reserve(qsizetype(looked.size()));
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
            if (path.unchecked)
                start.unchecked.append({int(start.selected.size()), int(i)});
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

// The same, with the entries shown marked by entry for takeFromListing(), which takes nothing
// where no pattern was given.
Listed readListing(StartPaths &start, const WildcardPattern *pattern)
{
    std::tie(start.listing, start.shown) = listingOf(start.folder, pattern);
    Listed listed;
    if (start.listing && pattern) {
        listed.listing = start.listing;
        listed.shown.assign(size_t(start.listing->size()), 0);
        for (const int entry : std::as_const(start.shown))
            listed.shown[size_t(entry)] = 1;
    }
    return listed;
}

// Each share's files of the folder opened, found in its listing once it is read: names handed
// over mostly come in the list's order, each the entry after the one before.
void findEntries(std::vector<Looked> &looked, qsizetype from, qsizetype to, const FolderListing *listing)
{
    int guess = -1;
    for (qsizetype i = from; listing && i < to; ++i) {
        Looked &path = looked[size_t(i)];
        if (usable(path.kind) && path.place == Place::InFolder && !path.unchecked) {
            path.entry = listing->find(path.name, guess);
            guess = path.entry >= 0 ? path.entry + 1 : guess;
        }
    }
}

// With the files checked later, once the listing is read: each path it shows is taken from it,
// on this thread (no other has to wake up for what takes a moment), and the others are looked
// at.
void takeFromTheListing(std::vector<Looked> &looked, qsizetype from, const Opened &opened,
                        const Listed &listed)
{
    std::vector<size_t> others;
    int guess = -1;
    for (size_t i = size_t(from); i < looked.size(); ++i)
        if (!takeFromListing(looked[i], listed, guess))
            others.push_back(i);
    inShares(qsizetype(others.size()), QThread::idealThreadCount(), [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            lookAt(looked[others[size_t(k)]], opened);
    });
}

} // namespace

StartPaths resolveStartPaths(const QStringList &given, const QString &workingFolder, bool includeSubfolders,
                             const WildcardPattern *pattern, FileChecks checks)
{
    const QString working = QDir(workingFolder).absolutePath();
    const auto clean = [&](Looked &looked, qsizetype i) {
        const QString &path = given.at(i);
        looked.path = QDir::cleanPath(path.startsWith(u'/') ? path : working + u'/' + path);
    };
    // The first usable path names the folder opened: its listing is read from then on.
    std::vector<Looked> head;
    for (qsizetype i = 0; i < given.size() && !(!head.empty() && usable(head.back().kind)); ++i) {
        clean(head.emplace_back(), i);
        head.back().kind = kindAt(AT_FDCWD, head.back().path);
    }
    const qsizetype first =
        head.empty() || !usable(head.back().kind) ? given.size() : qsizetype(head.size()) - 1;
    StartPaths start;
    std::vector<Looked> looked;
    if (first < given.size()) {
        const Looked &opener = head.back();
        start.folder = opener.kind == Kind::Folder ? opener.path : parentOf(opener.path).toString();
        Opened opened{start.folder, start.folder + u'/', -1};
        // The file list reads the folder's own files anyway: read at once on this thread, which
        // is running, while new ones look at the paths (or with the files checked later, only
        // clean them and take their names).
        Listed listed;
        looked.resize(size_t(given.size()));
        std::move(head.begin(), head.end(), looked.begin());
        place(looked[size_t(first)], opened);
        opened.fd = ::open(encodeFileName(start.folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int threads = checks == FileChecks::Now ? QThread::idealThreadCount() : CleaningThreads;
        const auto prepare = [&](qsizetype from, qsizetype to) {
            for (qsizetype i = std::max(from, first + 1); i < to; ++i) { // the first was looked at
                clean(looked[size_t(i)], i);
                if (checks == FileChecks::Now)
                    lookAt(looked[size_t(i)], opened);
                else
                    nameIn(looked[size_t(i)], opened);
            }
        };
        // A few paths are done before a new thread would have started.
        std::thread looker;
        if (given.size() > PathsPerThread)
            looker = std::thread([&] { inShares(given.size(), threads, prepare); });
        else
            prepare(0, given.size());
        if (!includeSubfolders)
            listed = readListing(start, pattern);
        if (looker.joinable())
            looker.join();
        if (checks == FileChecks::Later)
            takeFromTheListing(looked, first + 1, opened, listed);
        findEntries(looked, 0, given.size(), start.listing.get());
        if (opened.fd >= 0)
            ::close(opened.fd);
    } else {
        looked = std::move(head);
    }
    sortOut(start, looked, given, includeSubfolders);
    if (!start.unchecked.isEmpty())
        start.given = given;
    return start;
}

QList<LateRefusal> checkLater(const StartPaths &start, const std::atomic<bool> &stop)
{
    const int fd = ::open(encodeFileName(start.folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::vector<QString> notes(size_t(start.unchecked.size()));
    inShares(start.unchecked.size(), CheckingThreads, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && !stop.load(std::memory_order_relaxed); ++i) {
            const StartPaths::Unchecked &file = start.unchecked.at(i);
            const QString &name = start.selected.at(file.selected);
            const Kind kind = fd >= 0 ? kindAt(fd, name) : kindAt(AT_FDCWD, start.folder + u'/' + name);
            if (kind != Kind::File)
                notes[size_t(i)] = whyNot(kind, start.given.at(file.given));
        }
    });
    if (fd >= 0)
        ::close(fd);
    QList<LateRefusal> refused;
    for (size_t i = 0; i < notes.size(); ++i)
        if (!notes[i].isEmpty())
            refused.append(
                {start.selected.at(start.unchecked.at(qsizetype(i)).selected), std::move(notes[i])});
    return refused;
}

QString localPathOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // toLocalFile() would read the escaped bytes as UTF-8 and replace those that are not.
    return decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
