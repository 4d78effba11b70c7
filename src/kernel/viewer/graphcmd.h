// The graph window commands: every waveform command of the menus and popups ends in
// viewer_GraphCommand, at once or armed until the next press in the window.
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"

// The select mode, which the window returns to after a command; single view.
constexpr int16_t kCommandSelect = 427;
constexpr int16_t kCommandSingle = 346;

// Runs the window's armed command at the press (null or (-1, -1): at once) with the mouse key
// flags.
void viewer_GraphCommand(void *inWindow, const T_Point *inPoint, int32_t inKeyFlags);
// Arms the command and runs it at once.
void viewer_RunGraphCommand(void *inWindow, int16_t inCommand);
// Back to select mode with its prompt.
void viewer_EndCommand(ViewerWindowContext *ioContext);
// The label column part of a graph's band cleared and outlined (a graph a drop changed).
void viewer_FrameGraphLabel(ViewerWindowContext *ioContext, int16_t inGraph);
// "In New graph": the trace alone in a graph of its own (normal view only); 1 when done.
int16_t viewer_TraceInNewGraph(void *inWindow, ViewerWindowContext *ioContext,
                               ViewerTrace *ioTrace);
// The visible x range of a zoom out: five times as wide (a tenth and ten times on a
// logarithmic axis), kept inside the kind's full range.
void viewer_ZoomOutRange(double inStart, double inEnd, int16_t inLogarithmic, double *ioFrom,
                         double *ioTo);
