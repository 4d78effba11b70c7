// The type an expression has under one of its candidate interpretations, while its meaning is
// still open.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The type declaration of the expression under the interpretation (a declaration of its
// candidate list), or null.
vifNode semutil_DenotedObject(vifNode inExpression, vifNode inInterpretation);
