#include "engine/files/filedates.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/files/nativename.h"

namespace {

QString failure(const char *what, const QString &path)
{
    return QStringLiteral("cannot %1 \"%2\": %3")
        .arg(QString::fromLatin1(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString copyFileTimes(const QString &source, const QString &target)
{
    struct stat times {};
    if (::stat(encodeFileName(source).constData(), &times) != 0)
        return failure("read the dates of", source);
    const struct timespec both[2] = {times.st_atim, times.st_mtim};
    if (::utimensat(AT_FDCWD, encodeFileName(target).constData(), both, 0) != 0)
        return failure("set the dates of", target);
    return {};
}
