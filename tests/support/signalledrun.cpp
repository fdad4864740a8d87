// A conversion run in a process of its own, ended the way the program ends on a signal:
//   signalledrun SOURCE_FOLDER DESTINATION_FOLDER AT_ONCE FILE...
// Converts the files to PNG, AT_ONCE at a time, reporting to a recording host; exits 0 when
// the run ends, or 128 plus the signal's number once a SIGTERM, SIGINT or SIGHUP has ended it.
#include <QCoreApplication>

#include <cstdlib>
#include <memory>

#include "engine/run/conversionrun.h"
#include "engine/run/endsignals.h"
#include "support/recordinghost.h"
#include "support/recordingview.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5)
        return EXIT_FAILURE;
    quitOnEndSignals(&app);
    RunInputs inputs;
    inputs.settings = {arguments.at(1), arguments.at(2), QStringLiteral("PNG"), {}};
    inputs.convertersAtOnce = arguments.at(3).toInt();
    for (int i = 4; i < arguments.size(); ++i)
        inputs.files += FileRow{i - 4, arguments.at(i), true};
    RecordingHost host;
    RecordingView view;
    std::optional<RunPlan> plan = planRun(inputs, view);
    if (!plan)
        return EXIT_FAILURE;
    auto run = std::make_unique<ConversionRun>(std::move(*plan), host, view);
    QObject::connect(run.get(), &ConversionRun::finished, &app, [] { QCoreApplication::exit(0); });
    run->start();
    const int status = run->isRunning() ? app.exec() : 0;
    run.reset(); // as the window's end: converters still running are ended, temporaries removed
    return status;
}
