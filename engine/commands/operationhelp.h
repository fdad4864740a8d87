#pragma once

#include <QString>
#include <QStringView>

#include "engine/commands/functionargs.h"

struct CatalogueRow;

// What the operation of a row of the operation list does, in a line: the text its prompt
// shows where it asks one question, a short plain description otherwise. Empty for a text
// that is no row of the catalogue. Where the row's number means something else for each save
// format ("-quality"), it says what it means for `format`.
QString operationDescription(QStringView rowText, QStringView format = {});

// A row's tooltip: what it does and, for a checked row, what it adds to the command line.
QString operationToolTip(QStringView rowText, const OperationArgument *checked = nullptr,
                         QStringView format = {});

// What a value row's number means, where its caption does not say, for the save format picked.
QString valueMeaning(const CatalogueRow &row, QStringView format);
