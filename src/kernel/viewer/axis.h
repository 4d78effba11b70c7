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
