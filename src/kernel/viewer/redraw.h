// Redrawing a waveform window: the frame, then the traces of its graphs; the paint and size
// handling of the window; the placement of windows side by side in the main window.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

// Two windows side by side in the main window's client area: 3-pixel margins, each
// (client width - 9) / 2 wide and client height - 6 high; the caption height when asked
// (outCaptionHeight may be null). 0 when there is no client area.
int16_t frame_GetSideBySideLayout(int32_t *outLeft, int32_t *outTop, int32_t *outWidth,
                                  int32_t *outHeight, int32_t *outSecondLeft,
                                  int32_t *outCaptionHeight);

struct ViewerWindowContext;

// Draws the frame, then the traces of every graph (or of one graph when only its band was
// redrawn), and sets the horizontal scroll bar.
void viewer_RedrawWindow(void *inWindow, ViewerWindowContext *ioContext, int32_t inGraph);
// The traces of one graph or all (-1) inside the rectangle (null: anywhere); 1 when the user
// stopped the drawing.
int16_t viewer_DrawTracesOfGraphs(ViewerWindowContext *ioContext, int32_t inGraph,
                                  const T_Rect *inRect);
// A waveform window's paint and size messages.
void viewer_PaintWindow(void *inWindow, void *inCanvas, const T_Rect *inDirty);
void viewer_SizeWindow(void *inWindow, int32_t inWidth, int32_t inHeight);
