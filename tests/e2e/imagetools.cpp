#include "imagetools.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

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
    QFile::remove(copy);
    return QFile::copy(path, copy) ? copy : QString();
}

bool ImageTools::make(const QString &path, const QString &format, QSize size)
{
    const QString plain = QStringLiteral("%1/made%2").arg(m_scratch).arg(++m_copies);
    const QStringList arguments{QStringLiteral("-size"),
                                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                QStringLiteral("gradient:red-blue"), format + QStringLiteral(":") + plain};
    if (run(QStringLiteral("convert"), arguments) == "<failed>")
        return false;
    QFile::remove(path);
    return QFile::rename(plain, path);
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
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString relative = entry.filePath().mid(folder.size() + 1);
        if (entry.isDir() && !entry.isSymLink()) {
            snapshot.insert(relative + QStringLiteral("/"), {});
            continue;
        }
        QFile file(entry.filePath());
        QCryptographicHash digest(QCryptographicHash::Sha1);
        if (file.open(QIODevice::ReadOnly))
            digest.addData(&file);
        snapshot.insert(relative, digest.result().toHex());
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
