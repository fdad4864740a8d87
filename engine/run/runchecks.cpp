#include "engine/run/runchecks.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

#include "engine/commands/nativename.h"
#include "engine/formats/imageformats.h"

namespace {

constexpr int MaxListedOutputs = 10;
constexpr int MaxNamedOthers = 3;

// How to go on from outputs that several files share: one file of each name, or, where the
// others are no images (a camera's sidecars), the wildcard row that lists images only.
QString wayOut(const QStringList &sharing)
{
    const QStringList images = knownImageExtensions();
    QStringList others;
    for (const QString &name : sharing)
        if (!hasExtensionAmong(name, images))
            others << name;
    QString text = QStringLiteral("\n\nSelect only one file of each name.");
    if (others.isEmpty())
        return text;
    const QString named = others.mid(0, MaxNamedOthers).join(QStringLiteral(", "))
                          + (others.size() > MaxNamedOthers ? QStringLiteral("...") : QString());
    return text
           + QStringLiteral(" Some of them are no images (%1): pick \"All images\" in the Wildcard box, "
                            "which lists images only.")
                 .arg(named);
}

QString kindOf(mode_t mode)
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

} // namespace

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
    return QStringLiteral("\"%1\" is no longer a regular file but %2").arg(path, kindOf(info.st_mode));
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

QString duplicateOutputsMessage(const QList<PlannedOutput> &outputs)
{
    QHash<QString, qsizetype> first; // by output path: the first file that writes it
    QList<qsizetype> shared;         // first writers of an output that another file writes too
    QHash<qsizetype, QStringList> others;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const auto at = first.constFind(outputs.at(i).destinationPath);
        if (at == first.cend()) {
            first.insert(outputs.at(i).destinationPath, i);
            continue;
        }
        if (!others.contains(*at))
            shared += *at;
        others[*at] += outputs.at(i).fileName;
    }
    if (shared.isEmpty())
        return {};
    QString text =
        QStringLiteral("Nothing was converted: some of the selected files would be written to the same "
                       "output file, each over the one before.");
    for (qsizetype i = 0; i < shared.size() && i < MaxListedOutputs; ++i) {
        const PlannedOutput &output = outputs.at(shared.at(i));
        text += QStringLiteral("\n%1: %2, %3")
                    .arg(QDir::cleanPath(output.destinationPath), output.fileName,
                         others.value(shared.at(i)).join(QStringLiteral(", ")));
    }
    if (shared.size() > MaxListedOutputs)
        text += QStringLiteral("\n...and %1 more outputs").arg(shared.size() - MaxListedOutputs);
    QStringList sharing;
    for (qsizetype writer : std::as_const(shared))
        sharing << outputs.at(writer).fileName << others.value(writer);
    return text + wayOut(sharing);
}

bool nameExists(const QString &path)
{
    struct stat info;
    return ::lstat(encodeFileName(path).constData(), &info) == 0;
}
