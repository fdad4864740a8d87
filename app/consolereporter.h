#pragma once

#include <cstdio>

#include "engine/run/runreporter.h"

// A run's reports on standard error, for a run without the window: the console's lines as
// they come, and on a terminal a progress line that is rewritten in place (never into a file or
// a pipe, where it would be noise).
class ConsoleReporter : public RunReporter {
public:
    explicit ConsoleReporter(std::FILE *stream = stderr);

    void openStatus(const QString &caption) override;
    void logLine(const QString &line) override;
    void reportProgress(double figure) override;
    void closeStatus() override;
    void reportEnded(int ended, int total) override;

private:
    void clearProgress();
    void showProgress();

    std::FILE *m_stream;
    bool m_terminal;
    bool m_progressShown = false;
    double m_figure = 0;
    int m_ended = 0;
    int m_total = 0;
};
