// The sample readers of the FFT: the values and abscissas of a trace's stream.
#pragma once

#include <cstdint>

struct ViewerTrace;

// A new array (free()) of the trace's values and their count, the step of the last two
// abscissas (1 with fewer than two points) and the window code of the name's prefix when
// asked; null when the stream cannot be read or the step is not positive.
double *fft_ReadTraceSamples(ViewerTrace *inTrace, int32_t *outCount, double *outStep,
                             int32_t *outWindow);
// The same reading, giving the abscissas.
double *fft_ReadTraceAbscissas(ViewerTrace *inTrace, int32_t *outCount);
