#include "imagetools.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/files/nativename.h"
#include "support/nativefiles.h"

namespace {

QString pathText(const std::filesystem::path &path)
{
    return decodeFileName(path.native());
}

} // namespace

ImageTools::ImageTools(QString scratch)
    : m_scratch(std::move(scratch))
{}

QByteArray ImageTools::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << process.readAllStandardError();
        return QByteArrayLiteral("<failed>");
    }
    return process.readAllStandardOutput();
}

// Keeps the suffix: formats without a signature (TGA) are known by it alone.
QString ImageTools::plainCopy(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    const QString copy = QStringLiteral("%1/plain%2%3%4")
                             .arg(m_scratch)
                             .arg(++m_copies)
                             .arg(suffix.isEmpty() ? QString() : QStringLiteral("."), suffix);
    std::error_code error;
    const bool copied = std::filesystem::copy_file(nativePath(path), nativePath(copy),
                                                   std::filesystem::copy_options::overwrite_existing, error);
    return copied ? copy : QString();
}

bool ImageTools::make(const QString &path, const QString &format, QSize size)
{
    const QString plain = QStringLiteral("%1/made%2").arg(m_scratch).arg(++m_copies);
    const QStringList arguments{QStringLiteral("-size"),
                                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                QStringLiteral("gradient:red-blue"), format + QStringLiteral(":") + plain};
    if (run(QStringLiteral("convert"), arguments) == "<failed>")
        return false;
    std::error_code error;
    std::filesystem::rename(nativePath(plain), nativePath(path), error);
    return !error;
}

QString ImageTools::identify(const QString &path, const QString &format, const QStringList &settings)
{
    const QString copy = plainCopy(path);
    if (copy.isEmpty())
        return QStringLiteral("<missing>");
    return QString::fromUtf8(
        run(QStringLiteral("identify"), settings + QStringList{QStringLiteral("-format"), format, copy}));
}

QByteArray ImageTools::rgb(const QString &path)
{
    const QString copy = plainCopy(path);
    if (copy.isEmpty())
        return {};
    return run(QStringLiteral("convert"),
               {copy, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("RGB:-")});
}

QByteArray ImageTools::flippedRows(const QByteArray &rgb, int height)
{
    if (height <= 0 || rgb.size() % height != 0)
        return {};
    const qsizetype row = rgb.size() / height;
    QByteArray flipped;
    for (int y = height - 1; y >= 0; --y)
        flipped += rgb.mid(y * row, row);
    return flipped;
}

TreeSnapshot snapshotTree(const QString &folder)
{
    TreeSnapshot snapshot;
    // Folders that cannot be read are left out, not failed on.
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        nativePath(folder), std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry &entry = *it;
        const QString relative = pathText(entry.path()).mid(folder.size() + 1);
        if (entry.is_directory() && !entry.is_symlink()) {
            snapshot.insert(relative + QStringLiteral("/"), {});
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        snapshot.insert(relative,
                        QCryptographicHash::hash(QByteArrayView(content), QCryptographicHash::Sha1).toHex());
    }
    return snapshot;
}

QStringList treeChanges(const TreeSnapshot &before, const TreeSnapshot &after)
{
    QStringList changes;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changes << QStringLiteral("+ ") + it.key();
        else if (before.value(it.key()) != it.value())
            changes << QStringLiteral("* ") + it.key();
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            changes << QStringLiteral("- ") + it.key();
    return changes;
}
