#include "kernel/solver/montecarlo.h"

#include "kernel/core/circuit.h"

RunMode gRunMode = RUNMODE_PLAIN;

// STANDIN: the Monte Carlo parameter table (.MONTECARLO and its draws) is not built yet, so no
// parameter is dispersed.
double mc_ParameterValue(int32_t inIndex) {
    double value = 0.0;
    param_GetValue(&gCircuit.mParams, inIndex, &value);
    return value;
}
