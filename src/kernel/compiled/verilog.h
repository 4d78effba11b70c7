// The circuit's own Verilog: sources compiled by mixcomp into one unit library per module, the
// units catalogued, and the modules that no other instantiates elaborated at top level.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// 0 after a message for a module name that cannot be a file name in the output directory.
bool vlg_CheckModuleName(const char *inName);
// 1 when the unit library loads and reports the kernel's release (it is released again).
int16_t vlg_CheckRelease(const char *inPath);
// Runs mixcomp on the source unless its units are up to date; 0 after a message.
int16_t vlg_CompileSource(const char *inOutputDirectory, const char *inSource);
// Compiles, then catalogues every unit the index names for the source; 0 after a message.
int16_t vlg_CompileAndCatalog(const char *inOutputDirectory, const char *inSource);
// Extracts a library's module definition (offsets -1: the whole file) into "<module>.v" in the
// circuit's output directory, then compiles and catalogues it.
int16_t vlg_CompileLibraryModule(const char *inModule, const char *inLibrary, int32_t inStart,
                                 int32_t inEnd);

int16_t vlg_FindTopLevelUnits();
void vlg_MarkInstantiated();
int16_t vlg_ElaborateTopLevel(int32_t inStamp);
int16_t vlg_AmsLinkTopLevel(int32_t *ioRow, int32_t inStamp);
int16_t catalog_AmsBimTopLevel(TRANS_PARAM_BIM *ioBim, int32_t *ioRow, int32_t inStamp);
int16_t vlg_InitializeTopLevel(double *inSolution, int32_t inStamp);
// Finalises the top-level units and frees their list.
int16_t vlg_FinalizeTopLevel();
