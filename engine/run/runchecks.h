#pragma once

#include <QList>
#include <QString>

// The checks a run makes on its plan before it starts.

// One selected file and where its output goes.
struct PlannedOutput {
    QString fileName;
    QString destinationPath;
};

// The message that refuses a run whose selected files would share an output, or an empty
// text when every output is distinct. All outputs are in one folder, with one format. It
// names the files of each shared output and how to go on.
QString duplicateOutputsMessage(const QList<PlannedOutput> &outputs);
