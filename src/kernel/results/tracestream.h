// The sample streams of the viewer's traces during an analysis: opened at its start with the
// first sample of every trace whose source the analysis does not write itself, closed at its
// end so that the viewer can read them.
#pragma once

#include <cstdint>

struct ViewerTrace;

// Opens the streams of every trace of a kind, keeping their content when appending (a
// continued run). A stream that cannot be opened is reported and its trace gets no samples.
void trace_OpenStreams(int32_t inKind, int16_t inAppend);
void trace_CloseStreams(int32_t inKind);

// Appends one analog sample (x, value) to a trace's open stream; nothing when it is closed.
void trace_AppendSample(ViewerTrace *ioTrace, double inX, double inValue);
