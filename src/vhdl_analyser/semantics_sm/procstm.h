// Process statements: their region, sensitivity list, declarative part, statements and end
// checks; and the check that the processes and calls of an entity's statement part are passive.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// process_statement from 'process' to the token after its closing label.
void sem_ParseProcessStatement();
// The process region: opened before 'process' is consumed, closed after the statement.
void sem_BeginProcess();
void sem_EndProcess();
// [ ( sensitivity_list ) ] [ is ] { process_declarative_item } begin { sequential_statement }
// end [ postponed ] process [ label ]
void sem_ParseProcessBody();
void sem_CheckEntityStatementsPassive();
