#include "engine/commands/commandline.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "engine/converter/converterprogram.h"
#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "engine/files/typedfolder.h"

PathStyle platformPathStyle()
{
    return {QLatin1Char('/'), Qt::CaseSensitive};
}

QStringView strippedExtension(QStringView name)
{
    const bool extension = name.size() > 4 && name.at(name.size() - 4) == QLatin1Char('.');
    return name.chopped(extension ? 4 : 0);
}

QString StripExtension(const QString &name)
{
    return strippedExtension(name).size() == name.size() ? name : strippedExtension(name).toString();
}

QString trimmedFormat(const QString &format)
{
    // "TIFF " (with its blank) would make the converter write no TIFF at all.
    return format.trimmed();
}

QString operationText(const QList<OperationArgument> &checkedRows)
{
    QString text;
    for (const OperationArgument &row : checkedRows)
        text += row.text + QLatin1Char(' ');
    return text;
}

QString joinPath(const QString &folder, const QString &name, const PathStyle &style)
{
    return folder + style.separator + name;
}

QString destinationPath(const QString &destinationBase, const QString &format)
{
    return destinationBase + QLatin1Char('.') + trimmedFormat(format);
}

QString commandLine(const QString &program, const QString &sourcePath, const QString &operationText,
                    const QString &format, const QString &destinationBase)
{
    return commandLineTo(program, sourcePath, operationText, format,
                         destinationBase + QLatin1Char('.') + trimmedFormat(format));
}

QString commandLineTo(const QString &program, const QString &sourcePath, const QString &operationText,
                      const QString &format, const QString &destinationPath)
{
    const QString quote = QStringLiteral("\"");
    const QString blank = QStringLiteral(" ");
    const QString trimmed = trimmedFormat(format);
    const QString pieces[] = {
        program, blank,           quote, sourcePath, quote,
        blank,   operationText,   blank, trimmed,    QStringLiteral(":"),
        quote,   destinationPath, quote,
    };
    QString line;
    for (const QString &piece : pieces)
        line += piece;
    return line;
}

QStringList converterArguments(const QString &program, const QString &sourcePath,
                               const QList<OperationArgument> &checkedRows, const QString &format,
                               const QString &destinationPath)
{
    QStringList arguments{program, sourcePath};
    for (const OperationArgument &row : checkedRows)
        arguments += row.arguments;
    arguments += trimmedFormat(format) + QLatin1Char(':') + destinationPath;
    return arguments;
}

namespace {

QString normalised(QString path, const PathStyle &style)
{
    path.replace(style.separator, QLatin1Char('/'));
    return QDir::cleanPath(path);
}

std::filesystem::path fileSystemPath(const QString &path)
{
    return std::filesystem::path(encodeFileName(path).toStdString());
}

} // namespace

bool sameFile(const QString &destinationPath, const QString &sourcePath, const PathStyle &style)
{
    if (QString::compare(normalised(destinationPath, style), normalised(sourcePath, style), style.fileNames)
        == 0)
        return true;
    // Catches what texts cannot: links, and names that differ only by case on a disk that
    // ignores case. Fails quietly (no clash) when either file does not exist.
    std::error_code error;
    if (std::filesystem::equivalent(fileSystemPath(destinationPath), fileSystemPath(sourcePath), error))
        return true;
    // On a disk that ignores case through FUSE, one file's two spellings may carry different
    // inode numbers: the folder answering the destination's name with the source is the sign.
    const QFileInfo destination(normalised(destinationPath, style)), source(normalised(sourcePath, style));
    return destination.absolutePath() == source.absolutePath()
           && destination.fileName().compare(source.fileName(), Qt::CaseInsensitive) == 0
           && nameExists(destination.filePath())
           && answersInAnotherCase(source.absolutePath(), destination.fileName());
}

namespace {

// The subfolders a listed name lies in ("2023/trip" for "2023/trip/a.jpg"); empty for none.
QStringView subfolders(QStringView fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringView() : fileName.first(slash);
}

QStringView bareName(QStringView fileName)
{
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

CommandComposer::CommandComposer(ConversionSettings settings, PathStyle style)
    : m_settings(std::move(settings))
    , m_style(style)
    , m_program(converterProgram())
    , m_operationText(::operationText(m_settings.operations))
    , m_template(m_settings.nameTemplate)
{
    m_settings.format = trimmedFormat(m_settings.format);
}

void CommandComposer::numberFiles(const QStringList &selectedInOrder)
{
    m_counters.clear();
    if (!m_template.usesCounter())
        return;
    m_counters.reserve(selectedInOrder.size());
    for (qsizetype i = 0; i < selectedInOrder.size(); ++i)
        m_counters.insert(selectedInOrder.at(i), int(i + 1));
}

QString CommandComposer::sourcePath(const QString &fileName) const
{
    return joinPath(m_settings.sourceFolder, fileName, m_style);
}

QString CommandComposer::outputFolder(const QString &fileName) const
{
    const QStringView folders = subfolders(fileName);
    return folders.isEmpty() ? m_settings.destinationFolder
                             : joinPath(m_settings.destinationFolder, folders.toString(), m_style);
}

// The name of the source's own folder, for {folder}.
QString CommandComposer::folderName(const QString &fileName) const
{
    const QStringView folders = subfolders(fileName);
    if (!folders.isEmpty())
        return bareName(folders).toString();
    const QString folder = QDir::cleanPath(m_settings.sourceFolder);
    return folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CommandComposer::outputName(const QString &fileName) const
{
    const QStringView bare = bareName(fileName);
    if (m_template.isDesigned())
        return strippedExtension(bare).toString() + QLatin1Char('.') + m_settings.format;
    const QString folder = folderName(fileName);
    return m_template.outputName({bare, folder, m_settings.format, m_counters.value(fileName, 1)});
}

QString CommandComposer::destinationPath(const QString &fileName) const
{
    return joinPath(outputFolder(fileName), outputName(fileName), m_style);
}

QString CommandComposer::relativeOutput(const QString &destinationPath) const
{
    const QString prefix = m_settings.destinationFolder + m_style.separator;
    return destinationPath.startsWith(prefix) ? destinationPath.mid(prefix.size()) : destinationPath;
}

FileCommand CommandComposer::compose(const QString &fileName) const
{
    FileCommand command;
    command.fileName = fileName;
    command.sourcePath = sourcePath(fileName);
    command.destinationPath = destinationPath(fileName);
    command.commandLine = commandLineTo(m_program, command.sourcePath, m_operationText, m_settings.format,
                                        command.destinationPath);
    command.arguments = converterArguments(m_program, command.sourcePath, m_settings.operations,
                                           m_settings.format, command.destinationPath);
    command.keepSourceDates = m_settings.keepSourceDates;
    return command;
}
