// The vertical cursor line of a waveform window, the jumps of the cursor to the next logic edge,
// and the rubber line of the graphic measurement and of drawn lines.
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"
#include "platform/windowing.h"

// Erases a shown line; with inShow, shows it at the column when it lies inside the waveform
// area. Nothing while a zoom or a graphic measurement is armed.
void viewer_SetCursorLine(ViewerWindowContext *ioContext, int32_t inColumn, int16_t inShow);
// The line in XOR (colour 1) from the top of the waveform area to the bottom, when shown:
// drawing it twice removes it.
void viewer_DrawCursorLine(ViewerWindowContext *ioContext);
void viewer_SetJumpDirection(void *inWindow, int16_t inForwards);
// The jumps 336 to 342 on a logic trace from the cursor line to the next (or previous) edge of
// their kind; 1 when one was found, else a beep and 0.
int16_t viewer_JumpToEdge(void *inWindow, ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                          int32_t inCommand);
// The first matching edge strictly after (forwards) or the last one strictly before the start:
// (previous code, new code) pairs of a logic trace's samples in order. 1 with its abscissa.
int16_t viewer_FindEdge(ViewerTrace *ioTrace, int32_t inCommand, double inStart, int16_t inForwards,
                        double *outX);
// The cursor of the scroll mode at a point: across in the outer thirds of the waveform area
// (x backwards or forwards), up and down in its middle third over a graph (its values); -1
// elsewhere.
int32_t viewer_ScrollCursorAt(const ViewerWindowContext *inContext, int32_t inX, int32_t inY);
// The rubber line of a drag from the press in the waveform area: 1 with its start and end in
// outRect (not normalised), 0 when the press lies outside.
int16_t viewer_TrackMouseLine(void *inWindow, ViewerWindowContext *ioContext,
                              const T_Point *inPoint, double inYScale, double inYOffset,
                              int16_t inGraph, T_Rect *outRect);
