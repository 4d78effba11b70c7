/*
 * Holds the run state the analysis loops share, and turns a recorded stop signal into a cleared
 * running flag.
 */
#include "kernel/core/runstate.h"

#include "kernel/core/circuit.h"
#include "korva/z3av.h"

T_AnalysisRunState gRunState;
volatile sig_atomic_t gStopSignal = 0;
double KORVA_SimulationAnalogTime = 0.0;

int16_t runstate_KeepRunning() {
    if (gStopSignal != 0)
        gRunState.mRunning = 0;
    return gRunState.mRunning != 0;
}

double runstate_ReadUnknown(const double *inVector, int32_t inUnknown) {
    // With a count of 5, unknowns 1 to 4 are read; 0 and 5 give 0.0.
    return inVector != nullptr && inUnknown > 0 && inUnknown < gRunState.mUnknownCount
               ? inVector[inUnknown]
               : 0.0;
}

void runstate_SetAnalogTime(double inTime) {
    gCircuit.mTransient.mTime = inTime;
    KORVA_SimulationAnalogTime = inTime;
}

T_RunStatistics gRunStatistics = {};
