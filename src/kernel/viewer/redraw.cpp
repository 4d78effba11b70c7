/*
 * Redraws a waveform window in two passes, the graph frames first and then the traces, clipped to
 * what the frame pass cleared; it also works out where two windows go side by side. The paint and
 * size handlers take the window's context, work on it and release it again, so each successful
 * viewer_GetWindowContext here needs its viewer_ReleaseWindowContext.
 */
#include "kernel/viewer/redraw.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kernel/core/stream.h"
#include "kernel/core/ui.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/messages.h"
#include "platform/windowing.h"

int16_t frame_GetSideBySideLayout(int32_t *outLeft, int32_t *outTop, int32_t *outWidth,
                                  int32_t *outHeight, int32_t *outSecondLeft,
                                  int32_t *outCaptionHeight) {
    T_Rect client = {};
    // The outputs are written even when this is 0, so callers must test the result. With a client
    // 1009 wide, each window gets (1009 - 9) / 2 = 500 and the second starts at 3 + 500 + 3 = 506,
    // which leaves 3 at the right.
    int16_t found = platform_GetDocumentArea(client) != 0 ? 1 : 0;
    *outLeft = 3;
    *outTop = 3;
    *outWidth = (client.mRight - client.mLeft - 9) / 2;
    *outHeight = client.mBottom - client.mTop - 6;
    *outSecondLeft = *outLeft + *outWidth + 3;
    if (outCaptionHeight != nullptr)
        *outCaptionHeight = platform_GetCaptionHeight();
    return found;
}

namespace {

bool redrawIntersect(const T_Rect &inA, const T_Rect &inB, T_Rect &outCommon) {
    outCommon = {std::max(inA.mLeft, inB.mLeft), std::max(inA.mTop, inB.mTop),
                 std::min(inA.mRight, inB.mRight), std::min(inA.mBottom, inB.mBottom)};
    // The comparisons are strict, so rectangles that only share an edge do not overlap: 0..10 and
    // 10..20 give left 10, right 10 and false.
    return outCommon.mLeft < outCommon.mRight && outCommon.mTop < outCommon.mBottom;
}

} // namespace

int16_t viewer_DrawTracesOfGraphs(ViewerWindowContext *ioContext, int32_t inGraph,
                                  const T_Rect *inRect) {
    int32_t kind = ioContext->mKind;
    // Checked first because kind indexes the per-kind arrays below.
    if (kind <= 0 || kind >= kTraceResultKinds)
        return 0;
    int16_t logX = gResultLists.mLogX[kind];
    const T_Rect &client = ioContext->mClient;
    // Traces stay below the first two text lines of the client area.
    int32_t areaTop = client.mTop + 2 * ioContext->mLineHeight;
    ViewerTrace *xTrace =
        ioContext->mXAxisName[0] != '\0' ? viewer_FindTrace(kind, ioContext->mXAxisName) : nullptr;
    // Only analog samples pair with analog samples, one value per x.
    if (xTrace != nullptr && xTrace->mForm != TRACE_ANALOG)
        xTrace = nullptr;
    int16_t aborted = 0;
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr && aborted == 0;
         trace = trace->mNext) {
        if ((trace->mFlags & TRACE_HIDDEN) != 0 || (inGraph != -1 && trace->mGraph != inGraph))
            continue;
        if (trace->mGraph < 0 || trace->mGraph >= viewer_GetGraphCount(kind))
            continue;
        const ViewerGraph *graph = viewer_GetGraph(kind, trace->mGraph);
        if (graph->mBottom < areaTop || graph->mTop > client.mBottom)
            continue;
        T_Rect band = {ioContext->mAreaLeft, std::max(graph->mTop, areaTop), ioContext->mAreaRight,
                       std::min(graph->mBottom, client.mBottom)};
        // Without a rectangle from the caller the whole visible band is the clip.
        T_Rect clip = band;
        if (inRect != nullptr && !redrawIntersect(band, *inRect, clip))
            continue;
        int16_t wasOpen = 0;
        if (!viewer_OpenSamplesForReading(trace, &wasOpen))
            continue;
        int16_t xWasOpen = 0;
        // Chosen anew for each trace, so a failed open costs only this trace its abscissa. When
        // the trace is its own abscissa, its samples are already open and must be neither opened
        // nor restored twice.
        ViewerTrace *abscissa = xTrace;
        if (abscissa != nullptr && abscissa != trace &&
            !viewer_OpenSamplesForReading(abscissa, &xWasOpen))
            abscissa = nullptr;
        viewer_SetClipRect(ioContext, &clip);
        aborted = viewer_DrawTrace(ioContext, trace, abscissa, logX);
        if (abscissa != nullptr && abscissa != trace)
            viewer_RestoreSamples(abscissa, xWasOpen);
        // Reached after an aborted drawing too; the loop condition ends the walk only once the
        // samples are restored.
        viewer_RestoreSamples(trace, wasOpen);
    }
    // Lifts the last band's clip, which would otherwise also cut off the cursor line drawn next.
    viewer_SetClipRect(ioContext, nullptr);
    return aborted;
}

void viewer_RedrawWindow(void *inWindow, ViewerWindowContext *ioContext, int32_t inGraph) {
    platform_SetCursorShape(kCursorWait);
    // STANDIN: the magnetized cursor's overlay is erased here once it exists.
    // The prompt the redraw replaced comes back when it is done.
    std::string prompt = ui_GetPromptBarText();
    KORVA_SetMessageInPromptBar("Please wait, or hit ESC to cancel redrawing...");
    // The cursor line is an XOR figure: it goes before a band is drawn again and comes back
    // over the new traces.
    if (inGraph != -1)
        viewer_DrawCursorLine(ioContext);
    T_Rect cleared = {};
    int16_t whole = viewer_DrawGraphFrames(ioContext, inGraph, &cleared);
    // A nonzero whole widens the request for one graph to the traces of all graphs.
    viewer_DrawTracesOfGraphs(ioContext, whole != 0 ? -1 : inGraph, &cleared);
    viewer_DrawCursorLine(ioContext);
    viewer_UpdateHorizontalScrollBar(inWindow, ioContext);
    // The saved prompt goes through "%s" so that a percent sign in it is not read as a format.
    KORVA_SetMessageInPromptBar("%s", prompt.c_str());
    platform_SetCursorShape(kCursorArrow);
}

void viewer_PaintWindow(void *inWindow, void *, const T_Rect *) {
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return;
    viewer_RedrawWindow(inWindow, context, -1);
    viewer_ReleaseWindowContext(context, inWindow);
}

void viewer_SizeWindow(void *inWindow, int32_t, int32_t) {
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return;
    // The size arguments are not needed: taking the context has just read the client rectangle
    // again.
    viewer_UpdateGraphScrollBar(inWindow, context);
    viewer_ReleaseWindowContext(context, inWindow);
}
