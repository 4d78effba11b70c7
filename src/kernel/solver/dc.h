// The DC transfer analysis, which steps a device value or the temperature and computes an
// operating point at each value, and the power-up analysis, which reaches the operating point
// by a transient from zero while the sources ramp up.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// The sweep; mOperatingPoint.mConverged is 1 when every point converged.
void dc_Run(void *inIgnored, ViewerWindowContext *inContext);
// Writes (and draws) one point of every trace of the DC kind.
void dc_RecordPoint(ViewerWindowContext *inContext, double inValue, int16_t inFirst);
// 1 when the run reached its duration; its end state is the operating point either way.
int16_t powerup_Run(void *inWindow, ViewerWindowContext *inContext);
