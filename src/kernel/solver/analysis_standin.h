// STANDIN: the operating point, the analysis front ends' report handling and result
// preparation, and the restart of a break run are not on this branch yet; these are their names
// as the transient, DC and power-up analyses call them.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// 0 converged, 1 stopped, other values failed.
int16_t op_Run(void *inWindow, int32_t inAnalysis);
int16_t op_TryHeuristics(void *inWindow, int32_t inAnalysis, int16_t *outSteppingUsed,
                         int32_t *outIterations);
void op_StoreSolution();
int16_t report_Open(int16_t inAppend);
int32_t report_Close();
void analysis_Prepare(ViewerWindowContext *inContext, int32_t inKind, void *inWindow,
                      int16_t inSuperpose);
void transient_RestoreBreak();
