#pragma once

#include "engine/commands/functionargs.h"

#include <QString>

#include <functional>
#include <optional>

class QVariant;
class QWidget;

// Asks for one number as the value prompt dialog does: caption, text above the slider,
// minimum, maximum and start; returns the accepted number or -1 when cancelled.
using ValueAsker = std::function<qint32(const QString &WindowCaption, const QString &FrameCaption,
                                        const QVariant &Min, const QVariant &max, const QVariant &value)>;

// Works out the argument of the operation list's row `rowText` when its box is checked,
// asking for its value (through `askValue`; when that is empty, the value prompt dialog owned
// by `parent`) or its texts (through input boxes owned by `parent`) first. Gives nothing when
// no row of the catalogue has that text, or when the user cancels a prompt; no further prompt
// of the row is shown after a cancel. A text confirmed empty is an answer. `format`, the save
// format picked, is what a number that means something else for each format is explained for.
std::optional<OperationArgument> promptOperationArgument(const QString &rowText, QWidget *parent,
                                                         const ValueAsker &askValue = {},
                                                         const QString &format = {});
