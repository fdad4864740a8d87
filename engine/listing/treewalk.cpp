#include "engine/listing/treewalk.h"

#include <algorithm>
#include <set>
#include <vector>

#include <sys/stat.h>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"

namespace {

using FolderId = std::pair<dev_t, ino_t>;

bool folderId(const QString &path, FolderId *id)
{
    struct stat info;
    if (path.isEmpty() || stat(encodeFileName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    *id = {info.st_dev, info.st_ino};
    return true;
}

// A folder still to be read: its path, and its path relative to the top.
struct Pending {
    QString path, relative;
};

class Walk {
public:
    Walk(const QString &top, const QString &leftOut, const TreeWalkReport &report)
        : m_report(report)
    {
        m_hasLeftOut = folderId(leftOut, &m_leftOut);
        FolderId id{};
        if (folderId(top, &id))
            m_visited.insert(id);
    }

    void readTop(const QString &top)
    {
        std::vector<QByteArray> subfolders;
        m_found = FolderListing::read(top, &subfolders);
        queue(top, QString(), subfolders);
        m_report.grown(std::make_shared<const FolderListing>(m_found), m_pending.empty());
        m_shown = m_found.size();
    }

    // Reads the next folder; false when none is left.
    bool step()
    {
        if (m_pending.empty())
            return false;
        const Pending next = std::move(m_pending.back());
        m_pending.pop_back();
        read(next);
        // Also after a folder left out: the last one read ends the walk either way.
        if (m_found.size() >= 2 * std::max<qsizetype>(m_shown, 64) || m_pending.empty()) {
            m_report.grown(std::make_shared<const FolderListing>(m_found), m_pending.empty());
            m_shown = m_found.size();
        }
        return true;
    }

private:
    void read(const Pending &folder)
    {
        std::vector<QByteArray> subfolders;
        try {
            m_found.append(FolderListing::read(folder.path, &subfolders), folder.relative);
        } catch (const FolderError &error) {
            m_report.skipped(QStringLiteral("Left out: the folder \"%1\" cannot be read: %2")
                                 .arg(folder.path, error.reason()));
            return;
        }
        queue(folder.path, folder.relative, subfolders);
    }

    // The folder's subfolders, to be read in name order: pushed last to first.
    void queue(const QString &path, const QString &relative, std::vector<QByteArray> &subfolders)
    {
        std::vector<std::pair<QString, QString>> named; // key, name
        for (const QByteArray &raw : subfolders) {
            if (raw.startsWith('.'))
                continue;
            const QString name = decodeFileName(raw);
            named.emplace_back(name.toCaseFolded(), name);
        }
        std::sort(named.begin(), named.end());
        for (auto it = named.rbegin(); it != named.rend(); ++it) {
            const QString child = path + QLatin1Char('/') + it->second;
            FolderId id{};
            if (!folderId(child, &id) || (m_hasLeftOut && id == m_leftOut) || !m_visited.insert(id).second)
                continue;
            m_pending.push_back(
                {child, relative.isEmpty() ? it->second : relative + QLatin1Char('/') + it->second});
        }
    }

    const TreeWalkReport &m_report;
    FolderListing m_found;
    qsizetype m_shown = 0;
    std::vector<Pending> m_pending;
    std::set<FolderId> m_visited;
    FolderId m_leftOut{};
    bool m_hasLeftOut = false;
};

} // namespace

void walkTree(const QString &top, const QString &leftOut, const TreeWalkReport &report,
              const std::atomic<bool> &cancelled)
{
    Walk walk(top, leftOut, report);
    walk.readTop(top);
    while (!cancelled.load() && walk.step()) {
    }
}
