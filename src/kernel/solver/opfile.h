// The operating-point file: every bias point is written beside the circuit as a readable ".op"
// file (the one before kept as ".bop"), and the part before its end tag can be read back as the
// initial state of a later operating point. The same listings write the ".ic" lines of break
// files.
#pragma once

#include <cstdint>
#include <cstdio>

// Results of an operating point, as the file reports them.
constexpr int16_t OP_CONVERGED = 0;
constexpr int16_t OP_STOPPED = 1;
constexpr int16_t OP_NOT_CONVERGED = 2;
constexpr int16_t OP_OUTSIDE_DOMAIN = 3;

// The listings of a solution vector, plain or as initial conditions (".ic" lines).
void op_ListNodes(FILE *ioFile, const double *inSolution, int16_t inInitialConditions);
void op_ListVoltageSources(FILE *ioFile, const double *inSolution, int16_t inInitialConditions);
void op_ListCurrentSources(FILE *ioFile, const double *inSolution);
void op_ListInductorCurrents(FILE *ioFile, const double *inSolution, int16_t inInitialConditions);

// Writes the bias point in the solver's solution vector: 1 when written (or no path is given),
// 0 when a file operation failed. The result is one of the OP_ codes; the stepping flag says that
// .OPHELP stepping was used, the tried-all flag that every heuristic was tried, the power-up flag
// that the bias point ends a power-up analysis.
int16_t op_WriteOperatingPointFile(const char *inPath, int16_t inResult, int16_t inStepping,
                                   int16_t inTriedAll, int16_t inPowerup, int32_t inIterations);
// Reads node voltages, voltage-source and inductor currents into the solution vector, up to
// the end tag: 1 when read, 0 when the file cannot be opened or a line cannot be split.
int16_t op_ReadOperatingPointFile(const char *inPath);
