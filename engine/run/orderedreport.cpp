#include "engine/run/orderedreport.h"

OrderedReport::OrderedReport(RunReporter &reporter, int fileCount)
    : m_reporter(&reporter)
    , m_fileCount(fileCount)
{
    m_blocks.reserve(static_cast<std::size_t>(fileCount));
}

void OrderedReport::open(int row)
{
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

void OrderedReport::addAfter(int index, const QStringList &lines)
{
    if (index >= m_head) {
        add(index, lines); // a file before it still holds the console
        return;
    }
    if (!m_reporter || m_failed)
        return;
    for (const QString &line : lines)
        m_reporter->logLine(line);
}

void OrderedReport::flush()
{
    while (m_reporter && !m_failed && m_head < static_cast<int>(m_blocks.size())) {
        Block &block = m_blocks[m_head];
        while (!block.lines.isEmpty())
            m_reporter->logLine(block.lines.takeFirst());
        if (block.state == State::Open)
            return;
        ++m_head;
        if (block.state == State::ClosedWithFigure)
            m_reporter->reportProgress(100.0 / static_cast<double>(m_fileCount) * block.row);
    }
}
