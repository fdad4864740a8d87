/*
 * Passes each call on to the one Form1, so callers need not include its class; close() runs the
 * form's own button handler, so both ways of closing take one path.
 */
#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/form1.h"

namespace MainWindow {

QWidget &instance()
{
    return Form1::instance();
}

bool isLoaded()
{
    return Form1::isLoaded();
}

void unload()
{
    Form1::unload();
}

void close()
{
    Form1::instance().zq_button2_Click();
}

void openPaths(const QStringList &paths)
{
    Form1::instance().openPaths(paths);
}

void openSettingsFile(const QString &path)
{
    Form1::instance().openSettingsFileOnceFormatsKnown(path);
}

void askConverterInBackground()
{
    Form1::instance().askConverterInBackground();
}

} // namespace MainWindow
