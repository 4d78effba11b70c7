/*
 * Keeps the eye diagram's folding settings, rebuilds the eye-diagram kind from the selected
 * transient trace, and moves a waveform window along its x axis. The folding lives in two
 * file-level values that last between calls; eye_BuildFromSelection reads them through
 * eye_GetFolding, so new settings show in the diagram at its next build.
 */
#include "kernel/viewer/eyejump.h"

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/rundisplay.h"

namespace {

double sEyeOffset = 0.0;
// Any negative value means none set. The duration is then read at each request, so it follows
// later changes of the transient settings.
double sEyePeriod = -1.0; // none set: the transient duration

double eyeDuration() {
    return gCircuit.mTransient.mDuration;
}

} // namespace

void eye_GetFolding(double *outStart, double *outPeriod) {
    *outStart = sEyeOffset;
    *outPeriod = sEyePeriod >= 0.0 ? sEyePeriod : eyeDuration();
}

// Stores the values unchecked; eye_CheckFolding is the test to run on them first.
void eye_SetFolding(double inOffset, double inPeriod) {
    sEyeOffset = inOffset;
    sEyePeriod = inPeriod;
}

int16_t eye_CheckFolding(double inOffset, double inPeriod, double inDuration, int32_t *outField) {
    // Both tests are written as negated ranges so that a NaN is refused too. With a duration of 10
    // and an offset of 4, periods from 0 to 6 pass.
    if (!(inOffset >= 0.0 && inOffset < inDuration)) {
        *outField = 1;
        return 0;
    }
    if (!(inPeriod >= 0.0 && inPeriod <= inDuration - inOffset)) {
        *outField = 2;
        return 0;
    }
    *outField = 0;
    return 1;
}

int16_t eye_BuildFromSelection() {
    // A selected trace wins; otherwise the first selected graph that yields a trace supplies it.
    ViewerTrace *source = viewer_GetSelectedTrace(kAnalysisTransient);
    for (int16_t g = 0; source == nullptr && g < viewer_GetGraphCount(kAnalysisTransient); g++)
        if ((viewer_GetGraph(kAnalysisTransient, g)->mFlags & GRAPH_SELECTED) != 0)
            source = viewer_FirstTraceOfGraph(kAnalysisTransient, g);
    if (source == nullptr || source->mName == nullptr)
        return 0;
    // Each pass deletes the head of the list, so the loop ends when the kind is empty. If the add
    // below fails, the old diagram is already gone.
    while (gResultLists.mTraces[kEyeDiagramKind] != nullptr)
        viewer_DeleteTrace(kEyeDiagramKind, gResultLists.mTraces[kEyeDiagramKind]);
    int16_t graph = -1;
    if (!trace_AddFromFile(kEyeDiagramKind, source->mName, &graph, 1, nullptr)) {
        viewer_ErrorDialog(source->mName, VIEWER_TEXT_OUT_OF_MEMORY);
        return 0;
    }
    double offset = 0.0;
    double period = 0.0;
    eye_GetFolding(&offset, &period);
    // An offset of 2 and a period of 5 show x from 2 to 7. The fit gets no x limits, so the y
    // range covers all samples of the trace.
    gResultLists.mXStart[kEyeDiagramKind] = offset;
    gResultLists.mXEnd[kEyeDiagramKind] = offset + period;
    gResultLists.mLogX[kEyeDiagramKind] = 0;
    viewer_FitGraphs(kEyeDiagramKind, -1, nullptr, nullptr, nullptr);
    return 1;
}

void viewer_JumpTo(void *inWindow, ViewerWindowContext *ioContext, double inStart,
                   const double *inEnd) {
    if (inEnd != nullptr) {
        ioContext->mXFrom = inStart;
        ioContext->mXTo = *inEnd;
    } else {
        // The half width must be taken before either end changes. A window from 2 to 6 sent to 10
        // has half width 2 and shows 8 to 12.
        double half = (ioContext->mXTo - ioContext->mXFrom) / 2.0;
        ioContext->mXFrom = inStart - half;
        ioContext->mXTo = inStart + half;
    }
    ioContext->mCursorShown = 0;
    viewer_RedrawWindow(inWindow, ioContext, -1);
    if (viewer_CountLogicGraphs(ioContext->mKind) > 0) {
        // With an end given the cursor goes to the middle of the drawing area, otherwise to the
        // column of the start time.
        int32_t column =
            inEnd != nullptr
                ? (ioContext->mAreaLeft + ioContext->mAreaRight) / 2
                : viewer_ClampCoordinate(ioContext->mXOffset + ioContext->mXScale * inStart);
        viewer_SetCursorLine(ioContext, column, 1);
    }
}
