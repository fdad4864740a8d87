#include "host/embeddedhost.h"

#include <QWidget>

EmbeddedHost::EmbeddedHost() = default;
EmbeddedHost::~EmbeddedHost() = default;

void EmbeddedHost::Crv_SendFormObject(QWidget *form, qint16 &)
{
    form->show();
}

qint32 EmbeddedHost::Crv_GetInterfacePen(const QString &)
{
    return 0;
}

void EmbeddedHost::Crv_StatusOpen(const QString &) {}
void EmbeddedHost::crv_printerror(const QString &) {}
void EmbeddedHost::Crv_status(double) {}
void EmbeddedHost::crv_StatusClose() {}
