/*
 * Passes each report of a run on to the host, and drops the two optional ones when the host can't
 * show them.
 */
#include "ui/run/hostrunreporter.h"

#include "engine/files/nativename.h"
#include "host/endedcountdisplay.h"
#include "host/host.h"

void HostRunReporter::openStatus(const QString &caption)
{
    m_host.Crv_StatusOpen(caption);
}

void HostRunReporter::logLine(const QString &line)
{
    m_host.crv_printerror(displayFileName(line)); // lines name files, which may hold any bytes
}

void HostRunReporter::reportProgress(double figure)
{
    m_host.Crv_status(figure);
}

void HostRunReporter::reportEnded(int ended, int total)
{
    // Casting a pointer gives nullptr when the host is no EndedCountDisplay; casting the reference
    // would throw std::bad_cast instead.
    if (auto *display = dynamic_cast<EndedCountDisplay *>(&m_host))
        display->showEndedCount(ended, total);
}

void HostRunReporter::reportSummary(const QString &summary)
{
    if (auto *display = dynamic_cast<EndedCountDisplay *>(&m_host))
        display->showRunSummary(summary);
}

void HostRunReporter::closeStatus()
{
    m_host.crv_StatusClose();
}
