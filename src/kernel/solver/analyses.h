// Entry points of the analyses that the command dispatcher and the batch driver run. Each
// returns 1 when the analysis ran to its end and 0 when it failed, was refused or stopped.
// The operating point takes the analysis that asks for it (1 when it is the analysis itself)
// and whether to open the report file fresh; the others take their superpose flag.
#pragma once

#include <cstdint>

int16_t analysis_RunOp(int16_t inKind, int16_t inFlags);
int16_t analysis_RunDc(int16_t inSuperpose);
int16_t analysis_RunPowerup(int16_t inSuperpose);
int16_t analysis_RunAc(int16_t inSuperpose);
int16_t analysis_RunNoise(int16_t inSuperpose);
int16_t analysis_RunMath(int16_t inSuperpose);

// The multi-run loops of a result kind.
int16_t runs_RunSweep(int16_t inKind);
int16_t runs_RunMonteCarlo(int16_t inKind, int16_t inMode);

struct ViewerWindowContext;

// The analyses the front ends run, each with its window: 1 when it reached its end. The DC
// sweep steps a device value or the temperature (1 when every point converged); the power-up
// keeps its end state as the operating point even when it did not reach its duration.
int16_t dc_Run(void *inIgnored, ViewerWindowContext *inContext);
int16_t powerup_Run(void *inWindow, ViewerWindowContext *inContext);
int16_t ac_Run(void *inWindow);
// A small-signal source exists: a source with an AC value, or a VHDL-AMS source quantity.
bool ac_HasSource();
int16_t noise_Run(void *inWindow);
int16_t math_Run(void *inWindow, ViewerWindowContext *inContext, int16_t inFirstCall);
