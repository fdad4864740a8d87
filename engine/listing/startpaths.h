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
    QStringList selected; // bare names of files in `folder`, in the order given
    QStringList notes;    // one line for each path not used, saying why
};

StartPaths resolveStartPaths(const QStringList &paths, const QString &workingFolder);

// The path of a local file's URL, byte for byte also where the name is not UTF-8; empty for
// a URL that names no local file.
QString localPathOfUrl(const QUrl &url);
