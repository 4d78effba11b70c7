// VHDL-AMS break statements: the sequential statement, the 'when' condition shared with the
// concurrent form, and break elements ([for selector use] quantity => expression).
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The rule, entered at 'break': the sequential statement inside statement sequences, else the
// concurrent one with its sensitivity list after 'on'; it stops on the token after the
// statement (its ';').
void sem_ParseBreakStatement();
// A new sequential break statement in the current statement list; it becomes current.
vifNode break_NewStatement();
// The condition after 'when' of the current break statement, sequential or concurrent; the
// current token starts the expression.
void break_SetCondition(vifNode inStatement);
// One break element of the statement, the current token at 'for' or at the quantity name.
void brkelem_ParseBreakElement(vifNode inStatement);
