// STANDIN: without matrix linking there is no matrix and no vector: every analysis that needs
// them finds none and refuses to run.
#include "kernel/solver/solver_standin.h"

T_Solver gSolver = {};

// STANDIN: no matrix to factor.
int16_t solver_FactorMatrix(int16_t, double *, double *, int32_t *outUnknown, char *outMessage,
                            int32_t inMessageSize) {
    if (outUnknown != nullptr)
        *outUnknown = -1;
    if (inMessageSize > 0)
        outMessage[0] = '\0';
    return 0;
}

// STANDIN: no quantity tolerances exist yet.
int16_t solver_CheckTolerances() {
    return 1;
}

namespace {
int16_t sToggle = 0;
}

// STANDIN: the toggle belongs to the device load.
int16_t solver_InvertToggle() {
    sToggle = !sToggle;
    return sToggle;
}

// STANDIN: no HDL unit has analog loads yet.
void solver_LoadHdlUnits(TRANS_PARAM_BIM *) {}
