// Multi-run state (Monte Carlo runs, imbalance location, parameter sweeps) as the parameter
// table and the formula functions read it.
#pragma once

#include <cstdint>

#include "kernel/core/analysis_settings.h"
#include "kernel/core/sweep.h"

// The current run's value of a Monte Carlo parameter, or the parameter's own value; the
// parameter table reads it through param_SetMultiRunValue.
double mc_ParameterValue(int32_t inIndex);

// The settings reset of a load: the defaults of .RUNMONTECARLO and .IMBALANCELOCATE and an
// empty parameter table.
void mc_ResetSettings();
void mc_FreeParameters();
// The working copy that a multi-run draws into, made from the loaded circuit's table and kept
// across its reloads; 0 when out of memory.
int16_t mc_BeginRuns();
void mc_EndRuns();
const T_McParameter *mc_GetRunParameters(int32_t *outCount);
// Draws new current values: one draw per group of parameters of one directive.
void mc_RandomizeParameters();
