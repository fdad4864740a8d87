#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "engine/commands/catalogue.h"

// A ticked row's answers read back (from a settings file) are held to the rules of the row's
// own prompt, so that a file can tick nothing the window would not have let through: a value
// row's number lies in its slider's range, a text row has one answer per input box, each as
// its box allows, and the resize row's geometry is one its prompt composes.
struct AnsweredOperation {
    std::optional<OperationArgument> argument; // when the answers are good
    QString problem;                           // otherwise, why not; for the user
};

AnsweredOperation operationFromAnswers(const CatalogueRow &row, const QStringList &answers);
