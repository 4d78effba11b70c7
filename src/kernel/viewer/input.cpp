/*
 * Turns presses, drags and keys in a waveform window into new visible ranges. Pixel rectangles are
 * converted to values by inverting pixel = value * scale + offset, and viewer_ApplyZoomRect stores
 * the result in the window context (x) or in the graph (values). Scrolling uses the same
 * conversions: it shifts the visible rectangle, converts it, then moves the image and redraws. The
 * conversions rely on the scales of the last layout, so they have to run before anything
 * recomputes these. Keys scroll by way of an artificial click, and a context taken with
 * viewer_GetWindowContext is released before the handler returns.
 */
#include "kernel/viewer/input.h"
#include "kernel/core/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/graphcmd.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/shell.h"

namespace {

// Orders the corners so that left <= right and top <= bottom, whichever way the drag went.
T_Rect inputNormalised(const T_Point &inA, const T_Point &inB) {
    return {std::min(inA.mX, inB.mX), std::min(inA.mY, inB.mY), std::max(inA.mX, inB.mX),
            std::max(inA.mY, inB.mY)};
}

// All four edges belong to the rectangle.
bool inputInside(const T_Rect &inRect, const T_Point &inPoint) {
    return inPoint.mX >= inRect.mLeft && inPoint.mX <= inRect.mRight && inPoint.mY >= inRect.mTop &&
           inPoint.mY <= inRect.mBottom;
}

} // namespace

// Inverts the x mapping of the window. With scale 2 and offset 100, columns 120 and 200 give x 10
// and 50. A scale of 0 marks a range that viewer_ComputeScales could not map, and dividing by it
// would give no usable numbers.
int16_t viewer_RectToXRange(const ViewerWindowContext *inContext, const T_Rect &inRect,
                            double *outX1, double *outX2) {
    if (inContext->mXScale == 0.0) {
        KORVA_Beep();
        return 0;
    }
    *outX1 = (inRect.mLeft - inContext->mXOffset) / inContext->mXScale;
    *outX2 = (inRect.mRight - inContext->mXOffset) / inContext->mXScale;
    // On a logarithmic axis the scale maps ln(x), so the quotient is still a logarithm: 0 and
    // 2.3026 become 1 and about 10.
    if (gResultLists.mLogX[inContext->mKind]) {
        *outX1 = std::exp(*outX1);
        *outX2 = std::exp(*outX2);
    }
    return 1;
}

// The graph is chosen by inRow and not by the rectangle, so a rectangle shifted partly out of its
// band still converts with that band's scale. The scale is negative because rows grow downwards,
// hence the top row gives the larger value.
int16_t viewer_RectToYRange(const ViewerWindowContext *inContext, const T_Rect &inRect,
                            double *outY1, double *outY2, int16_t *outGraph, int32_t inRow) {
    double scale = 0.0;
    double offset = 0.0;
    int16_t graph = viewer_FindGraphAtY(inContext->mKind, inRow, &scale, &offset);
    if (graph < 0)
        return 0;
    if (scale == 0.0) {
        KORVA_Beep();
        return 0;
    }
    *outY1 = (inRect.mTop - offset) / scale;
    *outY2 = (inRect.mBottom - offset) / scale;
    if (outGraph != nullptr)
        *outGraph = graph;
    return 1;
}

// Both conversions and the single view test come before the first store, so a refused zoom leaves
// all ranges as they were.
int16_t viewer_ApplyZoomRect(ViewerWindowContext *ioContext, const T_Rect &inRect, int32_t inMode,
                             int16_t *outGraph, int32_t inRow) {
    double x1 = 0.0;
    double x2 = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    int16_t graph = -1;
    bool withX = inMode == kZoomBoth || inMode == kZoomX;
    bool withY = inMode == kZoomBoth || inMode == kZoomY;
    if (withX && !viewer_RectToXRange(ioContext, inRect, &x1, &x2))
        return 0;
    if (withY) {
        if (!viewer_RectToYRange(ioContext, inRect, &top, &bottom, &graph, inRow))
            return 0;
        if (ioContext->mSingleGraph != -1 && graph != ioContext->mSingleGraph)
            return 0;
    }
    // With kZoomX no graph is looked up and the caller receives -1.
    if (outGraph != nullptr)
        *outGraph = graph;
    if (withX) {
        ioContext->mXFrom = x1;
        ioContext->mXTo = x2;
    }
    ViewerGraph *band = withY ? viewer_GetGraph(ioContext->mKind, graph) : nullptr;
    // A logic graph skips the store, yet the call still returns 1.
    if (band != nullptr && (band->mFlags & GRAPH_ANALOG) != 0) {
        // The bottom row holds the smaller value, so it becomes the minimum.
        band->mYMin = bottom;
        band->mYMax = top;
    }
    return 1;
}

int16_t viewer_TrackMouseRect(void *inWindow, ViewerWindowContext *ioContext,
                              const T_Point *inPoint, T_Rect *outRect, int32_t inKind,
                              int32_t inDivisor, int16_t inConstrain, int16_t inPrompt,
                              int16_t inZoomCursor) {
    const T_Rect &client = ioContext->mClient;
    // A press may start halfway into the label column or the right margin. With the area from 100
    // to 700 and the client's right edge at 800, columns 50 to 750 are accepted.
    T_Rect region = {ioContext->mAreaLeft / 2, client.mTop + ioContext->mLineHeight,
                     ioContext->mAreaRight + (client.mRight - ioContext->mAreaRight) / 2,
                     client.mBottom};
    *outRect = {};
    // A null point is treated like a press outside; outRect has already been emptied.
    if (inPoint == nullptr || !inputInside(region, *inPoint)) {
        if (inPrompt)
            KORVA_SetMessageInPromptBar("Please click inside the waveform area...");
        return 0;
    }
    if (inPrompt)
        KORVA_SetMessageInPromptBar("Drag the mouse, then drop...");
    if (inZoomCursor)
        platform_SetCursorShape(kCursorZoom);
    void *canvas = ioContext->mDeviceContext;
    const T_Point press = *inPoint;
    // The held position as the kind and the constraint allow it to move.
    auto follow = [&](T_Point inAt) {
        // The constraint takes precedence over the kind and keeps the axis with the larger
        // movement, a tie going to the vertical. From a press at (100, 100), a pointer at (130,
        // 110) is held at (130, 100).
        if (inConstrain) {
            if (std::abs(inAt.mY - press.mY) >= std::abs(inAt.mX - press.mX))
                inAt.mX = press.mX;
            else
                inAt.mY = press.mY;
        } else if (inKind == kRubberHorizontal) {
            inAt.mY = press.mY;
        } else if (inKind == kRubberVertical) {
            inAt.mX = press.mX;
        }
        return inAt;
    };
    auto figure = [&](const T_Point &inTo) {
        T_Rect box = inputNormalised(press, inTo);
        // A band held to one axis has no width or no height, so it is drawn as a line instead of a
        // frame.
        if (box.mLeft == box.mRight || box.mTop == box.mBottom) {
            platform_MoveTo(canvas, box.mLeft, box.mTop);
            platform_LineTo(canvas, box.mRight, box.mBottom);
        } else {
            platform_DrawFrame(canvas, box.mLeft, box.mTop, box.mRight, box.mBottom);
        }
    };
    platform_SetClip(canvas, &region);
    platform_SetXorMode(canvas, 1);
    viewer_SelectTraceColor(ioContext, 2);
    T_Point at = press;
    bool shown = false;
    while (ui_IsMouseButtonHeld()) {
        T_Point now = at;
        platform_GetMousePosition(inWindow, now.mX, now.mY);
        now = follow(now);
        if (now.mX == at.mX && now.mY == at.mY)
            continue;
        at = now;
        if (shown)
            figure(at);
        shown = false;
        if (inputInside(region, at)) {
            figure(at);
            shown = true;
        }
    }
    if (shown)
        figure(at);
    // Drawing mode, clip, colour, cursor and prompt are put back ahead of the returns below, so a
    // cancelled band leaves none of them changed.
    platform_SetXorMode(canvas, 0);
    platform_SetClip(canvas, nullptr);
    viewer_SelectTraceColor(ioContext, 0);
    if (inZoomCursor)
        platform_SetCursorShape(kCursorArrow);
    if (inPrompt)
        KORVA_SetMessageInPromptBar("%s", "");
    // The release point is read afresh and passes through the same constraint as the positions
    // during the drag.
    T_Point release = press;
    platform_GetMousePosition(inWindow, release.mX, release.mY);
    release = follow(release);
    if (!inputInside(region, release))
        return 0;
    int32_t dx = std::abs(release.mX - press.mX);
    int32_t dy = std::abs(release.mY - press.mY);
    *outRect = inputNormalised(press, release);
    // More than one pixel in both directions is a drag. A horizontal or vertical band has one side
    // of 0 and goes on to the tests below.
    if (dx > 1 && dy > 1)
        return 1;
    // From here on a graph is needed at the release row, as its height sizes the click box.
    int32_t graph = viewer_GraphAtY(ioContext->mKind, release.mY);
    if (graph < 0)
        return 0;
    const ViewerGraph *band = viewer_GetGraph(ioContext->mKind, static_cast<int16_t>(graph));
    // A divisor below 1 counts as 1, which also rules out a division by zero. w and h reach to
    // each side of the release point: a client 800 wide with divisor 10 gives w = 80, a box 160
    // wide.
    int32_t divisor = std::max(inDivisor, 1);
    int32_t w = (client.mRight - client.mLeft) / divisor;
    int32_t h = (band->mBottom - band->mTop) / divisor;
    int32_t x = release.mX;
    int32_t y = release.mY;
    // A click widens only along the axes its kind can move on, so the horizontal box has no height
    // and the vertical one no width. A longer movement falls through to the last branch and keeps
    // the dragged rectangle.
    if (inKind == kRubberFree && dx <= 1 && dy <= 1)
        *outRect = {x - w, y - h, x + w, y + h};
    else if (inKind == kRubberHorizontal && dx <= 1)
        *outRect = {x - w, y, x + w, y};
    else if (inKind == kRubberVertical && dy <= 1)
        *outRect = {x, y - h, x, y + h};
    else
        return 1;
    // Only click boxes get here; near the border they would reach beyond the client.
    outRect->mLeft = std::max(outRect->mLeft, client.mLeft);
    outRect->mTop = std::max(outRect->mTop, client.mTop);
    outRect->mRight = std::min(outRect->mRight, client.mRight);
    outRect->mBottom = std::min(outRect->mBottom, client.mBottom);
    return 1;
}

void viewer_ScrollByClick(void *inWindow, ViewerWindowContext *ioContext, const T_Point *inPoint,
                          int32_t inSteps) {
    int32_t kind = ioContext->mKind;
    int16_t graph = viewer_FindGraphAtY(kind, inPoint->mY, nullptr, nullptr);
    const ViewerGraph *band = viewer_GetGraph(kind, graph);
    if (band == nullptr || band->mBottom <= band->mTop || inPoint->mX < ioContext->mAreaLeft ||
        inPoint->mX > ioContext->mAreaRight)
        return;
    int32_t left = ioContext->mAreaLeft;
    int32_t right = ioContext->mAreaRight;
    // With the area from 100 to 700 a third is 200: columns below 300 scroll back, those above 500
    // scroll on, and the rest scroll the values.
    int32_t third = (right - left) / 3;
    int32_t direction = 0;
    if (inPoint->mX < left + third)
        direction = -1;
    else if (inPoint->mX > right - third)
        direction = 1;
    if (direction != 0) {
        // One step is a fifth of the area width: 120 pixels for a width of 600.
        int32_t step = static_cast<int32_t>(std::lround(std::fabs((right - left) / 5.0))) *
                       inSteps * direction;
        // The area is shifted in pixels and then converted, so the same code serves a logarithmic
        // axis, where equal distances are equal ratios.
        T_Rect shifted = {left + step, band->mTop, right + step, band->mBottom};
        double x1 = 0.0;
        double x2 = 0.0;
        if (!viewer_RectToXRange(ioContext, shifted, &x1, &x2))
            return;
        // The cursor's state and column are saved before it is taken off, and it is taken off
        // before the image moves, or its line would be scrolled along. It comes back at the column
        // that follows the waveform.
        bool cursor = ioContext->mCursorShown != 0;
        int32_t column = ioContext->mCursorX - step;
        viewer_SetCursorLine(ioContext, 0, 0);
        ioContext->mXFrom = x1;
        ioContext->mXTo = x2;
        T_Rect area = {left, ioContext->mClient.mTop + 2 * ioContext->mLineHeight, right,
                       ioContext->mClient.mBottom};
        // The image moves against the range: stepping on by 120 pixels shifts it 120 to the left.
        platform_ScrollDocumentImage(inWindow, -step, 0, area, 0);
        viewer_RedrawWindow(inWindow, ioContext, -1);
        if (cursor)
            viewer_SetCursorLine(ioContext, column, 1);
        return;
    }
    if (!viewer_GraphIsAnalog(kind, graph))
        return;
    // A click above the middle moves the range to higher values. In a band from 100 to 300 the
    // step is 20, so rows 80 to 280 become the new range and the image moves down by 20. inSteps
    // has no effect here.
    int32_t middle = (band->mTop + band->mBottom) / 2;
    int32_t up = inPoint->mY < middle ? 1 : -1;
    int32_t step =
        static_cast<int32_t>(std::lround(std::fabs(0.1 * (band->mBottom - band->mTop)))) * up;
    T_Rect shifted = {left, band->mTop - step, right, band->mBottom - step};
    // The band's middle row identifies the graph, since the shifted rectangle overlaps the
    // neighbouring band.
    if (!viewer_ApplyZoomRect(ioContext, shifted, kZoomY, nullptr, middle))
        return;
    T_Rect image = {left, band->mTop, right, band->mBottom};
    platform_ScrollDocumentImage(inWindow, 0, step, image, 0);
    viewer_RedrawWindow(inWindow, ioContext, graph);
}

int16_t viewer_HandleKey(void *inWindow, int32_t inKey) {
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return 0;
    int16_t used = 1;
    // Ten pixels below the two header lines, so that the artificial clicks land in a graph band.
    // Being ten pixels inside the left or right edge, they fall into an outer third once a third
    // exceeds ten pixels.
    int32_t areaTop = context->mClient.mTop + 2 * context->mLineHeight + 10;
    switch (inKey & 0xFF) {
    case 27:
        // STANDIN: a second Escape in select mode also ends the magnetized cursor once it
        // exists.
        viewer_EndCommand(context);
        break;
    case 37: {
        T_Point at = {context->mAreaLeft + 10, areaTop};
        viewer_ScrollByClick(inWindow, context, &at, 1);
        break;
    }
    case 39: {
        T_Point at = {context->mAreaRight - 10, areaTop};
        viewer_ScrollByClick(inWindow, context, &at, 1);
        break;
    }
    default:
        // A key without a use still passes through the release below.
        used = 0;
        break;
    }
    viewer_ReleaseWindowContext(context, inWindow);
    return used;
}

// A right click while another command is armed only disarms it; the menus need select mode.
void viewer_HandleRightClick(void *inWindow, const T_Point *inPoint) {
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(inWindow));
    if (context == nullptr || inPoint == nullptr)
        return;
    if (context->mCommand != kCommandSelect) {
        context->mCommand = kCommandSelect;
        KORVA_SetMessageInPromptBar("Select a command...");
        return;
    }
    // The select command runs at the press first, because the trace and graph selection read below
    // decides the menu.
    viewer_GraphCommand(inWindow, inPoint, 0);
    int32_t kind = context->mKind;
    // A selected trace takes precedence over selected graphs, even when it is of a form that
    // brings up no menu.
    if (const ViewerTrace *trace = viewer_GetSelectedTrace(kind)) {
        if (trace->mForm == TRACE_ANALOG && trace->mOutput != nullptr)
            ui_ShowAnalogSignalMenu(inWindow, inPoint->mX, inPoint->mY);
        return;
    }
    int16_t first = -1;
    int16_t last = -1;
    viewer_GetSelectedGraphRange(kind, &first, &last);
    if (first < 0)
        return;
    // With several graphs selected, the first one decides which menu appears.
    if (viewer_GraphIsAnalog(kind, first))
        ui_ShowAnalogGraphMenu(inWindow, inPoint->mX, inPoint->mY);
    else
        ui_ShowLogicGraphMenu(inWindow, inPoint->mX, inPoint->mY);
}

void viewer_HandleDoubleClick(void *inWindow, const T_Point *inPoint, int32_t inKeyFlags) {
    ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1);
    if (context == nullptr)
        return;
    switch (context->mCommand) {
    // While one of these commands is armed, the double click changes nothing in the window.
    case 321:
    case 333:
    case 372:
    case 540:
    case 541:
        break;
    default: {
        // For these commands annotations are not looked up, so the click goes straight to the
        // graph area.
        bool drawing =
            context->mCommand == 335 || (context->mCommand >= 356 && context->mCommand <= 361);
        T_Rect rect = {};
        int32_t part = COSMETIC_NOTHING;
        ViewerCosmetic *annotation =
            drawing ? nullptr : cosmetic_SelectAt(context, inPoint, &rect, &part);
        // A hit on an annotation ends the double click, also when it holds no text. The redraw
        // happens only when cosmetic_EditText reports success.
        if (annotation != nullptr) {
            if ((annotation->mType == COSMETIC_TEXT || annotation->mType == COSMETIC_FRAMED_TEXT) &&
                cosmetic_EditText(context, annotation, rect)) {
                bool cursor = context->mCursorShown != 0;
                viewer_SetCursorLine(context, 0, 0);
                viewer_RedrawWindow(inWindow, context, -1);
                if (cursor)
                    viewer_SetCursorLine(context, context->mCursorX, 1);
            }
            break;
        }
        T_Rect mark = {};
        int16_t wasGraph = 0;
        // The click is evaluated before the kind is compared, so an eye diagram still handles it
        // but does not change to single view.
        if (viewer_ClickGraphArea(context, inPoint, inKeyFlags, &mark, &wasGraph, 1) &&
            context->mKind != kEyeDiagramKind)
            viewer_RunGraphCommand(inWindow, kCommandSingle);
        break;
    }
    }
    viewer_ReleaseWindowContext(context, inWindow);
    ui_UpdateMenus();
}
