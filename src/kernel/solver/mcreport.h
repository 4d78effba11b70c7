// The ".mc" report of Monte Carlo and imbalance runs: its data summary, a header per run and
// the statistics of the measurements taken in the runs.
#pragma once

#include <cstdint>

// Empties the report; this and each part appended give 0 when the report cannot be written
// (named).
int16_t mc_BeginReport();
int16_t mc_WriteSummary(int32_t inType);
// Run 0 is the nominal run.
int16_t mc_WriteRunHeader(int32_t inType, int32_t inRun);
int16_t mc_WriteStatistics(int32_t inType, int32_t inKind);
// The report in an editor scrolled to the header of the run (the nominal run 0), the header
// line in the prompt bar; 0 when the report is missing, unreadable or has no such run.
int16_t mc_ShowRunReport(int32_t inRun);
