#pragma once

#include <QString>
#include <QStringView>

#include "engine/commands/functionargs.h"

// What the operation of a row of the operation list does, in a line: the text its prompt
// shows where it asks one question, a short plain description otherwise. Empty for a text
// that is no row of the catalogue.
QString operationDescription(QStringView rowText);

// A row's tooltip: what it does and, for a checked row, what it adds to the command line.
QString operationToolTip(QStringView rowText, const OperationArgument *checked = nullptr);
