#include "engine/files/filechecks.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

#include "engine/files/nativename.h"

QString fileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

QSet<QString> entryNames(const QString &folder)
{
    QSet<QString> names;
    DIR *dir = ::opendir(encodeFileName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.insert(decodeFileName(entry->d_name));
    ::closedir(dir);
    return names;
}

QString sourceProblem(const QString &path)
{
    struct stat info {};
    if (::stat(encodeFileName(path).constData(), &info) != 0)
        return QStringLiteral("\"%1\" cannot be read: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISREG(info.st_mode))
        return {};
    return QStringLiteral("\"%1\" is no longer a regular file but %2").arg(path, fileKind(info.st_mode));
}

QString makeFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(encodeFileName(path).toStdString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return folderExists(path) ? QString() : QStringLiteral("it is not a folder");
}

bool folderExists(const QString &path)
{
    struct stat info {};
    return ::stat(encodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool nameExists(const QString &path)
{
    struct stat info;
    return ::lstat(encodeFileName(path).constData(), &info) == 0;
}
