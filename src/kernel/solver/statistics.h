// The statistics of a transient or power-up run (counted in core/runstate.h), reported at its
// end; the CPU time spent per activity is core/cputime.h.
#pragma once

#include <cstdint>

#include "kernel/core/runstate.h"

// Zeroes the counters at the start of a run.
void statistics_Reset();
// The end-of-run statistics, through the message functions.
void transient_PrintStatistics();
