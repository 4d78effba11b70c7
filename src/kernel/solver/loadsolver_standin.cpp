// STANDIN: the solver's vectors, the break-definition table, relaxation and the matrix link are
// not built yet. The vectors are allocated here so that the load can fill the first solution.
#include "kernel/solver/loadsolver.h"

#include <cstdlib>

#include "kernel/solver/runstate.h"

namespace {

double *sRhs = nullptr;

} // namespace

int16_t solver_AllocateVectors(int32_t inUnknownCount) {
    free(gRunState.mSolution);
    free(sRhs);
    gRunState.mSolution = static_cast<double *>(calloc(inUnknownCount, sizeof(double)));
    sRhs = static_cast<double *>(calloc(inUnknownCount, sizeof(double)));
    return gRunState.mSolution != nullptr && sRhs != nullptr;
}

double *solver_GetSolution() {
    return gRunState.mSolution;
}

double *solver_GetRhs() {
    return sRhs;
}

int16_t solver_LinkMatrix() {
    return 1;
}

int16_t break_HasDefinitions() {
    return 0;
}

void break_FreeAll() {}

int16_t break_ExpandRepeats(double, double) {
    return 1;
}

void break_PrintList() {}

int16_t relax_CheckCircuit() {
    return 1;
}

int16_t relax_BuildStructures() {
    return 1;
}
