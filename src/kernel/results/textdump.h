// Text dumps of a waveform window's traces: a table sampled on a regular grid, SPICE
// piece-wise linear sources, or a table of the stored points. They take the kind's traces that
// have an output item and are not hidden, of one graph or of all (graph -1); the window is the
// one whose dump dialog asked. Numbers have `digits` decimals (at most 13); with the append
// flags the circuit file and the pattern file follow the table. 1 when the file was written.
#pragma once

#include <cstdint>

// Rows at every multiple of the step from start to stop, each trace interpolated linearly;
// the file is removed when no trace qualifies or a trace's samples cannot be read.
int16_t trace_ExportTable(void *inWindow, int32_t inKind, int16_t inGraph, double inStep,
                          int32_t inDigits, double inStart, double inStop, int16_t inAppendCircuit,
                          int16_t inAppendPattern, const char *inPath);
// One "V$name name 0 PWL" source per trace, its points on the same grid.
int16_t trace_ExportPwlSources(void *inWindow, int32_t inKind, int16_t inGraph, double inStep,
                               int32_t inDigits, double inStart, double inStop,
                               int16_t inAppendCircuit, int16_t inAppendPattern,
                               const char *inPath);
// One row per stored sample of the last trace between start and stop; the k-th sample of
// every trace in that interval fills its column of row k.
int16_t trace_ExportPointTable(void *inWindow, int32_t inKind, int16_t inGraph, int32_t inDigits,
                               double inStart, double inStop, int16_t inAppendCircuit,
                               int16_t inAppendPattern, const char *inPath);
