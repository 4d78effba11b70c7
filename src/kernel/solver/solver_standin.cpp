// STANDIN: see the header. Nothing is loaded, every factorization and test passes.
#include "kernel/solver/solver_standin.h"

#include "kernel/core/circuit.h"

T_Solver gSolver = {};

const char *solver_GetUnknownName(int32_t inUnknown) {
    T_AnalogNode *node = inUnknown >= 0 && inUnknown <= gCircuit.mNodeCount
                             ? nametable_GetRecord(&gCircuit.mAnalogNodes, inUnknown)
                             : nullptr;
    return node != nullptr ? node->mName : "?";
}

// Without the family tables every branch unknown counts as a voltage-type source's.
int32_t solver_FirstInductorBranch() {
    return gSolver.mUnknownCount;
}

void solver_LoadDevices(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}

int16_t solver_FactorMatrix(int16_t, double *, double *, int32_t *outUnknown, char *, int32_t) {
    if (outUnknown != nullptr)
        *outUnknown = -1;
    return 1;
}

int16_t solver_CheckConvergence(uint8_t *, int32_t *, double *outResidual) {
    *outResidual = 0.0;
    return 1;
}

int16_t solver_IteratesAgree(const double *, const double *) {
    return 1;
}

int16_t solver_CheckTolerances() {
    return 1;
}
