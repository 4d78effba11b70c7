// The solver's vectors (their record is core/unknowns.h) and the numbering of the analog
// unknowns. Unknown 0 is ground; the analog nodes are 1..N; the voltage-type sources (V, E, H in
// table order) follow as N+1..N+V, then the inductors as N+V+1..N+V+L. Every vector holds one
// double per unknown, ground included.
#pragma once

#include <cstdint>

#include "kernel/core/unknowns.h"

// Allocates every vector with inUnknownCount zeroed entries (freeing the previous ones): 1, or
// 0 when memory ran out (the vectors are then absent).
int16_t solver_AllocateVectors(int32_t inUnknownCount);
void solver_FreeVectors();
// Registers the solver's records of a circuit (matching devices, matrix, vectors, break points,
// initial conditions, tolerances, run data) with the circuit's reset.
void solver_RegisterCircuitTables();
// Whether the external index is the node unknown of a compiled unit's or a VHDL-AMS quantity
// (branch unknowns follow the nodes and never are): the sparse ordering's pivot rule for them.
bool solver_IsQuantityUnknown(int32_t inExternalIndex);

// The name of an unknown for messages: its node, the voltage-type source or the inductor whose
// branch it is; "?" for an unknown outside the numbering.
const char *solver_GetUnknownName(int32_t inUnknown);
// The first branch unknown of the inductors, N + V + 1.
int32_t solver_FirstInductorBranch();
