#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/commands/functionargs.h"
#include "engine/commands/outputname.h"

// How folder and file names are joined and compared. The program uses the platform's own
// style; another style lets the composition be checked against texts of another platform.
struct PathStyle {
    QChar separator;
    Qt::CaseSensitivity fileNames; // whether the file system tells names apart by case
};

PathStyle platformPathStyle(); // "/", names differ by case

// Removes an extension of exactly three characters ("photo.tga" gives "photo"); a name of
// four characters or fewer, or without a dot fourth from the end, stays as it is.
QString StripExtension(const QString &name);
// The same, as a view into the name.
QStringView strippedExtension(QStringView name);

// The format as composed: the save-format list's text without surrounding blanks.
QString trimmedFormat(const QString &format);

// The argument texts of the checked rows, in row order, each followed by one blank.
QString operationText(const QList<OperationArgument> &checkedRows);

// Folder, separator, name. The separator is added even when the folder already ends in one.
QString joinPath(const QString &folder, const QString &name, const PathStyle &style = platformPathStyle());

// The destination base, a dot and the format.
QString destinationPath(const QString &destinationBase, const QString &format);

// The command line as it is logged: the converter program, the quoted source path, the
// operation text, the format with a colon and the quoted destination path.
QString commandLine(const QString &program, const QString &sourcePath, const QString &operationText,
                    const QString &format, const QString &destinationBase);
// The same, for an output named in full (by a name template): the quoted destination path is
// written as it is.
QString commandLineTo(const QString &program, const QString &sourcePath, const QString &operationText,
                      const QString &format, const QString &destinationPath);

// What the converter is started with: the program, the source path, every checked row's own
// arguments, and the format, a colon and the destination path as one argument.
QStringList converterArguments(const QString &program, const QString &sourcePath,
                               const QList<OperationArgument> &checkedRows, const QString &format,
                               const QString &destinationPath);

// True when writing the destination would replace the source: the two paths are equal once
// normalised (without regard to case only where names do not differ by case), or they name
// the same existing file.
bool sameFile(const QString &destinationPath, const QString &sourcePath,
              const PathStyle &style = platformPathStyle());

// The choices of one run that every file uses alike.
struct ConversionSettings {
    QString sourceFolder;
    QString destinationFolder;
    QString format;                                         // as the save-format list shows it
    QList<OperationArgument> operations;                    // the checked rows, in row order
    QString nameTemplate = DesignedNameTemplate.toString(); // how outputs are named
    bool keepSourceDates = false;                           // each output takes its source's dates
};

// Everything composed for one file.
struct FileCommand {
    QString fileName; // as listed: relative to the source folder, with its subfolders
    QString sourcePath;
    QString destinationPath;
    QString commandLine;   // logged
    QStringList arguments; // launched; arguments[0] is the program
    bool keepSourceDates = false;
};

// Composes the operation text once and then each file's command, for the converter program
// that PATH gives when it is made.
class CommandComposer {
public:
    explicit CommandComposer(ConversionSettings settings, PathStyle style = platformPathStyle());

    // Numbers the files for {counter}: each by its place in the selection, from 1. Without
    // it, or for a file not in it, the counter is 1.
    void numberFiles(const QStringList &selectedInOrder);

    // fileName is the name as listed: a bare name, or one under subfolders of the source
    // folder ("2023/trip/a.jpg"), whose output goes to the same subfolders of the destination.
    FileCommand compose(const QString &fileName) const;
    // The source's path, the output's folder, its name in that folder and its path, as
    // compose() gives them.
    QString sourcePath(const QString &fileName) const;
    QString outputFolder(const QString &fileName) const;
    QString outputName(const QString &fileName) const;
    QString destinationPath(const QString &fileName) const;
    // A destination path as composed, relative to the destination folder ("2023/a.jpg").
    QString relativeOutput(const QString &destinationPath) const;
    const NameTemplate &nameTemplate() const { return m_template; }
    const QString &destinationFolder() const { return m_settings.destinationFolder; }
    const QString &operationText() const { return m_operationText; }
    const QString &format() const { return m_settings.format; }
    const PathStyle &style() const { return m_style; }

private:
    QString folderName(const QString &fileName) const;

    ConversionSettings m_settings;
    PathStyle m_style;
    QString m_program;
    QString m_operationText;
    NameTemplate m_template;
    QHash<QString, int> m_counters;
};
