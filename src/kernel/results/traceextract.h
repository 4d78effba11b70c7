// Trace extraction: the streams of analog traces filled from a result file.
#pragma once

#include <cstdint>

struct ViewerTrace;
struct T_KernelStream;

// Fills the streams of the traces from a master-format or ICD file (null: the master file of
// the traces' kind), complex values turned into each trace's part when computing; 1 when it
// worked.
int16_t trace_ExtractFromMaster(ViewerTrace **ioTraces, int32_t inCount, const char *inPath,
                                int16_t inCompute);

// One trace's samples from a file into the target stream (which stays open), its column found
// by its item's text (or its name) and required, complex values in its display function; 1 when
// the file was read to its end.
int16_t trace_ExtractColumnInto(ViewerTrace *ioTrace, T_KernelStream *ioTarget, const char *inPath);
