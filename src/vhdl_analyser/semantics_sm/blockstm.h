// Block statements: the block's region, its guard and implicit GUARD signal, its header with the
// default associations of a clause without map aspect, its declarations and statements, and its
// closing label.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// block_statement after its label and ':', from 'block' to the token after its closing label.
void sem_ParseBlockStatement();
void sem_BeginBlockStatement();
void sem_ParseBlockBody();
void sem_EndBlockStatementPart();
// The closing label of a block or generate statement (the current token) against its label.
void sem_CheckBlockEndLabel(vifNode inBlock);
