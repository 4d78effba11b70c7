// The viewer's traces and graphs, as far as the formula code and the result writers use them.
#pragma once

#include <cstdint>

#include "kernel/core/stream.h"

class Formula;
struct T_OutputItem;

constexpr int32_t TRACE_FORMULA = 4;
constexpr int32_t kTraceResultKinds = 11;

// Sources of a trace's samples; each gives the form of the value that follows x in its stream.
enum T_TraceSource : int32_t {
    TRACE_ANALOG = 0,       // double
    TRACE_LOGIC = 1,        // strength pair, two int32 (low, high)
    TRACE_BUS = 2,          // one value letter per member signal
    TRACE_VHDL_LOGIC = 3,   // int32 logic code
    TRACE_VHDL_ENUM = 4,    // int32 text length, then the text
    TRACE_VHDL_INTEGER = 5, // int32
    TRACE_VHDL_REAL = 6,    // double
    TRACE_VHDL_STRING = 7   // int32 text length, then the text
};

// Trace flags.
constexpr int32_t TRACE_HIDDEN_FROM_DUMPS = 0x1;
constexpr int32_t TRACE_WITH_REFERENCE = 0x2; // the stream begins with reference samples

constexpr int32_t kTraceTextSize = 256;

// STANDIN: only the fields the formula code and the result writers read and write; the
// viewer's trace records arrive with the viewer.
struct ViewerTrace {
    ViewerTrace *mNext;
    int32_t mTraceKind;
    Formula *mFormula; // formula traces
    const char *mName;
    int32_t mSourceKind; // T_TraceSource
    T_OutputItem *mItem; // analog traces
    int32_t mFlags;
    T_KernelStream mStream;
    int32_t mSignal; // logic and VHDL traces: the logic-signal index
    int32_t mMemberCount;
    const int32_t *mMembers; // bus traces: the member signals
    // The last value written, for value-change detection.
    double mLastValue;
    int32_t mLastInteger;
    int32_t mLastPair[2];
    char mLastText[kTraceTextSize];
};

// STANDIN: the viewer's graph records arrive with the viewer; the result writers only count,
// create and delete them.
struct ViewerGraph {
    int32_t mFlags; // selected, analog
    int32_t mTop;   // pixel band
    int32_t mBottom;
    double mYMin;
    double mYMax;
    double mYScale;
    double mYOffset;
};

// STANDIN: the trace list heads per result kind, until the viewer's result lists exist.
extern ViewerTrace *gTraceLists[kTraceResultKinds];
