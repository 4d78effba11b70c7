// The window side of a run's display: the window of the analysis kind, the new segments of the
// analog, logic, bus and HDL traces, the time-step marker and the progress tick, the horizontal
// scroll bar and the mouse cursor of the armed command.
#include "kernel/viewer/rundisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/logic/value.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/results/tracestream.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

// The window whose analysis runs: it must not go while the run draws into it.
void *sRunWindow = nullptr;

// The time-step marker and the progress tick, drawn in XOR.
struct T_RunMarks {
    int32_t mMarkerX;
    int32_t mMarkerY;
    double mScale; // ln(step / maximum step) per pixel row
    double mStep;  // the step the marker shows
    int32_t mTickX;
    int32_t mTickY;
};

// One set for the window drawn into. It must hold the exact places last drawn, because erasing
// means drawing there again.
T_RunMarks sMarks = {};

// The top of the waveform area: below the two header lines.
int32_t runwindowAreaTop(const ViewerWindowContext *inContext) {
    return 2 * inContext->mLineHeight;
}

// An overlay line of colour 2, drawn again to erase it.
void runwindowXorLine(const ViewerWindowContext *inContext, int32_t inX1, int32_t inY1,
                      int32_t inX2, int32_t inY2) {
    void *canvas = inContext->mDeviceContext;
    if (canvas == nullptr)
        return;
    // Drawing the same line twice in XOR restores the pixels underneath, so no copy of the
    // background is kept. The mode is switched off again below, or later trace lines would be
    // XORed too.
    platform_SetXorMode(canvas, 1);
    platform_SetPen(canvas, inContext->mPens[2], 1, 0);
    platform_MoveTo(canvas, inX1, inY1);
    platform_LineTo(canvas, inX2, inY2);
    platform_SetXorMode(canvas, 0);
}

void runwindowMarker(const ViewerWindowContext *inContext) {
    runwindowXorLine(inContext, sMarks.mMarkerX, sMarks.mMarkerY, sMarks.mMarkerX + 9,
                     sMarks.mMarkerY);
}

void runwindowTick(const ViewerWindowContext *inContext) {
    runwindowXorLine(inContext, sMarks.mTickX, sMarks.mTickY, sMarks.mTickX, sMarks.mTickY + 3);
}

// The pixel row for a step, on a logarithmic scale with the maximum step at the top. The logarithm
// and mScale are both negative for a smaller step, so the row moves down as the step shrinks. With
// steps from 1e-9 to 1e-6 over 401 rows, 1e-6 falls on row 0 of the area and 1e-9 on row 400.
int32_t runwindowMarkerRow(const ViewerWindowContext *inContext, double inStep) {
    const T_TransientSettings &transient = gCircuit.mTransient;
    // Without a usable scale the marker stays at the top. The negated comparisons also catch NaN.
    if (sMarks.mScale == 0.0 || !(inStep > 0.0) || !(transient.mHmax > 0.0))
        return runwindowAreaTop(inContext);
    return runwindowAreaTop(inContext) +
           viewer_ClampCoordinate(std::log(inStep / transient.mHmax) / sMarks.mScale);
}

// The context of the running analysis's window, which its begin took; null without one.
ViewerWindowContext *runwindowRunContext() {
    if (sRunWindow == nullptr)
        return nullptr;
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(sRunWindow));
    return context != nullptr && context->mDeviceContext != nullptr ? context : nullptr;
}

} // namespace

int16_t viewer_IsRunWindow(void *inWindow) {
    // The null test matters between runs: sRunWindow is then null and would equal a missing
    // window.
    return inWindow != nullptr && inWindow == sRunWindow ? 1 : 0;
}

void viewer_SetRunWindow(void *inWindow) {
    // The former window gets its Close item back before it is forgotten, also when one run window
    // directly replaces another.
    if (sRunWindow != nullptr)
        platform_EnableDocumentClose(sRunWindow, 1);
    sRunWindow = inWindow;
    if (inWindow != nullptr)
        platform_EnableDocumentClose(inWindow, 0);
}

// The layout describes one column; the window spans two of them plus 3 pixels and gives up a
// caption's height at the top while the lower edge stays. A column 400 wide and 600 high at 0, 0
// with a caption of 20 gives left 0, top 20, right 803, bottom 600.
int16_t viewer_GetKindWindowPlace(T_Rect &outPlace) {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t second = 0;
    int32_t caption = 0;
    if (!frame_GetSideBySideLayout(&left, &top, &width, &height, &second, &caption))
        return 0;
    // One window over both columns, below a caption's height.
    outPlace = {left, caption + top, left + 2 * width + 3, caption + top + height - caption};
    return 1;
}

void *viewer_OpenKindWindow(int16_t inKind) {
    T_Rect place;
    // The kind is tested before it is used as an index into the x range lists. The operating point
    // falls outside and gets no waveform window.
    if (inKind < kAnalysisPowerup || inKind > kTraceGenericKind ||
        !viewer_GetKindWindowPlace(place))
        return nullptr;
    return viewer_CreateKindWindow(inKind, place.mLeft, place.mTop, place.mRight - place.mLeft,
                                   place.mBottom - place.mTop, viewer_KindTitle(inKind).c_str());
}

// Takes a context just to fill it in and releases it before returning, so viewer_BeginAnalysis
// takes it anew for the run. The kind must be valid for the lists of x ranges, which are read
// without a test.
void *viewer_CreateKindWindow(int16_t inKind, int32_t inX, int32_t inY, int32_t inWidth,
                              int32_t inHeight, const char *inTitle) {
    bool operatingPoint = inKind == kAnalysisOperatingPoint;
    void *window = operatingPoint
                       ? ui_CreateOperatingPointWindow(inTitle, inX, inY, inWidth, inHeight)
                       : ui_CreateAnalysisWindow(inTitle, inX, inY, inWidth, inHeight);
    if (window == nullptr)
        return nullptr;
    ViewerWindowContext *context = viewer_GetWindowContext(window, 1);
    if (context == nullptr) {
        platform_DestroyDocument(window);
        return nullptr;
    }
    context->mKind = inKind;
    context->mXFrom = gResultLists.mXStart[inKind];
    context->mXTo = gResultLists.mXEnd[inKind];
    if (operatingPoint) {
        platform_SetScrollState(window, kScrollVertical, T_ScrollState{0, 0, 1, 0});
    } else {
        context->mJumpForwards = 1;
        context->mHScroll = T_ScrollState{0, 0, 5, 0};
        platform_SetScrollState(window, kScrollHorizontal, context->mHScroll);
        viewer_UpdateGraphScrollBar(window, context);
    }
    viewer_ReleaseWindowContext(context, window);
    platform_RaiseDocument(window);
    return window;
}

// inX must already be on the axis scale: on a logarithmic axis the caller passes its logarithm, as
// viewer_DrawRunPoint does.
void viewer_DrawAnalogSegment(ViewerWindowContext *inContext, ViewerTrace *ioTrace, double inX,
                              double inValue) {
    int32_t kind = inContext->mKind;
    if (ioTrace->mGraph < 0 || ioTrace->mGraph >= gResultLists.mGraphCount[kind])
        return;
    const ViewerGraph &graph = gResultLists.mGraphs[kind][ioTrace->mGraph];
    int32_t x = viewer_ClampCoordinate(inX * inContext->mXScale + inContext->mXOffset);
    int32_t y = viewer_ClampCoordinate(inValue * graph.mYScale + graph.mYOffset);
    int32_t lastX = ioTrace->mLastX;
    int32_t lastY = ioTrace->mLastY;
    // The last point moves on before the tests for visibility, so a trace that was hidden or
    // outside the area goes on from its true place and not from an old one.
    ioTrace->mLastX = x;
    ioTrace->mLastY = y;
    int32_t areaTop = runwindowAreaTop(inContext);
    void *canvas = inContext->mDeviceContext;
    // Skips a segment that would leave nothing to see: no canvas, a hidden trace, a graph scrolled
    // up under the header, a line wholly left, right, above or below, or no movement at all. Rows
    // count downwards, so a larger y still less than the top means wholly above.
    if (canvas == nullptr || (ioTrace->mFlags & TRACE_HIDDEN) != 0 || graph.mBottom <= areaTop ||
        x <= inContext->mAreaLeft || lastX >= inContext->mAreaRight || (x == lastX && y == lastY) ||
        std::max(y, lastY) < graph.mTop || std::min(y, lastY) > graph.mBottom)
        return;
    T_Rect clip = {inContext->mAreaLeft, std::max(graph.mTop, areaTop), inContext->mAreaRight,
                   graph.mBottom + 1};
    platform_SetClip(canvas, &clip);
    platform_SetPen(canvas, inContext->mPens[ioTrace->mNumber % kViewerColors], 1, 0);
    platform_MoveTo(canvas, lastX, lastY);
    platform_LineTo(canvas, x, y);
    if ((ioTrace->mFlags & TRACE_MARKED_POINTS) != 0) {
        platform_SetBrush(canvas, kNoColor);
        platform_DrawRectangle(canvas, x - 1, y - 1, x + 2, y + 2);
    }
    platform_SetClip(canvas, nullptr);
}

namespace {

// Where and in which colour a logic, bus or HDL trace's newest value is drawn.
struct T_RunLevel {
    int32_t mRow;
    int32_t mColor;
};

T_RunLevel runwindowLevelOf(const ViewerTrace *inTrace, const ViewerGraph &inGraph) {
    // The start values are the present ones, so a case that merely breaks leaves the trace on its
    // row and in its colour.
    int32_t row = inTrace->mLastY;
    int32_t color = inTrace->mNumber;
    switch (inTrace->mForm) {
    case TRACE_ANALOG:
        row = viewer_ClampCoordinate(inTrace->mLastValue * inGraph.mYScale + inGraph.mYOffset);
        break;
    case TRACE_LOGIC:
        // By the first letter of the value; any other letter keeps row and colour.
        switch (logic_ReadSignalText(inTrace->mSignal)) {
        case '0':
            return {inGraph.mLevelLow, 1};
        case '1':
            return {inGraph.mLevelHigh, 1};
        case 'X':
            return {inGraph.mLevelMiddle, 3};
        case 'Z':
            return {inGraph.mLevelMiddle, 2};
        default:
            break;
        }
        break;
    case TRACE_VHDL_LOGIC:
        // The weak L and H share the rows and colour of 0 and 1. W keeps the former level; other
        // codes without a case go to the middle in colour 1.
        switch (inTrace->mLastCode) {
        case Z3AV_LOGIC_0:
        case Z3AV_LOGIC_L:
            return {inGraph.mLevelLow, 1};
        case Z3AV_LOGIC_1:
        case Z3AV_LOGIC_H:
            return {inGraph.mLevelHigh, 1};
        case Z3AV_LOGIC_W:
            break;
        case Z3AV_LOGIC_U:
            return {inGraph.mLevelMiddle, 4};
        case Z3AV_LOGIC_X:
            return {inGraph.mLevelMiddle, 3};
        case Z3AV_LOGIC_Z:
            return {inGraph.mLevelMiddle, 2};
        default:
            return {inGraph.mLevelMiddle, 1};
        }
        break;
    case TRACE_BUS:
        row = inGraph.mLevelLow;
        // An X anywhere in the value wins over a Z: "1Z0X" gives colour 3, "1Z00" colour 2 and
        // "1100" colour 1.
        color = strpbrk(inTrace->mLastText, "Xx") != nullptr   ? 3
                : strpbrk(inTrace->mLastText, "Zz") != nullptr ? 2
                                                               : 1;
        break;
    default:
        row = inGraph.mLevelLow;
        break;
    }
    return {row, color};
}

// The segments from the trace's last drawn point to column x for its new value: a step for
// analog and logic forms, the closed cell of the previous value for bus and HDL values (its
// text when it fits). The dirty rectangle grows by what was drawn.
void runwindowDrawStep(ViewerWindowContext *inContext, const ViewerTrace *inTrace,
                       const ViewerGraph &inGraph, int32_t inX, int32_t inRow, const char *inText,
                       T_Rect &ioDirty) {
    void *canvas = inContext->mDeviceContext;
    int32_t lastX = inTrace->mLastX;
    int32_t lastY = inTrace->mLastY;
    // mNumber still holds the colour of the former value here, which is right because the stretch
    // up to inX belongs to that value.
    viewer_SelectTraceColor(inContext, inTrace->mNumber);
    int32_t top = std::min(lastY, inRow);
    int32_t bottom = std::max(lastY, inRow);
    if (inTrace->mForm == TRACE_ANALOG || inTrace->mForm == TRACE_LOGIC ||
        inTrace->mForm == TRACE_VHDL_LOGIC) {
        // The old level is held up to inX and then left by a vertical line: from 100, 40 to column
        // 150 and row 20 this draws along row 40 and then up to 20.
        platform_MoveTo(canvas, lastX, lastY);
        platform_LineTo(canvas, inX, lastY);
        if (inRow != lastY)
            platform_LineTo(canvas, inX, inRow);
        if (inTrace->mForm == TRACE_ANALOG && (inTrace->mFlags & TRACE_MARKED_POINTS) != 0) {
            platform_SetBrush(canvas, kNoColor);
            platform_DrawRectangle(canvas, inX - 1, inRow - 1, inX + 2, inRow + 2);
        }
    } else {
        top = inGraph.mLevelHigh - 2;
        bottom = inGraph.mLevelLow + 2;
        platform_SetBrush(canvas, kNoColor);
        platform_DrawRectangle(canvas, lastX, top, inX, bottom);
        char shown[kTraceValueTextSize];
        snprintf(shown, sizeof shown, "%s", inText);
        if (inTrace->mForm == TRACE_BUS)
            trace_FormatBusValue(inTrace, shown);
        int32_t width = 0;
        int32_t height = 0;
        platform_GetTextExtent(canvas, shown, width, height);
        // The text needs 2 pixels on either side: 30 pixels of text appear in a cell of 35 but not
        // of 34.
        if (width + 4 < inX - lastX)
            viewer_TextOut(canvas, lastX + 2, inGraph.mLevelLow, shown);
    }
    ioDirty = {std::min(ioDirty.mLeft, std::min(lastX, inX) - 2), std::min(ioDirty.mTop, top - 2),
               std::max(ioDirty.mRight, std::max(lastX, inX) + 3),
               std::max(ioDirty.mBottom, bottom + 3)};
}

// A level that holds is drawn on only in long strides, and up to the right edge.
bool runwindowStrideDue(const ViewerWindowContext *inContext, const ViewerTrace *inTrace,
                        int32_t inX) {
    // From a last column of 100, 125 waits and 126 is drawn; in the last 10 pixels before the
    // right edge a single new column is enough.
    return inX > inTrace->mLastX &&
           (inX > inTrace->mLastX + 25 || inX >= inContext->mAreaRight - 10);
}

// One trace's new value drawn at column x (its value was just recorded: changed or not).
void runwindowDrawNewPoint(ViewerWindowContext *inContext, ViewerTrace *ioTrace, int32_t inX,
                           bool inChanged, bool inForce, const char *inPreviousText) {
    int32_t kind = inContext->mKind;
    if (ioTrace->mGraph < 0 || ioTrace->mGraph >= gResultLists.mGraphCount[kind])
        return;
    const ViewerGraph &graph = gResultLists.mGraphs[kind][ioTrace->mGraph];
    int32_t areaTop = runwindowAreaTop(inContext);
    bool shown = (ioTrace->mFlags & TRACE_HIDDEN) == 0 && graph.mBottom >= areaTop &&
                 graph.mTop <= inContext->mClient.mBottom;
    bool inArea = inX >= inContext->mAreaLeft && inX <= inContext->mAreaRight;
    bool logic = ioTrace->mForm == TRACE_LOGIC || ioTrace->mForm == TRACE_VHDL_LOGIC;
    T_Rect clip = {inContext->mAreaLeft, std::max(graph.mTop, areaTop), inContext->mAreaRight,
                   std::min(graph.mBottom, inContext->mClient.mBottom) + 1};
    // Starts inside out, with no width and the top at the lower edge, so the first thing drawn
    // sets it, and if nothing is drawn it stays empty and asks for no repaint.
    T_Rect dirty = {inX, clip.mBottom, inX, clip.mTop};
    void *canvas = inContext->mDeviceContext;
    platform_SetClip(canvas, &clip);
    // An unchanged value lengthens just the line of a logic level; analog and bus traces wait for
    // the next change. mLastX moves with the drawing alone, so the skipped columns are made up by
    // the next stride.
    if (!inChanged && !inForce) {
        if (logic && shown && inArea && runwindowStrideDue(inContext, ioTrace, inX)) {
            runwindowDrawStep(inContext, ioTrace, graph, inX, ioTrace->mLastY, "", dirty);
            ioTrace->mLastX = inX;
        }
    } else {
        T_RunLevel level = runwindowLevelOf(ioTrace, graph);
        bool draw = shown && (inForce || inArea);
        // The colour counts as well: going from X to Z stays on the middle row.
        bool moved = level.mRow != ioTrace->mLastY || level.mColor != ioTrace->mNumber;
        // A level that holds without being drawn on goes on from its last drawn point.
        bool keepX = false;
        if (ioTrace->mForm == TRACE_ANALOG || logic) {
            if (draw && (moved || inForce)) {
                runwindowDrawStep(inContext, ioTrace, graph, inX, level.mRow, "", dirty);
            } else if (draw && logic && runwindowStrideDue(inContext, ioTrace, inX)) {
                runwindowDrawStep(inContext, ioTrace, graph, inX, ioTrace->mLastY, "", dirty);
            } else {
                keepX = !moved;
            }
        } else if (draw && inX != ioTrace->mLastX) {
            // A cell of no width is left out, so of several changes in one column the last text is
            // the one that goes on to the next cell.
            runwindowDrawStep(inContext, ioTrace, graph, inX, level.mRow, inPreviousText, dirty);
        }
        if (!keepX)
            ioTrace->mLastX = inX;
        ioTrace->mLastY = level.mRow;
        // Set after drawing, as the trace number serves these forms as the colour of the next
        // stretch; an analog trace keeps its number.
        if (ioTrace->mForm != TRACE_ANALOG)
            ioTrace->mNumber = static_cast<int16_t>(level.mColor);
    }
    platform_SetClip(canvas, nullptr);
    dirty = {std::max(dirty.mLeft, clip.mLeft), std::max(dirty.mTop, clip.mTop),
             std::min(dirty.mRight, clip.mRight), std::min(dirty.mBottom, clip.mBottom)};
    if (sRunWindow != nullptr && dirty.mLeft < dirty.mRight && dirty.mTop < dirty.mBottom)
        platform_InvalidateDocument(sRunWindow, &dirty);
}

} // namespace

void viewer_DrawNewPoints(ViewerWindowContext *inContext, double inX, int16_t inForce) {
    // Without a context the values are still recorded, for the kind of the running analysis; a
    // canvas is needed for drawing alone.
    int32_t kind = inContext != nullptr ? inContext->mKind : gRunState.mAnalysisKind;
    if (kind <= 0 || kind >= kTraceResultKinds)
        return;
    bool drawing = inContext != nullptr && inContext->mDeviceContext != nullptr;
    int32_t x =
        drawing ? viewer_ClampCoordinate(inX * inContext->mXScale + inContext->mXOffset) : 0;
    char previous[kTraceValueTextSize];
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr; trace = trace->mNext) {
        // Analog traces of the solution are the display points' business.
        if (trace->mForm == TRACE_ANALOG &&
            (trace->mOutput == nullptr || trace->mOutput->mKind != OUTPUT_VHDL_SIGNAL))
            continue;
        // Saved before the append, which replaces the text: the cell of a bus or HDL value is
        // closed with the value it had up to now.
        memcpy(previous, trace->mLastText, sizeof previous);
        int16_t changed =
            trace_AppendSourceValue(trace, inX, inForce ? TRACE_WRITE_FORCED : TRACE_WRITE_CHANGED);
        if (drawing)
            runwindowDrawNewPoint(inContext, trace, x, changed != 0, inForce != 0, previous);
    }
}

void viewer_DrawRunPoint(ViewerTrace *ioTrace, double inX, double inValue) {
    ViewerWindowContext *context = runwindowRunContext();
    if (context == nullptr || context->mKind != ioTrace->mKind)
        return;
    // A logarithmic axis works in natural logarithms, so a point at or below 0 has no place on it
    // and is left out.
    if (!gResultLists.mLogX[context->mKind]) {
        viewer_DrawAnalogSegment(context, ioTrace, inX, inValue);
    } else if (inX > 0.0) {
        viewer_DrawAnalogSegment(context, ioTrace, std::log(inX), inValue);
    }
}

void viewer_DrawRunProgress(double inX) {
    ViewerWindowContext *context = runwindowRunContext();
    if (context != nullptr)
        viewer_DrawProgressMarker(context, inX, gResultLists.mLogX[context->mKind]);
}

void viewer_InitTimestepMarker(ViewerWindowContext *inContext) {
    const T_TransientSettings &transient = gCircuit.mTransient;
    int32_t areaHeight = inContext->mClient.mBottom - runwindowAreaTop(inContext);
    // Spreads the logarithm of minimum over maximum step across the rows. The 0.999 keeps it from
    // being 0 when both steps are equal, as 0 stands for no scale and must not be divided by.
    sMarks.mScale = areaHeight > 1 && transient.mHmin > 0.0 && transient.mHmax > 0.0
                        ? std::log(0.999 * transient.mHmin / transient.mHmax) / (areaHeight - 1)
                        : 0.0;
    sMarks.mStep = transient.mHstart;
    sMarks.mMarkerX = inContext->mAreaLeft - 4;
    sMarks.mMarkerY = runwindowMarkerRow(inContext, sMarks.mStep);
    sMarks.mTickX = inContext->mAreaLeft;
    sMarks.mTickY = runwindowAreaTop(inContext);
    // Drawn without erasing first, so the window must be free of earlier marks; otherwise XOR
    // would wipe those at the same place and leave the others.
    runwindowMarker(inContext);
    runwindowTick(inContext);
}

void viewer_DrawTimestepMarker(ViewerWindowContext *inContext) {
    double step = gCircuit.mTransient.mHstart;
    if (inContext == nullptr || step == sMarks.mStep)
        return;
    // Erase, move, draw: with the place changed first, the old marker would stay on the screen.
    runwindowMarker(inContext);
    sMarks.mStep = step;
    sMarks.mMarkerY = runwindowMarkerRow(inContext, step);
    runwindowMarker(inContext);
}

void viewer_DrawProgressMarker(ViewerWindowContext *inContext, double inX, int16_t inLogarithmic) {
    if (inContext == nullptr || (inLogarithmic && !(inX > 0.0)))
        return;
    double x = inLogarithmic ? std::log(inX) : inX;
    int32_t column = viewer_ClampCoordinate(x * inContext->mXScale + inContext->mXOffset);
    // The tick moves to the right only, and points that fall in the same pixel column cost no
    // drawing.
    if (column <= sMarks.mTickX)
        return;
    runwindowTick(inContext);
    sMarks.mTickX = column;
    runwindowTick(inContext);
}

void viewer_ShowRunRange(void *inWindow, ViewerWindowContext *ioContext, double inFrom,
                         double inTo) {
    gResultLists.mXEnd[ioContext->mKind] = inTo;
    ioContext->mXFrom = inFrom;
    ioContext->mXTo = inTo;
    ioContext->mHScroll = T_ScrollState{0, 0, 5, 0};
    platform_SetScrollState(inWindow, kScrollHorizontal, ioContext->mHScroll);
    // The traces are drawn again up to their last points, where the run goes on from.
    viewer_RedrawWindow(inWindow, ioContext, -1);
    // Comes after the redraw, since it draws the marks afresh; the tick is back at the left edge
    // until the next viewer_DrawProgressMarker.
    viewer_InitTimestepMarker(ioContext);
}

void viewer_UpdateHorizontalScrollBar(void *inWindow, ViewerWindowContext *ioContext) {
    int32_t kind = ioContext->mKind;
    double start = gResultLists.mXStart[kind];
    double end = gResultLists.mXEnd[kind];
    double visible = 0.0;
    double full = 0.0;
    double offset = 0.0;
    if (gResultLists.mLogX[kind]) {
        // A start of 0 has no ratio to work with on a logarithmic axis; the bar is then left as it
        // was.
        if (start == 0.0 || ioContext->mXFrom == 0.0)
            return;
        visible = std::fabs(std::log(ioContext->mXTo / ioContext->mXFrom));
        full = std::fabs(std::log(end / start));
        offset = std::log(ioContext->mXFrom / start);
    } else {
        visible = std::fabs(ioContext->mXTo - ioContext->mXFrom);
        full = std::fabs(end - start);
        offset = ioContext->mXFrom - start;
    }
    // Five units make the visible width. A range of 0 to 100 with 20 to 40 visible has a unit of
    // 4, so the bar ends at 24 and stands at 5.
    double unit = visible / 5.0;
    if (!(unit > 0.0) || !std::isfinite(full / unit))
        return;
    ioContext->mHScroll = T_ScrollState{0, viewer_ClampCoordinate(full / unit) - 1, 5,
                                        viewer_ClampCoordinate(offset / unit)};
    platform_SetScrollState(inWindow, kScrollHorizontal, ioContext->mHScroll);
}

void viewer_ScrollStep(void *inWindow, int32_t inSteps, int32_t inGraphs) {
    // Steps of the horizontal bar pan as clicks in the outer thirds of the area do; whole
    // graphs come with the bar's new position at the next paint.
    ViewerWindowContext *context = inSteps != 0 ? viewer_GetWindowContext(inWindow, 1) : nullptr;
    if (context == nullptr) {
        if (inGraphs != 0 || inSteps != 0)
            platform_InvalidateDocument(inWindow, nullptr);
        return;
    }
    // A made-up click 10 pixels inside the right or left edge and below the header lines; the sign
    // of inSteps picks the side and its size is the number of steps.
    T_Point at = {inSteps > 0 ? context->mAreaRight - 10 : context->mAreaLeft + 10,
                  context->mClient.mTop + 2 * context->mLineHeight + 10};
    viewer_ScrollByClick(inWindow, context, &at, std::abs(inSteps));
    viewer_ReleaseWindowContext(context, inWindow);
}

int16_t viewer_SetCommandCursor(void *inWindow) {
    if (!ui_IsAnalysisWindow(inWindow))
        return 0;
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(inWindow));
    T_Rect client;
    platform_GetDocumentClientRect(inWindow, client);
    int32_t x = 0;
    int32_t y = 0;
    platform_GetMousePosition(inWindow, x, y);
    if (x < client.mLeft || x >= client.mRight || y < client.mTop || y >= client.mBottom)
        return 0;
    bool inArea = x >= context->mAreaLeft && x <= context->mAreaRight;
    int32_t line = context->mLineHeight;
    int32_t shape = kCursorArrow;
    switch (context->mCommand) {
    case 321:
    case 540:
    case 541:
        // These commands count from below the first header line, while the cross further down
        // needs both header lines passed.
        shape = inArea && y > line ? kCursorZoom : kCursorArrow;
        break;
    case 427:
        break;
    case 333:
        shape = viewer_ScrollCursorAt(context, x, y);
        if (shape < 0)
            shape = kCursorArrow;
        KORVA_SetMessageInPromptBar("%s", "");
        break;
    case 335:
    case 356:
    case 357:
    case 358:
    case 359:
    case 360:
    case 361:
    case 372:
    case 376:
        shape = inArea && y > 2 * line ? kCursorCross : kCursorArrow;
        break;
    // For a command without a case here, 0 tells the caller that no shape was set.
    default:
        return 0;
    }
    platform_SetCursorShape(shape);
    return 1;
}
