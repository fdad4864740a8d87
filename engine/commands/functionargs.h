#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What one checked row of the operation list contributes to a conversion.
struct OperationArgument {
    QString text;             // as it appears in the logged command line
    QStringList arguments;    // as handed to the converter, one entry per argument
    QStringList answers = {}; // what the prompts were answered, as a settings file keeps them

    // The answers make the text and the arguments: two arguments that hand the converter the
    // same are the same.
    friend bool operator==(const OperationArgument &a, const OperationArgument &b)
    {
        return a.text == b.text && a.arguments == b.arguments;
    }
};

// One slot per row of the operation list, indexed by row number; sized by the main
// window's load sequence and written only by the operation list's check handler.
extern QList<OperationArgument> FunctionArgs;
