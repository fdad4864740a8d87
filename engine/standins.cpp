#include "engine/standins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

#include "engine/outputfiles.h"

namespace {

const QString interpreted = QStringLiteral("%[]{}*?");
const QString inputLink = QStringLiteral("in");
const QString folderLink = QStringLiteral("out");

bool isPlainExtension(const QString &suffix)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return plain.match(suffix).hasMatch();
}

QString privateFolderBase()
{
    const QString temp = QDir::tempPath();
    return temp.startsWith(QLatin1Char('/')) && !holdsInterpretedCharacters(temp) ? temp
                                                                                  : QStringLiteral("/tmp");
}

void makeLink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        throw std::runtime_error("Cannot make the link " + link.toStdString() + ": " + std::strerror(errno));
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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
    , m_format(format)
    , m_destinationFolder(QFileInfo(destinationPath).absolutePath())
{
    QTemporaryDir folder(privateFolderBase() + QStringLiteral("/pictomill-XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error("Cannot make a temporary folder: " + folder.errorString().toStdString());
    folder.setAutoRemove(false); // removed by hand: it holds a link to the destination folder
    m_folder = folder.path();

    m_inputName = standInInputName(sourcePath);
    // The converter refuses to write through a link to a file that does not exist yet, so
    // the output is a real file in the destination folder under a plain name.
    do {
        m_outputName = QStringLiteral(".pictomill-%1")
                           .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(standInFile(-1)));
    try {
        makeLink(QFileInfo(sourcePath).absoluteFilePath(), inputPath());
        makeLink(m_destinationFolder, m_folder + QLatin1Char('/') + folderLink);
    } catch (...) {
        removeAll();
        throw;
    }
}

StandIns::~StandIns()
{
    removeAll();
}

void StandIns::removeAll()
{
    if (m_folder.isEmpty())
        return;
    QFile::remove(standInFile(-1));
    for (int frame = 0; QFile::remove(standInFile(frame)); ++frame) {
    }
    // Unlinked one by one: a recursive removal must never follow the link into the
    // destination folder.
    ::unlink(QFile::encodeName(inputPath()).constData());
    ::unlink(QFile::encodeName(m_folder + QLatin1Char('/') + folderLink).constData());
    ::rmdir(QFile::encodeName(m_folder).constData());
    m_folder.clear();
}

QString StandIns::outputPath() const
{
    return m_folder + QLatin1Char('/') + folderLink + QLatin1Char('/') + m_outputName + QLatin1Char('.')
           + m_format;
}

QString StandIns::standInFile(int frame) const
{
    const QString single =
        m_destinationFolder + QLatin1Char('/') + m_outputName + QLatin1Char('.') + m_format;
    return frame < 0 ? single : numberedOutputPath(single, m_format, frame);
}

QString StandIns::note() const
{
    return QStringLiteral(
               "Stand-in names used, as convert would read parts of these file names as patterns:"
               " it reads \"%1\" and writes \"%2\", which gets the name \"%3\" when convert ends well")
        .arg(inputPath(), standInFile(-1), m_destinationPath);
}

QStringList StandIns::finish(QString *error)
{
    QStringList written;
    const QStringList produced = outputFiles(standInFile(-1), m_format);
    const bool numbered = !produced.isEmpty() && produced.first() != standInFile(-1);
    for (qsizetype frame = 0; frame < produced.size(); ++frame) {
        const QString to = numbered ? numberedOutputPath(m_destinationPath, m_format, static_cast<int>(frame))
                                    : m_destinationPath;
        if (renameOver(produced.at(frame), to))
            written += to;
        else if (error)
            *error = QStringLiteral("cannot rename \"%1\" to \"%2\": %3")
                         .arg(produced.at(frame), to, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return written;
}
