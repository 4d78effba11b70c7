// Static evaluation of the predefined operators on locally static operands, and the two
// comparisons of static values that choices, bounds and defaults use.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The value of the operation (an operator code of has_operator) on two value nodes: a new value
// node, or null when either operand is null or the operator is not folded here (abs, not,
// concatenation, shifts and rotations). Errors are reported at the position and the evaluation
// goes on with the values the rules state.
vifNode arith_EvaluateStatic(int inOperator, vifNode inLeft, vifNode inRight, uint32_t inPosition);
// The value of a unary operator (abs, +, -, not) on a value node, or null for the others.
vifNode sem_EvaluateStaticUnary(int inOperator, vifNode inValue, uint32_t inPosition);

// Comparisons of the static values (has_value) of two expressions, by the class of the first
// one's type.
int sem_SameStaticValue(vifNode inFirst, vifNode inSecond);
int sem_StaticLessOrEqual(vifNode inFirst, vifNode inSecond);
