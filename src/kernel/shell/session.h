// Loading and closing the circuit (its record is core/session.h) and whether it still matches
// its files.
#pragma once

#include <cstdint>
#include <ctime>

#include "kernel/core/session.h"
#include "kernel/shell/cmdline.h"

// Loads the netlist of the path (a relative one from the working directory); 1 when loaded.
int16_t session_LoadCircuit(const char *inPath);
int16_t session_CloseCircuit();
int16_t session_IsUpToDate();
int16_t session_DependenciesUnchanged();
int16_t dep_CheckUnchanged(const char *inDependencyFile, const char *inPath, time_t inTime);

// Forgets the circuit's file names.
void session_ClearNames();
