#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class FolderListing;

// What a walk of a folder tree tells as it goes.
struct TreeWalkReport {
    // The files found so far, as one listing of names relative to the top folder, folder by
    // folder: each folder's files in name order, then each of its subfolders in name order.
    // Called after the top folder, then each time the files found have doubled, and once at
    // the end with done set.
    std::function<void(std::shared_ptr<const FolderListing> found, bool done)> grown;
    // A folder that could not be read: one line saying which and why.
    std::function<void(const QString &line)> skipped;
};

// Walks the folder and its subfolders. Follows no link to a folder (a loop of links ends
// nothing), reads no folder twice, and leaves out the folder leftOut (by device and inode:
// a destination inside the source). Stops early once cancelled is set. Throws FolderError
// when the top folder itself cannot be read.
void walkTree(const QString &top, const QString &leftOut, const TreeWalkReport &report,
              const std::atomic<bool> &cancelled);
