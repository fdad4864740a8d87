#pragma once

#include <QList>
#include <QString>

#include "engine/commands/functionargs.h"
#include "engine/run/runplan.h"

class QWidget;

// The window that runs are started from, as their controller sees it: what the user has
// chosen there, read anew each time it is asked for, and what the controller has the window
// do while runs last.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    virtual QString sourceFolder() const = 0;
    virtual bool usesDestinationFolder() const = 0; // "Use dest folder" is checked
    virtual QString destinationFolder() const = 0;  // as typed, whether it is used or not
    virtual QString saveFormat() const = 0;         // the picked row's text; empty when none is
    // The checked operations in row order, each with what its check asked the user for.
    virtual QList<OperationArgument> checkedOperations() const = 0;
    virtual QList<FileRow> fileRows() const = 0;            // every row of the file list, in order
    virtual bool usesAllCores() const = 0;                  // "Use all N cores" is checked
    virtual bool keepsSourceDates() const { return false; } // "Keep the files' dates" is checked
    // How outputs are named: the Name box's text.
    virtual QString nameTemplate() const { return DesignedNameTemplate.toString(); }

    // The owner of the run's messages and questions.
    virtual QWidget *dialogParent() = 0;
    // "Stop": enabled while converters run, and the one control that takes input meanwhile.
    virtual QWidget *stopButton() = 0;
    virtual void rereadFileList() = 0;
    // Closes the window whose close waited for the last converter to end.
    virtual void closeWindow() = 0;
};
