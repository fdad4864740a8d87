#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// What one converter may take, as ImageMagick's resource list gives it (bytes; 0 when not given).
struct ConverterLimits {
    qint64 memory = 0;
    qint64 map = 0;
};

// Reads the "Memory:" and "Map:" rows of `convert -list resource`.
ConverterLimits parseResourceList(const QByteArray &text);

// The MemAvailable row of /proc/meminfo, in bytes; -1 when absent.
qint64 parseMemAvailable(const QByteArray &meminfo);

// At most cores converters, and no more than the available memory holds at each one's limits;
// never fewer than one.
int convertersThatFit(int cores, qint64 available, const ConverterLimits &limits);

// What the converter said of its limits: nothing when they could not be learned, and why.
struct LimitsAnswer {
    std::optional<ConverterLimits> limits;
    QString why; // when there are none: "convert -list resource did not answer within 5 s"...
};

// How many converters run at once, and, when that is not one per core, why, for the console.
struct ConvertersAtOnce {
    int count = 1;
    QString note;
};

// At most one per core, capped by the memory available at the converter's limits; limits
// that could not be learned cap nothing, and the note says so.
ConvertersAtOnce plannedConverters(int cores, qint64 available, const LimitsAnswer &answer);

// Starts asking `convert -list resource` for the converter's limits, once per program; at
// start-up, so that the answer is in by the first run. On the window's thread, whose event
// loop takes the answer; the converter ends with the application object, if not before.
void askConverterLimitsInBackground();

// For a caller with nothing else to do meanwhile (a run without the window): waits at most this
// long for the converter's answer; true once it is in.
bool waitForConverterLimits(int timeoutMs);

// Whether the converter has been asked for its limits and has not answered yet.
bool converterLimitsPending();

// How many converters this machine runs at once: its cores, capped by its memory. Never waits
// for the converter's answer: without it, nothing is capped, and the note says so.
ConvertersAtOnce machineConvertersAtOnce();
