#include "engine/commands/functionargs.h"

QList<OperationArgument> FunctionArgs;
