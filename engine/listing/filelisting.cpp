#include "engine/listing/filelisting.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "engine/files/nativename.h"
#include "engine/listing/wildcard.h"

namespace {

// Closes the directory stream on every way out.
struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// What an entry can be listed as. An entry's kind is fixed for as long as the folder is
// unchanged; only what a link leads to may change beside it.
enum class EntryKind { Skipped, Regular, Link, Folder };

EntryKind kindOf(int dirFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return EntryKind::Regular;
    case DT_LNK:
        return EntryKind::Link;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_UNKNOWN: {
        // Some file systems give no type at all.
        struct stat info;
        if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::Skipped;
        if (S_ISDIR(info.st_mode))
            return EntryKind::Folder;
        return S_ISREG(info.st_mode) ? EntryKind::Regular
                                     : (S_ISLNK(info.st_mode) ? EntryKind::Link : EntryKind::Skipped);
    }
    default:
        return EntryKind::Skipped;
    }
}

bool leadsToRegularFile(int dirFd, const QByteArray &linkName)
{
    struct stat info;
    return dirFd >= 0 && fstatat(dirFd, linkName.constData(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

// File systems keep times in ticks of up to two seconds (FAT) and take them from a clock
// that can lag the system's by a tick; a change this close to a read may not show in them.
constexpr qint64 SettleNanoseconds = 2'000'000'000;

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// toCaseFolded() takes the slow road for every name; most names are plain ASCII, for
// which folding is lowering. Writes into a buffer kept from name to name.
void foldCase(QStringView name, QString &folded)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(name.data());
    folded.resize(name.size());
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (chars[i] >= 0x80) {
            folded = name.toString().toCaseFolded();
            return;
        }
        out[i] = chars[i] >= u'A' && chars[i] <= u'Z' ? char16_t(chars[i] + (u'a' - u'A')) : chars[i];
    }
}

FolderListing::Stamp stampFrom(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

// Entries as the folder gives them, before sorting.
struct Unsorted {
    PackedTexts names, keys;
    std::vector<std::pair<int, QByteArray>> links;
};

void readEntries(DIR *dir, Unsorted &into, std::vector<QByteArray> *folders)
{
    const int fd = dirfd(dir);
    QString folded;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const EntryKind kind = kindOf(fd, entry);
        if (kind == EntryKind::Folder && folders)
            folders->emplace_back(entry->d_name);
        if (kind == EntryKind::Skipped || kind == EntryKind::Folder)
            continue;
        if (kind == EntryKind::Link)
            into.links.emplace_back(int(into.names.size()), QByteArray(entry->d_name));
        const QString name = decodeFileName(entry->d_name);
        into.names.append(name);
        foldCase(name, folded);
        into.keys.append(folded);
    }
}

// The entries' order: by key, and names that differ only in case in one fixed order.
std::vector<int> sortedOrder(const Unsorted &entries)
{
    struct Sorted {
        QStringView key, name;
        int entry;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(size_t(entries.names.size()));
    for (int i = 0; i < entries.names.size(); ++i)
        sorted.push_back({entries.keys.at(i), entries.names.at(i), i});
    std::sort(sorted.begin(), sorted.end(), [](const Sorted &a, const Sorted &b) {
        const int byKey = a.key.compare(b.key);
        return byKey != 0 ? byKey < 0 : a.name.compare(b.name) < 0;
    });
    std::vector<int> order;
    order.reserve(sorted.size());
    for (const Sorted &each : sorted)
        order.push_back(each.entry);
    return order;
}

} // namespace

void PackedTexts::append(QStringView text)
{
    m_chars.append(text);
    m_ends.push_back(quint32(m_chars.size()));
}

void PackedTexts::append(QStringView first, QStringView second)
{
    m_chars.append(first);
    m_chars.append(second);
    m_ends.push_back(quint32(m_chars.size()));
}

void PackedTexts::reserve(qsizetype texts, qsizetype chars)
{
    m_ends.reserve(size_t(texts));
    m_chars.reserve(chars);
}

bool FolderListing::Stamp::operator==(const Stamp &other) const
{
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec
           && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
           && changed.tv_nsec == other.changed.tv_nsec;
}

FolderListing FolderListing::read(const QString &folder)
{
    return read(folder, nullptr);
}

FolderListing FolderListing::read(const QString &folder, std::vector<QByteArray> *subfolders)
{
    FolderListing listing;
    listing.m_folder = folder;
    listing.m_encodedFolder = encodeFileName(folder);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::unique_ptr<DIR, DirCloser> dir(
        listing.m_encodedFolder.isEmpty() ? nullptr : opendir(listing.m_encodedFolder.constData()));
    if (!dir) {
        const int error = errno;
        throw FolderError("Path not found: " + folder.toStdString() + " (" + std::strerror(error) + ')',
                          QString::fromLocal8Bit(std::strerror(error)));
    }
    // Taken before the entries: a change while they are read shows in the times later.
    struct stat info;
    if (fstat(dirfd(dir.get()), &info) == 0) {
        listing.m_stamp = stampFrom(info);
        const qint64 lastChange = std::max(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim));
        listing.m_settled = nanoseconds(now) - lastChange > SettleNanoseconds;
    }
    Unsorted entries;
    readEntries(dir.get(), entries, subfolders);
    dir.reset();

    const std::vector<int> order = sortedOrder(entries);
    std::vector<int> sortedPlace(order.size());
    qsizetype chars = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        sortedPlace[size_t(order[i])] = int(i);
        chars += entries.names.at(order[i]).size();
    }
    listing.m_names.reserve(qsizetype(order.size()), chars);
    listing.m_keys.reserve(qsizetype(order.size()), chars);
    for (const int i : order) {
        listing.m_names.append(entries.names.at(i));
        listing.m_keys.append(entries.keys.at(i));
    }
    for (auto &[entry, rawName] : entries.links)
        listing.m_links.emplace_back(sortedPlace[size_t(entry)], std::move(rawName));
    std::sort(listing.m_links.begin(), listing.m_links.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    listing.m_ownEntries = listing.m_names.size();
    return listing;
}

int FolderListing::find(QStringView name, int guess) const
{
    if (guess >= 0 && guess < m_ownEntries && m_names.at(guess) == name)
        return guess;
    QString key;
    foldCase(name, key);
    // The entries' own order: by key, then by name.
    qsizetype first = 0, count = m_ownEntries;
    while (count > 0) {
        const qsizetype half = count / 2, middle = first + half;
        const int byKey = m_keys.at(middle).compare(key);
        if (byKey < 0 || (byKey == 0 && m_names.at(middle).compare(name) < 0)) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first < m_ownEntries && m_names.at(first) == name ? int(first) : -1;
}

namespace {

bool unchanged(const QByteArray &folder, const FolderListing::Stamp &stamp)
{
    struct stat info;
    return stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && stampFrom(info) == stamp;
}

} // namespace

bool FolderListing::isCurrent() const
{
    return m_settled && isUnchanged();
}

bool FolderListing::isUnchanged() const
{
    if (!unchanged(m_encodedFolder, m_stamp))
        return false;
    for (const auto &[folder, stamp] : m_subfolders)
        if (!unchanged(folder, stamp))
            return false;
    return true;
}

void FolderListing::append(const FolderListing &subfolder, const QString &relative)
{
    const QString prefix = relative + QLatin1Char('/');
    const QByteArray encodedPrefix = encodeFileName(prefix);
    const int first = int(m_names.size());
    for (qsizetype i = 0; i < subfolder.size(); ++i) {
        m_names.append(prefix, subfolder.m_names.at(i));
        m_keys.append(subfolder.m_keys.at(i));
    }
    for (const auto &[entry, rawName] : subfolder.m_links)
        m_links.emplace_back(first + entry, encodedPrefix + rawName);
    m_subfolders.emplace_back(subfolder.m_encodedFolder, subfolder.m_stamp);
    m_settled = m_settled && subfolder.m_settled;
}

QList<int> FolderListing::matching(const WildcardPattern &pattern, int from) const
{
    // Opened only when a link is met: most folders hold none.
    int dirFd = -1;
    bool opened = false;
    auto link = m_links.begin();
    QList<int> entries;
    for (int entry = from; entry < m_keys.size(); ++entry) {
        if (!pattern.matchesFolded(m_keys.at(entry)))
            continue;
        while (link != m_links.end() && link->first < entry)
            ++link;
        if (link != m_links.end() && link->first == entry) {
            if (!opened) {
                dirFd = open(m_encodedFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                opened = true;
            }
            if (!leadsToRegularFile(dirFd, link->second))
                continue;
        }
        entries.append(entry);
    }
    if (dirFd >= 0)
        close(dirFd);
    return entries;
}

QStringList FolderListing::names(const QList<int> &entries) const
{
    QStringList names;
    names.reserve(entries.size());
    for (const int entry : entries)
        names.append(name(entry));
    return names;
}

QStringList listFolderFiles(const QString &folder, const WildcardPattern &pattern)
{
    const FolderListing listing = FolderListing::read(folder);
    return listing.names(listing.matching(pattern));
}
