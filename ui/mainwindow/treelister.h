#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class FolderListing;

// Walks a folder tree off the window thread, one walk at a time: a new walk ends the last
// one, whose findings are then dropped. What it finds reaches the window thread by signals.
class TreeLister : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TreeLister() override;

    // Starts walking top, leaving out leftOut. Throws FolderError, on this thread, when the
    // top folder cannot be read.
    void walk(const QString &top, const QString &leftOut);
    void cancel();
    bool isWalking() const { return m_walking; }

signals:
    // The files found so far (see engine/listing/treewalk.h); done with the last.
    void grown(std::shared_ptr<const FolderListing> found, bool done);
    void skipped(const QString &line);

private:
    void deliver(int walk, std::shared_ptr<const FolderListing> found, bool done);

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    int m_walk = 0;
    bool m_walking = false;
};
