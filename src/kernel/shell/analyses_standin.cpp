// STANDIN: the exported analysis settings (the getters and setters of every analysis) arrive
// with the kernel's exported settings API; until then the three transient settings that the
// source plug-ins read.
#include "kernel/core/circuit.h"
#include "korva/analyses.h"

double KORVA_GetTransientDuration(void) {
    return gCircuit.mTransient.mDuration;
}

double KORVA_GetTransientDisplayStep(void) {
    return gCircuit.mTransient.mDisplayStep;
}

// STANDIN: the circuit record has no minimum time step yet (the .TRAN and .H handlers add it):
// the value the settings reset gives it.
double KORVA_GetTransientMinimumTimestep(void) {
    return 1e-15;
}
