// Loading and closing the circuit (its record is core/session.h) and whether it still matches
// its files.
#pragma once

#include <cstdint>
#include <ctime>

#include "kernel/core/session.h"
#include "kernel/shell/cmdline.h"
#include "platform/windowing.h"

// Loads the netlist of the path (a relative one from the working directory); 1 when loaded.
int16_t session_LoadCircuit(const char *inPath);
// Opens a circuit as the user does (null: the loaded one again): its netlist and pattern in
// editors side by side, the pattern file created on request, then the load, whose report shows
// when it failed; a loaded circuit that is still up to date shows its report. Without windows
// it is loaded as session_LoadCircuit loads it. 1 when the circuit is loaded.
int16_t session_OpenCircuit(const char *inPath);
// The load report's window in the side-by-side layout (left half x, y, w, h; right half x2).
T_Rect frame_ReportPlacement(int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight,
                             int32_t inSecondX);
int16_t session_CloseCircuit();
// What closing the circuit with its windows does first: the traces shown go into the pattern
// file when the preferences keep them there, the circuit is remembered as the last one, and
// its annotations go (the magnetized cursor goes with the circuit's tables). Nothing while a
// simulation runs.
void session_LeaveCircuit();
int16_t session_IsUpToDate();
int16_t session_DependenciesUnchanged();

// Forgets the circuit's file names.
void session_ClearNames();
