// Selection in a waveform window: graphs and traces picked in the label column and the right
// margin, shown by inverting their marks; the click of the select mode with its measurement
// readout; dragging a selected graph or trace to another place.
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"
#include "platform/windowing.h"

// The mouse key flags of a click that the selection reads.
constexpr int32_t kSelectControl = 8;
constexpr int32_t kSelectShift = 4;

// Set the state and invert the mark (only when it lies wholly inside the graph area); without
// force nothing happens when the state is already the one asked for, with force the mark is
// inverted whatever the state. The mark's rectangle goes to outRect when given.
void viewer_SetGraphSelected(ViewerWindowContext *ioContext, int16_t inGraph, int16_t inSelect,
                             T_Rect *outRect, int16_t inForce);
void viewer_SetTraceSelected(ViewerWindowContext *ioContext, int32_t inRow, ViewerTrace *ioTrace,
                             int16_t inSelect, T_Rect *outRect, int16_t inForce);
// The label row of a shown trace in its graph (the shown traces before it), -1 when hidden.
int32_t viewer_GetTraceRow(int32_t inKind, const ViewerTrace *inTrace);
// Unselects every graph and shown trace of the window's kind, and the annotations.
void viewer_UnselectAll(ViewerWindowContext *ioContext);
// After a redraw of one graph or all (-1): the marks of the selected graphs that hold a trace
// and of the selected shown traces, inverted again.
void viewer_RedrawSelectionMarks(ViewerWindowContext *ioContext, int32_t inGraph);
// The lowest and highest selected graph, -1 and -1 when none is.
void viewer_GetSelectedGraphRange(int32_t inKind, int16_t *outFirst, int16_t *outLast);
// A click on a graph with the key flags: Ctrl toggles, Shift extends the range, else only it.
void viewer_SelectGraphByClick(ViewerWindowContext *ioContext, int16_t inGraph, int32_t inKeyFlags,
                               T_Rect *outRect);
// The click of the select mode: 1 when it selected something in the label column or the right
// margin (outWasGraph 1 for a graph, 0 for a trace); in the waveform area it measures when
// asked and gives 0.
int16_t viewer_ClickGraphArea(ViewerWindowContext *ioContext, const T_Point *inPoint,
                              int32_t inKeyFlags, T_Rect *outRect, int16_t *outWasGraph,
                              int16_t inMeasure);
// The measurement readout of a point of a graph (snapped values when given): the coordinates,
// their distance from the origin (the previous point) and the slope, in the readout line.
void viewer_ShowMeasurement(ViewerWindowContext *ioContext, const T_Point *inPoint,
                            const double *inSnappedX, const double *inSnappedY, double inYScale,
                            double inYOffset, int16_t inGraph, int16_t inKeepOrigin);
// Moves a graph record to a new position; the graph numbers of the kind's traces and
// annotations follow.
void viewer_MoveGraph(int32_t inKind, int16_t inFrom, int16_t inTo);
// The drag and drop of the selected trace or graph from a press: 1 when something moved, with
// the graphs to redraw (-1 and -1: the whole window).
int16_t viewer_DragSelection(void *inWindow, ViewerWindowContext *ioContext, const T_Point *inPoint,
                             int32_t inKeyFlags, int16_t *outFrom, int16_t *outTo);
// The dragged mark follows the mouse while the button is held; the release point.
T_Point viewer_TrackDragFeedback(void *inWindow, ViewerWindowContext *ioContext,
                                 const T_Point *inPoint, const T_Rect &inRect);
// Clears the window's selections and selects the label of the trace of that name (first in
// list order), then refreshes the menus.
void viewer_SelectTraceLabel(ViewerWindowContext *ioContext, const char *inName, int16_t inSelect);
