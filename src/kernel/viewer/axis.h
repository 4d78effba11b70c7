// The axes of a waveform window: the x axis above the graphs (linear or logarithmic) and the y
// grid of each analog graph, with ticks at 1, 2, 4 or 5 times a power of ten and labels in
// engineering notation.
#pragma once

#include <cstdint>

struct ViewerWindowContext;

// The power of ten that makes the span of a to b count between 10 (excluded) and 100 units;
// 0 when the span is not finite and positive or the ends do not fit 32-bit tick numbers.
int16_t axis_DecadeUnit(double *outUnit, double inA, double inB);
// The tick step in units for n units per division: 1, 2, 4, 5, 10, ... 50000, the nearer of the
// two candidates around n (the larger at equal distance); 0 when n lies beyond them.
int32_t axis_TickStep(int32_t inUnitsPerDivision);

// Dotted lines of inOn pixels every inOn + inOff pixels from (x, y) to y2, and from (x, y) to x2.
void gdi_DottedVLine(void *inCanvas, int32_t inX, int32_t inY, int32_t inY2, int32_t inOn,
                     int32_t inOff);
void gdi_DottedHLine(void *inCanvas, int32_t inX, int32_t inX2, int32_t inY, int32_t inOn,
                     int32_t inOff);

// The x axis over the graphs: ticks from top to top + 3, dotted grid lines to bottom, labels in
// the second header line. 1 drawn, 0 when the range gives no axis.
int16_t axis_DrawLinearX(ViewerWindowContext *ioContext, double inFrom, double inTo, int32_t inLeft,
                         int32_t inRight, int32_t inTop, int32_t inBottom, int32_t inDivisions);
// A logarithmic x axis: solid decade lines, dotted lines at 2 to 9 times each decade.
void axis_DrawLogX(ViewerWindowContext *ioContext, double inFrom, double inTo, int32_t inLeft,
                   int32_t inRight, int32_t inTop, int32_t inBottom);
// The y grid of an analog graph with labels (and the graph's unit) right of the area; 1 drawn,
// 0 when the range gives no axis.
int16_t axis_DrawLinearY(ViewerWindowContext *ioContext, double inMin, double inMax, int32_t inLeft,
                         int32_t inRight, int32_t inTop, int32_t inBottom, int32_t inDivisions,
                         const char *inUnit);
