#include "engine/functionargs.h"

QList<OperationArgument> FunctionArgs;
