// Handlers of the directives that choose what analyses save and check: analog outputs, logic
// histories, result exports, the archive of the circuit's files and the rule checks.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

struct T_SubcktDefinition;

int16_t directive_Print(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_PrintAll(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_Lprint(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_LprintAll(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_VhdlPrint(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_VhdlPrintAll(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_Hist(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_CreateHisFile(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_CreateIcdFile(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_Archive(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_Check(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_Erc(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
// .TRACE and .PLOT are read by the directive interpreter; here they are only refused inside a
// sub-circuit.
int16_t directive_Trace(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_Plot(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);

// Adds a file a directive read to the circuit's open archive. A file written with a relative
// path keeps its place relative to the circuit's directory, ".." steps included; one written
// with an absolute path keeps that path.
void directive_ArchiveReadFile(const char *inWritten, const char *inFile,
                               const char *inCircuitDirectory, const char *inDescription);

// Registers the handlers above with the netlist reader.
void output_RegisterDirectives();
