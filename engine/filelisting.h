#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

class WildcardPattern;

// A folder that cannot be listed (missing, not a folder, no permission).
class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bare names of the files in one folder that the file list shows: regular files and
// links to them, no folders, no hidden names (a leading "."), only names the pattern takes,
// sorted by name without regard to case. Throws FolderError when the folder cannot be read.
QStringList listFolderFiles(const QString &folder, const WildcardPattern &pattern);
