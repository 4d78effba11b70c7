// The viewer's drawing objects made from the colour and font preferences, and the
// reference-counted window contexts through which every waveform and operating-point window
// draws. Pens are colours: the thin ones 1 pixel wide, the bold ones 2.
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"

// (Re)makes the pens and brushes from the preferences and repaints the analysis windows; 1.
int16_t viewer_CreateGdiObjects();
// (Re)makes the graphic and text fonts; a font whose family does not exist becomes the fixed
// font "Monospace", which the preference then keeps.
void viewer_CreateFonts();
// The graphic and text fonts as canvases take them.
T_FontSpec viewer_GetGraphicFont();
T_FontSpec viewer_GetTextFont();

// The context of a window (its user data), its canvas taken on first use and counted after;
// colours of the screen (inScreen nonzero) or of printing. Null for a window without context
// or canvas.
ViewerWindowContext *viewer_GetWindowContext(void *inWindow, int16_t inScreen);
// A copy of a window's context drawing on a printed page or a picture (inSurface, which the
// page owns): the printing colours and background, the graphic font and its metrics.
void viewer_UsePrintingResources(ViewerWindowContext *ioContext, void *inSurface);
// Background brush, baseline text that moves the current position, the graphic font and its
// metrics.
void viewer_SetupTextMetrics(ViewerWindowContext *ioContext);
// Writes a text at a point. A context's alignment moves the current position with every text
// and places the text there, not at the point given: this moves to the point first.
void viewer_TextOut(void *inCanvas, int32_t inX, int32_t inY, const char *inText);
// Gives back one use; the last releases the canvas.
void viewer_ReleaseWindowContext(ViewerWindowContext *ioContext, void *inWindow);
// The thin pen and text colour, or the bold pen, of colour number n modulo 7.
void viewer_SelectTraceColor(ViewerWindowContext *ioContext, int32_t inColor);
void viewer_SelectBoldPen(ViewerWindowContext *ioContext, int32_t inColor);
// Limits drawing to the rectangle (null: no limit); a printing context takes device units.
void viewer_SetClipRect(ViewerWindowContext *ioContext, const T_Rect *inRect);
