// Generate statements: a declarative region named by its label, with a for scheme (a globally
// static parameter over a discrete range) or an if scheme (a BOOLEAN condition), holding
// declarations and concurrent statements like a block.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Opens the region of the pending label and appends the generate_stm to the statement part.
void sem_BeginGenerateStatement();
// At the parameter identifier: the for_generation, hidden until its range has been read.
vifNode sem_BeginForGeneration();
// After the discrete range: the parameter's range, or its name hidden when the range failed.
void sem_EndForGeneration(vifNode inParameter);
// The condition (the expression rule's result) analysed as BOOLEAN: the if_generation.
vifNode sem_MakeIfGeneration(vifList &ioCandidates, vifNode inCondition, int inClass);
// At 'generate': the optional declarative part, the statements, 'end generate' and the label.
void sem_ParseGenerateBody();
// The checks at the end of the statement part; the region closes.
void sem_EndGenerateStatement();

// The labelled-statement rule hands over here: at 'for' after the label, and at 'generate'
// after 'if' and its condition (read at inIfPosition).
void sem_ParseForGenerate();
void sem_ParseIfGenerate(vifList &ioCandidates, vifNode inCondition, int inClass,
                         uint32_t inIfPosition);
