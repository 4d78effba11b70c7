// What the analyses call to show a run while it is computed: the window of the run's kind, the
// progress texts and the end texts.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/runstate.h"

struct T_Rect;
struct ViewerTrace;
struct ViewerWindowContext;

// What the solver offers the run display, registered at start-up: the window of a monitored
// operating point (its context, taken, or null), whether the transient run reached its end, and
// the multi-run report shown at the block of a run (0 when it has none).
struct T_RunDisplayServices {
    ViewerWindowContext *(*mBeginOperatingPointWindow)(void **outWindow);
    int16_t (*mTransientReachedEnd)();
    int16_t (*mShowRunReport)(int32_t inRun);
};
void viewer_SetRunDisplayServices(const T_RunDisplayServices &inServices);
// The Monte Carlo or imbalance report at the block of the run (numbered as the report numbers
// it, the nominal run 0); 0 without one.
int16_t viewer_ShowRunReport(int32_t inRun);

ViewerWindowContext *viewer_BeginAnalysis(int16_t inKind, void **outWindow);
// A transient or power-up run starts: no point has been displayed yet.
void viewer_StartDisplay();
void viewer_ShowProgress(void *inWindow, ViewerWindowContext *inContext, double inDuration);
// Appends (x, value) to the sample stream of every analog trace of the kind at the present
// solution; traces of HDL signals only when asked (their staircases are drawn with the logic).
// With a context the new segments are drawn in its window.
void viewer_RecordAnalogSamples(ViewerWindowContext *inContext, int32_t inKind, double inX,
                                int16_t inWithHdl);
// The progress of a transient without analog part, from the logic engine's progress events.
void viewer_ShowLogicProgress(double inDuration);
// The end of an analysis, with its measurements: 0 when their file could not be written.
int16_t viewer_EndAnalysis(int16_t inKind, void *inWindow, ViewerWindowContext *inContext);
// The time-step marker and the progress tick at their first places, while a run is drawn.
void viewer_InitTimestepMarker(ViewerWindowContext *inContext);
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

// The window title of a run of the kind, with its multi-run word ("" for the operating point).
std::string viewer_KindTitle(int16_t inKind);
// Where a new result window goes: over both columns of the main window's client area, below
// one caption; 0 when there is no client area.
int16_t viewer_GetKindWindowPlace(T_Rect &outPlace);
// A new waveform window of a kind 2 to 10 over the width of the main window; null for others
// or when it cannot be made.
void *viewer_OpenKindWindow(int16_t inKind);
// A new result window of the kind at the rectangle, its context set up for the kind's x range.
void *viewer_CreateKindWindow(int16_t inKind, int32_t inX, int32_t inY, int32_t inWidth,
                              int32_t inHeight, const char *inTitle);
// The segment of an analog trace from its last point to (x, value), in the context's window.
void viewer_DrawAnalogSegment(ViewerWindowContext *inContext, ViewerTrace *ioTrace, double inX,
                              double inValue);
// A new point of an analog trace drawn in the running analysis's window (x on the kind's axis
// scale), and its progress tick moved to x; nothing without such a window.
void viewer_DrawRunPoint(ViewerTrace *ioTrace, double inX, double inValue);
void viewer_DrawRunProgress(double inX);
// 1 for the window a running analysis draws into: it refuses to close.
int16_t viewer_IsRunWindow(void *inWindow);
// The window of the run that starts (null when it ends): its Close item is greyed meanwhile.
void viewer_SetRunWindow(void *inWindow);
// The running window over a new x range that ends the kind's full range (a run made longer):
// cleared, its horizontal bar reset, drawn again with the step marker and the progress tick.
void viewer_ShowRunRange(void *inWindow, ViewerWindowContext *ioContext, double inFrom,
                         double inTo);
// The horizontal bar of a waveform window from its visible part of the kind's x range: five
// positions per visible width.
void viewer_UpdateHorizontalScrollBar(void *inWindow, ViewerWindowContext *ioContext);
// Scrolling of a waveform window by steps of its horizontal bar or by whole graphs.
void viewer_ScrollStep(void *inWindow, int32_t inSteps, int32_t inGraphs);
// The mouse cursor of the armed command over a waveform window; 0 when it left it alone.
int16_t viewer_SetCommandCursor(void *inWindow);
