/*
 * Holds a block of lines for each file, and m_head, which moves only forward, past closed blocks.
 * Files fill their blocks in any order, and flush() passes them on from the head. What throws in
 * flush() reaches its caller, while the run's own reports catch it here.
 */
#include "engine/run/orderedreport.h"

OrderedReport::OrderedReport(RunReporter &reporter, int fileCount)
    : m_reporter(&reporter)
    , m_fileCount(fileCount)
{
    // With room for fileCount blocks, opening one moves none of the others, so references to them
    // stay valid.
    m_blocks.reserve(static_cast<std::size_t>(fileCount));
}

void OrderedReport::open(int row)
{
    // A block's place here is the index add() and close() take, so files must open theirs without
    // gaps.
    m_blocks.push_back({row, {}, State::Open});
}

void OrderedReport::add(int index, const QString &line)
{
    m_blocks[index].lines += line;
}

void OrderedReport::add(int index, const QStringList &lines)
{
    m_blocks[index].lines += lines;
}

void OrderedReport::close(int index, Figure figure)
{
    m_blocks[index].state = figure == Figure::Follows ? State::ClosedWithFigure : State::Closed;
}

bool OrderedReport::addAfter(int index, const QStringList &lines)
{
    if (index >= m_head) {
        add(index, lines); // a file before it still holds the console
        return true;
    }
    // Lines dropped after a failure or a detach do not count as a failed report, hence true.
    if (!m_reporter || m_failed)
        return true;
    try {
        for (const QString &line : lines)
            m_reporter->logLine(line);
    } catch (...) {
        return false;
    }
    return true;
}

void OrderedReport::flush()
{
    while (m_reporter && !m_failed && m_head < static_cast<int>(m_blocks.size())) {
        Block &block = m_blocks[m_head];
        // Each line leaves the block before it is logged, so a later flush() does not repeat it,
        // even after a throw.
        while (!block.lines.isEmpty())
            m_reporter->logLine(block.lines.takeFirst());
        if (block.state == State::Open)
            return;
        // The head moves on before the figure is reported, so a throw there cannot bring the
        // figure twice. With 8 files, row 2 gives 100 / 8 * 2 = 25.
        ++m_head;
        if (block.state == State::ClosedWithFigure)
            m_reporter->reportProgress(100.0 / static_cast<double>(m_fileCount) * block.row);
    }
}

bool OrderedReport::logNow(const QString &line)
{
    try {
        m_reporter->logLine(line);
    } catch (...) {
        return false;
    }
    return true;
}

void OrderedReport::countEnded()
{
    ++m_ended;
    try {
        if (m_reporter)
            m_reporter->reportEnded(m_ended, m_fileCount);
    } catch (...) { // a count shown or not changes nothing of the run
    }
}

bool OrderedReport::closeWithSummary(const QString &summary)
{
    // When the summary throws, closeStatus() is not reached.
    try {
        m_reporter->reportSummary(summary);
        m_reporter->closeStatus();
    } catch (...) {
        return false;
    }
    return true;
}

void OrderedReport::closeAnyway()
{
    try {
        m_reporter->closeStatus();
    } catch (...) { // nothing more to tell it
    }
}

void OrderedReport::closeStopped(const QString &lastLine)
{
    try {
        flush();
        m_reporter->logLine(lastLine);
        m_reporter->closeStatus();
    } catch (...) { // the run is over either way
    }
}
