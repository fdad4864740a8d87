#include "engine/files/staletemporaries.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"

namespace {

// Letters and digits only: the name's fields are parted by "-".
QString machineTag()
{
    QString tag;
    for (const QChar c : QSysInfo::machineHostName().left(32))
        tag += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    return tag.isEmpty() ? QStringLiteral("_") : tag;
}

bool processExists(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return true; // no process of ours: keep it
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool isFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(encodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

QString thisMachineTag()
{
    static const QString tag = machineTag();
    return tag;
}

bool ownerIsGone(const QString &machine, qint64 pid)
{
    return machine == thisMachineTag() && !processExists(pid);
}

QString temporaryNamePrefix()
{
    // Made once: every output of a run asks for it.
    static const QString prefix = QStringLiteral(".pictomill-%1-%2-").arg(thisMachineTag()).arg(::getpid());
    return prefix;
}

int removeStaleTemporaries(const QString &folder)
{
    static const QRegularExpression temporary(
        QStringLiteral(R"(^\.pictomill-([^-]+)-(\d+)-[0-9a-f]{16}([.-].*)?$)"));
    int removed = 0;
    for (const QString &name : entryNames(folder)) {
        const QRegularExpressionMatch match = temporary.match(name);
        if (!match.hasMatch() || !ownerIsGone(match.captured(1), match.captured(2).toLongLong()))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (!isFolder(path) && ::unlink(encodeFileName(path).constData()) == 0)
            ++removed;
    }
    return removed;
}
