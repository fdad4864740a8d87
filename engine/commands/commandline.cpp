#include "engine/commands/commandline.h"

#include <QDir>

#include <filesystem>
#include <system_error>

#include "engine/converter/converterprogram.h"
#include "engine/files/nativename.h"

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
    const QString quote = QStringLiteral("\"");
    const QString blank = QStringLiteral(" ");
    const QString trimmed = trimmedFormat(format);
    const QString pieces[] = {
        program,
        blank,
        quote,
        sourcePath,
        quote,
        blank,
        operationText,
        blank,
        trimmed,
        QStringLiteral(":"),
        quote,
        destinationBase,
        QStringLiteral("."),
        trimmed,
        quote,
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
    return std::filesystem::equivalent(fileSystemPath(destinationPath), fileSystemPath(sourcePath), error);
}

CommandComposer::CommandComposer(ConversionSettings settings, PathStyle style)
    : m_settings(std::move(settings))
    , m_style(style)
    , m_program(converterProgram())
    , m_operationText(::operationText(m_settings.operations))
{
    m_settings.format = trimmedFormat(m_settings.format);
}

QString CommandComposer::sourcePath(const QString &fileName) const
{
    return joinPath(m_settings.sourceFolder, fileName, m_style);
}

QString CommandComposer::outputName(const QString &fileName) const
{
    return StripExtension(fileName) + QLatin1Char('.') + m_settings.format;
}

QString CommandComposer::destinationPath(const QString &fileName) const
{
    return joinPath(m_settings.destinationFolder, outputName(fileName), m_style);
}

FileCommand CommandComposer::compose(const QString &fileName) const
{
    FileCommand command;
    command.fileName = fileName;
    command.sourcePath = sourcePath(fileName);
    const QString base = joinPath(m_settings.destinationFolder, StripExtension(fileName), m_style);
    command.destinationPath = ::destinationPath(base, m_settings.format);
    command.commandLine =
        commandLine(m_program, command.sourcePath, m_operationText, m_settings.format, base);
    command.arguments = converterArguments(m_program, command.sourcePath, m_settings.operations,
                                           m_settings.format, command.destinationPath);
    command.keepSourceDates = m_settings.keepSourceDates;
    return command;
}
