#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// What the window opens when it is handed paths, on the command line or dropped onto it:
// the folder of the first usable path, and the files of that folder to select. A folder
// given selects nothing. Paths are kept whole (see engine/commands/nativename.h), relative ones
// counting from the working folder.
struct StartPaths {
    QString folder;       // empty when no path could be used
    QStringList selected; // names of files in `folder` as listed, in the order given
    QStringList notes;    // one line for each path not used, saying why
};

// With includeSubfolders, a file in a subfolder of the folder opened is selected by its path
// relative to it ("inner/d.png"), as the file list lists it then.
StartPaths resolveStartPaths(const QStringList &paths, const QString &workingFolder,
                             bool includeSubfolders = false);

// The path of a local file's URL, byte for byte also where the name is not UTF-8; empty for
// a URL that names no local file.
QString localPathOfUrl(const QUrl &url);
