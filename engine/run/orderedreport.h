#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "engine/run/runreporter.h"

// A run's reports in file order, whatever order its files end in: a file's lines reach the
// reporter once every file before it has been reported in full, then its progress figure. So
// the console and the figures read exactly as one converter at a time gives them.
class OrderedReport {
public:
    enum class Figure { None, Follows }; // whether a progress figure follows a file's lines

    OrderedReport(RunReporter &reporter, int fileCount);

    // Opens the next file's block; the files open theirs in order.
    void open(int row);
    void add(int index, const QString &line);
    void add(int index, const QStringList &lines);
    // The file's block holds all its lines.
    void close(int index, Figure figure);
    // Lines that follow a closed block (a file that ends after the wait): at once if its block
    // has been reported, otherwise after the block's lines. Throws when a report fails.
    void addAfter(int index, const QStringList &lines);

    // Reports every block in order up to the first one still open, and that one's lines so far.
    // A report that throws throws out of here; once fail() is called nothing more is reported.
    void flush();

    // The files reported in full, from the first.
    int reported() const { return m_head; }
    bool allReported() const { return m_head == static_cast<int>(m_blocks.size()); }
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }
    // Null once detached: reports after the run has ended go nowhere then.
    RunReporter *reporter() const { return m_reporter; }
    void detach() { m_reporter = nullptr; }

private:
    enum class State { Open, Closed, ClosedWithFigure };
    struct Block {
        int row = 0;
        QStringList lines; // not yet reported
        State state = State::Open;
    };

    RunReporter *m_reporter;
    int m_fileCount;
    std::vector<Block> m_blocks;
    int m_head = 0; // the first block not yet reported in full
    bool m_failed = false;
};
