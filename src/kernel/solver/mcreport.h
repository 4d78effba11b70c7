// The ".mc" report of Monte Carlo and imbalance runs: its data summary, a header per run and
// the statistics of the measurements taken in the runs.
#pragma once

#include <cstdint>

// Empties the report; 0 when it cannot be written.
int16_t mc_BeginReport();
void mc_WriteSummary(int32_t inType);
// Run 0 is the nominal run.
void mc_WriteRunHeader(int32_t inType, int32_t inRun);
void mc_WriteStatistics(int32_t inType, int32_t inKind);
