// Analog C modules (".amd"): the libraries and the table of Z instances, their loads inside
// the analyses, and the translation of a module source into a library.
#pragma once

#include <cstdint>

#include "kernel/core/text.h"
#include "korva/plugin.h"
#include "zadllhdr"

struct T_SubcktDefinition;
struct T_DeviceInstance;

// Libraries and instances.
int16_t zmodule_LoadModuleLibrary(FUNCMODEL *ioInstance);
void zmodule_ReloadModuleLibraries();
void zmodule_UnloadModuleLibrary(FUNCMODEL *ioInstance);
void zmodule_UnloadModuleLibraries();
FUNCMODEL *zmodule_FindLoadedModel(const char *inModelName);
FUNCMODEL *zmodule_NewInstance();
FUNCMODEL *zmodule_GetInstance(int32_t inIndex);
int32_t zmodule_GetCount();
// False when some output of some instance has a zero (or undefined) output impedance.
bool zmodule_AllOutputsHaveImpedance();
void zmodule_FreeAll();
int16_t zmodule_CheckPrototypes();
// The ideal voltage source of an output (null for the other kinds).
T_DeviceInstance *zmodule_GetOutputSource(int32_t inIndex, int32_t inOutput);
// DC connections of the module nodes for the load's check: a module drives its outputs and
// internal unknowns.
void zmodule_CountNodeConnections(int32_t *ioCounts);
// Module unknowns follow a renumbering of the analog nodes (inNumbers[old] = new).
void zmodule_RenumberNodes(const int32_t *inNumbers);

// The shared work vectors, sized for the largest instance.
int16_t zmodule_AllocateWorkVectors();
void zmodule_FreeWorkVectors();
int32_t zmodule_GetMaxConnections();

// Run time.
int16_t zmodule_LinkModules();
void zmodule_LoadModules(TRANS_PARAM_BIM *ioBim);
void zmodule_LoadModulesAc(const TRANS_PARAM_BIM *inBim);
void zmodule_ResetStates(double inKelvin);
// The statics of a converged operating point, which a reset keeps unless it resets everything.
void zmodule_SaveStates();
void zmodule_AcceptTimePoint();
void zmodule_RestoreBreak();

// Translator and build.
int16_t zmodule_CompileSource(const char *inSourcePath);
int16_t zmodule_TranslateSource(const char *inDirectory, const char *inFileName,
                                const char *inBaseName);
int16_t zmodule_AddConnectionName(const char *inName, int32_t *ioCount, char (**ioList)[256],
                                  int16_t inAllowDuplicates);
