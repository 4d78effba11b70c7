// Expression typing that the operator and name analyses call: whether an expression can be of a
// type, fixing an expression to its chosen interpretation, an expression from what the name
// rule found, array shapes and the place from which an object may be referenced.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// 1 when A can be of B's type (nodes or constraints).
bool sem_TypesMatch(vifNode inA, vifNode inB);
// The expression fixed to the interpretation (a declaration, or for literals and aggregates the
// expected type or constraint), or null after a message.
vifNode sem_CheckExpressionType(vifNode inExpression, vifNode inInterpretation);
// The expression the name rule's result denotes (possibly still overloaded), or null; the class
// is updated.
vifNode exputil_AnalyzeExpression(vifList &ioCandidates, vifNode inNode, int &ioClass);
void sem_CheckArrayShape(vifNode inExpression, vifNode inConstraint);
int sem_CheckObjectReference(vifNode inObject, uint32_t inPosition);
// The subtype the values of an access subtype designate.
vifNode sem_DesignatedConstraint(vifNode inConstraint);
