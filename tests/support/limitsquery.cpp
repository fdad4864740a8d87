// A program that asks the converter for its limits and goes on until a signal ends it, as the
// program does at start-up: limitsquery. Says "asked" on standard output once it has asked.
#include <QCoreApplication>

#include <cstdio>

#include "engine/converter/parallelism.h"
#include "engine/run/endsignals.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    quitOnEndSignals(&app);
    askConverterLimitsInBackground();
    std::puts("asked");
    std::fflush(stdout);
    return app.exec();
}
