// What the analyses call to show a run while it is computed: the window of the run's kind, the
// progress texts and the end texts.
#pragma once

#include <cstdint>

#include "kernel/solver/runstate.h"

struct ViewerWindowContext;

ViewerWindowContext *viewer_BeginAnalysis(int16_t inKind, void **outWindow);
// A transient or power-up run starts: no point has been displayed yet.
void viewer_StartDisplay();
void viewer_ShowProgress(void *inWindow, ViewerWindowContext *inContext, double inDuration);
// Appends (x, value) to the sample stream of every analog trace of the kind at the present
// solution; traces of HDL signals only when asked (their staircases are drawn with the logic).
void viewer_RecordAnalogSamples(int32_t inKind, double inX, int16_t inWithHdl);
// The progress of a transient without analog part, from the logic engine's progress events.
void viewer_ShowLogicProgress(double inDuration);
// The end of an analysis, with its measurements: 0 when their file could not be written.
int16_t viewer_EndAnalysis(int16_t inKind, void *inWindow, ViewerWindowContext *inContext);
// The marker of the present time step beside the progress line, after a step change.
void viewer_DrawTimestepMarker(ViewerWindowContext *inContext);
// The progress tick of a sweeping analysis, moved to the abscissa.
void viewer_DrawProgressMarker(ViewerWindowContext *inContext, double inX, int16_t inLogarithmic);
// The logic, bus and HDL traces' new points up to the abscissa.
void viewer_DrawNewPoints(ViewerWindowContext *inContext, double inX, int16_t inForce);
// A pixel coordinate of a computed value: rounded half away from zero and limited to the
// 32-bit range (the canvas clips far lines itself); NaN gives 0.
int32_t viewer_ClampCoordinate(double inValue);
// The percentage growth after which a running transient's window is fitted again, from the
// preference text: whole percents from 1 to 99; 200 (never) above 100 or for no number.
int32_t viewer_AutofitInterval(const char *inText);
// A run starts with that fit interval; its last fit is at 0 %.
void viewer_SetAutofit(int32_t inInterval);
