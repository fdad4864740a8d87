#include "app/startup.h"

#include "host/embeddedhost.h"
#include "host/host.h"
#include "host/hostwindow.h"
#include "ui/mainwindow/mainwindow.h"

void Main()
{
    setHostApp(createHostObject(QStringLiteral("Corvane.Corvane_Class")));
    QWidget *form = &MainWindow::instance();
    // Closing the embedded host's window ends the program the way the main window's "Close"
    // does.
    if (auto *embedded = dynamic_cast<EmbeddedHost *>(HostApp))
        QObject::connect(&embedded->window(), &HostWindow::closing, form, [] { MainWindow::close(); });
    qint16 flag = 0;
    HostApp->Crv_SendFormObject(form, flag);
}
