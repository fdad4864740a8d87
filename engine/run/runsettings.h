#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "engine/commands/commandline.h"
#include "engine/commands/functionargs.h"

// What the main window is set to, as one value: everything a run or a preview reads from it.
// A new choice of the window is a new field here, filled where the window makes the value.
struct RunSettings {
    QString folder;                      // the Folder box, as typed
    QStringList selectedFiles;           // the selected names, in list order
    QString currentFile;                 // the file list's current row; empty when none
    QList<OperationArgument> operations; // the ticked rows in run order, with their answers
    QString saveFormat;                  // the picked row's text; empty when none is
    bool useDestinationFolder = false;   // "Use dest folder" is ticked
    QString destinationFolder;           // as typed, used or not
    bool useAllCores = false;            // "Use all N cores" is ticked
    QString nameTemplate = DesignedNameTemplate.toString(); // the Name box's text
    bool includeSubfolders = false;                         // the file list lists the subfolders' files too
    bool keepSourceDates = false;                           // "Keep the files' dates" is ticked

    // The folders ("~" expanded) and the commands' parts, as the run composes its command lines.
    ConversionSettings conversion() const;

    friend bool operator==(const RunSettings &, const RunSettings &) = default;
};
