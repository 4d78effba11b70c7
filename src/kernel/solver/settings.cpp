#include "kernel/solver/settings.h"

#include "kernel/core/circuit.h"
#include "kernel/results/export.h"

// STANDIN: only the settings the circuit record holds yet (the result exports and the
// transient times) are reset; the others arrive with their directives and analyses.
void settings_Reset(int16_t inFull) {
    // The export formats keep their .OPTIONS values for the whole load.
    if (inFull)
        output_ResetExportSettings();
    gCircuit.mTransient.mDuration = 1e-7;
    gCircuit.mTransient.mDisplayStart = 0.0;
    gCircuit.mTransient.mDisplayStep = 1e-9;
}
