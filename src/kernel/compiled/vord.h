// VORD behavioural modules: the module libraries (".cba") and the table of module instances,
// their use inside the analyses, and the translation of a VORD sub-circuit into a library.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/core/text.h"
#include "korva/plugin.h"
#include "vord_hdr"

struct T_SubcktDefinition;

// Libraries and instances.
int16_t vord_CheckModuleLibrary(const char *inDirectory, const char *inFileName);
int16_t vord_LoadModuleLibrary(VORD_MODULE *ioModule);
void vord_ReloadModuleLibraries();
int16_t vord_UnloadModuleLibrary(VORD_MODULE *ioModule);
void vord_UnloadModuleLibraries();
void vord_UnloadModules();
int32_t vord_GetModuleCount();
VORD_MODULE *vord_GetModule(int32_t inIndex);
VORD_MODULE *vord_FindModuleByInstance(const char *inInstanceName);
VORD_MODULE *vord_FindLoadedModel(const char *inModelName);
VORD_MODULE *vord_NewModule();
// The module instance of one netlist call of a VORD sub-circuit; 0 after a message.
int16_t vord_CreateModuleInstance(const char *inContext, T_SubcktDefinition *ioDefinition,
                                  int16_t inZero, const char *inLine, const T_NetlistWord *inWords,
                                  int32_t inCount);
// Module unknowns follow a renumbering of the analog nodes (inNumbers[old] = new).
void vord_RenumberNodes(const int32_t *inNumbers);

// Run time. The entry kinds of vord_CallEntry.
enum T_VordEntry {
    VORD_COMPUTE = 0,
    VORD_INITIAL = 1,
    VORD_FINAL = 2,
    VORD_DUMP_OP = 3,
    VORD_DUMP_NOISE = 4,
    VORD_POST_CONVERGENCE = 5
};
void vord_CallEntry(VORD_MODULE *ioModule, int16_t inKind, int32_t inDnode, char *inNoiseFileName);
void vord_InitializeModules(double inKelvin);
void vord_FinalizeModules();
void vord_DumpOperatingPoints();
void vord_PostConvergence();
int16_t vord_LinkModules();
int32_t vord_LoadModules(TRANS_PARAM_BIM *ioBim);
void vord_StampColumn(VORD_MODULE *ioModule, int32_t inTotal, int32_t inColumn,
                      int16_t inTimeDomain);
void vord_CountNodeConnections(int32_t *ioCounts);
void vord_AddNoise(double *ioTotal);
// Writes the modules' states as break-file sections to the open stream.
void vord_WriteBreakStates(FILE *ioFile);
int16_t vord_ReadBreakStates(const char *inPath);
void vord_RestoreFromPrevious(VORD_MODULE *ioModule);
void vord_SaveNominal(VORD_MODULE *ioModule);
void vord_RestoreNominal(VORD_MODULE *ioModule);
void vord_AcceptModuleStates();
void vord_SaveOperatingPoint();
void vord_RestoreOperatingPoint();
// The small-signal stamps at the angular frequency: the devices' own and the finite-difference
// columns against the nominal values of the last time-domain load.
void vord_LoadForAC(double inOmega);

// Translator and build.
int16_t vord_IsSectionKeyword(const char *inLine);
int16_t vord_IsBehavioralSubckt(const char *inLine);
int16_t vord_EnsureCompiled(T_SubcktDefinition *ioDefinition);
int16_t vord_CompileModule(T_SubcktDefinition *ioDefinition);
int16_t vord_TranslateModule(T_SubcktDefinition *ioDefinition, const char *inDirectory);
int16_t vord_CompileSourceFile(const char *inPath);
void vord_WriteEntryParameters(FILE *ioFile);
void vord_WriteBehaviorLine(FILE *ioFile, const char *inLine);
