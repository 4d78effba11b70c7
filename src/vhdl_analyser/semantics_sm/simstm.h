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

// The statements of an alternative of a simultaneous if or case statement, each with its ';',
// into the list of the current region node.
void sem_ParseSimultaneousStatementPart();
// Makes the node the current region node and its statement list (made when absent) current.
void sem_EnterAlternative(vifNode inNode);

// Simultaneous if: the statement (labelled, appended) and its alternatives list; one
// alternative per condition (analysed, possibly null); the rest of the statement from the
// first 'use'.
vifList sem_BeginSimultaneousIf(vifNode &outStatement);
void sem_AddConditionAlternative(vifNode inCondition, vifList ioAlternatives);
void sem_ParseSimultaneousIf(vifNode ioStatement);

// Entered at 'case'.
void sem_ParseSimultaneousCase();
// Entered after 'procedural'; the purity is that of a preceding 'pure' or 'impure'.
void sem_ParseProceduralStatement(bool inImpure);
