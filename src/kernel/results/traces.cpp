/*
 * Keeps, for each result kind, a linked list of traces and an array of graphs, and creates, finds,
 * counts, numbers, hides and frees them. A trace names its graph by index, so deleting a graph
 * also lowers the indices of the traces in later graphs. trace_Create binds a name to an output
 * item but leaves the trace in no list until viewer_AppendTrace puts it there. viewer_FreeTrace
 * undoes both: it unlinks the trace, tells the release observer and gives the item back. Hiding is
 * only a flag, so a hidden trace keeps its place, number and samples.
 */
#include "kernel/results/traces.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/preferences.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "korva/messages.h"

namespace {

// Output item kinds of the device functions, all voltages.
constexpr int32_t kModelFirstVoltageFunction = 15;
constexpr int32_t kModelLastVoltageFunction = 37;

bool modelValidKind(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds;
}

bool modelVisible(const ViewerTrace *inTrace) {
    return (inTrace->mFlags & TRACE_HIDDEN) == 0;
}

// The first trace of the kind's list the predicate picks, or null.
template <typename Predicate> ViewerTrace *modelFirst(int32_t inKind, Predicate inPicks) {
    // A kind out of range acts like an empty list, which spares the functions built on this their
    // own check. The predicate sees the traces in list order and none after the first hit;
    // predicates that count rely on that.
    if (!modelValidKind(inKind))
        return nullptr;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        if (inPicks(*trace))
            return trace;
    return nullptr;
}

// How many traces of the kind's list the predicate picks.
template <typename Predicate> int32_t modelCount(int32_t inKind, Predicate inPicks) {
    int32_t count = 0;
    // The predicate given here never picks a trace, so the search runs through the whole list
    // while it counts.
    modelFirst(inKind, [&](const ViewerTrace &inTrace) {
        count += inPicks(inTrace) ? 1 : 0;
        return false;
    });
    return count;
}

// A name buffer with room for "V(%s)" of a node name that may replace the name.
char *modelNameCopy(const char *inName, size_t inRoom) {
    // The room comes on top of the text and its terminator. "OUT" with a room of 3 gets 7 bytes,
    // just enough for "V(OUT)". The buffer comes from malloc and must be released with free.
    size_t size = strlen(inName) + inRoom + 1;
    auto *name = static_cast<char *>(malloc(size));
    if (name != nullptr)
        snprintf(name, size, "%s", inName);
    return name;
}

bool modelLetterIs(char inLetter, char inUpper) {
    return toupper(static_cast<unsigned char>(inLetter)) == inUpper;
}

// The component of a one-letter small-signal prefix; -1 for none.
int16_t modelComponentOf(char inLetter) {
    switch (toupper(static_cast<unsigned char>(inLetter))) {
    case 'M':
        return TRACE_MAGNITUDE;
    case 'R':
        return TRACE_REAL_PART;
    case 'I':
        return TRACE_IMAGINARY_PART;
    case 'P':
        return TRACE_PHASE;
    case 'Y':
        return TRACE_GROUP_DELAY;
    default:
        return -1;
    }
}

// Splits a small-signal name into its function prefix and the output name it reads; false for
// a prefix that names no component.
bool modelSmallSignalBinding(const char *inName, int16_t &outComponent, std::string &outOutput) {
    // The text before the first parenthesis is the prefix, and its length selects the rule.
    // "VDB(OUT)" gives decibels of "V(OUT)", "VP(OUT)" its phase, and "DB(V(OUT))" decibels of the
    // inner "V(OUT)".
    const char *open = strchr(inName, '(');
    std::string prefix = open != nullptr ? std::string(inName, open) : "";
    std::string inner = open != nullptr ? std::string(open + 1) : inName;
    // Only one closing parenthesis goes, the partner of the first opening one: "M(V(X))" leaves
    // "V(X)".
    if (open != nullptr && !inner.empty() && inner.back() == ')')
        inner.pop_back();
    auto output = [](const std::string &inLetters, const std::string &inInner) {
        return inLetters + "(" + inInner + ")";
    };
    // The whole name is the output unless a case below finds a function in the prefix.
    outOutput = inName;
    switch (prefix.size()) {
    // A name without a parenthesis has no function and is read as its real part.
    case 0:
        outComponent = TRACE_REAL_PART;
        return true;
    case 1:
        // A plain node voltage or device current is its magnitude; "I(V(X))" is an imaginary
        // part.
        if (modelLetterIs(prefix[0], 'V') ||
            (modelLetterIs(prefix[0], 'I') && inner.find('(') == std::string::npos)) {
            outComponent = TRACE_MAGNITUDE;
            return true;
        }
        outComponent = modelComponentOf(prefix[0]);
        outOutput = inner;
        return outComponent >= 0;
    case 2:
        // This test must come before the one for V and I: "IN" would otherwise be taken as a
        // current with the function letter N, which names no component.
        if (strcasecmp(prefix.c_str(), "IN") == 0) {
            outComponent = TRACE_REAL_PART;
            return true;
        }
        if (strcasecmp(prefix.c_str(), "DB") == 0) {
            outComponent = TRACE_DECIBELS;
            outOutput = inner;
            return true;
        }
        if (!modelLetterIs(prefix[0], 'V') && !modelLetterIs(prefix[0], 'I'))
            return false;
        outComponent = modelComponentOf(prefix[1]);
        outOutput = output(prefix.substr(0, 1), inner);
        return outComponent >= 0;
    case 3:
        if (!modelLetterIs(prefix[0], 'V') && !modelLetterIs(prefix[0], 'I'))
            return false;
        if (strcasecmp(prefix.c_str() + 1, "DB") == 0) {
            outComponent = TRACE_DECIBELS;
            outOutput = output(prefix.substr(0, 1), inner);
            return true;
        }
        outComponent = modelComponentOf(prefix[2]);
        outOutput = output(prefix.substr(0, 2), inner);
        return outComponent >= 0;
    // Four letters are accepted only as a two-letter quantity with "DB": "IDDB(M1)" gives decibels
    // of "ID(M1)".
    case 4:
        if ((!modelLetterIs(prefix[0], 'V') && !modelLetterIs(prefix[0], 'I')) ||
            strcasecmp(prefix.c_str() + 2, "DB") != 0)
            return false;
        outComponent = TRACE_DECIBELS;
        outOutput = output(prefix.substr(0, 2), inner);
        return true;
    default:
        return false;
    }
}

bool modelIsNoiseName(const char *inName) {
    for (int32_t i = 0; i < kOutputNoiseNames; i++)
        if (strcasecmp(output_GetNoiseName(i), inName) == 0)
            return true;
    return false;
}

// Binds the trace's output item by the caller's kind; null when the name binds none.
T_OutputItem *modelBind(ViewerTrace &ioTrace, int32_t inKind, int16_t inGeneric,
                        const char *inOutputName, const char *inFormula) {
    // The switch deals with what is special to a kind and may return early. After it, a formula
    // takes precedence over a generic item, and both over resolving the name.
    T_ResultLists *lists = &gResultLists;
    std::string output = ioTrace.mName;
    switch (inKind) {
    case kAnalysisAc:
        // The component is set from the trace's name even when a formula or the caller's output
        // name supplies the item. On failure it may be -1, but trace_Create then frees the trace.
        if (!modelSmallSignalBinding(ioTrace.mName, ioTrace.mComponent, output))
            return nullptr;
        break;
    case kAnalysisNoise:
        // A noise trace must be one of the known noise names, start with "IN(", or come with a
        // formula; any other name binds nothing.
        if (modelIsNoiseName(ioTrace.mName))
            return output_CreateNamedItem(lists, inKind, ioTrace.mName, 0);
        if (strncasecmp(ioTrace.mName, "IN(", 3) != 0 && inFormula == nullptr)
            return nullptr;
        break;
    case kAnalysisMath:
        return output_CreateNamedItem(lists, inKind, ioTrace.mName, 0);
    case kAnalysisFft: {
        const char *open = strchr(ioTrace.mName, '(');
        if (open == nullptr)
            return output_CreateNamedItem(lists, inKind, ioTrace.mName, 0);
        // Takes the text inside the outer parentheses, up to the first space. For "H(V(OUT))" the
        // rest is "V(OUT))", and cutting at its last parenthesis leaves "V(OUT)".
        std::string rest(open + 1, strcspn(open + 1, " "));
        size_t close = rest.rfind(')');
        if (close != std::string::npos)
            rest.erase(close);
        return output_CreateNamedItem(lists, inKind, rest.c_str(), 0);
    }
    default:
        break;
    }
    if (inOutputName != nullptr)
        output = inOutputName;
    if (inFormula != nullptr)
        return output_CreateFormulaItem(lists, inKind, ioTrace.mName, inFormula, 0);
    if (inGeneric)
        return output_CreateGenericItem(lists, output.c_str());
    return output_ResolveName(lists, inKind, nullptr, output.c_str(), 0);
}

// Unlinks the trace from the kind's list; false when it was in none.
bool modelUnlink(int32_t inKind, const ViewerTrace *inTrace) {
    // Walking the links instead of the traces lets the head of the list be removed like any other
    // entry.
    for (ViewerTrace **link = &gResultLists.mTraces[inKind]; *link != nullptr;
         link = &(*link)->mNext)
        if (*link == inTrace) {
            *link = inTrace->mNext;
            return true;
        }
    return false;
}

T_TraceReleaseObserver sTraceReleaseObserver = nullptr;

// The observer is called first, while the name, bus signals and output item are still there to be
// looked at. The struct itself is not freed here.
void trace_FreeContents(ViewerTrace *ioTrace) {
    if (sTraceReleaseObserver != nullptr)
        sTraceReleaseObserver(ioTrace);
    free(ioTrace->mName);
    ioTrace->mName = nullptr;
    free(ioTrace->mBusSignals);
    ioTrace->mBusSignals = nullptr;
    if (ioTrace->mOutput != nullptr)
        output_ReleaseItem(&gResultLists, ioTrace->mOutput);
    ioTrace->mOutput = nullptr;
}

} // namespace

// The struct starts zeroed, so fields not set here are 0 or null. The trace is in no list yet and
// belongs to the caller, who frees it with viewer_FreeTrace.
ViewerTrace *trace_Allocate(int32_t inKind, int16_t inGraph, const char *inName, int32_t inForm) {
    if (!modelValidKind(inKind) || inName == nullptr)
        return nullptr;
    auto *trace = static_cast<ViewerTrace *>(calloc(1, sizeof(ViewerTrace)));
    if (trace == nullptr)
        return nullptr;
    // The room of 3 is for the letter and the two parentheses of "V(%s)", should a node name of
    // the same length replace the name.
    trace->mName = modelNameCopy(inName, 3);
    if (trace->mName == nullptr) {
        free(trace);
        return nullptr;
    }
    trace->mKind = inKind;
    trace->mForm = inForm;
    trace->mGraph = inGraph;
    // The number is one above the greatest in the graph, found before this trace joins the list.
    trace->mNumber = viewer_NextTraceNumber(inKind, inGraph);
    // A trace starts with the Y range of its graph; without such a graph both limits stay 0.
    if (const ViewerGraph *graph = viewer_GetGraph(inKind, inGraph)) {
        trace->mYMin = graph->mYMin;
        trace->mYMax = graph->mYMax;
    }
    return trace;
}

ViewerTrace *trace_Create(int32_t inKind, int16_t inGraph, int16_t inGeneric, const char *inName,
                          const char *inOutputName, const char *inFormula) {
    if (!modelValidKind(inKind) || inName == nullptr)
        return nullptr;
    // A generic trace is stored as the generic kind, but the binding below still uses the caller's
    // kind, since that decides how the name is read.
    ViewerTrace *trace =
        trace_Allocate(inGeneric ? kTraceGenericKind : inKind, inGraph, inName, TRACE_ANALOG);
    if (trace == nullptr) {
        KORVA_TypedWarning(WARNING_MISC, "internal error (out of memory)\n");
        return nullptr;
    }
    size_t length = strlen(trace->mName);
    // The suffix has to go before the binding, or the name would not match an output. "V(OUT)&REF"
    // becomes "V(OUT)" with the reference flag set.
    if (length >= 4 && strcasecmp(trace->mName + length - 4, "&REF") == 0) {
        trace->mName[length - 4] = '\0';
        trace->mFlags |= TRACE_REFERENCE;
    }
    trace->mOutput = modelBind(*trace, inKind, inGeneric, inOutputName, inFormula);
    T_OutputItem *item = trace->mOutput;
    if (item == nullptr) {
        // Kind -1 skips the search for the trace in a list, as it has not been added to any.
        viewer_FreeTrace(-1, trace);
        return nullptr;
    }
    // A voltage of a single node takes the node's own text as its name. Small-signal names are
    // left alone because they carry the display function, and so are differences of two nodes.
    if ((inKind == kAnalysisDc || inKind == kAnalysisTransient) && item->mKind == OUTPUT_VOLTAGE &&
        item->mNodeB == 0) {
        char text[kTraceTextSize];
        output_GetNodeText(item->mNodeA, text, sizeof text);
        if (text[0] != '\0') {
            char *name = modelNameCopy(text, 0);
            // The old name is freed only once the copy exists, so the trace keeps a name when
            // memory runs out.
            if (name != nullptr) {
                free(trace->mName);
                trace->mName = name;
            }
        }
    }
    // The signal itself is marked as shown and as part of the VHDL dump, because the trace only
    // holds its index.
    if (item->mKind == OUTPUT_VHDL_SIGNAL)
        if (T_LogicSignal *signal = logic_GetSignal(item->mSignal))
            signal->mFlags |= kSignalShownHdl | kSignalInVhdlDump;
    return trace;
}

// The form and, for a bus, its width and signals must be set before the call, since they decide
// which signals are marked. The trace is not put in a list, and its name and samples are left
// alone.
void viewer_InitTrace(ViewerTrace *ioTrace, int32_t inKind, int16_t inGraph, int32_t inSignal,
                      int16_t inRecord) {
    ioTrace->mKind = inKind;
    ioTrace->mGraph = inGraph;
    ioTrace->mNumber = 1;
    ioTrace->mSignal = inSignal;
    ioTrace->mYMin = -1.0;
    ioTrace->mYMax = 3.0;
    ioTrace->mNext = nullptr;
    ioTrace->mFlags &= ~(TRACE_HIDDEN | TRACE_REFERENCE | TRACE_SELECTED | TRACE_MARKED_POINTS);
    // The signal is always marked as shown, but as recorded only when the caller asks. An index
    // without a signal is passed over.
    auto mark = [inRecord](int32_t inIndex, uint32_t inShown, uint32_t inRecorded) {
        if (T_LogicSignal *signal = logic_GetSignal(inIndex))
            signal->mFlags |= inShown | (inRecord ? inRecorded : 0);
    };
    if (ioTrace->mForm == TRACE_LOGIC)
        mark(inSignal, kSignalShownLogic, kSignalInHistory);
    else if (ioTrace->mForm == TRACE_BUS)
        for (int32_t i = 0; i < ioTrace->mBusWidth && ioTrace->mBusSignals != nullptr; i++)
            mark(ioTrace->mBusSignals[i], kSignalShownLogic, kSignalInHistory);
    else if (ioTrace->mForm >= TRACE_VHDL_LOGIC && ioTrace->mForm <= TRACE_VHDL_STRING)
        mark(inSignal, kSignalShownHdl, kSignalInVhdlDump);
}

// The list takes over the trace at its end, so list order is the order of adding. The trace must
// not be in a list already: clearing its link would cut off the traces behind it.
int16_t viewer_AppendTrace(int32_t inKind, ViewerTrace *ioTrace) {
    if (ioTrace == nullptr || !modelValidKind(inKind))
        return 0;
    ViewerTrace **link = &gResultLists.mTraces[inKind];
    while (*link != nullptr)
        link = &(*link)->mNext;
    *link = ioTrace;
    ioTrace->mNext = nullptr;
    gResultLists.mModified[inKind] = 1;
    return 1;
}

// The kind must be the one whose list holds the trace, or that list would keep a pointer to freed
// memory. A trace in no list may be passed with any kind; then the modified mark is not set.
void viewer_FreeTrace(int32_t inKind, ViewerTrace *ioTrace) {
    if (ioTrace == nullptr)
        return;
    stream_Destroy(&ioTrace->mSamples);
    if (modelValidKind(inKind) && modelUnlink(inKind, ioTrace))
        gResultLists.mModified[inKind] = 1;
    trace_FreeContents(ioTrace);
    free(ioTrace);
}

void viewer_DeleteTrace(int32_t inKind, ViewerTrace *ioTrace) {
    if (ioTrace == nullptr || !modelValidKind(inKind))
        return;
    // The graph and the count are read first, because the trace is gone by the time they decide
    // between deleting the graph and renumbering its traces.
    int16_t graph = ioTrace->mGraph;
    int32_t visible = viewer_CountVisibleTracesOfGraph(inKind, graph);
    // Annotations are matched by the trace's pointer, so they have to go before the trace does.
    cosmetic_DeleteMatching(inKind, ioTrace, -1);
    viewer_FreeTrace(inKind, ioTrace);
    if (visible == 1)
        viewer_DeleteGraph(inKind, graph);
    else
        viewer_RenumberTraces(inKind, graph);
}

// Each call of viewer_FreeTrace takes the head off the list, which is what ends the inner loop. It
// also sets the modified mark, so that mark is cleared last.
void viewer_FreeAllGraphs() {
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++) {
        cosmetic_DeleteMatching(kind, nullptr, -1);
        while (ViewerTrace *trace = gResultLists.mTraces[kind])
            viewer_FreeTrace(kind, trace);
        free(gResultLists.mGraphs[kind]);
        gResultLists.mGraphs[kind] = nullptr;
        // With the capacity back at 0, the next viewer_NewGraph has to allocate the array again.
        gResultLists.mGraphCapacity[kind] = 0;
        gResultLists.mGraphCount[kind] = 0;
        gResultLists.mModified[kind] = 0;
    }
}

void viewer_ResetKinds() {
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++) {
        gResultLists.mXStart[kind] = 0.0;
        gResultLists.mXEnd[kind] = 1.0;
        gResultLists.mLogX[kind] = 0;
        gResultLists.mModified[kind] = 0;
    }
}

// The flag is read each time a trace's stream is opened, for writing or for reading; streams
// already open are not changed here.
void viewer_ReadMemoryOption() {
    if (prefs_GetWaveformsInMemory(0))
        gResultLists.mFlags |= OUTPUT_STREAMS_IN_MEMORY;
    else
        gResultLists.mFlags &= ~OUTPUT_STREAMS_IN_MEMORY;
}

int16_t viewer_NewGraph(int32_t inKind, int16_t inAnalog) {
    if (!modelValidKind(inKind))
        return -1;
    T_ResultLists &lists = gResultLists;
    // The array grows while one slot is still free: with a capacity of 8, the eighth graph, added
    // at a count of 7, already makes it grow.
    if (lists.mGraphCount[inKind] + 1 >= lists.mGraphCapacity[inKind] &&
        !results_GrowGraphArray(&lists, inKind))
        return -1;
    ViewerGraph &graph = lists.mGraphs[inKind][lists.mGraphCount[inKind]];
    // The slot can still hold a graph deleted earlier, since viewer_DeleteGraph moves entries down
    // without clearing the last one. Its flags, rows and range are therefore set again.
    graph.mFlags &= ~(GRAPH_SELECTED | GRAPH_ANALOG | GRAPH_MARKED | GRAPH_SAVED_RANGE);
    if (inAnalog)
        graph.mFlags |= GRAPH_ANALOG;
    graph.mLabelRow = 0;
    graph.mLevelLow = 0;
    graph.mLevelMiddle = 0;
    graph.mLevelHigh = 0;
    graph.mTop = 0;
    graph.mBottom = 0;
    graph.mYMin = -1.0;
    graph.mYMax = 3.0;
    lists.mModified[inKind] = 1;
    return lists.mGraphCount[inKind]++;
}

int16_t viewer_DeleteGraph(int32_t inKind, int16_t inGraph) {
    if (viewer_GetGraph(inKind, inGraph) == nullptr)
        return 0;
    T_ResultLists &lists = gResultLists;
    ViewerTrace *trace = lists.mTraces[inKind];
    while (trace != nullptr) {
        // The next trace is read first, because this one may be freed in the loop body.
        ViewerTrace *next = trace->mNext;
        if (trace->mGraph == inGraph)
            viewer_FreeTrace(inKind, trace);
        else if (trace->mGraph > inGraph)
            trace->mGraph--;
        trace = next;
    }
    ViewerGraph *graphs = lists.mGraphs[inKind];
    // The ranges overlap, hence memmove. With 4 graphs and graph 1 deleted, 4 - 1 - 1 = 2 entries
    // move; for the last graph the size is 0.
    memmove(&graphs[inGraph], &graphs[inGraph + 1],
            static_cast<size_t>(lists.mGraphCount[inKind] - inGraph - 1) * sizeof(ViewerGraph));
    lists.mGraphCount[inKind]--;
    lists.mModified[inKind] = 1;
    // The annotations are told after the graphs have moved, but they get the number the deleted
    // graph had.
    cosmetic_GraphDeleted(inKind, inGraph);
    return 1;
}

// The pointer leads into the array and must not be kept while graphs are deleted: the same address
// then holds the graph that moved down.
ViewerGraph *viewer_GetGraph(int32_t inKind, int16_t inGraph) {
    if (!modelValidKind(inKind) || inGraph < 0 || inGraph >= gResultLists.mGraphCount[inKind])
        return nullptr;
    return &gResultLists.mGraphs[inKind][inGraph];
}

int16_t viewer_GetGraphCount(int32_t inKind) {
    return modelValidKind(inKind) ? gResultLists.mGraphCount[inKind] : int16_t{0};
}

int16_t viewer_CountSelectedGraphs(int32_t inKind) {
    int16_t count = 0;
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++)
        if (gResultLists.mGraphs[inKind][g].mFlags & GRAPH_SELECTED)
            count++;
    return count;
}

// Both border rows belong to the graph, and on a row shared by two the lower number wins. A row
// between graphs gives -1.
int16_t viewer_GraphAtY(int32_t inKind, int32_t inY) {
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++) {
        const ViewerGraph &graph = gResultLists.mGraphs[inKind][g];
        if (graph.mTop <= inY && inY <= graph.mBottom)
            return g;
    }
    return -1;
}

// The scale and offset are left as they were when no graph lies at that row, so the caller must
// test the result first.
int16_t viewer_FindGraphAtY(int32_t inKind, int32_t inY, double *outScale, double *outOffset) {
    int16_t found = viewer_GraphAtY(inKind, inY);
    if (found >= 0) {
        const ViewerGraph &graph = gResultLists.mGraphs[inKind][found];
        if (outScale != nullptr)
            *outScale = graph.mYScale;
        if (outOffset != nullptr)
            *outOffset = graph.mYOffset;
    }
    return found;
}

// The last graph is the one whose bottom lies lowest on the screen, not the one with the highest
// number. Its number, scale and offset are given even when the row is not below it; without graphs
// the number is -1 and the result 0.
int16_t viewer_IsBelowLastGraph(int32_t inY, int16_t *outGraph, double *outScale, double *outOffset,
                                int32_t inKind) {
    int16_t last = -1;
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++)
        if (last < 0 ||
            gResultLists.mGraphs[inKind][g].mBottom > gResultLists.mGraphs[inKind][last].mBottom)
            last = g;
    if (outGraph != nullptr)
        *outGraph = last;
    if (last < 0)
        return 0;
    const ViewerGraph &graph = gResultLists.mGraphs[inKind][last];
    if (outScale != nullptr)
        *outScale = graph.mYScale;
    if (outOffset != nullptr)
        *outOffset = graph.mYOffset;
    return inY > graph.mBottom ? 1 : 0;
}

// A graph that does not exist gives a rectangle of the plot area's width with top and bottom at 0.
void viewer_GetGraphRect(const ViewerWindowContext *inContext, int16_t inGraph, T_Rect *outRect) {
    const ViewerGraph *graph = viewer_GetGraph(inContext->mKind, inGraph);
    outRect->mLeft = inContext->mAreaLeft;
    outRect->mRight = inContext->mAreaRight;
    outRect->mTop = graph != nullptr ? graph->mTop : 0;
    outRect->mBottom = graph != nullptr ? graph->mBottom : 0;
}

// The first visible trace speaks for the whole graph; hidden traces and those after it are not
// looked at.
int16_t viewer_GraphHasOutput(int32_t inKind, int16_t inGraph) {
    const ViewerTrace *trace = viewer_GetVisibleTraceOfGraph(inKind, inGraph, 0);
    return trace != nullptr && trace->mOutput != nullptr ? 1 : 0;
}

int16_t viewer_GraphIsAnalog(int32_t inKind, int16_t inGraph) {
    return viewer_GraphHasOutput(inKind, inGraph) == 1 ? 1 : 0;
}

// The exact opposite of viewer_GraphIsAnalog, so a graph with no visible trace counts as logic.
// The analog flag set by viewer_NewGraph is not consulted.
int16_t viewer_GraphIsLogic(int32_t inKind, int16_t inGraph) {
    return viewer_GraphHasOutput(inKind, inGraph) == 0 ? 1 : 0;
}

// A unit is given only when all visible traces share it: volts beside amperes give an empty text,
// as does a graph without visible traces.
const char *viewer_GetGraphUnit(int16_t inGraph, int32_t inKind) {
    const char *unit = nullptr;
    for (int32_t n = 0;; n++) {
        ViewerTrace *trace = viewer_GetVisibleTraceOfGraph(inKind, inGraph, n);
        if (trace == nullptr)
            return unit != nullptr ? unit : "";
        const char *own = trace_GetUnit(trace);
        if (unit != nullptr && strcmp(unit, own) != 0)
            return "";
        unit = own;
    }
}

int16_t viewer_IsModified(int32_t inKind) {
    return modelValidKind(inKind) ? gResultLists.mModified[inKind] : int16_t{0};
}

void viewer_SetModified(int32_t inKind, int16_t inModified) {
    if (modelValidKind(inKind))
        gResultLists.mModified[inKind] = inModified;
}

// Names are compared without regard to case, whereas viewer_FindTraceByAlias needs an exact match.
ViewerTrace *viewer_FindTrace(int32_t inKind, const char *inName) {
    return inName == nullptr ? nullptr : modelFirst(inKind, [&](const ViewerTrace &inTrace) {
        return inTrace.mName != nullptr && strcasecmp(inTrace.mName, inName) == 0;
    });
}

ViewerTrace *viewer_FindTraceByAlias(int32_t inKind, const char *inAlias) {
    return inAlias == nullptr ? nullptr : modelFirst(inKind, [&](const ViewerTrace &inTrace) {
        return strcmp(inTrace.mAlias, inAlias) == 0;
    });
}

ViewerTrace *viewer_GetSelectedTrace(int32_t inKind) {
    return modelFirst(
        inKind, [](const ViewerTrace &inTrace) { return (inTrace.mFlags & TRACE_SELECTED) != 0; });
}

int16_t viewer_CountSelectedTraces(int32_t inKind) {
    return static_cast<int16_t>(modelCount(
        inKind, [](const ViewerTrace &inTrace) { return (inTrace.mFlags & TRACE_SELECTED) != 0; }));
}

ViewerTrace *viewer_FirstTraceOfGraph(int32_t inKind, int16_t inGraph) {
    return modelFirst(inKind,
                      [&](const ViewerTrace &inTrace) { return inTrace.mGraph == inGraph; });
}

ViewerTrace *viewer_GetVisibleTraceOfGraph(int32_t inKind, int16_t inGraph, int32_t inN) {
    return modelFirst(inKind, [&](const ViewerTrace &inTrace) {
        // The countdown comes last in the condition, so only visible traces of this graph use it
        // up. With inN at 2, two such traces are passed over and the third is returned.
        return inTrace.mGraph == inGraph && modelVisible(&inTrace) && inN-- == 0;
    });
}

int32_t viewer_CountTracesOfGraph(int32_t inKind, int16_t inGraph) {
    return modelCount(inKind,
                      [&](const ViewerTrace &inTrace) { return inTrace.mGraph == inGraph; });
}

int32_t viewer_CountVisibleTracesOfGraph(int32_t inKind, int16_t inGraph) {
    return modelCount(inKind, [&](const ViewerTrace &inTrace) {
        return inTrace.mGraph == inGraph && modelVisible(&inTrace);
    });
}

// The position starts at 0 and counts visible traces only. The match is by exact name within the
// same graph, not by pointer, so of two visible traces with one name the first gives the position.
int32_t viewer_TracePositionInGraph(int32_t inKind, const ViewerTrace *inTrace) {
    if (!modelValidKind(inKind) || inTrace == nullptr || inTrace->mName == nullptr)
        return -1;
    int32_t position = 0;
    for (const ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if (trace->mGraph != inTrace->mGraph || !modelVisible(trace))
            continue;
        if (trace->mName != nullptr && strcmp(trace->mName, inTrace->mName) == 0)
            return position;
        position++;
    }
    return -1;
}

// Taking the greatest number and not the count avoids a duplicate after a deletion: numbers 1 and
// 3 give 4. An empty graph or a bad kind gives 1.
int16_t viewer_NextTraceNumber(int32_t inKind, int16_t inGraph) {
    int16_t greatest = 0;
    if (modelValidKind(inKind))
        for (const ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
             trace = trace->mNext)
            if (trace->mGraph == inGraph && trace->mNumber > greatest)
                greatest = trace->mNumber;
    return static_cast<int16_t>(greatest + 1);
}

// Closes the gaps by numbering from 1 in list order, hidden traces included.
void viewer_RenumberTraces(int32_t inKind, int16_t inGraph) {
    int16_t number = 1;
    if (modelValidKind(inKind))
        for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
             trace = trace->mNext)
            if (trace->mGraph == inGraph)
                trace->mNumber = number++;
}

// Only works out the new number; nothing is moved. Moving graph 1 to 3 turns 1 into 3, 2 into 1
// and 3 into 2, while 0 and 4 stay. Moving 3 to 1 turns 1 into 2 and 2 into 3.
int16_t viewer_MovedGraphNumber(int16_t inGraph, int16_t inFrom, int16_t inTo) {
    if (inGraph == inFrom)
        return inTo;
    if (inFrom < inTo && inGraph > inFrom && inGraph <= inTo)
        return static_cast<int16_t>(inGraph - 1);
    if (inTo < inFrom && inGraph >= inTo && inGraph < inFrom)
        return static_cast<int16_t>(inGraph + 1);
    return inGraph;
}

// The unit is worked out once and kept on the trace. Code that later changes the component or the
// item must set mUnit back to null, or the old unit stays.
const char *trace_GetUnit(ViewerTrace *ioTrace) {
    if (ioTrace->mUnit != nullptr)
        return ioTrace->mUnit;
    const T_OutputItem *item = ioTrace->mOutput;
    const char *unit = "";
    // The display function is tested before the quantity, since the phase of a voltage is in
    // degrees and not in volts.
    if (ioTrace->mComponent == TRACE_DECIBELS)
        unit = "dB";
    else if (ioTrace->mComponent == TRACE_PHASE)
        unit = "Deg";
    else if (ioTrace->mComponent == TRACE_GROUP_DELAY)
        unit = "s";
    // STANDIN: the quantities and terminal nodes of analog-mixed-signal units show "V" until
    // the units declared for them are kept.
    else if (item != nullptr && item->mKind == OUTPUT_VOLTAGE)
        unit = "V";
    else if (item != nullptr && output_IsCurrentKind(item->mKind))
        unit = "A";
    else if (item != nullptr && item->mKind >= kModelFirstVoltageFunction &&
             item->mKind <= kModelLastVoltageFunction)
        unit = "V";
    else if (ioTrace->mName != nullptr &&
             (strncmp(ioTrace->mName, "H(", 2) == 0 || strncmp(ioTrace->mName, "P(", 2) == 0))
        unit = "%";
    ioTrace->mUnit = unit;
    return unit;
}

// The flags of the whole list are rewritten, so earlier hiding is lost. With a null trace every
// trace of the kind ends up hidden.
void viewer_ShowOnlyTrace(int32_t inKind, const ViewerTrace *inTrace) {
    if (!modelValidKind(inKind))
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        if (trace == inTrace)
            trace->mFlags &= ~TRACE_HIDDEN;
        else
            trace->mFlags |= TRACE_HIDDEN;
}

// The kept trace stays visible whatever its graph. With a negative graph it is the only one left.
void viewer_ShowOnlyGraph(int32_t inKind, int16_t inGraph, const ViewerTrace *inKeep) {
    if (!modelValidKind(inKind))
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        if (trace == inKeep || (inGraph >= 0 && trace->mGraph == inGraph))
            trace->mFlags &= ~TRACE_HIDDEN;
        else
            trace->mFlags |= TRACE_HIDDEN;
}

void viewer_ShowAllTraces(int32_t inKind) {
    if (!modelValidKind(inKind))
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        trace->mFlags &= ~TRACE_HIDDEN;
}

// A trace given by the caller is shifted alone, even when hidden, and the graph is then ignored.
// Otherwise the visible traces of the graph move, or those of all graphs when it is negative.
void viewer_ShiftTraceRows(int32_t inKind, int16_t inGraph, ViewerTrace *ioTrace, int32_t inDy) {
    if (ioTrace != nullptr) {
        ioTrace->mLastY += inDy;
        return;
    }
    if (!modelValidKind(inKind))
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        if (modelVisible(trace) && (inGraph < 0 || trace->mGraph == inGraph))
            trace->mLastY += inDy;
}

ViewerWindowContext *viewer_NewWindowContext() {
    auto *context = static_cast<ViewerWindowContext *>(calloc(1, sizeof(ViewerWindowContext)));
    if (context != nullptr) {
        // Zero is a valid graph number, so "no single graph" has to be set explicitly after the
        // zeroed allocation.
        context->mSingleGraph = -1;
        context->mCommand = 427;
        context->mJumpForwards = 1;
    }
    return context;
}

void viewer_FreeWindowContext(ViewerWindowContext *ioContext) {
    if (ioContext == nullptr)
        return;
    // A window that shows a single graph has the other traces hidden, and those flags live in the
    // shared lists. They are cleared here because they would outlast the window.
    if (ioContext->mSingleGraph != -1) {
        ioContext->mSingleGraph = -1;
        viewer_ShowAllTraces(ioContext->mKind);
    }
    free(ioContext);
}

namespace {
constexpr size_t kModelStreamBuffer = 8192;
} // namespace

// Leaves the stream at its first sample in either case. The caller must hand the returned state to
// viewer_RestoreSamples when done, so that the stream ends up open or closed as it was.
int16_t viewer_OpenSamplesForReading(ViewerTrace *ioTrace, int16_t *outWasOpen) {
    // A closed stream in memory still holds its samples but reads nothing until reopened.
    *outWasOpen = stream_IsOpen(&ioTrace->mSamples) && stream_Tell(&ioTrace->mSamples) >= 0 ? 1 : 0;
    if (*outWasOpen) {
        stream_Rewind(&ioTrace->mSamples);
        return 1;
    }
    if (stream_Open(&ioTrace->mSamples, "rb",
                    (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0) == 0)
        return 0;
    // The buffer is set right after opening, because stdio allows that only before the first read.
    stream_SetBuffer(&ioTrace->mSamples, nullptr, _IOFBF, kModelStreamBuffer);
    return 1;
}

void viewer_RestoreSamples(ViewerTrace *ioTrace, int16_t inWasOpen) {
    // A stream found open goes back to its end, so that samples written later are appended and do
    // not overwrite the first ones.
    if (inWasOpen)
        stream_Seek(&ioTrace->mSamples, 0, 2);
    else
        stream_Close(&ioTrace->mSamples);
}

// There is room for one observer: a new one replaces the old, and null turns the calls off.
void traces_SetReleaseObserver(T_TraceReleaseObserver inObserver) {
    sTraceReleaseObserver = inObserver;
}

void viewer_RegisterCircuitTables() {
    circuit_RegisterTables(nullptr, viewer_FreeAllGraphs);
}
