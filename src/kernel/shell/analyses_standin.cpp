// STANDIN: the exported analysis settings (the getters and setters of every analysis) arrive
// with the kernel's exported settings API; until then the transient settings that the
// source plug-ins read, plain reads of the circuit record.
#include "kernel/core/circuit.h"
#include "korva/analyses.h"

double KORVA_GetTransientDuration(void) {
    return gCircuit.mTransient.mDuration;
}

double KORVA_GetTransientDisplayStep(void) {
    return gCircuit.mTransient.mDisplayStep;
}

double KORVA_GetTransientMinimumTimestep(void) {
    return gCircuit.mTransient.mHmin;
}

int16_t KORVA_GetTransientNoiseSpecified(void) {
    return gCircuit.mTransient.mNoiseSpecified;
}
