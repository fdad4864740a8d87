#include <cstdlib>

#include <QCoreApplication>
#include <QStringList>

#include "app/application.h"
#include "app/headlessrun.h"
#include "app/programarguments.h"
#include "app/qtoptions.h"
#include "app/startup.h"
#include "engine/files/nativename.h"
#include "engine/files/privatefolders.h"
#include "engine/run/endsignals.h"
#include "host/host.h"
#include "ui/mainwindow/mainwindow.h"

namespace {

// The window's start: the lines for what the arguments could not give go to the console,
// the settings file is opened (a file manager opens one this way too), then the paths open as
// a file manager's "Open with" hands them over.
void openArguments(const ProgramArguments &line, const QStringList &takenByQt)
{
    if (HostApp)
        for (const QString &note : takenByQt + line.errors)
            HostApp->crv_printerror(note);
    if (!line.settingsFile.isEmpty())
        MainWindow::openSettingsFile(line.settingsFile);
    if (!line.paths.isEmpty())
        MainWindow::openPaths(line.paths);
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << decodeFileName(argv[i]);
    return arguments;
}

// A run without the window needs no display: no widget application is made for it.
int runWithoutDisplay(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pictomill"));
    removeStalePrivateFolders(); // as the window's start does
    return runWithoutWindow(readProgramArguments(argumentsOf(argc, argv)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForRun(argumentsOf(argc, argv)))
        return runWithoutDisplay(argc, argv);
    QtOptions options(argc, argv);
    Application app(options.argc(), options.argv());
    // A signal to end (logout, kill, Ctrl+C) leaves the event loops: the run's converters are
    // then ended and its temporary outputs removed as the window goes, and the program ends.
    quitOnEndSignals(&app);
    // What a start that was killed outright left in the temporary folder.
    removeStalePrivateFolders();
    try {
        Main();
    } catch (const std::exception &error) {
        showFatalError(error);
        return EXIT_FAILURE;
    }
    // The program lives as long as its main window stays loaded; a host that never loads
    // it leaves nothing to run.
    int status = EXIT_SUCCESS;
    if (MainWindow::isLoaded()) {
        QObject::connect(&MainWindow::instance(), &QObject::destroyed, &app, &QCoreApplication::quit);
        // In the background, so that the window paints at once; rows are greyed as it ends, and
        // a settings file given is opened then.
        MainWindow::askConverterInBackground();
        openArguments(readProgramArguments(options.remaining()), options.takenPaths());
        status = app.exec();
    }
    MainWindow::unload();
    releaseHostApp();
    return status;
}
