#include "kernel/solver/settings.h"

#include "kernel/core/circuit.h"
#include "kernel/results/export.h"
#include "kernel/results/output.h"

// STANDIN: only the settings the circuit record holds yet (the saved outputs, the result
// exports, the digits and the transient times) are reset; the others arrive with their
// directives and analyses.
void settings_Reset(int16_t inFull) {
    // The saved outputs and the export formats hold for the whole load.
    if (inFull) {
        output_ResetTable(&gOutputTable);
        output_ResetExportSettings();
    }
    gCircuit.mOptions.mDigits = 3;
    gCircuit.mTransient.mDuration = 1e-7;
    gCircuit.mTransient.mDisplayStart = 0.0;
    gCircuit.mTransient.mDisplayStep = 1e-9;
}
