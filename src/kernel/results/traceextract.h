// Trace extraction: the streams of analog traces filled from a result file.
#pragma once

#include <cstdint>

struct ViewerTrace;
struct T_KernelStream;

// Opens a trace's stream for writing (in memory when the result lists ask); 0 after the
// out-of-memory dialog.
int16_t trace_OpenStreamForWriting(ViewerTrace *ioTrace);

// Fills the streams of the traces from a master-format or ICD file (null: the master file of
// the traces' kind), complex values turned into each trace's part when computing; 1 when it
// worked.
int16_t trace_ExtractFromMaster(ViewerTrace **ioTraces, int32_t inCount, const char *inPath,
                                int16_t inCompute);

// One trace's samples from a file into the target stream (which stays open), its column found
// by its item's text (or its name) and required, complex values in its display function; 1 when
// the file was read to its end.
int16_t trace_ExtractColumnInto(ViewerTrace *ioTrace, T_KernelStream *ioTarget, const char *inPath);

// Adds an analog trace of the name to the kind (to the generic window when a file is given),
// in the graph (-1: a new analog graph, whose number is returned there), its samples read from
// the file now when asked; on failure the trace and a graph made for it are freed. 1 when added.
int16_t trace_AddFromFile(int32_t inKind, const char *inName, int16_t *ioGraph, int16_t inRead,
                          const char *inPath);

// Refills every trace of the kind after an analysis from the file (null: the kind's master
// file), the analog traces together in one pass; 1 when it worked.
int16_t trace_ExtractAfterAnalysis(int32_t inKind, const char *inPath);
