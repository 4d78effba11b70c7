// The concurrent statement rules: what follows a statement's label, the statements that start
// with a keyword, concurrent signal assignments (conditional and selected), concurrent
// assertions and the simultaneous null statement.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// After a label, its ':' and an optional 'postponed'.
void sem_ParseLabeledStatement();
// At 'assert', 'case', 'if', 'impure', 'pure', 'break', 'procedural', 'process' or 'with'.
void sem_ParseKeywordStatement();
// At '<=' after the target (the leading name of the statement).
void sem_ParseConditionalAssignment();
// At '==' after the left side (the leading name of the statement).
void sem_ParseSimpleSimultaneous();
void sem_NewSimultaneousNull();
void sem_ParseSelectedAssignmentStart();
void sem_ParseConcurrentAssertion();
