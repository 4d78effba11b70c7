// The transient analysis.
#pragma once

#include <cstdint>

// STANDIN: there is no analog solver yet. This runs the logic side of a transient from the
// run state's start to its stop time as in a circuit without analog nodes: no analog points,
// no drawing; the result files are opened, closed and exported around the run as an analog
// run does. 1 when the run reached its stop time; a circuit with an analog part fails at once.
int16_t transient_Run(int16_t inSuperpose);
