#pragma once

#include "host/host.h"

// The host that the program brings along when no other is installed: a window that shows
// the main window, a status display and an error console.
class EmbeddedHost : public Host {
public:
    EmbeddedHost();
    ~EmbeddedHost() override;

    void Crv_SendFormObject(QWidget *form, qint16 &flag) override;
    qint32 Crv_GetInterfacePen(const QString &penName) override;
    void Crv_StatusOpen(const QString &caption) override;
    void crv_printerror(const QString &text) override;
    void Crv_status(double figure) override;
    void crv_StatusClose() override;
};
