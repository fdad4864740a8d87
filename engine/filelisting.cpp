#include "engine/filelisting.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "engine/nativename.h"
#include "engine/wildcard.h"

namespace {

// Closes the directory stream on every way out.
struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

bool isListedFile(int dirFd, const dirent *entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    // Links count when they lead to a regular file; some file systems give no type at all.
    struct stat info;
    return fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// toCaseFolded() takes the slow road for every name; most names are plain ASCII, for
// which folding is lowering.
QString foldCase(const QString &name)
{
    QString folded = name;
    char16_t *chars = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t c = chars[i];
        if (c >= 0x80)
            return name.toCaseFolded();
        if (c >= u'A' && c <= u'Z')
            chars[i] = char16_t(c + (u'a' - u'A'));
    }
    return folded;
}

struct Entry {
    QString folded; // sort key and match subject
    QString name;
};

} // namespace

QStringList listFolderFiles(const QString &folder, const WildcardPattern &pattern)
{
    const QByteArray encoded = encodeFileName(folder);
    std::unique_ptr<DIR, DirCloser> dir(encoded.isEmpty() ? nullptr : opendir(encoded.constData()));
    if (!dir) {
        const int error = errno;
        throw FolderError("Path not found: " + folder.toStdString() + " (" + std::strerror(error) + ')');
    }
    const int fd = dirfd(dir.get());
    std::vector<Entry> entries;
    while (const dirent *entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.' || !isListedFile(fd, entry))
            continue;
        QString name = decodeFileName(entry->d_name);
        QString folded = foldCase(name);
        if (pattern.matchesFolded(folded))
            entries.push_back({std::move(folded), std::move(name)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Names that differ only in case keep one fixed order.
        const int order = a.folded.compare(b.folded);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (Entry &entry : entries)
        names.append(std::move(entry.name));
    return names;
}
