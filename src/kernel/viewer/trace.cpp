// STANDIN: the graphs and traces of the viewer as the trace directives fill them, until the
// viewer's data model exists.
#include "kernel/viewer/trace.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/results/output.h"

// Heads of singly linked lists indexed by result kind. Static storage starts them as null, so an
// untouched kind is an empty list.
ViewerTrace *gTraceLists[kTraceResultKinds];

namespace {

constexpr int16_t kMaxGraphs = 256;

// The first mCount entries of mGraphs are in use without gaps. An entry's index is the graph
// number that traces keep in mGraph, so moving entries means renumbering traces too.
struct T_GraphList {
    ViewerGraph mGraphs[kMaxGraphs];
    int16_t mCount;
    int16_t mModified;
};

T_GraphList sGraphs[kTraceResultKinds];

bool validKind(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds;
}

ViewerTrace *newTrace(int16_t inGraph, const char *inName, int32_t inType) {
    // Zeroed memory leaves the link, the alias and other unset fields null, so callers fill in
    // only what their kind of trace needs.
    auto *trace = static_cast<ViewerTrace *>(calloc(1, sizeof(ViewerTrace)));
    if (trace == nullptr)
        return nullptr;
    trace->mTraceKind = inType;
    trace->mGraph = inGraph;
    trace->mName = KORVA_HashString(gCircuit.mNetlistCaseWords, nullptr, "%s", inName);
    return trace;
}

} // namespace

int16_t viewer_NewGraph(int32_t inKind, int16_t inAnalog) {
    if (!validKind(inKind) || sGraphs[inKind].mCount >= kMaxGraphs)
        return -1;
    T_GraphList &list = sGraphs[inKind];
    list.mGraphs[list.mCount] = {inAnalog, -1.0, 3.0};
    list.mModified = 1;
    // Gives the count before the increment, which is the new graph's index: 0 for the first, 3
    // when three existed.
    return list.mCount++;
}

// Closes the gap in the array, then brings the kind's traces into line with it. With graphs 0 to
// 3, deleting 1 frees the traces of 1, and those of 2 and 3 become traces of 1 and 2.
void viewer_DeleteGraph(int32_t inKind, int16_t inGraph) {
    if (!validKind(inKind) || inGraph < 0 || inGraph >= sGraphs[inKind].mCount)
        return;
    T_GraphList &list = sGraphs[inKind];
    // The ranges overlap, hence memmove. The size uses the count before it is lowered, and is zero
    // for the last graph.
    memmove(&list.mGraphs[inGraph], &list.mGraphs[inGraph + 1],
            static_cast<size_t>(list.mCount - inGraph - 1) * sizeof(ViewerGraph));
    list.mCount--;
    // Holds the address of the pointer leading to the current trace, so removing the head needs no
    // separate case.
    ViewerTrace **link = &gTraceLists[inKind];
    while (*link != nullptr) {
        ViewerTrace *trace = *link;
        if (trace->mGraph == inGraph) {
            *link = trace->mNext;
            viewer_FreeTrace(trace);
            // The link already leads to the following trace, so advancing here would skip one.
            continue;
        }
        if (trace->mGraph > inGraph)
            trace->mGraph--;
        link = &trace->mNext;
    }
}

ViewerGraph *viewer_GetGraph(int32_t inKind, int16_t inGraph) {
    if (!validKind(inKind) || inGraph < 0 || inGraph >= sGraphs[inKind].mCount)
        return nullptr;
    // Points into the array itself: after viewer_DeleteGraph moves entries down, a kept pointer
    // may show a different graph.
    return &sGraphs[inKind].mGraphs[inGraph];
}

int16_t viewer_GetGraphCount(int32_t inKind) {
    return validKind(inKind) ? sGraphs[inKind].mCount : 0;
}

int16_t viewer_IsModified(int32_t inKind) {
    return validKind(inKind) ? sGraphs[inKind].mModified : 0;
}

void viewer_SetModified(int32_t inKind, int16_t inModified) {
    if (validKind(inKind))
        sGraphs[inKind].mModified = inModified;
}

ViewerTrace *trace_Create(int32_t inKind, int16_t inGraph, int32_t, const char *inName,
                          const char *inAlias, const char *inExpression) {
    if (!validKind(inKind))
        return nullptr;
    // Only a plain output name must resolve; with an expression the name is just a label and is
    // not looked up.
    if (inExpression == nullptr &&
        output_ResolveName(&gOutputTable, inKind, nullptr, inName, 1) == nullptr)
        return nullptr;
    ViewerTrace *trace =
        newTrace(inGraph, inName, inExpression != nullptr ? TRACE_FORMULA : TRACE_ANALOG);
    if (trace != nullptr) {
        // Only the pointer is kept, so the alias text must outlive the trace.
        trace->mAlias = inAlias;
        if (inExpression != nullptr)
            trace->mExpression =
                KORVA_HashString(gCircuit.mNetlistCaseWords, nullptr, "%s", inExpression);
        sGraphs[inKind].mModified = 1;
    }
    return trace;
}

ViewerTrace *viewer_NewLogicTrace(int32_t inKind, int16_t inGraph, const char *inName,
                                  int32_t inType) {
    if (!validKind(inKind))
        return nullptr;
    ViewerTrace *trace = newTrace(inGraph, inName, inType);
    if (trace != nullptr)
        sGraphs[inKind].mModified = 1;
    return trace;
}

// Walks to the end, so list order is the order of appending. The trace must not be in a list yet,
// because its mNext is overwritten.
int16_t viewer_AppendTrace(int32_t inKind, ViewerTrace *ioTrace) {
    if (ioTrace == nullptr || !validKind(inKind))
        return 0;
    ViewerTrace **link = &gTraceLists[inKind];
    while (*link != nullptr)
        link = &(*link)->mNext;
    *link = ioTrace;
    ioTrace->mNext = nullptr;
    sGraphs[inKind].mModified = 1;
    return 1;
}

ViewerTrace *viewer_FindTraceByName(int32_t inKind, const char *inName) {
    if (!validKind(inKind) || inName == nullptr)
        return nullptr;
    for (ViewerTrace *trace = gTraceLists[inKind]; trace != nullptr; trace = trace->mNext)
        if ((trace->mName != nullptr && strcasecmp(trace->mName, inName) == 0) ||
            (trace->mAlias != nullptr && strcasecmp(trace->mAlias, inName) == 0))
            return trace;
    return nullptr;
}

void viewer_FreeTrace(ViewerTrace *ioTrace) {
    if (ioTrace == nullptr)
        return;
    free(ioTrace->mSignals);
    free(ioTrace);
}

void viewer_FreeAll() {
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++) {
        while (ViewerTrace *trace = gTraceLists[kind]) {
            // The head moves on before the trace is freed, since mNext cannot be read afterwards.
            gTraceLists[kind] = trace->mNext;
            viewer_FreeTrace(trace);
        }
        sGraphs[kind] = {};
    }
}
