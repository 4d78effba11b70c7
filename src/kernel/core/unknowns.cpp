/*
 * Defines the solver state that other modules share, zeroed at start-up.
 */
#include "kernel/core/unknowns.h"

T_Solver gSolver = {};
TRANS_PARAM_BIM gLoadRecord = {};
double gSmallSignalOmega = 0.0;
