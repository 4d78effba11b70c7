// Trace extraction: the streams of analog traces filled from a result file.
#pragma once

#include <cstdint>

struct ViewerTrace;

// Fills the streams of the traces from a master-format or ICD file (null: the master file of
// the traces' kind), complex values turned into each trace's part when computing; 1 when it
// worked.
int16_t trace_ExtractFromMaster(ViewerTrace **ioTraces, int32_t inCount, const char *inPath,
                                int16_t inCompute);
