// Services of expression analysis in context.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// A function whose every parameter has a default: a name of it is a call without actuals.
bool sem_CallableWithoutActuals(vifNode inDeclaration);
