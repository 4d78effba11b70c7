// One statement of a simultaneous statement part: simple simultaneous statements (with their
// purity and tolerance), null statements, and the dispatch to the other simultaneous statements.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The rule, entered at the statement's first token; it stops on the token after the statement
// (its ';').
void ams_ParseSimultaneousStatement();
// After the left expression (analysed, with its class), at '==': the rest of a simple
// simultaneous statement.
void ams_ParseSimpleSimultaneousRest(vifNode inLeft, int inLeftClass, bool inImpure);
