// The math analysis: one .PARAM parameter stepped over a list or a range, every other one
// re-evaluated at each value, and the parameters written as rows of the math result file.
#pragma once

#include <cstdint>

// (math_Run, which the analysis front end calls, is declared with the other analyses.)

// The sweep the .MATH directive set up; without a window it runs on the console. The skip
// index names a parameter that is not re-evaluated (that of a surrounding parameter sweep), -1
// for none. 1 at its end, 0 when it failed or was stopped.
int16_t math_Sweep(void *inWindow, int32_t inSkip);
