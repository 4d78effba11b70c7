// The input of a waveform window: keys, right and double clicks, rubber bands, scrolling by
// click, and the conversions of pixel rectangles into x and value ranges that zooms apply.
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"
#include "platform/windowing.h"

// Kinds of rubber band.
constexpr int32_t kRubberFree = 0;
constexpr int32_t kRubberHorizontal = 1;
constexpr int32_t kRubberVertical = 2;

// Modes of viewer_ApplyZoomRect.
constexpr int32_t kZoomBoth = 0;
constexpr int32_t kZoomX = 1;
constexpr int32_t kZoomY = 2;

// The x interval of the rectangle's left and right columns; 0 with a beep without x scale.
int16_t viewer_RectToXRange(const ViewerWindowContext *inContext, const T_Rect &inRect,
                            double *outX1, double *outX2);
// The values of the rectangle's top and bottom rows in the graph under the row; 0 when there
// is none, or with a beep when it has no scale.
int16_t viewer_RectToYRange(const ViewerWindowContext *inContext, const T_Rect &inRect,
                            double *outY1, double *outY2, int16_t *outGraph, int32_t inRow);
// Makes the rectangle the visible x range, the range of the graph under the row, or both; 1
// when applied. In single view another graph is refused; a logic graph keeps its range.
int16_t viewer_ApplyZoomRect(ViewerWindowContext *ioContext, const T_Rect &inRect, int32_t inMode,
                             int16_t *outGraph, int32_t inRow);
// The rubber band from a press while the button is held: 1 with the dragged rectangle
// (normalised), or for a click a box of 1/divisor of the width and of the graph's height
// around the release point.
int16_t viewer_TrackMouseRect(void *inWindow, ViewerWindowContext *ioContext,
                              const T_Point *inPoint, T_Rect *outRect, int32_t inKind,
                              int32_t inDivisor, int16_t inConstrain, int16_t inPrompt,
                              int16_t inZoomCursor);
// Scrolls x by the click's third of the waveform area (left back, right on), or the graph's
// values (middle third, up above the band's middle).
void viewer_ScrollByClick(void *inWindow, ViewerWindowContext *ioContext, const T_Point *inPoint,
                          int32_t inSteps);
// A key pressed in the window: 1 when it was used.
int16_t viewer_HandleKey(void *inWindow, int32_t inKey);
void viewer_HandleRightClick(void *inWindow, const T_Point *inPoint);
void viewer_HandleDoubleClick(void *inWindow, const T_Point *inPoint, int32_t inKeyFlags);
