// Operators: the operation nodes the expression rules build as they meet an operator, the
// narrowing of their candidate declarations by the operand types, the choice among the
// interpretations of an overloaded expression for an expected type, and the checks an expression
// passes when it is completed (impure calls, read access, operator symbols).
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The operator code (a Built_In_Operator) of the last symbol sem_CheckOperatorSymbol accepted.
extern int sem_CurrentOperator;

// Fills the list with the visible declarations of the current token as an operator designator;
// reports when there is none. Returns the token's position.
uint32_t sem_LookupOperatorSymbol(vifList &ioList);
// The operation node of the current operator token with its candidates, or null with the status
// NAME_ILLEGAL when none is visible. A binary operation after a failed left operand (status
// NAME_ERROR or below) looks nothing up.
vifNode sem_MakeUnaryOperation(int &outStatus, uint32_t &outPosition);
vifNode sem_MakeBinaryOperation(int &ioStatus, uint32_t &outPosition);
// Narrows the operation's candidates to those that accept the operands (one or two) and stores
// the operands; one candidate left fixes the operation.
void sem_ResolveOperator(vifNode ioOperation, const vifNode *inOperands, int inCount,
                         int &outStatus, uint32_t inPosition);
bool sem_IsApplicableOperator(vifNode inCandidate, const vifNode *inOperands, int inCount);
bool sem_ParametersAcceptOperands(vifList inParameters, const vifNode *inOperands, int inCount);
// The interpretation of an overloaded expression that fits the expected type (a type
// declaration or a constraint), or null after a message.
vifNode sem_ResolveForType(vifNode inExpression, vifNode inExpected);
// The expression settled for the expected type, subtype or constraint, or null after a message.
vifNode sem_ResolveExpression(vifNode inExpression, vifNode inExpected);
// A quoted operator symbol of the language, upper-cased in place (a copy in the unit's store
// backs it); ioReport is 1 on success, else 0 after the message when it was 1 on entry.
void sem_CheckOperatorSymbol(std::string &ioText, int &ioReport);
int sem_CheckImpureCall(vifNode inCall, uint32_t inPosition);
// The region of the innermost enclosing function body when that function is pure, else null.
SymbolEntry sem_EnclosingPureFunction();
// For messages: "current " or "first enclosing ", and the function's designator.
const char *sem_FunctionPlace(SymbolEntry inFunction);
const char *sem_FunctionDesignator(SymbolEntry inFunction);
int sem_CheckReadAccess(vifNode inExpression, uint32_t inPosition);
// Whether an expression node still has several interpretations (a candidate list in has_tmp).
bool sem_IsOverloaded(vifNode inNode);
