// Digital C module instances: their table, the loading of their ".dmd" libraries with the
// release check and the mandatory entry points, and their creation from a netlist Z line or
// from compiled Verilog code.
#pragma once

#include <cstdint>

#include "zddllhdr"

// Appends a zeroed record (its index set); null when memory is exhausted.
RKORVAUDG *udg_NewInstance();
// Unloads every library and frees every record and the table (circuit close).
void udg_FreeInstances();
int32_t udg_GetInstanceCount();
RKORVAUDG *udg_GetInstance(int32_t inIndex);
// The first instance of that module whose library is loaded, else null.
RKORVAUDG *udg_FindLoadedInstance(const char *inModuleName);

// Loads the module library of the instance and hands it to every instance of the module;
// 1, or 0 after a message (the instance keeps no library).
int16_t dmd_LoadModuleLibrary(RKORVAUDG *ioInstance);
// Loads the library of every instance without one (the start of each analysis).
void dmd_LoadAllModuleLibraries();
// Finalises the instance's module and releases its library for every instance of the module.
void dmd_UnloadModuleLibrary(RKORVAUDG *ioInstance);
void dmd_UnloadAllModuleLibraries();

// The process of an instance, woken when one of its inputs changes: its DMD_Compute at the
// logic time. 0 (which stops the run) when its library is not loaded.
int16_t udg_Compute(void *ioInstance);
