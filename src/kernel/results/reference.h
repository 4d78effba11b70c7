// Reference traces: results kept beside later runs.
#pragma once

#include <cstdint>

struct ViewerTrace;
struct T_KernelStream;

// Saves the kind's master file as its reference, the comment (null: asked for) recorded in the
// pattern file on one line; 1 when saved.
int16_t trace_SaveReference(int32_t inKind, const char *inComment);

// Loads the reference samples of a kind into the matching traces (one graph or all, one trace
// or all) in front of their samples, leaving their streams open when asked; 1 when the
// reference file exists.
int16_t trace_LoadReference(int32_t inKind, int32_t inGraph, ViewerTrace *ioTrace,
                            int16_t inKeepOpen);

// Writes the reference samples of one trace into the stream; 1 when the file was read to its
// end.
int16_t trace_ExtractReferenceSignal(ViewerTrace *ioTrace, T_KernelStream *ioTarget,
                                     const char *inPath);

// Replaces the matching traces' samples by those of the kind's master file and clears their
// reference mark; 0 when a stream cannot be reopened.
int16_t trace_RestoreFromMaster(int32_t inKind, int32_t inGraph, ViewerTrace *ioTrace);
