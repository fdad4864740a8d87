#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/run/filegroups.h"

class QThread;

// The sizes that grouping needs, learned away from the window's thread: a few threads of its
// own read each source's bytes and, for a source small enough to group, the pixels its header
// gives, each thread every Threads-th file in file order, so that the first tasks' sizes are
// known soon (a few files' groups wait for every size). surveyed() says, on the owner's
// thread, that more are known.
class SourceSurvey : public QObject {
    Q_OBJECT

public:
    // The source of each file, asked on the survey's threads, several at once (so only what is
    // safe there); an empty path is a file not to be grouped (one the run does not convert).
    using PathOf = std::function<QString(qsizetype file)>;
    static constexpr int Threads = 4;

    SourceSurvey(qsizetype files, PathOf pathOf, qint64 smallFileBytes, QObject *parent = nullptr);
    // Stops the threads between two files and waits for them.
    ~SourceSurvey() override;

    void start();
    // How many files, from the first, are known.
    qsizetype known() const;
    // Only for a file below known().
    SourceSize size(qsizetype file) const { return m_sizes[static_cast<std::size_t>(file)]; }

signals:
    void surveyed();

private:
    void survey(int thread);
    void tell();

    const PathOf m_pathOf;
    const qint64 m_smallFileBytes;
    std::vector<SourceSize> m_sizes; // written by the threads below known(), then read here
    // Of each thread, the files it has surveyed: its k-th is the file thread + k * Threads.
    std::array<std::atomic<qsizetype>, Threads> m_done{};
    std::atomic<bool> m_told{false}; // a surveyed() is on its way
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<QThread>> m_threads;
};
