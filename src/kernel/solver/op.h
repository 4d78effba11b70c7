// The operating point: the DC solution of the whole circuit, analog unknowns by Newton
// iterations and logic by initial delta cycles, alternated until the interfaces are stable.
// The Newton loop hands every solved correction to a convergence heuristic, which writes the
// next iterate. When the selected heuristic fails, .OPHELP stepping and then (with TRYALL) the
// other heuristics are tried in table order.
//
// Results: 0 converged (or nothing to solve), 1 stopped by the user, 2 failed (refused
// tolerances, a factorization that fails after ordering, or the heuristic's limit), 3 the
// heuristic found the solution outside the search domain.
#pragma once

#include <cstdint>

// The operating point for the requesting analysis (an ANALYSISTYPE: 1 when it is the
// analysis itself), with its report files; outWritten (when given) says whether they were all
// written.
int16_t op_Run(void *inWindow, int16_t inRequesting, int16_t *outWritten = nullptr);
int16_t op_TryHeuristics(void *inWindow, int16_t inRequesting, int16_t *outSteppingUsed,
                         int32_t *outIterations);
int16_t op_Attempt(void *inWindow, int16_t inRequesting, int16_t inStepping,
                   int32_t *outIterations);
int16_t op_SolveMixed(void *inWindow, int16_t inRequesting, int32_t *outIterations,
                      int16_t inStepping);
int16_t op_NewtonLoop(void *inWindow, int16_t inRequesting, int32_t *ioIterations,
                      int16_t inStepping);
// The solution becomes the stored operating point, with the logic and module states.
void op_StoreSolution();
// The operating-point file of the solution (result, stepping and power-up marks, iterations)
// and the back-annotation files: 0 when the operating-point file could not be written (named).
int16_t op_WriteResultFiles(int16_t inResult, int16_t inStepping, int16_t inPowerup,
                            int32_t inIterations);
void op_PrepareRelaxation();
// The ".cop" report that compares the operating points of every heuristic: 0 when it could not
// be written (named).
int16_t op_WriteConvergenceReport(void *inWindow, int16_t inRequesting);
void op_ShowIteration(void *inWindow, int32_t inIteration, int16_t inStepping, int32_t inWorst,
                      double inResidual);
// 1 when the .OPHELP schedule passes its stop value in a bounded number of steps; otherwise 0
// after saying so.
int16_t op_CheckSteppingSchedule();
