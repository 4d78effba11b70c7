// What the analyses call to show a run while it is computed: the window of the run's kind, the
// progress texts and the end texts.
#pragma once

#include <cstdint>

#include "kernel/solver/runstate.h"

struct ViewerWindowContext;

ViewerWindowContext *viewer_BeginAnalysis(int16_t inKind, void **outWindow);
void viewer_ShowProgress(void *inWindow, ViewerWindowContext *inContext, double inDuration);
// The progress of a transient without analog part, from the logic engine's progress events.
void viewer_ShowLogicProgress(double inDuration);
void viewer_EndAnalysis(int16_t inKind, void *inWindow, ViewerWindowContext *inContext);
// The marker of the present time step beside the progress line, after a step change.
void viewer_DrawTimestepMarker(ViewerWindowContext *inContext);
// The progress tick of a sweeping analysis, moved to the abscissa.
void viewer_DrawProgressMarker(ViewerWindowContext *inContext, double inX, int16_t inLogarithmic);
// The logic, bus and HDL traces' new points up to the abscissa.
void viewer_DrawNewPoints(ViewerWindowContext *inContext, double inX, int16_t inForce);
