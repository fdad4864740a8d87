#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/run/filegroups.h"

class QThread;

// The sizes that grouping needs, learned away from the window's thread: a thread of its own
// reads each source's bytes and, for a source small enough to group, the pixels its header
// gives, in file order. surveyed() says, on the owner's thread, that more are known.
class SourceSurvey : public QObject {
    Q_OBJECT

public:
    // The source of each file, asked on the survey's thread (so only what is safe there); an
    // empty path is a file not to be grouped (one the run does not convert).
    using PathOf = std::function<QString(qsizetype file)>;

    SourceSurvey(qsizetype files, PathOf pathOf, qint64 smallFileBytes, QObject *parent = nullptr);
    // Stops the thread between two files and waits for it.
    ~SourceSurvey() override;

    void start();
    // How many files, from the first, are known.
    qsizetype known() const { return m_known.load(std::memory_order_acquire); }
    // Only for a file below known().
    SourceSize size(qsizetype file) const { return m_sizes[static_cast<std::size_t>(file)]; }

signals:
    void surveyed();

private:
    void survey();
    void tell();

    const PathOf m_pathOf;
    const qint64 m_smallFileBytes;
    std::vector<SourceSize> m_sizes; // written by the thread below m_known, then read here
    std::atomic<qsizetype> m_known{0};
    std::atomic<bool> m_told{false}; // a surveyed() is on its way
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QThread> m_thread;
};
