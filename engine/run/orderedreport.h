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
    // has been reported, otherwise after the block's lines. False when a report failed.
    bool addAfter(int index, const QStringList &lines);

    // Reports every block in order up to the first one still open, and that one's lines so far.
    // A report that throws throws out of here; once fail() is called nothing more is reported.
    void flush();

    // The run's own reports, outside the files' order. A line now: false when it failed.
    bool logNow(const QString &line);
    // One more file has ended, in any order: the count beside the figure. It never fails the run.
    void countEnded();
    // At a normal end: the summary, then the status closed. False when either failed.
    bool closeWithSummary(const QString &summary);
    // At an end by the error path: the status closed, whatever it answers.
    void closeAnyway();
    // After Stop: every line still held, the last line, and the status closed, whatever they answer.
    void closeStopped(const QString &lastLine);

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
    int m_head = 0;  // the first block not yet reported in full
    int m_ended = 0; // files whose end is known, in any order
    bool m_failed = false;
};
