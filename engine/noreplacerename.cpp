#include "engine/noreplacerename.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "engine/nativename.h"

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = encodeFileName(from);
    const QByteArray target = encodeFileName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link() fails with EEXIST as atomically as the rename would have.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

bool renameReplacing(const QString &from, const QString &to)
{
    return std::rename(encodeFileName(from).constData(), encodeFileName(to).constData()) == 0;
}
