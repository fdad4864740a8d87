#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class FolderListing;
class QUrl;
class WildcardPattern;

// What the window opens when it is handed paths, on the command line or dropped onto it:
// the folder of the first usable path, and the files of that folder to select. A folder
// given selects nothing. Paths are kept whole (see engine/commands/nativename.h), relative ones
// counting from the working folder.
struct StartPaths {
    QString folder;       // empty when no path could be used
    QStringList selected; // names of files in `folder` as listed, in the order given
    QStringList notes;    // one line for each path not used, saying why
    // The folder's own files, read while the paths were looked at (none with subfolders,
    // which the file list walks itself, or when the folder could not be read), and the entry
    // in it of each selected name: -1 for a name it does not hold.
    std::shared_ptr<const FolderListing> listing;
    QList<int> entries;
    QList<int> shown; // the listing's entries that the pattern given takes, as the list shows them
};

// With includeSubfolders, a file in a subfolder of the folder opened is selected by its path
// relative to it ("inner/d.png"), as the file list lists it then.
StartPaths resolveStartPaths(const QStringList &paths, const QString &workingFolder,
                             bool includeSubfolders = false, const WildcardPattern *pattern = nullptr);

// The path of a local file's URL, byte for byte also where the name is not UTF-8; empty for
// a URL that names no local file.
QString localPathOfUrl(const QUrl &url);
