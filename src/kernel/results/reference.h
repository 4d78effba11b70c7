// Reference traces: results kept beside later runs.
#pragma once

#include <cstdint>

struct ViewerTrace;

// Loads the reference samples of a kind into the matching traces (one graph or all, one trace
// or all), leaving their streams open when asked; 1 when the reference file exists.
int16_t trace_LoadReference(int32_t inKind, int32_t inGraph, ViewerTrace *ioTrace,
                            int16_t inKeepOpen);
