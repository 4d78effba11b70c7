/*
 * Keeps the graphs and traces of each result kind in gResultLists: graphs in a counted array,
 * traces in a linked list whose members name their graph by its index. A trace is built unlinked
 * by trace_Create or viewer_NewLogicTrace and belongs to the caller until viewer_AppendTrace puts
 * it in the list. Deleting a graph shifts the later ones down and renumbers the traces to match. A
 * kind is range-checked before it indexes a table, and creating or appending sets that kind's
 * modified mark.
 */
#include "kernel/viewer/model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/results/output.h"
#include "kernel/solver/runstate.h"
#include "kernel/viewer/cosmetic.h"

namespace {

// Accepts 0 to 10, the indexes of the per-kind tables.
bool traceValidKind(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds;
}

// The record starts zeroed, so it has no output, no alias and a null mBusSignals, which
// viewer_FreeTrace can pass to free. inName must not be null. If the name cannot be allocated, the
// record is released too and null is returned.
ViewerTrace *newTrace(int32_t inKind, int16_t inGraph, const char *inName, int32_t inForm) {
    auto *trace = static_cast<ViewerTrace *>(calloc(1, sizeof(ViewerTrace)));
    if (trace == nullptr)
        return nullptr;
    // Room for "V(%s)" of a node name that may replace the name.
    size_t size = strlen(inName) + 4;
    // Three characters for the V, the brackets and one byte for the terminator: "out" takes 3 + 4
    // = 7 bytes.
    trace->mName = static_cast<char *>(malloc(size));
    if (trace->mName == nullptr) {
        free(trace);
        return nullptr;
    }
    snprintf(trace->mName, size, "%s", inName);
    trace->mKind = inKind;
    trace->mForm = inForm;
    trace->mGraph = inGraph;
    return trace;
}

} // namespace

// STANDIN: the graph and trace services of the viewer, on the graph arrays of the result
// lists, until the viewer exists.
int16_t viewer_NewGraph(int32_t inKind, int16_t inAnalog) {
    if (!traceValidKind(inKind))
        return -1;
    T_ResultLists &table = gResultLists;
    if (table.mGraphCount[inKind] >= table.mGraphCapacity[inKind] &&
        !results_GrowGraphArray(&table, inKind))
        return -1;
    // Graph numbers are int16_t, so the count stops at 32767 and the highest index is 32766.
    if (table.mGraphCount[inKind] >= INT16_MAX)
        return -1;
    ViewerGraph &graph = table.mGraphs[inKind][table.mGraphCount[inKind]];
    graph = {};
    graph.mFlags = inAnalog ? GRAPH_ANALOG : 0;
    graph.mYMin = -1.0;
    graph.mYMax = 3.0;
    gResultLists.mModified[inKind] = 1;
    // The old count is the new graph's index: with two graphs present this returns 2 and leaves a
    // count of 3.
    return static_cast<int16_t>(table.mGraphCount[inKind]++);
}

void viewer_DeleteGraph(int32_t inKind, int16_t inGraph) {
    if (viewer_GetGraph(inKind, inGraph) == nullptr)
        return;
    T_ResultLists &table = gResultLists;
    ViewerGraph *graphs = table.mGraphs[inKind];
    // With five graphs, deleting graph 1 moves 5 - 1 - 1 = 3 records down; deleting the last one
    // moves none.
    memmove(&graphs[inGraph], &graphs[inGraph + 1],
            static_cast<size_t>(table.mGraphCount[inKind] - inGraph - 1) * sizeof(ViewerGraph));
    table.mGraphCount[inKind]--;
    cosmetic_GraphDeleted(inKind, inGraph);
    ViewerTrace **link = &gResultLists.mTraces[inKind];
    // link points at the pointer that leads to the current trace, so the list head needs no
    // special case. After a removal it stays put, because it already leads to the next trace.
    while (*link != nullptr) {
        ViewerTrace *trace = *link;
        if (trace->mGraph == inGraph) {
            *link = trace->mNext;
            viewer_FreeTrace(trace);
            continue;
        }
        // Keeps the trace on the graph it belonged to: when graph 1 goes, a trace of graph 3 now
        // finds it at 2.
        if (trace->mGraph > inGraph)
            trace->mGraph--;
        link = &trace->mNext;
    }
}

ViewerGraph *viewer_GetGraph(int32_t inKind, int16_t inGraph) {
    if (!traceValidKind(inKind) || inGraph < 0 || inGraph >= gResultLists.mGraphCount[inKind])
        return nullptr;
    // The pointer goes into the array itself, so after viewer_DeleteGraph it may show a different
    // graph; fetch it again.
    return &gResultLists.mGraphs[inKind][inGraph];
}

int16_t viewer_GetGraphCount(int32_t inKind) {
    return traceValidKind(inKind) ? static_cast<int16_t>(gResultLists.mGraphCount[inKind]) : 0;
}

int16_t viewer_IsModified(int32_t inKind) {
    return traceValidKind(inKind) ? gResultLists.mModified[inKind] : 0;
}

void viewer_SetModified(int32_t inKind, int16_t inModified) {
    if (traceValidKind(inKind))
        gResultLists.mModified[inKind] = inModified;
}

ViewerTrace *trace_Create(int32_t inKind, int16_t inGraph, int32_t, const char *inName,
                          const char *inAlias, const char *inExpression) {
    if (!traceValidKind(inKind))
        return nullptr;
    // A math trace names a parameter, which need not exist: the math analysis looks it up.
    if (inKind == kAnalysisMath && inExpression == nullptr) {
        ViewerTrace *trace = newTrace(inKind, inGraph, inName, TRACE_ANALOG);
        if (trace != nullptr)
            gResultLists.mModified[inKind] = 1;
        return trace;
    }
    // The output is looked up before the trace is allocated, so an unknown name returns null with
    // nothing to release.
    T_OutputItem *item = nullptr;
    if (inExpression != nullptr)
        item = output_CreateFormulaItem(&gResultLists, inKind, inName, inExpression, 0);
    else if (inKind == kTraceGenericKind)
        item = output_CreateGenericItem(&gResultLists, inName);
    else
        item = output_ResolveName(&gResultLists, inKind, nullptr, inName, 0);
    if (item == nullptr)
        return nullptr;
    ViewerTrace *trace = newTrace(inKind, inGraph, inName, TRACE_ANALOG);
    if (trace != nullptr) {
        // The trace refers to the item without owning it: viewer_FreeTrace leaves mOutput alone.
        trace->mOutput = item;
        if (inAlias != nullptr)
            snprintf(trace->mAlias, sizeof trace->mAlias, "%s", inAlias);
        gResultLists.mModified[inKind] = 1;
    }
    return trace;
}

ViewerTrace *viewer_NewLogicTrace(int32_t inKind, int16_t inGraph, const char *inName,
                                  int32_t inForm) {
    if (!traceValidKind(inKind))
        return nullptr;
    ViewerTrace *trace = newTrace(inKind, inGraph, inName, inForm);
    if (trace != nullptr)
        gResultLists.mModified[inKind] = 1;
    return trace;
}

ViewerTrace *viewer_NewDataTrace(int32_t inKind, int16_t inGraph, const char *inName) {
    return viewer_NewLogicTrace(inKind, inGraph, inName, TRACE_ANALOG);
}

int16_t viewer_AppendTrace(int32_t inKind, ViewerTrace *ioTrace) {
    if (ioTrace == nullptr || !traceValidKind(inKind))
        return 0;
    ViewerTrace **link = &gResultLists.mTraces[inKind];
    // Walks to the end, so the list keeps the order of appending. The trace must not be in a list
    // already, since its mNext is overwritten and those after it would be cut off.
    while (*link != nullptr)
        link = &(*link)->mNext;
    *link = ioTrace;
    ioTrace->mNext = nullptr;
    gResultLists.mModified[inKind] = 1;
    return 1;
}

ViewerTrace *viewer_FindTraceByName(int32_t inKind, const char *inName) {
    if (!traceValidKind(inKind) || inName == nullptr)
        return nullptr;
    // Case is ignored, and the first trace in list order wins when several match by name or alias.
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        if ((trace->mName != nullptr && strcasecmp(trace->mName, inName) == 0) ||
            strcasecmp(trace->mAlias, inName) == 0)
            return trace;
    return nullptr;
}

void viewer_FreeTrace(ViewerTrace *ioTrace) {
    if (ioTrace == nullptr)
        return;
    stream_Destroy(&ioTrace->mSamples);
    free(ioTrace->mBusSignals);
    free(ioTrace->mName);
    free(ioTrace);
}

void viewer_FreeTraces() {
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++) {
        while (ViewerTrace *trace = gResultLists.mTraces[kind]) {
            // The head moves on before the trace is freed, because its mNext is gone afterwards.
            gResultLists.mTraces[kind] = trace->mNext;
            viewer_FreeTrace(trace);
        }
        cosmetic_DeleteMatching(kind, nullptr, -1);
        gResultLists.mModified[kind] = 0;
    }
}
