#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What one checked row of the operation list contributes to a conversion.
struct OperationArgument {
    QString text;          // as it appears in the logged command line
    QStringList arguments; // as handed to the converter, one entry per argument

    friend bool operator==(const OperationArgument &, const OperationArgument &) = default;
};

// One slot per row of the operation list, indexed by row number; sized by the main
// window's load sequence and written only by the operation list's check handler.
extern QList<OperationArgument> FunctionArgs;
