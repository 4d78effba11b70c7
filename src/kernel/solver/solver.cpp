/*
 * Owns the memory of the solver's vectors and translates unknown numbers into names. Allocation
 * fills gSolver and then publishes the solution vector and the count in gRunState, which only
 * borrows them; freeing clears both sides together. The naming functions derive the layout from
 * the current node and source counts, so their answers hold only once those tables are complete.
 * The registered release function ties the vectors, the matrix and the other run records to the
 * circuit's own reset.
 */
#include "kernel/solver/solver.h"

#include <cstdlib>
#include <initializer_list>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/netlist/tolerance.h"
#include "kernel/solver/breaks.h"
#include "kernel/solver/ic.h"
#include "kernel/solver/link.h"
#include "kernel/solver/matching.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/relax.h"
#include "kernel/solver/transient.h"
#include "kernel/solver/transient_noise.h"

namespace {

template <typename T> bool solverAllocate(T *&outVector, int32_t inCount) {
    outVector = static_cast<T *>(calloc(static_cast<size_t>(inCount), sizeof(T)));
    return outVector != nullptr;
}

} // namespace

// The old vectors go first, so a failed call leaves none at all rather than the previous set.
int16_t solver_AllocateVectors(int32_t inUnknownCount) {
    solver_FreeVectors();
    T_Solver &s = gSolver;
    // The chain stops at the first failure. The vectors not reached are still null from the
    // release above, so freeing a partial set below is harmless.
    bool done =
        solverAllocate(s.ires, inUnknownCount) && solverAllocate(s.jires, inUnknownCount) &&
        solverAllocate(s.vt, inUnknownCount) && solverAllocate(s.vtm1, inUnknownCount) &&
        solverAllocate(s.vtm2, inUnknownCount) && solverAllocate(s.vtm3, inUnknownCount) &&
        solverAllocate(s.vt_react, inUnknownCount) && solverAllocate(s.vt_base, inUnknownCount) &&
        solverAllocate(s.vtdc, inUnknownCount) && solverAllocate(s.mLastUpdate, inUnknownCount) &&
        solverAllocate(s.mRowSize, inUnknownCount) &&
        solverAllocate(s.mNotConverged, inUnknownCount);
    if (!done) {
        solver_FreeVectors();
        return 0;
    }
    s.mUnknownCount = inUnknownCount;
    // Shares s.vt rather than copying it: readers of gRunState see each new iterate, and the
    // pointer must be cleared whenever vt is freed.
    gRunState.mSolution = s.vt;
    gRunState.mUnknownCount = inUnknownCount;
    return 1;
}

void solver_FreeVectors() {
    T_Solver &s = gSolver;
    for (double **vector : {&s.ires, &s.jires, &s.vt, &s.vtm1, &s.vtm2, &s.vtm3, &s.vt_react,
                            &s.vt_base, &s.vtdc, &s.mLastUpdate, &s.mRowSize}) {
        free(*vector);
        *vector = nullptr;
    }
    free(s.mNotConverged);
    s.mNotConverged = nullptr;
    s.mUnknownCount = 0;
    gRunState.mSolution = nullptr;
    gRunState.mUnknownCount = 0;
}

// With 3 nodes and 2 voltage-type sources, ground is 0, the nodes 1 to 3, the sources 4 and 5, and
// the first inductor 6.
int32_t solver_FirstInductorBranch() {
    return gCircuit.mNodeCount + vsource_GetCount() + 1;
}

const char *solver_GetUnknownName(int32_t inUnknown) {
    int32_t nodes = gCircuit.mNodeCount;
    int32_t sources = vsource_GetCount();
    if (inUnknown >= 0 && inUnknown <= nodes)
        return nametable_GetRecord(&gCircuit.mAnalogNodes, inUnknown)->mName;
    // Source tables count from 0 while their unknowns start at N + 1: with 3 nodes, unknown 5 is
    // source 1.
    if (inUnknown > nodes && inUnknown <= nodes + sources)
        return vsource_GetInstance(inUnknown - nodes - 1)->mName;
    int32_t inductor = inUnknown - solver_FirstInductorBranch();
    if (inductor >= 0 && inductor < inductor_GetCount())
        return inductor_GetInstance(inductor)->mName;
    return "?";
}

// The range test comes before the table access, because a branch unknown has no node record;
// ground is refused as well.
bool solver_IsQuantityUnknown(int32_t inExternalIndex) {
    if (inExternalIndex < 1 || inExternalIndex > gCircuit.mNodeCount)
        return false;
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inExternalIndex);
    return node != nullptr && (node->mConnection & (NODE_UNIT_QUANTITY | NODE_AMS_QUANTITY)) != 0;
}

void solver_RegisterCircuitTables() {
    circuit_RegisterTables(matching_CreateRegistry, [] {
        T_Circuit &c = gCircuit;
        mc_FreeParameters();
        solver_FreeMatrix();
        solver_FreeVectors();
        break_FreeAll();
        ic_FreeAll();
        transient_FreeRunData();
        tolerance_FreeAll();
        // The settings still point at tolerances after the release above, so both pointers are
        // cleared to keep a later reader from following them.
        c.mTransient.mVoltageAccuracy = nullptr;
        c.mTransient.mCurrentAccuracy = nullptr;
        trannoise_Free();
        relax_Free();
        matching_FreeRegistry();
    });
}
