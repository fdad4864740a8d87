#pragma once

#include <QString>
#include <QStringList>

#include "engine/commands/commandline.h"

// The checks made on a run's settings before anything starts: each problem found is one
// message that says what to do. Empty when the settings can give what was asked.
QStringList setupProblems(const ConversionSettings &settings);

// The one message that refuses a run with these problems.
QString setupRefusal(const QStringList &problems);

inline constexpr QStringView NoFormatProblem =
    u"No save format is selected: pick one in the \"Save format\" list.";
