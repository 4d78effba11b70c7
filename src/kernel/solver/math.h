// The math analysis: one .PARAM parameter stepped over a list or a range, every other one
// re-evaluated at each value, and the parameters written as rows of the math result file.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// Runs the sweep the .MATH directive set up; without a window context it runs on the console.
// 1 when the sweep reached its end.
int16_t math_Run(ViewerWindowContext *ioContext, int16_t inFirstCall);
// The sweep itself; the skip index names a parameter that is not re-evaluated (that of a
// surrounding parameter sweep), -1 for none. 1 at its end, 0 when it failed or was stopped.
int16_t math_Sweep(ViewerWindowContext *ioContext, int32_t inSkip);
