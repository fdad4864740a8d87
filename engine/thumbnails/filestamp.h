#pragma once

#include <QString>

#include <sys/types.h>
#include <time.h>

// What tells one state of a file from another, for a thumbnail made from it: the same file
// (inode), size and modification time. A file that cannot be looked at has no stamp, and no
// stamp matches it.
struct FileStamp {
    static FileStamp of(const QString &path);

    bool isValid() const { return valid; }
    bool operator==(const FileStamp &other) const;

    bool valid = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};
