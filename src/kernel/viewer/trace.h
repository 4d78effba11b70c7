// The viewer's traces and graphs, as far as the formula code, the result writers and the trace
// directives use them.
#pragma once

#include <cstdint>

#include "kernel/core/stream.h"

class Formula;
struct T_OutputItem;

constexpr int32_t TRACE_FORMULA = 4;
constexpr int32_t kTraceResultKinds = 11;
constexpr int32_t kTraceGenericKind = 10; // the generic window: signals of outside files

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

// Display functions of a trace read from complex (small-signal) data.
enum T_TraceFunction : int16_t {
    TRACE_MAGNITUDE = 0,
    TRACE_DECIBELS = 1,
    TRACE_REAL_PART = 2,
    TRACE_IMAGINARY_PART = 3,
    TRACE_PHASE = 4,
    TRACE_GROUP_DELAY = 5
};

// Trace flags.
constexpr int32_t TRACE_HIDDEN_FROM_DUMPS = 0x1;
constexpr int32_t TRACE_WITH_REFERENCE = 0x2; // the stream begins with reference samples
constexpr int32_t TRACE_STATISTICS = 0x4;     // a histogram of run results, with mean and deviation
constexpr int32_t TRACE_BARS = 0x10;          // drawn as bars (spectra)

constexpr int32_t kTraceTextSize = 256;

// Radixes of bus traces.
enum T_TraceRadix : int16_t { RADIX_HEX = 1, RADIX_DEC = 2, RADIX_BIN = 3, RADIX_OCT = 4 };

// STANDIN: only the fields the formula code, the result writers and the trace directives read
// and write; the viewer's trace records arrive with the viewer.
struct ViewerTrace {
    ViewerTrace *mNext;
    int32_t mTraceKind;
    Formula *mFormula; // formula traces
    const char *mName;
    const char *mUnit;   // of the values, null when they have none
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
    int32_t mGraph; // in its kind's graph array
    const char *mAlias;
    int16_t mRadix; // T_TraceRadix of a bus trace
    double mMean;   // statistics traces
    double mDeviation;
    int16_t mFunction; // T_TraceFunction of a small-signal trace
    // Phase and group delay: the previous point's parts, phase and x, and the turn counter.
    double mPreviousReal;
    double mPreviousImaginary;
    double mPreviousPhase;
    double mPreviousX;
    int32_t mTurns;
};

// STANDIN: the viewer's graph records arrive with the viewer; the result writers only count,
// create and delete them.
constexpr int32_t GRAPH_SELECTED = 0x1;
constexpr int32_t GRAPH_ANALOG = 0x2;

struct ViewerGraph {
    int32_t mFlags; // GRAPH_SELECTED, GRAPH_ANALOG
    int32_t mTop;   // pixel band
    int32_t mBottom;
    double mYMin;
    double mYMax;
    double mYScale;
    double mYOffset;
};

// STANDIN: the trace list heads per result kind, until the viewer's result lists exist.
extern ViewerTrace *gTraceLists[kTraceResultKinds];

// STANDIN: the graph and trace services of the viewer as the trace directives call them, until
// the viewer exists. A new graph is appended to the kind (y range -1 to 3); its number, -1 when
// the array cannot grow. Creating graphs and traces marks the kind modified.
int16_t viewer_NewGraph(int32_t inKind, int16_t inAnalog);
// Deletes a graph with its traces; later graphs move down by one.
void viewer_DeleteGraph(int32_t inKind, int16_t inGraph);
ViewerGraph *viewer_GetGraph(int32_t inKind, int16_t inGraph);
int16_t viewer_GetGraphCount(int32_t inKind);
int16_t viewer_IsModified(int32_t inKind);
void viewer_SetModified(int32_t inKind, int16_t inModified);

// A trace of an output name or a named expression in a graph; null when the output does not
// exist.
ViewerTrace *trace_Create(int32_t inKind, int16_t inGraph, int32_t inFlags, const char *inName,
                          const char *inAlias, const char *inExpression);
// A new trace of logic signals; the caller fills in its signals.
ViewerTrace *viewer_NewLogicTrace(int32_t inKind, int16_t inGraph, const char *inName,
                                  int32_t inSourceKind);
// A new analog trace whose samples the caller writes (spectra, characteristic curves).
ViewerTrace *viewer_NewDataTrace(int32_t inKind, int16_t inGraph, const char *inName);
// Appends the trace to the kind's list; 0 for a null trace.
int16_t viewer_AppendTrace(int32_t inKind, ViewerTrace *ioTrace);
// The trace of that name or alias, or null.
ViewerTrace *viewer_FindTraceByName(int32_t inKind, const char *inName);
// Frees a trace that is in no list, with its stream and members.
void viewer_FreeTrace(ViewerTrace *ioTrace);
// Frees the traces of every list with their annotations (circuit release).
void viewer_FreeTraces();
