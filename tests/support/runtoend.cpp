#include "support/runtoend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

RunOutcome runToEnd(const RunInputs &inputs, RunReporter &reporter, RunView &view, const RunTuning &tuning)
{
    std::optional<RunPlan> plan = planRun(inputs, view, tuning);
    if (!plan)
        return RunOutcome::Refused;
    // Lives on while converters left running after the wait still work, so that their outputs
    // get their real names.
    QPointer<ConversionRun> run =
        new ConversionRun(std::move(*plan), reporter, view, tuning, QCoreApplication::instance());
    QEventLoop loop;
    QObject::connect(run, &ConversionRun::finished, &loop, &QEventLoop::quit);
    try {
        run->start();
    } catch (...) {
        delete run;
        throw;
    }
    if (run->isRunning())
        loop.exec();
    const RunOutcome outcome = run->outcome();
    run->detachReporter();
    if (run->convertersRunning() == 0)
        delete run;
    else
        QObject::connect(run, &ConversionRun::convertersEnded, run, &QObject::deleteLater);
    return outcome;
}
