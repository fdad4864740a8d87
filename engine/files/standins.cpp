#include "engine/files/standins.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/nativename.h"
#include "engine/files/privatefolders.h"

namespace {

const QString interpreted = QStringLiteral("%[]{}*?");
const QString inputLink = QStringLiteral("in");
const QString folderLink = QStringLiteral("out");

bool isPlainExtension(const QString &suffix)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return plain.match(suffix).hasMatch();
}

void makeLink(const QString &target, const QString &link)
{
    if (::symlink(encodeFileName(target).constData(), encodeFileName(link).constData()) != 0)
        throw std::runtime_error("Cannot make the link " + link.toStdString() + ": " + std::strerror(errno));
}

} // namespace

bool holdsInterpretedCharacters(const QString &path)
{
    for (const QChar c : path)
        if (interpreted.contains(c))
            return true;
    return false;
}

bool needsStandIns(const QString &sourcePath, const QString &destinationPath)
{
    return !sourcePath.startsWith(QLatin1Char('/')) || holdsInterpretedCharacters(sourcePath)
           || holdsInterpretedCharacters(destinationPath);
}

QString standInInputName(const QString &sourcePath)
{
    const QString suffix = QFileInfo(sourcePath).suffix();
    return isPlainExtension(suffix) ? inputLink + QLatin1Char('.') + suffix : inputLink;
}

StandIns::StandIns(const QString &sourcePath, const QString &destinationPath, const QString &format)
    : m_destinationPath(destinationPath)
    , m_destinationFolder(QFileInfo(destinationPath).absolutePath())
    , m_output(destinationPath, format)
{
    QTemporaryDir folder(privateFolderTemplate());
    if (!folder.isValid())
        throw std::runtime_error("Cannot make a temporary folder: " + folder.errorString().toStdString());
    folder.setAutoRemove(false); // removed by hand: it holds a link to the destination folder
    m_folder = folder.path();

    m_inputName = standInInputName(sourcePath);
    // The converter refuses to write through a link to a file that does not exist yet, so
    // the output is a real file in the destination folder under a plain name, reached through
    // a link to that folder.
    try {
        makeLink(QFileInfo(sourcePath).absoluteFilePath(), inputPath());
        makeLink(m_destinationFolder, m_folder + QLatin1Char('/') + folderLink);
    } catch (...) {
        removeFolder();
        throw;
    }
}

StandIns::~StandIns()
{
    removeFolder();
}

void StandIns::removeFolder()
{
    if (m_folder.isEmpty())
        return;
    // Unlinked one by one: a recursive removal must never follow the link into the
    // destination folder.
    ::unlink(encodeFileName(inputPath()).constData());
    ::unlink(encodeFileName(m_folder + QLatin1Char('/') + folderLink).constData());
    ::rmdir(encodeFileName(m_folder).constData());
    m_folder.clear();
}

QString StandIns::outputPath() const
{
    return m_folder + QLatin1Char('/') + folderLink + QLatin1Char('/') + m_output.fileName();
}

QString StandIns::note() const
{
    return QStringLiteral(
               "Stand-in names used, as convert would read parts of these file names as patterns:"
               " it reads \"%1\" and writes \"%2\", which gets the name \"%3\" when convert ends well")
        .arg(inputPath(), m_output.path(), m_destinationPath);
}
