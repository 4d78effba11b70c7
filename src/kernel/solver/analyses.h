// Entry points of the analyses that the command dispatcher and the batch driver run. Each
// returns 1 when the analysis ran to its end and 0 when it failed, was refused or stopped.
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
