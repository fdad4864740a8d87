#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/commands/commandline.h"

// What happened to one selected file in a run.
struct FileRecord {
    enum class End {
        NotStarted,   // the run ended (refused, stopped, failed) before this file's turn
        Converted,    // the converter ended well and every output has its real name
        Failed,       // the converter failed, was killed, or wrote nothing usable; or, not
                      // launched, the source is no longer a regular file; or a frame would
                      // replace another file
        Skipped,      // not launched: an existing output the user chose to keep
        Stopped,      // running when the user pressed Stop, and ended by it
        StillRunning, // still running when the run ended (the wait ran out)
    };

    int row = 0;                   // in the file list, from 0
    QString fileName;              // as listed
    QString sourcePath;            // composed
    QString destinationPath;       // composed
    QStringList outputs;           // the files written under their real names
    QStringList composedArguments; // the vector as composed, with the real names
    // What was launched for it last when that was its own vector (stand-in and temporary
    // names); empty when nothing was, or when a group converted it: the group's vector names
    // every file of the group, and a record of many files would hold it all once more a file.
    QStringList launchedArguments;
    int groupSize = 1; // how many files the converter launched for it last converted
    bool usedStandIns = false;
    End end = End::NotStarted;
    bool warnings = false;  // converted, but the converter wrote to its standard error
    int exitStatus = 0;     // when the converter exited
    int signal = 0;         // when a signal ended it
    QString reason;         // why it was not converted, bare: "convert exited with status 1"
    QStringList errorLines; // the first lines of the converter's standard error
    qint64 elapsedMs = -1;  // from launch to end; -1 when not launched
};

// The one line that tells why a file was not converted: "a.tga was not converted: <reason>".
inline QString notConvertedLine(const QString &fileName, const QString &reason)
{
    return QStringLiteral("%1 was not converted: %2").arg(fileName, reason);
}

// Said in plain words above the converter's own lines, where they tell that the file is none.
inline QString notAnImageLine(const QString &fileName)
{
    return QStringLiteral("%1 is not an image ImageMagick can read").arg(fileName);
}

// One run as it was asked for and as it went; the window keeps the last one.
struct RunRecord {
    QDateTime started;
    qint64 elapsedMs = 0;        // from Process to the last file's end, without time spent on questions
    ConversionSettings settings; // folders, format, the checked operations with their arguments
    int convertersAtOnce = 1;
    QString workingFolder;   // the program's current folder: relative folders count from it
    bool stopped = false;    // the user pressed Stop
    QList<FileRecord> files; // every selected file, in the file list's order

    int count(FileRecord::End end) const
    {
        int n = 0;
        for (const FileRecord &file : files)
            n += file.end == end ? 1 : 0;
        return n;
    }
    int countWithWarnings() const
    {
        int n = 0;
        for (const FileRecord &file : files)
            n += file.end == FileRecord::End::Converted && file.warnings ? 1 : 0;
        return n;
    }
};
