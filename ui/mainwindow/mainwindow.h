#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The main window as the program's start sees it: made and handed to the host, given what the
// command line names, and unloaded at the end. The window's controls stay its own.
namespace MainWindow {

QWidget &instance(); // the program-wide window, made on first use
bool isLoaded();     // the host has shown it
void unload();
void close(); // as its "Close" button does: after the last converter, when some run

void openPaths(const QStringList &paths);
// Asks the converter which formats it writes and reads, in the background: rows are greyed
// and "All images" is filled as the answers come.
void askConverterInBackground();
// Opens a settings file once the formats the converter writes are known (a problem is shown
// in one message): ask the converter first.
void openSettingsFile(const QString &path);

} // namespace MainWindow
