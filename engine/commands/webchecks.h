#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "engine/commands/commandline.h"

// What the rows for web output need from the rest of a run's settings, and the size cap they
// promise.

// The file size cap in bytes that a converter's arguments carry (the "-define" row's), if any.
std::optional<qint64> sizeCapBytes(const QStringList &arguments);

// What the size cap, the sRGB conversion and the strip that keeps the colour profile need
// before a run can start: each problem one message that says what to do. `srgbProfile` is
// where the sRGB profile is looked for.
QStringList webRowProblems(const ConversionSettings &settings, QStringView srgbProfile);

// For the preview: where a result of `bytes` stands against the cap of the checked rows
// ("within the cap of 200 KB", "over the cap of 200 KB"); empty without a cap.
QString sizeCapNote(const QList<OperationArgument> &operations, qint64 bytes);

// The console's line for an output over its cap ("a.jpg is 312 KB (312,345 bytes), over the
// cap of 200 KB"); empty when it is within it.
QString overCapLine(const QString &outputName, qint64 size, qint64 cap);
