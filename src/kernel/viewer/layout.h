// The layout of a waveform window: graph bands stacked under two header lines, the label
// column at the left, the waveform area and the value labels at the right; the scales that map
// values to pixels; the frame drawing and the graph-height commands.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

struct ViewerWindowContext;

// Commands that change the height of analog graphs.
constexpr int32_t kCommandIncreaseGraphHeight = 329;
constexpr int32_t kCommandDecreaseGraphHeight = 330;

// Lays out and draws the frame of the window: all of it (result 1) when the waveform area
// moved, for graph -1 or in single view, else only the graph's band (result 0). The rectangle
// cleared goes to outCleared when given.
int16_t viewer_DrawGraphFrames(ViewerWindowContext *ioContext, int32_t inGraph, T_Rect *outCleared);
// The bands of the window's graphs from the preferences "analog_graph_per_page" and
// "analog_graph_min_height"; the height of an analog graph.
int32_t viewer_LayoutGraphBands(ViewerWindowContext *ioContext);
// The x scale of the visible range and the y scale (and logic rows) of every graph.
void viewer_ComputeScales(ViewerWindowContext *ioContext, int16_t inLogX);
// Alt+P and Alt+M: 1 when the preference was written and the window must be redrawn, 0 when
// the change is refused.
int16_t viewer_ChangeGraphHeight(ViewerWindowContext *ioContext, int32_t inCommand);
// The widest label of the kind's shown traces plus 10 pixels.
int32_t viewer_GetLabelColumnWidth(void *inCanvas, int32_t inKind);
int32_t viewer_CountAnalogGraphs(int32_t inKind);
int32_t viewer_CountLogicGraphs(int32_t inKind);
int32_t viewer_CountShownGraphs(int32_t inKind);
// The vertical scroll bar after a size change: one position per graph in the all-graphs view.
void viewer_UpdateGraphScrollBar(void *inWindow, ViewerWindowContext *ioContext);
// At the start of an analysis: every trace of the running kind gets the pixel it continues
// from and the colour of its first value.
void viewer_LayoutTraces(ViewerWindowContext *ioContext);
