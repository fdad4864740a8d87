#include "host/startup.h"

#include "host/host.h"
#include "ui/form1.h"

void Main()
{
    setHostApp(createHostObject(QStringLiteral("Corvane.Corvane_Class")));
    QWidget *form = &Form1::instance();
    qint16 flag = 0;
    HostApp->Crv_SendFormObject(form, flag);
}
