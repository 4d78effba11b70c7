// Services of expression analysis in context.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// A function whose every parameter has a default: a name of it is a call without actuals.
bool sem_CallableWithoutActuals(vifNode inDeclaration);
// The expression the name rule's result denotes (possibly still overloaded), or null; the class
// is updated.
vifNode exputil_AnalyzeExpression(vifList &ioCandidates, vifNode inNode, int &ioClass);
// The same, resolved against the expected type mark or constraint and checked, or null.
vifNode sem_AnalyzeExpressionOfType(vifList &ioCandidates, vifNode inNode, int &ioClass,
                                    vifNode inExpected);
// An expression already analysed, resolved against the expected type mark or constraint and
// checked (its read access too, unless it is a target being written), or null.
vifNode sem_CheckExpressionOfType(vifNode inExpression, vifNode inExpected, bool inRead = true);
// Literal concatenations, folded under the extended language kinds: the text an operand adds
// (a static buffer), whether the whole is made of literals, and the folded string literal.
const char *sem_LiteralConcatText(vifNode inOperand);
bool sem_IsLiteralConcatenation(vifNode inExpression);
vifNode sem_FoldLiteralConcatenation(vifNode inOperation);
// A statement that is a procedure name alone: a call of the one procedure callable without
// actuals, appended to the statement list; null after a message.
vifNode sem_MakeProcedureCall(vifList &ioCandidates);
// A new wait statement appended to the statement list, its clauses left to the wait rule;
// refused inside a function and in a process with a sensitivity list.
vifNode sem_MakeWaitStatement();
