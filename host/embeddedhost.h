#pragma once

#include <memory>

#include "host/endedcountdisplay.h"
#include "host/host.h"

class HostWindow;

// The host that the program brings along when no other is installed: a window that shows
// the main window, a status display and an error console. Its pens are the desktop's colours.
class EmbeddedHost : public Host, public EndedCountDisplay {
public:
    EmbeddedHost();
    ~EmbeddedHost() override;

    void Crv_SendFormObject(QWidget *form, qint16 &flag) override;
    qint32 Crv_GetInterfacePen(const QString &penName) override;
    void Crv_StatusOpen(const QString &caption) override;
    void crv_printerror(const QString &text) override;
    void Crv_status(double figure) override;
    void crv_StatusClose() override;
    void showEndedCount(int ended, int total) override;
    void showRunSummary(const QString &summary) override;

    // The host's window, made on first use.
    HostWindow &window();

private:
    std::unique_ptr<HostWindow> m_window;
};
