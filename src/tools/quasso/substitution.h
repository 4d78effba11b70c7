// The substitution phase: one netlist per simulation, made from its reference design with the
// simulation's title, sub-circuit files, model blocks and selection blocks, and every
// expression in braces replaced by its value; and the information file for the later phases.
#pragma once

#include <cstdio>
#include <string>

#include "tools/quasso/declarations.h"
#include "tools/quasso/expressions.h"
#include "tools/quasso/text.h"

bool QuassoSubstitute(T_QuassoText &ioCommand);
// Reads the .DEFAULT and .SIMULATION sections (after checking that only they stand before
// the first .EXTRACTION, .RESULTS or .CALIBRATION header) and writes each simulation's block
// of the information file.
bool QuassoReadDeclarations(T_QuassoText &ioCommand, FILE *ioInfo);
// Writes the line with each "{expression}" replaced by its value for the module's
// parameters; lines that are empty or comments are written unchanged. False after the
// message.
bool QuassoSubstituteLine(const std::string &inLine, const T_QuassoModule &inModule,
                          const T_QuassoWhere &inWhere, FILE *ioOutput);
