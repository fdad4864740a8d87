#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// What the folder benchmarks share: a big folder made quickly, a plain read of it to measure
// against, and the memory it costs.

// An empty file, made with one system call.
inline void touchFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        ::close(fd);
}

// Empty files in mixed case with two extensions, so that sorting and matching have work to do.
inline void makeFiles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1/%2Image_%3.%4")
                                 .arg(folder, i % 2 ? QStringLiteral("a") : QStringLiteral("B"))
                                 .arg(i, 6, 10, QLatin1Char('0'))
                                 .arg(i % 4 ? QStringLiteral("tga") : QStringLiteral("PNG"));
        touchFile(name);
    }
}

// The reference a listing is measured against: the folder's visible names read with plain
// opendir/readdir and sorted byte by byte, with nothing kept for another pattern.
inline std::vector<std::string> plainSortedNames(const QString &folder)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The resident memory of the whole process, in MB.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}
