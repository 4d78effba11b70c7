// Multi-run state (Monte Carlo runs, imbalance location, parameter sweeps) as the parameter
// table and the formula functions read it.
#pragma once

#include <cstdint>

// The kind of run in progress.
enum RunMode : int32_t {
    RUNMODE_PLAIN = 0,
    RUNMODE_MONTECARLO = 1,
    RUNMODE_IMBALANCE_ALL = 2,    // dispersion on all devices, a single run
    RUNMODE_IMBALANCE_ONLY = 3,   // one device dispersed per run
    RUNMODE_IMBALANCE_EXCEPT = 4, // all devices but one dispersed per run
    RUNMODE_SWEEP = 5
};

extern RunMode gRunMode;

// The current run's value of a Monte Carlo parameter, or the parameter's own value.
double mc_ParameterValue(int32_t inIndex);
