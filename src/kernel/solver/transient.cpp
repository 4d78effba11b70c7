#include "kernel/solver/transient.h"

#include <cmath>

#include "kernel/core/circuit.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/eventq.h"
#include "kernel/logic/mcd.h"
#include "kernel/results/export.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/tracestream.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/runstate.h"
#include "korva/messages.h"

namespace {

// The delta cycles of one logic time; 0 when the run must stop.
int16_t runLogicTime() {
    T_EventQueue &queue = gEventQueue;
    int16_t draw = 0;
    int16_t history = 0;
    int16_t analogBreak = 0;
    logic_SetLogicTime(queue.mHead->mTime);
    logic_SetDeltaCount(-1);
    while (gRunState.mRunning && !queue.mEmpty &&
           fabs(queue.mHead->mTime - gLogicEngine.mLogicTime) < kSameTimeTolerance) {
        logic_SetDeltaCount(gLogicEngine.mDeltaCount + 1);
        if (logic_UpdateSignals(kSameTimeTolerance, gLogicEngine.mDeltaCount, 1, &draw, &history) ||
            logic_RunProcesses(kSameTimeTolerance, gLogicEngine.mDeltaCount, &analogBreak))
            return 0;
        if (gLogicEngine.mDeltaCount >= kDeltaCycleLimit) {
            KORVA_Error("logic engine reached iteration count (%d) limit at time %g sec\n",
                        kDeltaCycleLimit, gLogicEngine.mLogicTime);
            return 0;
        }
    }
    return 1;
}

} // namespace

int16_t transient_Run(int16_t inSuperpose) {
    if (gRunState.mAnalogPart) {
        KORVA_Error("Transient analysis of analog circuits is not available yet\n");
        return 0;
    }
    trace_OpenStreams(kAnalysisTransient, inSuperpose);
    if (!output_OpenMasterFile(kAnalysisTransient, inSuperpose)) {
        trace_CloseStreams(kAnalysisTransient);
        return 0;
    }
    gRunState.mAnalysisKind = kAnalysisTransient;
    gRunState.mRunning = 1;
    int16_t finished = 0;
    if (eventq_Reset() && logic_InitializeDeltaCycles()) {
        while (gRunState.mRunning) {
            if (gEventQueue.mEmpty ||
                gEventQueue.mHead->mTime - gRunState.mStopTime > kEventEpsilon) {
                finished = 1;
                break;
            }
            if (!runLogicTime())
                break;
        }
    }
    mcd_CloseAll();
    gRunState.mRunning = 0;
    gRunState.mAnalysisKind = 0;
    trace_CloseStreams(kAnalysisTransient);
    output_CloseMasterFile(kAnalysisTransient);
    // The runs of a series export once, when the series ends.
    if (gRunMode == RUNMODE_PLAIN)
        output_ExportAfterAnalysis(kAnalysisTransient, gCircuit.mOptions.mDigits);
    return finished;
}
