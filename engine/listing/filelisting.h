#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <time.h>

class WildcardPattern;

// A folder that cannot be listed (missing, not a folder, no permission).
class FolderError : public std::runtime_error {
public:
    explicit FolderError(const std::string &what, const QString &reason = {})
        : std::runtime_error(what)
        , m_reason(reason)
    {}
    // The system's own words for why, where it gave any ("Permission denied").
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// Many short texts kept one after another in one buffer: a folder of 100,000 names then
// costs its characters, not 100,000 separately allocated strings.
class PackedTexts {
public:
    void append(QStringView text);
    void append(QStringView first, QStringView second); // the two as one text
    qsizetype size() const { return qsizetype(m_ends.size()); }
    QStringView at(qsizetype i) const
    {
        const quint32 begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QStringView(m_chars.constData() + begin, m_ends[size_t(i)] - begin);
    }
    void reserve(qsizetype texts, qsizetype chars);

private:
    QString m_chars;
    std::vector<quint32> m_ends;
};

// One read of a folder, kept so that another pattern needs no second read. It holds every
// name the file list could show, sorted by name without regard to case: regular files and
// links, no folders, no hidden names (a leading "."). Entries are numbered from 0 in order.
class FolderListing {
public:
    // Reads the folder. Throws FolderError when it cannot be read.
    static FolderListing read(const QString &folder);
    // The same, adding the raw names of its subfolders (not links to folders, no hidden ones).
    static FolderListing read(const QString &folder, std::vector<QByteArray> *subfolders);

    // Adds a subfolder's listing after the entries, each named by its path relative to this
    // folder ("relative/name") and matched by its bare name. The listing is current while
    // every folder read is unchanged.
    void append(const FolderListing &subfolder, const QString &relative);

    QString folder() const { return m_folder; }

    // True while the folder still holds what was read: same folder (device and inode), no
    // entry added, removed or renamed since (same modification and change times). A folder
    // changed shortly before the read never counts as current, because a change within the
    // same tick of the file system's clock would leave its times as they were.
    bool isCurrent() const;
    // The same without the settling: the folder's times are as read. For a listing read a
    // moment ago, which a second read would only repeat.
    bool isUnchanged() const;

    qsizetype size() const { return m_names.size(); }
    QString name(qsizetype entry) const { return m_names.at(entry).toString(); }
    bool hasLinks() const { return !m_links.empty(); }
    // The entry of the folder's own file or link of exactly this name (none of an appended
    // subfolder), or -1. Names looked up in the listing's order are found at once when each
    // is given the entry after the last one found as its guess; others take a binary search.
    int find(QStringView name, int guess = -1) const;

    // The entries the pattern takes, in order: regular files, and links that lead to a
    // regular file now (a link's target may change without the folder changing).
    QList<int> matching(const WildcardPattern &pattern, int from = 0) const;
    QStringList names(const QList<int> &entries) const;

    // What tells one state of a folder from another.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp &other) const;
    };

private:
    QString m_folder;
    QByteArray m_encodedFolder;
    Stamp m_stamp;
    bool m_settled = false; // the folder's last change lay well before the read
    PackedTexts m_names;
    PackedTexts m_keys;                              // the names case-folded: sort key and match subject
    qsizetype m_ownEntries = 0;                      // the folder's own entries, sorted, before the appended
    std::vector<std::pair<int, QByteArray>> m_links; // entry and name as the folder gives it, by entry
    std::vector<std::pair<QByteArray, Stamp>> m_subfolders; // each appended folder, as read
};

// The bare names of the files in one folder that the file list shows: FolderListing's names
// that the pattern takes. Throws FolderError when the folder cannot be read.
QStringList listFolderFiles(const QString &folder, const WildcardPattern &pattern);
