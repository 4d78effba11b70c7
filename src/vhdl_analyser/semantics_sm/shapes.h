// Array shapes: a locally static array value against a locally static target (dimensions and
// lengths), the equal lengths of the operands of a predefined logical operator, and the
// unconstrained view of a constrained array type's index constraint for the operands of its
// predefined operators.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Reports what does not fit; never changes the expression.
void sem_CheckArrayShape(vifNode inExpression, vifNode inTargetConstraint);
void sem_CheckLogicalOperandLengths(vifNode inOperator, vifNode inLeft, vifNode inRight,
                                    uint32_t inPosition);
// Switch the unconstrained view of the type's index ranges on and off; the view's nodes are
// volatile and freed by the restore.
void sem_RelaxIndexConstraint(vifNode inConstrainedArrayType);
void sem_RestoreIndexConstraint(vifNode inConstrainedArrayType);
