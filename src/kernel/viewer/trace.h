// The viewer's trace lists, as far as the formula code walks them.
#pragma once

#include <cstdint>

class Formula;

constexpr int32_t TRACE_FORMULA = 4;
constexpr int32_t kTraceResultKinds = 11;

// STANDIN: only the fields the formula code reads; the viewer's trace records arrive with the
// viewer.
struct ViewerTrace {
    ViewerTrace *mNext;
    int32_t mTraceKind;
    Formula *mFormula; // formula traces
};

// STANDIN: the trace list heads per result kind, until the viewer's result lists exist.
extern ViewerTrace *gTraceLists[kTraceResultKinds];
