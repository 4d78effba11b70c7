// The circuit session of the application shell: which netlist is loaded.
#pragma once

#include <cstdint>

// 1 when no circuit is loaded; otherwise copies the loaded netlist's path into the buffer
// (1024 bytes) when that file exists, and returns 0 (also when it no longer exists, the buffer
// then being untouched).
int16_t KORVA_GetCircuitPath(char *outPathName);

// STANDIN: circuit sessions (loading, closing, the loaded flag and netlist path of the circuit
// record) arrive with the application shell; until then the path of the loaded circuit is set
// here, null meaning that none is loaded.
void session_SetLoadedCircuit(const char *inPath);
