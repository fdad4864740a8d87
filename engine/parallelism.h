#pragma once

#include <QByteArray>
#include <QtGlobal>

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

// How many converters this machine runs at once: its cores, capped by its memory. Asks the
// converter for its limits once per program.
int machineConvertersAtOnce();
