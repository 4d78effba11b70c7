/*
 * Holds the one shared run state, zeroed at program start.
 */
#include "kernel/solver/runstate.h"

T_AnalysisRunState gRunState;
