// STANDIN: see the header. The operating point of a circuit without analog unknowns runs its
// initial delta cycles; nothing is solved and every report goes to the console.
#include "kernel/solver/analysis_standin.h"

#include "kernel/core/circuit.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/eventq.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/tracestream.h"

int16_t op_Run(void *, int32_t) {
    int16_t result = 0;
    if (gCircuit.mLogicSignals.mCount > 0 || !gEventQueue.mEmpty)
        result = eventq_Reset() && logic_InitializeDeltaCycles() ? 0 : 1;
    gCircuit.mOperatingPoint.mConverged = result == 0;
    return result;
}

int16_t op_TryHeuristics(void *inWindow, int32_t inAnalysis, int16_t *outSteppingUsed,
                         int32_t *outIterations) {
    *outSteppingUsed = 0;
    *outIterations = 0;
    return op_Run(inWindow, inAnalysis);
}

void op_StoreSolution() {}

int16_t report_Open(int16_t) {
    return 1;
}

int32_t report_Close() {
    return 0;
}

void analysis_Prepare(ViewerWindowContext *, int32_t inKind, void *, int16_t inSuperpose) {
    trace_OpenStreams(inKind, inSuperpose);
    output_OpenMasterFile(inKind, inSuperpose);
}

void transient_RestoreBreak() {}
