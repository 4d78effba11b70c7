// Exports on the waveform windows: selecting a graph or a trace of the front window, a trace's
// statistics and samples, lines the user drags, and the name of the selected trace.
#include <cstdio>
#include <cstring>

#include "kernel/results/traces.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// The front window when it is a waveform window, else null.
void *wavesFrontWindow() {
    // No front window and a front window of another kind give the same null, so callers need one
    // test for both.
    void *front = platform_GetActiveDocument();
    return front != nullptr && frame_IsAnalysisWindow(front) ? front : nullptr;
}

// Samples in memory count as points once the end of data lies past the start. Samples on file
// count as soon as the stream has a path, because the file itself is not looked at here.
bool wavesHoldsPoints(const ViewerTrace *inTrace) {
    const T_KernelStream &samples = inTrace->mSamples;
    return samples.mInMemory ? samples.mEndOfData > samples.mData : samples.mPath != nullptr;
}

// Reads the (x, y) pairs of an analog trace of the kind; the first inSize go into the arrays
// that are given. 1 when the trace is missing, not analog, empty or unreadable.
int16_t wavesReadPoints(int16_t inAnalysis, const char *inTraceName, double *outX, double *outY,
                        int32_t inSize, int32_t *outCount) {
    // Kinds run from 1 to kTraceResultKinds - 1; others are refused before the lookup.
    if (inAnalysis <= 0 || inAnalysis >= kTraceResultKinds)
        return 1;
    ViewerTrace *trace = viewer_FindTrace(inAnalysis, inTraceName);
    // Only analog samples are (x, y) pairs of doubles: logic and bus streams hold other records.
    if (trace == nullptr || trace->mForm != TRACE_ANALOG || !wavesHoldsPoints(trace))
        return 1;
    // Notes the state the stream was found in, for viewer_RestoreSamples. Once the open succeeds
    // nothing below returns early, so the stream is handed back on every path.
    int16_t wasOpen = 0;
    if (!viewer_OpenSamplesForReading(trace, &wasOpen))
        return 1;
    int32_t count = 0;
    double pair[2];
    // The loop stops at the first read that does not deliver both doubles, so an x without its y
    // at the end of the stream is neither stored nor counted.
    while (stream_Read(pair, sizeof pair[0], 2, &trace->mSamples) == 2) {
        // Points past inSize are still read and counted: with 5 pairs and inSize 3, entries 0 to 2
        // are filled and the count ends at 5. A size of 0 stores nothing, which is how the point
        // count is obtained.
        if (count < inSize) {
            if (outX != nullptr)
                outX[count] = pair[0];
            if (outY != nullptr)
                outY[count] = pair[1];
        }
        count++;
    }
    viewer_RestoreSamples(trace, wasOpen);
    *outCount = count;
    return 0;
}

// A rubber line the user drags from the mouse position in the front window, in one graph: its
// x and value ranges (values at the line's middle height). 1 when there is none.
int16_t wavesUserLine(int32_t inKind, double *outX1, double *outX2, double *outY1, double *outY2) {
    void *front = wavesFrontWindow();
    if (front == nullptr)
        return 1;
    KORVA_SetMessageInPromptBar("%s", "");
    ViewerWindowContext *context = viewer_GetWindowContext(front, 1);
    if (context == nullptr)
        return 1;
    T_Point press = {};
    platform_GetMousePosition(front, press.mX, press.mY);
    T_Rect line = {};
    // Starts as failure and becomes 0 only when every check below passes, so a cancelled drag and
    // a line that cannot be converted leave by the same exit, where the context is released.
    int16_t result = 1;
    int32_t kind = context->mKind;
    if (viewer_TrackMouseRect(front, context, &press, &line, inKind, 6, 0, 0, 0)) {
        int16_t top = viewer_GraphAtY(kind, line.mTop);
        int16_t graph = -1;
        // Both edges must fall in the same graph, and a negative index is no graph. The checks
        // stop at the first failure, when some outputs may already be written; the callers pass
        // locals and drop them on 1. The value is read at mid-height: edges at 40 and 46 give 43.
        if (top >= 0 && top == viewer_GraphAtY(kind, line.mBottom) &&
            viewer_RectToXRange(context, line, outX1, outX2) &&
            viewer_RectToYRange(context, line, outY1, outY2, &graph,
                                (line.mTop + line.mBottom) / 2))
            result = 0;
    }
    viewer_ReleaseWindowContext(context, front);
    return result;
}

} // namespace

// Returns the two x ends and a single value, the first of the value range. Each pointer may be
// null, and nothing is written when the answer is 1.
int16_t KORVA_LetUserDrawHorizontalLine(double *outXmin, double *outXmax, double *outY) {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    if (wavesUserLine(kRubberHorizontal, &x1, &x2, &y1, &y2) != 0)
        return 1;
    if (outXmin != nullptr)
        *outXmin = x1;
    if (outXmax != nullptr)
        *outXmax = x2;
    if (outY != nullptr)
        *outY = y1;
    return 0;
}

// The mirror of the horizontal line: both ends of the value range are returned, with the first x
// standing for the whole line. Null pointers are skipped here too.
int16_t KORVA_LetUserDrawVerticalLine(double *outYmin, double *outYmax, double *outX) {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    if (wavesUserLine(kRubberVertical, &x1, &x2, &y1, &y2) != 0)
        return 1;
    if (outYmin != nullptr)
        *outYmin = y1;
    if (outYmax != nullptr)
        *outYmax = y2;
    if (outX != nullptr)
        *outX = x1;
    return 0;
}

// The answer depends on the index. Without a waveform window in front it is 0, a negative index
// asks for the window's kind, an index past the last graph asks for the number of graphs, and a
// valid index selects that graph and gives 1. For kind 3 with 2 graphs, -1 gives 3, 5 gives 2 and
// 0 gives 1.
int32_t KORVA_SelectGraph(int32_t inGraphindex) {
    void *front = wavesFrontWindow();
    int32_t kind = front != nullptr ? frame_GetAnalysisKind(front) : 0;
    if (kind == 0 || inGraphindex < 0)
        return kind;
    int32_t count = viewer_GetGraphCount(kind);
    if (inGraphindex >= count)
        return count;
    if (ViewerWindowContext *context = viewer_GetWindowContext(front, 1)) {
        viewer_SetGraphSelected(context, static_cast<int16_t>(inGraphindex), 1, nullptr, 0);
        viewer_ReleaseWindowContext(context, front);
    }
    frame_UpdateMenus();
    return 1;
}

// The answer says whether a waveform window is in front, not whether the name was found: a name
// without a trace or a row leaves the selection as it is and still gives 1.
int16_t KORVA_SelectSignal(const char *inTraceName) {
    void *front = wavesFrontWindow();
    if (front == nullptr)
        return 0;
    int32_t kind = frame_GetAnalysisKind(front);
    ViewerTrace *trace = viewer_FindTrace(kind, inTraceName);
    // An unknown name gets row -1 without a lookup, so the one test on the row below covers both a
    // missing trace and one that has no row.
    int32_t row = trace != nullptr ? viewer_GetTraceRow(kind, trace) : -1;
    if (row >= 0) {
        if (ViewerWindowContext *context = viewer_GetWindowContext(front, 1)) {
            viewer_SetTraceSelected(context, row, trace, 1, nullptr, 0);
            viewer_ReleaseWindowContext(context, front);
        }
    }
    frame_UpdateMenus();
    return 1;
}

int16_t KORVA_GetSignalStatistics(const char *inTraceName, char *outInfos) {
    if (outInfos == nullptr)
        return 0;
    // Emptied before the first check that can fail, so the caller finds a valid empty string
    // whenever the answer is 0.
    outInfos[0] = '\0';
    void *front = wavesFrontWindow();
    if (front == nullptr)
        return 0;
    KORVA_SelectSignal(inTraceName);
    int32_t kind = frame_GetAnalysisKind(front);
    ViewerTrace *trace = viewer_GetSelectedTrace(kind);
    if (trace == nullptr || !wavesHoldsPoints(trace))
        return 0;
    // Must run before the values are gathered, since the figures are read from the trace's own
    // fields below.
    viewer_ComputeTraceStatistics(kind, -1, trace, nullptr, nullptr);
    char text[7][64];
    const double values[7] = {trace->mMin,     trace->mXAtMin, trace->mMax, trace->mXAtMax,
                              trace->mAverage, trace->mRms,    trace->mArea};
    for (int i = 0; i < 7; i++)
        KORVA_ConvertE3toK(values[i], text[i], -1);
    // The labels follow the order of the values array, so a change to one needs the same change in
    // the other. The caller's buffer must hold KORVA_SIGNAL_STATISTICS_SIZE bytes; longer text is
    // cut to fit.
    snprintf(outInfos, KORVA_SIGNAL_STATISTICS_SIZE,
             " minimum=%s | xatminimum=%s | maximum=%s | xatmaximum=%s | average=%s | rms=%s | "
             "area=%s",
             text[0], text[1], text[2], text[3], text[4], text[5], text[6]);
    return 1;
}

// Reads the whole trace without storing a point, so the cost grows with its length. The output is
// written only on success.
int16_t KORVA_GetAnalogWaveformPointCount(int16_t inAnalysis, const char *inTraceName,
                                          int32_t *outNbPoints) {
    if (outNbPoints == nullptr)
        return 1;
    int32_t count = 0;
    if (wavesReadPoints(inAnalysis, inTraceName, nullptr, nullptr, 0, &count) != 0)
        return 1;
    *outNbPoints = count;
    return 0;
}

// The number of points found is not passed on. The caller gets it from
// KORVA_GetAnalogWaveformPointCount, and array entries past that number keep their old contents.
// Either array may be null when only the other is wanted.
int16_t KORVA_GetAnalogWaveformData(int16_t inAnalysis, const char *inTraceName, double *outXarray,
                                    double *outYarray, int32_t inSize) {
    int32_t count = 0;
    return wavesReadPoints(inAnalysis, inTraceName, outXarray, outYarray, inSize, &count);
}

const char *KORVA_GetSelectedSignalName(void) {
    void *front = wavesFrontWindow();
    if (front == nullptr)
        return "";
    int32_t kind = frame_GetAnalysisKind(front);
    ViewerTrace *trace = viewer_GetSelectedTrace(kind);
    if (trace == nullptr) {
        // With no trace selected, the first trace of the first selected graph stands in. The range
        // starts at -1, so a graph index is used only if the call below supplies one.
        int16_t first = -1;
        int16_t last = -1;
        viewer_GetSelectedGraphRange(kind, &first, &last);
        trace = first >= 0 ? viewer_FirstTraceOfGraph(kind, first) : nullptr;
    }
    if (trace == nullptr || trace->mName == nullptr) {
        KORVA_SetMessageInPromptBar("No signal selected.");
        return "";
    }
    KORVA_SetMessageInPromptBar("Selected signal is %s", trace->mName);
    // This is the trace's own string and not a copy, so it must not be kept beyond the life of the
    // trace. The failing paths return an empty string, so the caller never gets null.
    return trace->mName;
}
