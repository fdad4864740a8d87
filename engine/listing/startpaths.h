#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class FolderListing;
class QUrl;
class WildcardPattern;

// When the files handed over are looked at in the file system.
enum class FileChecks {
    Now,   // each path's kind, and whether it can be read, before it is selected
    Later, // a name that the folder's listing shows under the pattern is selected on the
           // listing's word; checkLater() asks whether it can be read (one stat a path)
};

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
    // With FileChecks::Later, the files selected on the listing's word: each one's index in
    // `selected`, and in `given`, the paths as handed over.
    struct Unchecked {
        int selected = 0;
        int given = 0;
    };
    QList<Unchecked> unchecked;
    QStringList given;
};

// With includeSubfolders, a file in a subfolder of the folder opened is selected by its path
// relative to it ("inner/d.png"), as the file list lists it then.
StartPaths resolveStartPaths(const QStringList &paths, const QString &workingFolder,
                             bool includeSubfolders = false, const WildcardPattern *pattern = nullptr,
                             FileChecks checks = FileChecks::Now);

// A file selected on the listing's word that the file system turns down: its name as
// selected, and the line saying why, in the words the paths looked at first get.
struct LateRefusal {
    QString name;
    QString note;
};

// Looks at each of start.unchecked as FileChecks::Now would have, on several threads for a
// long list; gives those that cannot be read, are gone or are no regular file any more, in
// the order given. Once `stop` is set it ends early with what it has found.
QList<LateRefusal> checkLater(const StartPaths &start, const std::atomic<bool> &stop);

// The path of a local file's URL, byte for byte also where the name is not UTF-8; empty for
// a URL that names no local file.
QString localPathOfUrl(const QUrl &url);
