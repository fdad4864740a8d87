#pragma once

#include "engine/run/runreporter.h"

class Host;

// Hands a run's reports to the host application, one host call for each.
class HostRunReporter : public RunReporter {
public:
    explicit HostRunReporter(Host &host)
        : m_host(host)
    {}

    void openStatus(const QString &caption) override;
    void logLine(const QString &line) override;
    void reportProgress(double figure) override;
    void closeStatus() override;
    void reportEnded(int ended, int total) override;     // only to a host that can show it
    void reportSummary(const QString &summary) override; // the same

    Host &host() const { return m_host; }

private:
    Host &m_host;
};
