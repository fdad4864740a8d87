#pragma once

#include <QString>
#include <QStringList>

#include "engine/files/temporaryoutput.h"

// ImageMagick reads parts of file names as patterns, even in absolute paths: "%" starts a
// frame number or a property ("c%d" is written as "c0", "%%" as "%"), "[ ]" picks existing
// files or frames ("a[1]" overwrites "a1"), and "{ } * ?" are expanded against the folder.
bool holdsInterpretedCharacters(const QString &path);

// Whether a conversion must be handed to the converter under stand-in names: when either
// path holds an interpreted character, or the source path is not absolute (a leading "-"
// reads as an option, "@" as a file listing other files).
bool needsStandIns(const QString &sourcePath, const QString &destinationPath);

// The name of the link that stands in for the input: "in", with the source's extension when
// it is plain (formats without a signature, such as TGA, need it).
QString standInInputName(const QString &sourcePath);

// Plain names for one conversion: the input through a link in a private temporary folder,
// keeping its extension (formats without a signature, such as TGA, need it), and the output
// as a plainly named temporary file in the destination folder (reached through a link to that
// folder), renamed to its real name once the converter has ended well.
class StandIns {
public:
    // Throws std::runtime_error when the private folder or its links cannot be made.
    StandIns(const QString &sourcePath, const QString &destinationPath, const QString &format);
    // Removes the private folder and any stand-in output still there.
    ~StandIns();
    StandIns(const StandIns &) = delete;
    StandIns &operator=(const StandIns &) = delete;

    QString inputPath() const { return m_folder + QStringLiteral("/") + m_inputName; }
    QString outputPath() const;
    QString note() const; // one console line that says what the converter was given

    // The stand-in output, which commit() gives its real name (or its numbered frames theirs).
    TemporaryOutput &output() { return m_output; }

private:
    void removeFolder();

    QString m_destinationPath;
    QString m_destinationFolder; // absolute
    QString m_folder;            // the private temporary folder
    QString m_inputName;
    TemporaryOutput m_output;
};
