// The solver's vectors and the numbering of the analog unknowns. Unknown 0 is ground; the
// analog nodes are 1..N; the voltage-type sources (V, E, H in table order) follow as
// N+1..N+V, then the inductors as N+V+1..N+V+L. Every vector holds one double per unknown,
// ground included.
#pragma once

#include <cstdint>

struct T_SparseMatrix;

struct T_Solver {
    int32_t mUnknownCount; // n, ground included; 0 before the vectors exist
    T_SparseMatrix *mMatrix;
    double *ires;  // right-hand side; a solve overwrites it with the Newton correction
    double *jires; // imaginary right-hand side
    double *vt;    // the solution being computed
    double *vtm1;  // the previous accepted solutions, newest first
    double *vtm2;
    double *vtm3;
    double *vt_react;       // history term of the integration method
    double *vt_base;        // the iterate the devices were last loaded at
    double *vtdc;           // the stored operating point
    double *mLastUpdate;    // the last Newton correction, for the convergence dump
    double *mRowSize;       // per unknown, the size of the terms its residual sums
    uint8_t *mNotConverged; // per unknown, set by the convergence tests
    int32_t mWorstUnknown;  // of the last convergence test
};

extern T_Solver gSolver;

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
