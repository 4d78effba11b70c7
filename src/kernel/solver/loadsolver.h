// The solver's part of a circuit load: its vectors, the break definitions, the relaxation
// structures and the linked matrix.
#pragma once

#include <cstdint>

// The solution, history and right-hand-side vectors of that many unknowns; 0 on out of memory.
int16_t solver_AllocateVectors(int32_t inUnknownCount);
// The solution being computed, one double per unknown (ground included).
double *solver_GetSolution();
// The right-hand side.
double *solver_GetRhs();
// Links every device into the sparse matrix; 0 after a message.
int16_t solver_LinkMatrix();

// Break definitions (.BREAK).
int16_t break_HasDefinitions();
void break_FreeAll();
// Expands the periodic and percentage definitions over the window; 0 on failure.
int16_t break_ExpandRepeats(double inStart, double inStop);
void break_PrintList();

// Relaxation mode (.RELAX): 0 when the circuit is not compatible with it.
int16_t relax_CheckCircuit();
int16_t relax_BuildStructures();
