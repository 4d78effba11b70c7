// Expression typing that the operator and name analyses call: whether an expression can be of a
// type, fixing an expression to its chosen interpretation, an expression from what the name
// rule found, array shapes and the place from which an object may be referenced.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/shapes.h"

// The expression fixed to the interpretation (a declaration, or for literals and aggregates the
// expected type or constraint), or null after a message.
vifNode sem_CheckExpressionType(vifNode inExpression, vifNode inInterpretation);
// A predefined operator written as a call ("+"(A, B)), its associations complete: folded when
// locally static, else checked as the operation would be.
void sem_FoldOperatorCall(vifNode ioCall);
int sem_CheckObjectReference(vifNode inObject, uint32_t inPosition);
