#pragma once

#include "host/host.h"

// A host that answers every colour question with one fixed colour and ignores the rest, so
// that windows can load (and take their colours) without a real host.
class FixedPensHost : public Host {
public:
    static constexpr qint32 Pen = 0x00806040;

    void Crv_SendFormObject(QWidget *, qint16 &) override {}
    qint32 Crv_GetInterfacePen(const QString &) override { return Pen; }
    void Crv_StatusOpen(const QString &) override {}
    void crv_printerror(const QString &) override {}
    void Crv_status(double) override {}
    void crv_StatusClose() override {}
};
