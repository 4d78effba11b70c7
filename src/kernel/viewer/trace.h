// The viewer's graphs and trace lists per result kind, as the formula code and the trace
// directives use them.
#pragma once

#include <cstdint>

class Formula;

constexpr int32_t TRACE_ANALOG = 0;
constexpr int32_t TRACE_LOGIC = 1;
constexpr int32_t TRACE_BUS = 2;
constexpr int32_t TRACE_VHDL = 3;
constexpr int32_t TRACE_FORMULA = 4;
constexpr int32_t TRACE_INTEGER = 5;
constexpr int32_t TRACE_REAL = 6;
constexpr int32_t kTraceResultKinds = 11;

// Radixes of bus traces.
enum T_TraceRadix : int16_t { RADIX_HEX = 1, RADIX_DEC = 2, RADIX_BIN = 3, RADIX_OCT = 4 };

// STANDIN: only the fields the formula code and the trace directives use; the viewer's trace
// records arrive with the viewer.
struct ViewerTrace {
    ViewerTrace *mNext;
    int32_t mTraceKind;
    Formula *mFormula; // formula traces
    const char *mName; // interned
    const char *mAlias;
    const char *mExpression;
    int16_t mGraph;
    int16_t mRadix;
    int32_t *mSignals; // logic signal indexes, most significant bit first
    int32_t mSignalCount;
};

// STANDIN: a graph holds only its y bounds until the viewer's graph records exist.
struct ViewerGraph {
    int16_t mAnalog;
    double mYmin;
    double mYmax;
};

// STANDIN: the trace list heads per result kind, until the viewer's result lists exist.
extern ViewerTrace *gTraceLists[kTraceResultKinds];

// A new graph appended to the kind (y range -1 to 3); its number, -1 when the array cannot
// grow. Creating graphs and traces marks the kind modified.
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
// Binds a new trace to a logic signal.
ViewerTrace *viewer_NewLogicTrace(int32_t inKind, int16_t inGraph, const char *inName,
                                  int32_t inType);
// Appends the trace to the kind's list; 0 for a null trace.
int16_t viewer_AppendTrace(int32_t inKind, ViewerTrace *ioTrace);
ViewerTrace *viewer_FindTraceByName(int32_t inKind, const char *inName);
// Frees a trace that is in no list.
void viewer_FreeTrace(ViewerTrace *ioTrace);
// Frees every graph and trace.
void viewer_FreeAll();
