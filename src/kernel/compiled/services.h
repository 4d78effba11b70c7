// Services of the Verilog compiler and of the behavioural (VORD) modules that the netlist
// reader calls.
#pragma once

#include <cstdint>

struct T_SubcktDefinition;

// Compiles and catalogues the generated Verilog module file of a mixed sub-circuit.
int16_t verilog_CompileModuleFile(const char *inOutputDirectory, const char *inModulePath);
// 1 for a VORD section keyword line ([INTERNAL], [STATIC], ... [POSTCONV]).
int16_t vord_IsSectionKeyword(const char *inLine);
// 1 when the line holds "<BEHAVIORAL>".
int16_t vord_IsBehavioralSubckt(const char *inLine);
// Builds the VORD module of a definition from its stored other lines.
int16_t vord_BuildModule(T_SubcktDefinition *ioDefinition);
