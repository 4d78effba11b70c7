/*
 * Carries out the numbered graph commands of a viewer window, either at once or from a mouse press
 * in its graphs. viewer_RunGraphCommand stores the number in the window's context and enters
 * viewer_GraphCommand without a point; a press enters it with one and may first select an
 * annotation, graph or trace. viewer_GraphCommand then switches on the number, mostly to a helper
 * that works on the selected traces or graphs of the window's kind. The helpers share the trace
 * lists and full x ranges in gResultLists and the displayed range in the context, so they change
 * flags and ranges first and redraw afterwards. The context is obtained once per command and
 * released after the last drawing, so helpers must not keep it.
 */
#include "kernel/viewer/graphcmd.h"
#include "kernel/core/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/sweep.h"
#include "kernel/results/annotations.h"
#include "kernel/results/fft.h"
#include "kernel/results/output.h"
#include "kernel/results/reference.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/directives.h"
#include "kernel/viewer/eyejump.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/magnetize.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "kernel/viewer/select.h"
#include "korva/analyses.h"
#include "korva/circuit.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// What each helper gets of the running command. It lives on the stack of viewer_GraphCommand and
// owns nothing. The kind has been checked there to lie above 0 and below kTraceResultKinds, so
// helpers index the gResultLists arrays with it unchecked.
struct T_GraphCommand {
    void *mWindow;
    ViewerWindowContext *mContext;
    int32_t mKind;
};

// A graph of -1 redraws all graphs, which is needed whenever the x range or the number of graphs
// has changed.
void commandRedraw(const T_GraphCommand &inRun, int32_t inGraph) {
    viewer_RedrawWindow(inRun.mWindow, inRun.mContext, inGraph);
}

// Commands that redraw with the cursor line gone: it is switched off first.
void commandCursorOff(const T_GraphCommand &inRun) {
    viewer_SetCursorLine(inRun.mContext, 0, 0);
    inRun.mContext->mCursorShown = 0;
}

// The indices come out in ascending order; commandDelete relies on this when it walks them
// backwards.
std::vector<int16_t> commandSelectedGraphs(int32_t inKind) {
    std::vector<int16_t> graphs;
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++)
        if ((viewer_GetGraph(inKind, g)->mFlags & GRAPH_SELECTED) != 0)
            graphs.push_back(g);
    return graphs;
}

// The pointers are collected before anything is changed, so a caller can delete traces without
// walking a list that changes under it. They may go stale meanwhile, which is what commandListed
// is for.
std::vector<ViewerTrace *> commandSelectedTraces(int32_t inKind) {
    std::vector<ViewerTrace *> traces;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        if ((trace->mFlags & TRACE_SELECTED) != 0)
            traces.push_back(trace);
    return traces;
}

// Compares addresses only and does not read through inTrace, so it can be asked about a trace that
// has already been deleted.
bool commandListed(int32_t inKind, const ViewerTrace *inTrace) {
    for (const ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext)
        if (trace == inTrace)
            return true;
    return false;
}

// Deletes one level per call: the selected traces if there are any, else the selected graphs, else
// the selected annotations. A selected graph therefore survives a call that finds selected traces,
// unless it goes with its last trace.
void commandDelete(const T_GraphCommand &inRun) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    std::vector<ViewerTrace *> traces = commandSelectedTraces(kind);
    if (!traces.empty()) {
        std::vector<int16_t> redraw;
        for (ViewerTrace *trace : traces) {
            // A graph that went with its last shown trace took its hidden ones along.
            if (!commandListed(kind, trace))
                continue;
            // Read before the deletion, because the trace cannot be asked for its graph
            // afterwards.
            int16_t graph = trace->mGraph;
            // In single mode the shown graph has to keep a visible trace, as mSingleGraph goes on
            // naming it. With both of its two traces selected, the first is deleted, the count
            // falls to 1 and the second is refused.
            if (context->mSingleGraph != -1 && viewer_CountVisibleTracesOfGraph(kind, graph) <= 1) {
                KORVA_SetMessageInPromptBar(
                    "Not allowed to delete the last trace in single mode...");
                continue;
            }
            // The count before and after the deletion tells whether the graph went too.
            int16_t graphs = viewer_GetGraphCount(kind);
            viewer_DeleteTrace(kind, trace);
            // A graph that went with its last trace changes the layout: all is drawn again.
            if (viewer_GetGraphCount(kind) != graphs)
                redraw.push_back(-1);
            else if (std::find(redraw.begin(), redraw.end(), graph) == redraw.end())
                redraw.push_back(graph);
        }
        // One -1 outweighs the single indices, since those noted before a graph went may now mean
        // another graph. If graph 2 lost a trace and then graph 0 disappeared, the noted 2 is not
        // used and everything is drawn.
        if (std::find(redraw.begin(), redraw.end(), -1) != redraw.end()) {
            viewer_UpdateGraphScrollBar(inRun.mWindow, context);
            commandRedraw(inRun, -1);
        } else {
            for (int16_t graph : redraw)
                commandRedraw(inRun, graph);
        }
        return;
    }
    std::vector<int16_t> graphs = commandSelectedGraphs(kind);
    if (!graphs.empty()) {
        if (context->mSingleGraph != -1) {
            KORVA_SetMessageInPromptBar("Not allowed to delete the graph in single mode...");
            return;
        }
        // From the highest index down, so a deletion cannot shift the ones still to come: with 1
        // and 3 selected, 3 goes first and 1 still names the same graph.
        for (auto graph = graphs.rbegin(); graph != graphs.rend(); ++graph) {
            viewer_GetGraph(kind, *graph)->mFlags &= ~(GRAPH_SELECTED | GRAPH_MARKED);
            viewer_DeleteGraph(kind, *graph);
        }
        viewer_UpdateGraphScrollBar(inRun.mWindow, context);
        commandRedraw(inRun, -1);
        return;
    }
    cosmetic_DeleteSelected(kind);
    commandRedraw(inRun, -1);
}

// Shows everything: the full x range and every graph (or the single one) fitted in y over it. Only
// the FFT and generic kinds have their full x range worked out again from the samples, from the
// selected trace, else the first selected graph, else all; the other kinds use the range already
// stored.
void commandFullFit(const T_GraphCommand &inRun) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    if (kind == kAnalysisFft || kind == kTraceGenericKind) {
        std::vector<int16_t> graphs = commandSelectedGraphs(kind);
        if (ViewerTrace *trace = viewer_GetSelectedTrace(kind))
            viewer_ComputeXRange(kind, -1, trace);
        else
            viewer_ComputeXRange(kind, graphs.empty() ? -1 : graphs.front(), nullptr);
    }
    // mSingleGraph is -1 outside single mode, which fits all graphs. This has to come before the
    // axis lookup below, which reads the range the fit leaves in the trace.
    viewer_FitGraphs(kind, context->mSingleGraph, nullptr, nullptr, nullptr);
    if (context->mXAxisName[0] != '\0')
        if (const ViewerTrace *axis = viewer_FindTrace(kind, context->mXAxisName)) {
            // With a signal as abscissa the full x range is that signal's value range, not the
            // range of the analysis variable.
            gResultLists.mXStart[kind] = axis->mYMin;
            gResultLists.mXEnd[kind] = axis->mYMax;
        }
    // Copied last, after both steps that can change the stored full range.
    context->mXFrom = gResultLists.mXStart[kind];
    context->mXTo = gResultLists.mXEnd[kind];
    commandCursorOff(inRun);
    commandRedraw(inRun, -1);
}

// Fits y over the x range now displayed, which stays as it is. Selected graphs are fitted one by
// one; without any, a selected trace alone sets the range of its graph, so the graph's other
// traces may run out of view; with neither, the single graph or all graphs are fitted.
void commandVerticalFit(const T_GraphCommand &inRun) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    double from = context->mXFrom;
    double to = context->mXTo;
    std::vector<int16_t> graphs = commandSelectedGraphs(kind);
    if (graphs.empty()) {
        if (ViewerTrace *trace = viewer_GetSelectedTrace(kind)) {
            viewer_FitGraphs(kind, trace->mGraph, trace, &from, &to);
            commandRedraw(inRun, trace->mGraph);
            return;
        }
        viewer_FitGraphs(kind, context->mSingleGraph, nullptr, &from, &to);
        commandRedraw(inRun, -1);
        return;
    }
    for (int16_t graph : graphs) {
        viewer_FitGraphs(kind, graph, nullptr, &from, &to);
        commandRedraw(inRun, graph);
    }
}

// Horizontal fit, and with the pattern's ranges (graphs without one are fitted in y).
void commandHorizontalFit(const T_GraphCommand &inRun, bool inFromPattern) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    // Set before the fits below, which take their interval from the context and would otherwise
    // fit to the old zoom.
    context->mXFrom = gResultLists.mXStart[kind];
    context->mXTo = gResultLists.mXEnd[kind];
    if (inFromPattern) {
        // Graphs without a saved range are left untouched by this call, so the loop after it fits
        // exactly those without GRAPH_SAVED_RANGE.
        viewer_RestoreSavedRange(kind, -1);
        for (int16_t g = 0; g < viewer_GetGraphCount(kind); g++)
            if ((viewer_GetGraph(kind, g)->mFlags & GRAPH_SAVED_RANGE) == 0)
                viewer_FitGraphs(kind, g, nullptr, &context->mXFrom, &context->mXTo);
    }
    commandCursorOff(inRun);
    commandRedraw(inRun, -1);
}

// The shape of the dragged rectangle decides what is zoomed: no height means x only, no width
// means y only, and anything else both. Commands 540 and 541 restrict the rubber band to one
// direction, while 321 leaves it free and lets Shift constrain it.
void commandZoom(const T_GraphCommand &inRun, const T_Point *inPoint, int32_t inKeyFlags) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t rubber = context->mCommand == 540   ? kRubberHorizontal
                     : context->mCommand == 541 ? kRubberVertical
                                                : kRubberFree;
    int16_t constrain = context->mCommand == 321 && (inKeyFlags & kSelectShift) != 0;
    T_Rect rect = {};
    if (!viewer_TrackMouseRect(inRun.mWindow, context, inPoint, &rect, rubber, 6, constrain, 1, 1))
        return;
    int32_t middle = (rect.mTop + rect.mBottom) / 2;
    int16_t graph = -1;
    if (rect.mTop == rect.mBottom) {
        // A range in x applies to all graphs, so all are drawn again and the cursor line is taken
        // off.
        if (viewer_ApplyZoomRect(context, rect, kZoomX, &graph, middle)) {
            commandCursorOff(inRun);
            commandRedraw(inRun, -1);
        }
    } else if (rect.mLeft != rect.mRight) {
        if (viewer_ApplyZoomRect(context, rect, kZoomBoth, &graph, middle)) {
            viewer_UnselectAll(context);
            commandCursorOff(inRun);
            commandRedraw(inRun, -1);
        }
    } else if (viewer_ApplyZoomRect(context, rect, kZoomY, &graph, middle)) {
        // Only the y range of one graph has changed here, so the cursor line may stay and just
        // that graph is redrawn.
        commandRedraw(inRun, graph);
    }
}

// The analysis variable's range of the kind, for an x axis given back.
void commandAnalysisRange(int32_t inKind, double *outStart, double *outEnd) {
    switch (inKind) {
    case kAnalysisPowerup:
        *outStart = KORVA_GetTransientDisplayStart();
        *outEnd = KORVA_GetPowerupDuration();
        return;
    case kAnalysisDc:
        KORVA_GetDCValueStart(outStart);
        KORVA_GetDCValueStop(outEnd);
        return;
    case kAnalysisAc:
    case kAnalysisNoise:
        KORVA_GetAcFstart(outStart);
        KORVA_GetAcFstop(outEnd);
        return;
    case kAnalysisTransient:
        *outStart = KORVA_GetTransientDisplayStart();
        *outEnd = KORVA_GetTransientDuration();
        return;
    // An eye diagram spans one folding period from its offset: an offset of 1 and a period of 4
    // give 1 ... 5.
    case kEyeDiagramKind: {
        double period = 0.0;
        eye_GetFolding(outStart, &period);
        *outEnd = *outStart + period;
        return;
    }
    // Other kinds take their range from the samples. viewer_ComputeXRange writes it into
    // gResultLists itself, and the caller then stores the same values once more.
    default:
        viewer_ComputeXRange(inKind, -1, nullptr);
        *outStart = gResultLists.mXStart[inKind];
        *outEnd = gResultLists.mXEnd[inKind];
        return;
    }
}

// Signal As X axis: the selected analog trace becomes the abscissa, or the analysis variable
// comes back.
void commandSignalAsX(const T_GraphCommand &inRun) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    // The command is a toggle: a name in mXAxisName means a signal is the abscissa now, and an
    // empty one means the analysis variable is.
    if (context->mXAxisName[0] != '\0') {
        double start = 0.0;
        double end = 1.0;
        // The stored x range holds the signal's values at this point, so the range of the analysis
        // variable has to be fetched anew. The defaults 0 and 1 stand if a getter leaves its
        // output alone.
        commandAnalysisRange(kind, &start, &end);
        gResultLists.mXStart[kind] = start;
        gResultLists.mXEnd[kind] = end;
        viewer_FitGraphs(kind, -1, nullptr, nullptr, nullptr);
        context->mXAxisName[0] = '\0';
    } else {
        ViewerTrace *trace = viewer_GetSelectedTrace(kind);
        // The abscissa is later found again by name and its range comes from fitting its samples,
        // hence the need for a name and an output item. The command is also refused while the kind
        // has logic graphs.
        if (trace == nullptr || trace->mForm != TRACE_ANALOG || trace->mOutput == nullptr ||
            trace->mName == nullptr || viewer_CountLogicGraphs(kind) > 0)
            return;
        // A signal may be zero or negative, which a logarithmic axis cannot show.
        gResultLists.mLogX[kind] = 0;
        // Called for its result in the trace: the fit over the whole x interval leaves mYMin and
        // mYMax, which become the x range just below.
        viewer_FitGraphs(kind, trace->mGraph, trace, nullptr, nullptr);
        gResultLists.mXStart[kind] = trace->mYMin;
        gResultLists.mXEnd[kind] = trace->mYMax;
        snprintf(context->mXAxisName, sizeof context->mXAxisName, "%s", trace->mName);
    }
    context->mXFrom = gResultLists.mXStart[kind];
    context->mXTo = gResultLists.mXEnd[kind];
    commandCursorOff(inRun);
    commandRedraw(inRun, -1);
}

// Show Reference (load) and Hide Reference (the master file's samples back), for the selected
// trace or else every analog trace of the selected graphs; the pattern's directives follow.
void commandReference(const T_GraphCommand &inRun, bool inShow) {
    int32_t kind = inRun.mKind;
    // Set to 1 only while the analysis now running is of this very kind.
    int16_t keepOpen = gRunState.mRunning && gRunState.mAnalysisKind == kind ? 1 : 0;
    // A null trace makes the call work on the whole graph, so one helper serves both a selected
    // trace and selected graphs.
    auto apply = [&](int32_t inGraph, ViewerTrace *ioTrace) {
        if (inShow)
            trace_LoadReference(kind, inGraph, ioTrace, keepOpen);
        else
            trace_RestoreFromMaster(kind, inGraph, ioTrace);
    };
    // A selected trace that is not analog is not loaded or restored, and the selected graphs are
    // not tried in its place.
    if (ViewerTrace *trace = viewer_GetSelectedTrace(kind)) {
        if (trace->mForm == TRACE_ANALOG)
            apply(trace->mGraph, trace);
    } else {
        for (int16_t graph : commandSelectedGraphs(kind))
            apply(graph, nullptr);
    }
    // The selection is looked up again instead of being carried over, so no trace pointer taken
    // before the load or restore is used after it.
    if (ViewerTrace *trace = viewer_GetSelectedTrace(kind))
        viewer_RemagnetizeTrace(kind, trace, -1);
    else
        for (int16_t graph : commandSelectedGraphs(kind))
            viewer_RemagnetizeTrace(kind, nullptr, graph);
    viewer_UpdatePatternTraces(0);
    commandRedraw(inRun, -1);
}

// SNR and THD of the selected spectrum trace over a band dragged across its graph, in the
// prompt bar.
void commandSnrThd(const T_GraphCommand &inRun, const T_Point *inPoint) {
    ViewerWindowContext *context = inRun.mContext;
    ViewerTrace *trace = viewer_GetSelectedTrace(inRun.mKind);
    T_Rect band = {};
    // The tests run in this order: without a selected trace no rubber band starts, and the band is
    // checked only once it has been dragged. It needs some width, and its middle must lie in the
    // graph of the selected trace, so that the figures belong to the curve the user marked.
    if (trace == nullptr ||
        !viewer_TrackMouseRect(inRun.mWindow, context, inPoint, &band, kRubberHorizontal, 6, 0, 1,
                               1) ||
        band.mLeft == band.mRight ||
        viewer_GraphAtY(inRun.mKind, (band.mTop + band.mBottom) / 2) != trace->mGraph)
        return;
    double from = 0.0;
    double to = 0.0;
    if (!viewer_RectToXRange(context, band, &from, &to))
        return;
    double *values = nullptr;
    int32_t count = 0;
    double step = 0.0;
    int32_t window = 0;
    double *samples = fft_ReadTraceSamples(trace, &values, &count, &step, &window);
    if (samples == nullptr)
        return;
    // Both figures are taken over the same band and samples, and with the window reported by the
    // reader, so they can be shown side by side.
    double snr = fft_SignalToNoise(values, count, step, from, to, window);
    double thd = fft_HarmonicDistortion(values, count, step, from, to, window);
    // Freed only after both calculations, which read values; values itself is not freed
    // separately.
    free(samples);
    // Two buffers, because both converted numbers are needed in one message call.
    char low[64];
    char high[64];
    KORVA_SetMessageInPromptBar("Band=[%sHz, %sHz], S/(N+THD)=%.1lfdB, THD=%.1lfdB",
                                KORVA_ConvertE3toK(from, low, -1), KORVA_ConvertE3toK(to, high, -1),
                                snr, thd);
}

// Get Run Information: the first sample inside a box drawn in one graph names its run, shown
// by the kind of the window's runs: the Monte Carlo or imbalance report at that run, or the
// value the sweep gave its parameter.
void commandRunInformation(const T_GraphCommand &inRun, const T_Point *inPoint) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    T_Rect box = {};
    if (!viewer_TrackMouseRect(inRun.mWindow, context, inPoint, &box, kRubberFree, 64, 0, 0, 0))
        return;
    // Both edges of the box must hit the same graph, as its y range is converted with the scale of
    // a single graph.
    int16_t graph = viewer_GraphAtY(kind, box.mTop);
    if (graph < 0 || graph != viewer_GraphAtY(kind, box.mBottom))
        return;
    double x1 = 0.0;
    double x2 = 0.0;
    double yHigh = 0.0;
    double yLow = 0.0;
    int16_t valueGraph = -1;
    if (!viewer_RectToXRange(context, box, &x1, &x2) ||
        !viewer_RectToYRange(context, box, &yHigh, &yLow, &valueGraph,
                             (box.mTop + box.mBottom) / 2))
        return;
    double x = 0.0;
    double y = 0.0;
    // Counts the steps back before the sample found, so the first run is 0. With x samples 0, 1,
    // 2, 0, 1, 2 a hit on the fifth sample gives 1, the second run.
    int32_t run = 0;
    if (viewer_FindSampleInBox(kind, graph, x1, x2, yHigh, yLow, &x, &y, &run) == nullptr)
        return;
    switch (context->mRunKind) {
    case RUNMODE_MONTECARLO:
        // The first run drawn is the nominal run, the report's run 0.
        if (viewer_ShowRunReport(run))
            platform_RaiseDocument(inRun.mWindow);
        break;
    case RUNMODE_IMBALANCE_ONLY:
    case RUNMODE_IMBALANCE_EXCEPT:
        // Imbalance location has no nominal run: its runs count from 1.
        if (viewer_ShowRunReport(run + 1))
            platform_RaiseDocument(inRun.mWindow);
        break;
    case RUNMODE_SWEEP: {
        double value = 0.0;
        int32_t parameter = gCircuit.mSweep.mParamIndex;
        // A sweep without a parameter index has no name to show, and then no message is set.
        const char *name = parameter >= 0 ? KORVA_GetDotParamName(parameter) : nullptr;
        char text[64];
        if (name != nullptr && sweep_GetStepValue(run, &value))
            KORVA_SetMessageInPromptBar("Sweep %s = %s", name, KORVA_ConvertE3toK(value, text, -1));
        break;
    }
    default:
        break;
    }
}

// Toggles single mode. It is entered with exactly one selected graph, or with a selected trace and
// no selected graph; with two graphs selected, for example, mSingleGraph stays -1. In every case
// the selection is dropped and all is redrawn.
void commandSingle(const T_GraphCommand &inRun) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    if (context->mSingleGraph == -1) {
        std::vector<int16_t> graphs = commandSelectedGraphs(kind);
        if (graphs.size() == 1) {
            // mSingleGraph is what the fits and deletions test later, so it has to match the graph
            // left visible here.
            context->mSingleGraph = graphs.front();
            viewer_ShowOnlyGraph(kind, graphs.front(), nullptr);
        } else if (ViewerTrace *trace = viewer_GetSelectedTrace(kind);
                   trace != nullptr && graphs.empty()) {
            context->mSingleGraph = trace->mGraph;
            viewer_ShowOnlyTrace(kind, trace);
        }
    } else {
        viewer_ShowAllTraces(kind);
        context->mSingleGraph = -1;
    }
    viewer_UnselectAll(context);
    commandCursorOff(inRun);
    viewer_UpdateGraphScrollBar(inRun.mWindow, context);
    commandRedraw(inRun, -1);
}

// Removes annotations by the narrowest selection there is: those of the selected traces, else
// those of the selected graphs, else all of the kind.
void commandRemoveCosmetics(const T_GraphCommand &inRun) {
    int32_t kind = inRun.mKind;
    std::vector<ViewerTrace *> traces = commandSelectedTraces(kind);
    std::vector<int16_t> redraw;
    if (!traces.empty()) {
        for (ViewerTrace *trace : traces) {
            // Asked by trace alone; the graph is left open with -1.
            cosmetic_DeleteMatching(kind, trace, -1);
            if (std::find(redraw.begin(), redraw.end(), trace->mGraph) == redraw.end())
                redraw.push_back(trace->mGraph);
        }
    } else {
        redraw = commandSelectedGraphs(kind);
        for (int16_t graph : redraw) {
            cosmetic_DeleteMatching(kind, nullptr, graph);
            // Annotations can belong to a trace instead of a graph, so those of each trace in the
            // graph are removed as well.
            for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr;
                 trace = trace->mNext)
                if (trace->mGraph == graph)
                    cosmetic_DeleteMatching(kind, trace, -1);
        }
        // Nothing is selected at all: with no trace and no graph given, every annotation matches,
        // and -1 redraws all graphs.
        if (redraw.empty()) {
            cosmetic_DeleteMatching(kind, nullptr, -1);
            redraw.push_back(-1);
        }
    }
    for (int16_t graph : redraw)
        commandRedraw(inRun, graph);
}

// Only the first trace of each selected graph is looked at, and graphs that do not start with a
// bus are passed over.
void commandBusRadix(const T_GraphCommand &inRun, int16_t inRadix) {
    for (int16_t graph : commandSelectedGraphs(inRun.mKind)) {
        ViewerTrace *first = viewer_FirstTraceOfGraph(inRun.mKind, graph);
        if (first == nullptr || first->mForm != TRACE_BUS)
            continue;
        first->mRadix = inRadix;
        commandRedraw(inRun, graph);
    }
}

// The statistics text of the selected analog trace, shown in the readout line.
void commandStatistics(const T_GraphCommand &inRun) {
    ViewerWindowContext *context = inRun.mContext;
    int32_t kind = inRun.mKind;
    ViewerTrace *trace = viewer_GetSelectedTrace(kind);
    if (trace == nullptr || trace->mForm != TRACE_ANALOG || trace->mOutput == nullptr)
        return;
    // Returns a string of its own because the buffer ends with the call. Each call below makes a
    // separate temporary that lives until snprintf has returned, so the c_str pointers stay valid
    // and do not overwrite one another.
    auto number = [](double inValue) {
        char text[64];
        return std::string(KORVA_ConvertE3toK(inValue, text, -1));
    };
    const char *name = trace->mName != nullptr ? trace->mName : "";
    char text[kViewerHeaderSize];
    // A histogram's mean and deviation are already in the trace, so nothing is computed from
    // samples here.
    if ((trace->mFlags & TRACE_HISTOGRAM) != 0) {
        snprintf(text, sizeof text, "%s: mean value = %s, std dev = %s", name,
                 number(trace->mMean).c_str(), number(trace->mDeviation).c_str());
    } else {
        // Fills the fields of the trace that are printed next, over the x range now displayed;
        // zooming in therefore changes the figures.
        viewer_ComputeTraceStatistics(kind, -1, trace, &context->mXFrom, &context->mXTo);
        const char *unit = trace_GetUnit(trace);
        snprintf(text, sizeof text,
                 "%s: Min=%s%s (at %s), Max=%s%s (at %s), Avg=%s%s, Rms=%s, Area=%s", name,
                 number(trace->mMin).c_str(), unit, number(trace->mXAtMin).c_str(),
                 number(trace->mMax).c_str(), unit, number(trace->mXAtMax).c_str(),
                 number(trace->mAverage).c_str(), unit, number(trace->mRms).c_str(),
                 number(trace->mArea).c_str());
    }
    // Stored before the canvas is tested, so the header holds the new text even when nothing can
    // be drawn now.
    snprintf(context->mHeader, sizeof context->mHeader, "%s", text);
    void *canvas = context->mDeviceContext;
    if (canvas == nullptr)
        return;
    const T_Rect &client = context->mClient;
    T_Rect line = {2, client.mTop + 2, client.mRight - 5, client.mTop + context->mLineHeight};
    // Clears the strip first, or a longer former text would show behind the new one.
    platform_FillRect(canvas, line, context->mBackground);
    viewer_SelectTraceColor(context, 2);
    viewer_TextOut(canvas, 5, client.mTop + context->mAscent + 2, text);
}

// Switches the sample marks of each chosen analog trace. A trace counts as chosen by itself or
// through its graph, and since the trace list is walked once, one chosen both ways is still
// switched only once.
void commandMarkPoints(const T_GraphCommand &inRun) {
    int32_t kind = inRun.mKind;
    std::vector<int16_t> redraw;
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr; trace = trace->mNext) {
        const ViewerGraph *graph = viewer_GetGraph(kind, trace->mGraph);
        bool chosen = (trace->mFlags & TRACE_SELECTED) != 0 ||
                      (graph != nullptr && (graph->mFlags & GRAPH_SELECTED) != 0);
        if (!chosen || trace->mForm != TRACE_ANALOG)
            continue;
        // Each trace flips on its own: of two chosen traces with one marked, the marks change over
        // to the other.
        trace->mFlags ^= TRACE_MARKED_POINTS;
        if (std::find(redraw.begin(), redraw.end(), trace->mGraph) == redraw.end())
            redraw.push_back(trace->mGraph);
    }
    for (int16_t graph : redraw)
        commandRedraw(inRun, graph);
}

// Uses only the first selected graph, and only if its first trace is a logic one; otherwise
// nothing happens.
void commandJump(const T_GraphCommand &inRun, int32_t inCommand) {
    std::vector<int16_t> graphs = commandSelectedGraphs(inRun.mKind);
    if (graphs.empty())
        return;
    ViewerTrace *first = viewer_FirstTraceOfGraph(inRun.mKind, graphs.front());
    if (first != nullptr && first->mForm == TRACE_LOGIC)
        viewer_JumpToEdge(inRun.mWindow, inRun.mContext, first, inCommand);
}

// Select mode: a press that picked up a graph or a trace may drag it elsewhere.
void commandSelectPress(const T_GraphCommand &inRun, const T_Point *inPoint, int32_t inKeyFlags,
                        bool inPicked) {
    // With Shift or Control down the press only changes the selection, and with the button already
    // up it was a plain click; neither starts a drag.
    if (!inPicked || (inKeyFlags & (kSelectShift | kSelectControl)) != 0 || !ui_IsMouseButtonHeld())
        return;
    int16_t from = -1;
    int16_t to = -1;
    if (!viewer_DragSelection(inRun.mWindow, inRun.mContext, inPoint, inKeyFlags, &from, &to))
        return;
    // Both left at -1 means no pair of graphs describes the change, so the scroll bar is updated
    // and everything is drawn. Otherwise only the two graphs involved are.
    if (from == -1 && to == -1) {
        viewer_UpdateGraphScrollBar(inRun.mWindow, inRun.mContext);
        commandRedraw(inRun, -1);
        return;
    }
    viewer_UnselectAll(inRun.mContext);
    for (int16_t graph : {from, to}) {
        viewer_FrameGraphLabel(inRun.mContext, graph);
        commandRedraw(inRun, graph);
    }
}

// Armed commands whose press is not first a select-mode click.
bool commandTakesPressItself(int16_t inCommand) {
    // The zooms (321, 540, 541), scrolling (333), the band (372) and the box (376) need the press
    // as the start of their own action. 372 also reads the selected trace, which a select click
    // could change. The same list keeps these commands armed when they are called without a press.
    switch (inCommand) {
    case 321:
    case 333:
    case 372:
    case 376:
    case 540:
    case 541:
        return true;
    default:
        return false;
    }
}

// The commands that draw a new annotation from the press.
bool commandDraws(int16_t inCommand) {
    // For these a press on an existing annotation does not select it, so a new one can start on
    // top of it. A press that picks a graph or trace still ends the command.
    return inCommand == 335 || (inCommand >= 356 && inCommand <= 361);
}

// Commands that run at once and keep the mode they had.
bool commandKeepsMode(int16_t inCommand, bool inDone) {
    return inCommand == 350 || inCommand == 351 || (inCommand == 349 && !inDone);
}

} // namespace

// Widens the displayed range in place and holds it within the full range inStart ... inEnd, which
// may also run downwards.
void viewer_ZoomOutRange(double inStart, double inEnd, int16_t inLogarithmic, double *ioFrom,
                         double *ioTo) {
    double from = *ioFrom;
    double to = *ioTo;
    if (inLogarithmic) {
        // One decade on each side: 100 ... 1000 becomes 10 ... 10000 before the limits apply.
        from /= 10.0;
        to *= 10.0;
    } else {
        // Two widths on each side make the range five times as wide: 4 ... 6 becomes 0 ... 10. For
        // a descending range the width is negative, so 6 ... 4 becomes 10 ... 0 by the same lines.
        double width = to - from;
        from -= 2.0 * width;
        to += 2.0 * width;
    }
    // The limits follow the direction of the full range: ascending 0 ... 8 cuts 0 ... 10 to 0 ...
    // 8, while in a descending range from is the larger end and is held down instead.
    if (inStart < inEnd) {
        from = std::max(from, inStart);
        to = std::min(to, inEnd);
    } else {
        from = std::min(from, inStart);
        to = std::max(to, inEnd);
    }
    *ioFrom = from;
    *ioTo = to;
}

// Sets mode and prompt together, so that the prompt bar does not go on naming a command that is
// over.
void viewer_EndCommand(ViewerWindowContext *ioContext) {
    ioContext->mCommand = kCommandSelect;
    KORVA_SetMessageInPromptBar("Select a command...");
}

// Clears the label column left of the graph and draws a frame around it. Does nothing if the graph
// does not exist or the window has no canvas at the moment.
void viewer_FrameGraphLabel(ViewerWindowContext *ioContext, int16_t inGraph) {
    const ViewerGraph *graph = viewer_GetGraph(ioContext->mKind, inGraph);
    void *canvas = ioContext->mDeviceContext;
    if (graph == nullptr || canvas == nullptr)
        return;
    T_Rect label = {1, graph->mTop, ioContext->mAreaLeft + 1, graph->mBottom + 1};
    platform_FillRect(canvas, label, ioContext->mBackground);
    viewer_SelectTraceColor(ioContext, 0);
    platform_DrawFrame(canvas, label.mLeft, label.mTop, label.mRight, label.mBottom);
}

// Moves a trace into a graph of its own at the end. Returns 1 when the trace ends up there, also
// if it already was, and 0 when there is no trace, in single mode or when no graph could be added.
int16_t viewer_TraceInNewGraph(void *inWindow, ViewerWindowContext *ioContext,
                               ViewerTrace *ioTrace) {
    int32_t kind = ioContext->mKind;
    if (ioTrace == nullptr || ioContext->mSingleGraph != -1)
        return 0;
    int16_t graph = ioTrace->mGraph;
    int16_t last = static_cast<int16_t>(viewer_GetGraphCount(kind) - 1);
    if (viewer_CountVisibleTracesOfGraph(kind, graph) == 1) {
        if (graph == last)
            return 1;
        // The trace is the only visible one in its graph, so no graph is added; the later ones
        // close up instead. With four graphs and the trace in graph 1, traces of graphs 2 and 3
        // move to 1 and 2 and this one takes 3.
        for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr;
             trace = trace->mNext)
            if (trace->mGraph > graph)
                trace->mGraph--;
        ioTrace->mGraph = last;
    } else {
        int16_t added = viewer_NewGraph(kind, ioTrace->mForm == TRACE_ANALOG ? 1 : 0);
        // Nothing has been changed yet at this point, so a failure leaves the trace where it was.
        if (added < 0)
            return 0;
        ioTrace->mGraph = added;
        // Must follow the change of mGraph, so that the trace that left is no longer counted in
        // its old graph.
        viewer_RenumberTraces(kind, graph);
    }
    ioTrace->mNumber = 1;
    viewer_SetModified(kind, 1);
    viewer_FitGraphs(kind, ioTrace->mGraph, nullptr, nullptr, nullptr);
    viewer_UnselectAll(ioContext);
    viewer_UpdateGraphScrollBar(inWindow, ioContext);
    viewer_RedrawWindow(inWindow, ioContext, -1);
    return 1;
}

// Entry for commands chosen without a press. Those that act at once run now; those that need a
// press do nothing yet and stay armed through mCommand until viewer_GraphCommand is called with a
// point.
void viewer_RunGraphCommand(void *inWindow, int16_t inCommand) {
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(inWindow));
    if (context == nullptr)
        return;
    context->mCommand = inCommand;
    viewer_GraphCommand(inWindow, nullptr, 0);
}

// Runs the command in mCommand. A null point or one of (-1, -1) means there is no press, and then
// commands that need one are only left armed.
void viewer_GraphCommand(void *inWindow, const T_Point *inPoint, int32_t inKeyFlags) {
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return;
    int32_t kind = context->mKind;
    // The kind indexes arrays from here on. This early exit has to release the context too, as it
    // was obtained just above.
    if (kind <= 0 || kind >= kTraceResultKinds) {
        viewer_ReleaseWindowContext(context, inWindow);
        return;
    }
    T_GraphCommand run = {inWindow, context, kind};
    viewer_EraseMagnetizeOverlay(context);
    bool press = inPoint != nullptr && !(inPoint->mX == -1 && inPoint->mY == -1);
    const T_Point *point = press ? inPoint : nullptr;
    bool picked = false;
    ViewerCosmetic *annotation = nullptr;
    T_Rect annotationRect = {};
    int32_t part = COSMETIC_NOTHING;
    // The press goes to an annotation first, and only if none is hit to the graphs and traces.
    if (press && !commandTakesPressItself(context->mCommand)) {
        if (!commandDraws(context->mCommand))
            annotation = cosmetic_SelectAt(context, point, &annotationRect, &part);
        if (annotation == nullptr) {
            T_Rect mark = {};
            int16_t wasGraph = 0;
            picked = viewer_ClickGraphArea(context, point, inKeyFlags, &mark, &wasGraph, 1) != 0;
            if (picked && context->mCommand != kCommandSelect)
                viewer_EndCommand(context);
        }
    }
    // Read only now, because picking a graph or trace may just have put the context into select
    // mode. An armed command is then dropped, and the same press can go on to drag what it picked.
    int16_t command = context->mCommand;
    bool done = true;
    switch (command) {
    case 260:
        commandDelete(run);
        break;
    case 315:
    case 325:
        commandFullFit(run);
        break;
    case 321:
    case 540:
    case 541:
        if (press)
            commandZoom(run, point, inKeyFlags);
        break;
    case 324:
        viewer_ZoomOutRange(gResultLists.mXStart[kind], gResultLists.mXEnd[kind],
                            gResultLists.mLogX[kind], &context->mXFrom, &context->mXTo);
        commandCursorOff(run);
        commandRedraw(run, -1);
        break;
    case 326:
        commandVerticalFit(run);
        break;
    case 329:
    case 330:
        if (viewer_ChangeGraphHeight(context, command))
            commandRedraw(run, -1);
        break;
    case 331:
    case 332:
        commandHorizontalFit(run, command == 332);
        break;
    case 333:
        if (press)
            viewer_ScrollByClick(inWindow, context, point, 1);
        break;
    case 335:
        if (press) {
            double scale = 0.0;
            double offset = 0.0;
            // Gives the scale and offset of the graph under the press for the line tracking; a
            // press outside the graphs draws nothing.
            int16_t graph = viewer_FindGraphAtY(kind, point->mY, &scale, &offset);
            T_Rect line = {};
            if (graph >= 0)
                viewer_TrackMouseLine(inWindow, context, point, scale, offset, graph, &line);
        }
        break;
    case 336:
    case 337:
    case 338:
    case 339:
    case 340:
    case 341:
    case 342:
        commandJump(run, command);
        break;
    case kCommandSingle:
        commandSingle(run);
        break;
    case 347:
        commandSignalAsX(run);
        break;
    case 372:
        if (press)
            commandSnrThd(run, point);
        break;
    case 376:
        if (press)
            commandRunInformation(run, point);
        break;
    case 350:
    case 351:
        commandReference(run, command == 351);
        break;
    case 352:
        KORVA_SetMessageInPromptBar("Saving traces as reference traces...");
        trace_SaveReference(kind, nullptr);
        break;
    case 349:
        // A trace that could not be moved leaves done false, which commandKeepsMode looks at
        // below.
        done = viewer_TraceInNewGraph(inWindow, context, viewer_GetSelectedTrace(kind)) != 0;
        break;
    case 362:
        commandRemoveCosmetics(run);
        break;
    case 367:
    case 368:
    case 369:
    case 370:
        // Maps the command numbers 367 to 370 to the radix values 1 to 4.
        commandBusRadix(run, static_cast<int16_t>(command - 366));
        break;
    case 373:
        commandStatistics(run);
        break;
    case 374:
        commandMarkPoints(run);
        break;
    case kCommandSelect:
        if (press && annotation != nullptr)
            cosmetic_MoveOrResize(inWindow, context, annotation, point, annotationRect, part, 0);
        else if (press)
            commandSelectPress(run, point, inKeyFlags, picked);
        break;
    case 356:
    case 357:
    case 358:
    case 359:
    case 360:
    case 361:
        if (press) {
            // Indexed by the command less 356, so the order must match the case labels: 356 gives
            // a line and 361 a framed text. Another label needs an entry here.
            static constexpr int32_t kTypes[] = {COSMETIC_LINE,      COSMETIC_ARROW,
                                                 COSMETIC_RECTANGLE, COSMETIC_3D_RECTANGLE,
                                                 COSMETIC_TEXT,      COSMETIC_FRAMED_TEXT};
            cosmetic_UnselectAll(context);
            cosmetic_Create(inWindow, context, kTypes[command - 356], point, 0);
        }
        break;
    case 562:
        context->mShowMarkers = !context->mShowMarkers;
        commandRedraw(run, -1);
        break;
    default:
        break;
    }
    // Immediate commands end in select mode; armed ones stay armed after their press.
    if (!press && !commandKeepsMode(command, done) && context->mCommand == command &&
        !commandTakesPressItself(command) && !commandDraws(command))
        viewer_EndCommand(context);
    // Released only after all helpers have finished drawing; neither run nor context may be used
    // beyond this point.
    viewer_ReleaseWindowContext(context, inWindow);
    ui_UpdateMenus();
}
