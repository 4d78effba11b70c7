// SPICE3 raw files, ASCII or binary, real or complex: the header lines (Plotname, Flags,
// No. Variables, No. Points, Variables, Values or Binary), then the points. A file may hold
// several plots of the same variables, one per run of a series; their rows follow one another.
#pragma once

#include <cstdio>

#include "waves/wave_sink.h"

// Analysis kind that a plot name stands for (power-up 2, DC 3, small signal 4, transient 5,
// noise 6, math 7); 5 for names it does not know.
int32_t spiceraw_KindOfPlotName(const char *inPlotName);

// The plot name written for an analysis kind; spiceraw_KindOfPlotName gives the kind back.
const char *spiceraw_PlotName(int32_t inKind);

// Reads every plot; outKind receives the analysis kind (4 for complex data). 1 when it worked
// (a file cut short inside a point included, after a kTruncated note).
int16_t spiceraw_Read(FILE *ioStream, const char *inPath, T_WaveSink &ioSink, int32_t *outKind);
