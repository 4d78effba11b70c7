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

// How trace_AppendSourceValue writes: only a changed value, always, or always as the
// trace's first sample.
enum T_TraceWrite : int16_t {
    TRACE_WRITE_CHANGED = 0,
    TRACE_WRITE_FORCED = 1,
    TRACE_WRITE_FIRST = 2
};

// Appends (x, present value) of the source of a logic, bus or HDL trace (or of an analog trace
// of an HDL signal) when the value changed since the last write, or as the mode says (the first
// sample of a logic signal or bus takes its operating-point value); an analog trace of an HDL
// signal repeats its old value at x first, so that it steps. The trace keeps the
// value for the next comparison (bus and HDL values also as their text in mLastText). 1 when
// the value changed (always for the first sample), 0 when it did not or the stream is closed.
int16_t trace_AppendSourceValue(ViewerTrace *ioTrace, double inX, int16_t inMode);

// Appends one analog sample (x, value) to a trace's open stream; nothing when it is closed.
void trace_AppendSample(ViewerTrace *ioTrace, double inX, double inValue);
