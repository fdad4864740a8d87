/*
 * Keeps one rewritable progress line below the lines that scroll by: logLine() wipes it, prints,
 * and draws it again from the stored figure and counts, which the two report calls update
 * independently.
 */
#include "app/consolereporter.h"

#include <unistd.h>

#include "engine/files/nativename.h"

ConsoleReporter::ConsoleReporter(std::FILE *stream)
    : m_stream(stream)
    , m_terminal(::isatty(::fileno(stream)) == 1)
{}

void ConsoleReporter::openStatus(const QString &) {}

void ConsoleReporter::logLine(const QString &line)
{
    clearProgress();
    // The names as the file system has them, also where they are not UTF-8.
    std::fprintf(m_stream, "%s\n", encodeFileName(line).constData());
    showProgress();
}

void ConsoleReporter::reportProgress(double figure)
{
    m_figure = figure;
    showProgress();
}

void ConsoleReporter::reportEnded(int ended, int total)
{
    m_ended = ended;
    m_total = total;
    showProgress();
}

void ConsoleReporter::closeStatus()
{
    clearProgress();
    std::fflush(m_stream);
}

void ConsoleReporter::clearProgress()
{
    if (m_progressShown)
        std::fputs("\r\033[K", m_stream);
    m_progressShown = false;
}

void ConsoleReporter::showProgress()
{
    // m_total is 0 until reportEnded() brings a count, so "0 of 0" is not drawn. Off a terminal
    // m_progressShown stays false, which keeps clearProgress() from writing escape codes.
    if (!m_terminal || m_total == 0)
        return;
    std::fprintf(m_stream, "\r\033[K%3.0f%%  %d of %d done", m_figure, m_ended, m_total);
    std::fflush(m_stream);
    m_progressShown = true;
}
