/*
 * Draws a waveform window's vertical cursor, moves it to signal edges and follows a measuring line
 * dragged with the mouse. Both lines are drawn in XOR mode, so drawing the same line again removes
 * it; the code therefore has to know what is on the canvas, which mCursorShown and mCursorX record
 * for the cursor. viewer_JumpToEdge turns the cursor column into an x value, lets viewer_FindEdge
 * scan the samples, shifts the visible range if needed and places the cursor through
 * viewer_SetCursorLine.
 */
#include "kernel/viewer/cursor.h"
#include "kernel/core/ui.h"

#include <algorithm>
#include <cmath>

#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "korva/z3av.h"

namespace {

// While mCommand holds one of these, viewer_SetCursorLine returns before it touches the line or
// its state.
bool cursorArmedAway(int16_t inCommand) {
    return inCommand == 321 || inCommand == 335 || inCommand == 540 || inCommand == 541;
}

// Only 337 and 338 look at the previous level, so a change from X to 1 is no match for 337. The
// commands from 339 on test the new level alone and also match a sample that repeats it, and 336
// accepts every sample.
bool cursorEdgeMatches(int32_t inCommand, int32_t inPrevious, int32_t inNew) {
    switch (inCommand) {
    case 336:
        return true;
    case 337:
        return inPrevious == Z3AV_LOGIC_0 && inNew == Z3AV_LOGIC_1;
    case 338:
        return inPrevious == Z3AV_LOGIC_1 && inNew == Z3AV_LOGIC_0;
    case 339:
        return inNew == Z3AV_LOGIC_0;
    case 340:
        return inNew == Z3AV_LOGIC_1;
    case 341:
        return inNew == Z3AV_LOGIC_X;
    case 342:
        return inNew == Z3AV_LOGIC_Z;
    default:
        return false;
    }
}

} // namespace

// A second call with unchanged mCursorX erases the line. It starts two text lines below the top,
// which keeps it out of the header, and it leaves XOR mode off and colour 0 selected for later
// drawing.
void viewer_DrawCursorLine(ViewerWindowContext *ioContext) {
    void *canvas = ioContext->mDeviceContext;
    if (!ioContext->mCursorShown || canvas == nullptr)
        return;
    platform_SetXorMode(canvas, 1);
    viewer_SelectTraceColor(ioContext, 1);
    platform_MoveTo(canvas, ioContext->mCursorX,
                    ioContext->mClient.mTop + 2 * ioContext->mLineHeight);
    platform_LineTo(canvas, ioContext->mCursorX, ioContext->mClient.mBottom);
    platform_SetXorMode(canvas, 0);
    viewer_SelectTraceColor(ioContext, 0);
}

void viewer_SetCursorLine(ViewerWindowContext *ioContext, int32_t inColumn, int16_t inShow) {
    if (cursorArmedAway(ioContext->mCommand))
        return;
    // The old line must be erased before mCursorX changes, since XOR only removes it at the same
    // column.
    if (ioContext->mCursorShown) {
        viewer_DrawCursorLine(ioContext);
        ioContext->mCursorShown = 0;
    }
    // A column on or outside the area's edges leaves the cursor hidden.
    if (inShow && inColumn > ioContext->mAreaLeft && inColumn < ioContext->mAreaRight) {
        ioContext->mCursorX = inColumn;
        ioContext->mCursorShown = 1;
        viewer_DrawCursorLine(ioContext);
    }
}

void viewer_SetJumpDirection(void *inWindow, int16_t inForwards) {
    if (auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(inWindow)))
        context->mJumpForwards = inForwards;
}

// Reads the samples from the start and relies on ascending x. Forwards it stops at the first match
// after inStart; backwards it keeps overwriting the result until x passes inStart, which leaves
// the last match before it. With levels 0, 1, 0, 1 at 0, 10, 20, 30, command 337 from 25 finds 30
// forwards and 10 backwards. outX is untouched when nothing matches.
int16_t viewer_FindEdge(ViewerTrace *ioTrace, int32_t inCommand, double inStart, int16_t inForwards,
                        double *outX) {
    int16_t wasOpen = 0;
    if (ioTrace->mForm != TRACE_LOGIC || !viewer_OpenSamplesForReading(ioTrace, &wasOpen))
        return 0;
    int16_t found = 0;
    // Starting from X means that a first sample of 1 or 0 does not count as a rising or falling
    // edge.
    int32_t previous = Z3AV_LOGIC_X;
    double x = 0.0;
    T_StrengthPair pair = {};
    while (stream_Read(&x, sizeof x, 1, &ioTrace->mSamples) == 1 &&
           stream_Read(&pair, sizeof pair, 1, &ioTrace->mSamples) == 1) {
        s_Z3AVValue value = {};
        logic_ValueFromStrengthPair(&value, pair);
        int32_t level = logic_ValueCode(value);
        bool matches = cursorEdgeMatches(inCommand, previous, level);
        // Updated for samples before inStart too, so the first one after it is compared with its
        // true predecessor.
        previous = level;
        if (inForwards) {
            if (x > inStart && matches) {
                *outX = x;
                found = 1;
                break;
            }
        } else {
            if (x > inStart)
                break;
            if (matches && x < inStart) {
                *outX = x;
                found = 1;
            }
        }
    }
    // Every path after a successful open comes through here, handing back the state that wasOpen
    // recorded.
    viewer_RestoreSamples(ioTrace, wasOpen);
    return found;
}

int16_t viewer_JumpToEdge(void *inWindow, ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                          int32_t inCommand) {
    if (ioTrace == nullptr || !ioContext->mCursorShown || ioContext->mXScale == 0.0)
        return 0;
    int32_t kind = ioContext->mKind;
    bool logX = gResultLists.mLogX[kind] != 0;
    bool forwards = ioContext->mJumpForwards != 0;
    // The search starts one pixel beyond the cursor in the jump direction, so that it moves off
    // the edge the cursor stands on. With column 150, offset 100 and scale 2 it starts at 25.5
    // forwards and 24.5 backwards.
    double start =
        (ioContext->mCursorX + (forwards ? 1 : -1) - ioContext->mXOffset) / ioContext->mXScale;
    // On a logarithmic axis columns are linear in log(x), so the result has to be converted back.
    if (logX)
        start = std::exp(start);
    double low = std::min(ioContext->mXFrom, ioContext->mXTo);
    double high = std::max(ioContext->mXFrom, ioContext->mXTo);
    double x = 0.0;
    if (start < low || start > high ||
        !viewer_FindEdge(ioTrace, inCommand, start, forwards ? 1 : 0, &x)) {
        KORVA_Beep();
        return 0;
    }
    // An edge outside the visible range shifts it at constant width, leaving nine tenths of the
    // window ahead in the jump direction. From 0 to 100, a forward hit at 150 shows 140 to 240.
    if (x <= low || x >= high) {
        double width = ioContext->mXTo - ioContext->mXFrom;
        ioContext->mXFrom = forwards ? x - 0.1 * width : x - 0.9 * width;
        ioContext->mXTo = forwards ? x + 0.9 * width : x + 0.1 * width;
        // Without this, viewer_SetCursorLine would try to erase the old line after the redraw and
        // so paint a stray one.
        ioContext->mCursorShown = 0;
        viewer_RedrawWindow(inWindow, ioContext, -1);
        viewer_UnselectAll(ioContext);
        viewer_SetGraphSelected(ioContext, ioTrace->mGraph, 1, nullptr, 0);
    }
    // Worked out after the redraw, so it uses the scale and offset as the redraw leaves them.
    int32_t column =
        viewer_ClampCoordinate(ioContext->mXOffset + ioContext->mXScale * (logX ? std::log(x) : x));
    viewer_SetCursorLine(ioContext, column, 1);
    const ViewerGraph *graph = viewer_GetGraph(kind, ioTrace->mGraph);
    if (graph != nullptr) {
        T_Point at = {column, (graph->mTop + graph->mBottom) / 2};
        viewer_ShowMeasurement(ioContext, &at, nullptr, nullptr, graph->mYScale, graph->mYOffset,
                               ioTrace->mGraph, 0);
    }
    return 1;
}

int32_t viewer_ScrollCursorAt(const ViewerWindowContext *inContext, int32_t inX, int32_t inY) {
    int32_t left = inContext->mAreaLeft;
    int32_t right = inContext->mAreaRight;
    if (inX < left || inX > right)
        return -1;
    // The outer thirds give the horizontal shape, the middle third the vertical one where there is
    // a graph. For an area from 100 to 400, columns 200 to 300 are the middle.
    int32_t third = (right - left) / 3;
    if (inX < left + third || inX > right - third)
        return kCursorSizeHorizontal;
    return viewer_GraphAtY(inContext->mKind, inY) >= 0 ? kCursorSizeVertical : -1;
}

// Runs its own loop until the mouse button is released, then returns 1 with the start and drop
// points in outRect. They are stored in drag order, so left may exceed right. A null or outside
// start point returns 0 and leaves outRect alone.
int16_t viewer_TrackMouseLine(void *inWindow, ViewerWindowContext *ioContext,
                              const T_Point *inPoint, double inYScale, double inYOffset,
                              int16_t inGraph, T_Rect *outRect) {
    const T_Rect &client = ioContext->mClient;
    T_Rect allowed = {ioContext->mAreaLeft, client.mTop + ioContext->mLineHeight,
                      ioContext->mAreaRight, client.mBottom};
    auto inside = [&](const T_Point &inAt) {
        return inAt.mX >= allowed.mLeft && inAt.mX <= allowed.mRight && inAt.mY >= allowed.mTop &&
               inAt.mY <= allowed.mBottom;
    };
    if (inPoint == nullptr || !inside(*inPoint)) {
        KORVA_SetMessageInPromptBar("Please click inside the waveform area...");
        return 0;
    }
    KORVA_SetMessageInPromptBar("Drag the mouse, then drop...");
    platform_SetCursorShape(kCursorCross);
    void *canvas = ioContext->mDeviceContext;
    bool logic = !viewer_GraphIsAnalog(ioContext->mKind, inGraph);
    T_Point start = *inPoint;
    T_Point end = start;
    // On a logic graph the end is held one pixel below the start, so the line follows only the
    // horizontal movement.
    auto follow = [&](T_Point inAt) {
        if (logic)
            inAt.mY = start.mY + 1;
        return inAt;
    };
    auto figure = [&](const T_Point &inTo) {
        platform_SetXorMode(canvas, 1);
        viewer_SelectTraceColor(ioContext, 2);
        platform_MoveTo(canvas, start.mX, start.mY);
        platform_LineTo(canvas, inTo.mX, inTo.mY);
        platform_SetXorMode(canvas, 0);
    };
    end = follow(end);
    // Tells whether the line is on the canvas now; each call of figure toggles it, so this flag
    // and end must match what was last drawn.
    bool shown = true;
    figure(end);
    while (ui_IsMouseButtonHeld()) {
        T_Point now = end;
        platform_GetMousePosition(inWindow, now.mX, now.mY);
        now = follow(now);
        if (now.mX == end.mX && now.mY == end.mY)
            continue;
        if (shown)
            figure(end);
        // Outside the area the line stays erased and end keeps its last inside position until the
        // mouse returns.
        shown = inside(now);
        if (shown) {
            end = now;
            viewer_ShowMeasurement(ioContext, &end, nullptr, nullptr, inYScale, inYOffset, inGraph,
                                   1);
            figure(end);
        }
    }
    // The line must go before end takes the drop position, because erasing needs the end point it
    // was drawn with.
    if (shown)
        figure(end);
    platform_GetMousePosition(inWindow, end.mX, end.mY);
    end = follow(end);
    viewer_ShowMeasurement(ioContext, &end, nullptr, nullptr, inYScale, inYOffset, inGraph, 0);
    viewer_SelectTraceColor(ioContext, 0);
    platform_SetCursorShape(kCursorArrow);
    KORVA_SetMessageInPromptBar("%s", "");
    *outRect = {start.mX, start.mY, end.mX, end.mY};
    return 1;
}
