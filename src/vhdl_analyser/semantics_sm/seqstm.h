// Sequential statements: the statement sequences of subprogram bodies, loops and branches, each
// statement's rule and its node, and the declarative part of subprogram bodies.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"

// The tokens that start a sequential statement (a list ending in 0).
extern const int16_t kSeqStatementStarts[];

// The declarative items of a subprogram body, or of a procedural (whose keywords are fewer),
// then the checks of incomplete types and missing bodies.
void sem_ParseSubprogramDeclarativePart(const int16_t *inItemStarts = kDeclSubprogramItemStarts);
// sequence_of_statements into the statement list of the owner (created when still empty).
void sem_ParseSequenceOfStatements(vifNode inOwner);
// One sequential statement from its first token; the ';' is left to the sequence rule.
void sem_ParseSequentialStatements();
// After 'assert': condition [ report expression ] [ severity expression ], the severity ERROR
// when none is written.
void sem_ParseAssertionParts(vifNode ioAssertion);
// After '<=': transport, or [reject time] inertial, for the statement (null: read only).
void sem_ParseDelayMechanism(vifNode inStatement);
// waveform ::= waveform_element { , waveform_element }, into the current assignment, then the
// checks of its target.
void sem_ParseWaveform();
// The subprogram body whose statements are being read; null in a process.
vifNode sem_EnclosingBody();
// At 'on' or '(': name { , name }, the signals the owner (a wait statement or a process) is
// sensitive to.
void sem_ParseSensitivityList(vifNode inOwner);
// A name of a sensitivity list: a signal with a static name joins the current name list.
void proc_AnalyzeSensitivityName(vifNode inName);
