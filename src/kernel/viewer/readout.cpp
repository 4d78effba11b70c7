// The magnetized cursor on the screen: the tracking step that follows the mouse, the diamond
// markers (XOR overlay figures), the readout line at the top of the window and the box beside
// the marker, whose background is saved and put back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/magnetize.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/numbers.h"

namespace {

// Stands for no marker on the screen. readoutEraseMarker compares both coordinates with it and
// writes it back after erasing, so a marker is not drawn a second time by mistake.
constexpr T_Point kReadoutNoMarker = {-10, -10};

// The last readout line and box drawn: a step that would draw the same again draws nothing.
char sReadoutLastLine[3 * kTraceValueTextSize];
// Equal text alone does not skip the box: drawReadoutBox also needs the same corner and a
// background still saved.
char sReadoutLastBox[kTraceValueTextSize];

// The line is kept in three pieces because drawReadoutLine places a diamond before each of the
// first two and measures their widths to place what follows.
struct T_ReadoutParts {
    char mOrigin[kTraceValueTextSize];
    char mTrace[kTraceValueTextSize];
    char mMeasure[kTraceValueTextSize];
};

// Names and units of the abscissa by result kind.
void readoutAxisNames(int32_t inKind, const char **outName, const char **outUnit) {
    // The results are string literals, so the pointers stay valid. Other kinds get an empty unit,
    // which then prints as nothing.
    switch (inKind) {
    case 2:
    case 5:
        *outName = "t", *outUnit = "s";
        break;
    case 4:
    case 6:
    case 8:
        *outName = "f", *outUnit = "Hz";
        break;
    default:
        *outName = "x", *outUnit = "";
        break;
    }
}

// A readoutNumber as the readouts write it, with the state's digits.
std::string readoutNumber(double inValue) {
    // A string is returned, not this local buffer, so several numbers can be formatted for one
    // snprintf.
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, viewer_GetMagnetizeState()->mDigits);
}

std::string readoutSlope(double inValue) {
    char text[64];
    // Three significant digits whatever mDigits says: 1234.5 gives 1.23e+03.
    snprintf(text, sizeof text, "%.3g", inValue);
    return text;
}

// Fills the pieces from the snapped point and the origin held in the magnetize state. All three
// start empty and stay so when the graph has no output. mMeasure also stays empty on a logarithmic
// axis when the origin is 0 or the ratio x / x0 is not positive, as neither a ratio nor a decade
// exists then.
void readoutParts(const ViewerWindowContext *inContext, const T_SnapPoint &inPoint,
                  T_ReadoutParts &outParts) {
    outParts = {};
    const MagnetizeState &state = *viewer_GetMagnetizeState();
    int32_t kind = inContext->mKind;
    int16_t graph = inPoint.mTrace->mGraph;
    if (!viewer_GraphHasOutput(kind, graph))
        return;
    const char *xName = nullptr;
    const char *xUnit = nullptr;
    readoutAxisNames(kind, &xName, &xUnit);
    const char *yUnit = viewer_GetGraphUnit(graph, kind);
    double x = inPoint.mX, y = inPoint.mY, x0 = state.mOriginX, y0 = state.mOriginY;
    double dx = x - x0;
    double dy = y - y0;
    bool logX = gResultLists.mLogX[kind] != 0;
    snprintf(outParts.mOrigin, sizeof outParts.mOrigin, " %s %s=%s y=%s", state.mOriginTraceName,
             xName, readoutNumber(x0).c_str(), readoutNumber(y0).c_str());
    snprintf(outParts.mTrace, sizeof outParts.mTrace, " %s", state.mTraceName);
    std::string sx = readoutNumber(x), sy = readoutNumber(y), sdx = readoutNumber(dx),
                sdy = readoutNumber(dy);
    char *out = outParts.mMeasure;
    size_t size = sizeof outParts.mMeasure;
    // Tested first because the branches below divide by dx or by log10(x / x0), and both are zero
    // here. The ratio is then 1 by definition and is printed as such on a logarithmic axis.
    if (dx == 0.0) {
        if (logX)
            snprintf(out, size, "%s=%s%s, y=%s%s, d%s=0.0, r%s=1.0, dy=%s%s, slope=inf.", xName,
                     sx.c_str(), xUnit, sy.c_str(), yUnit, xName, xName, sdy.c_str(), yUnit);
        else
            snprintf(out, size, "%s=%s%s, y=%s%s, d%s=0.0, dy=%s%s, slope=inf.", xName, sx.c_str(),
                     xUnit, sy.c_str(), yUnit, xName, sdy.c_str(), yUnit);
    } else if (!logX) {
        // From t=1, y=2 to t=3, y=6 the differences are 2 and 4, the figure after period= is 1 / 2
        // = 0.5 and the slope is 4 / 2 = 2. fabs keeps the reciprocal positive when the point lies
        // left of the origin.
        snprintf(out, size, "%s=%s%s, y=%s%s, d%s=%s%s, dy=%s%s, period=%sHz, slope=%s%s/%s", xName,
                 sx.c_str(), xUnit, sy.c_str(), yUnit, xName, sdx.c_str(), xUnit, sdy.c_str(),
                 yUnit, readoutNumber(1.0 / std::fabs(dx)).c_str(), readoutSlope(dy / dx).c_str(),
                 yUnit, xUnit);
    } else if (x0 != 0.0 && x / x0 > 0.0) {
        double r = x / x0;
        // Decibels are given per decade instead of per unit of x. From 100 Hz at -20 dB to 10000
        // Hz at -60 dB, r is 100, log10(r) is 2 and the slope is -40 / 2 = -20 dB/dec.
        if (strcmp(yUnit, "dB") != 0)
            snprintf(out, size, "%s=%s%s, y=%s%s, d%s=%s%s, r%s=%s, dy=%s%s, slope=%s%s/%s", xName,
                     sx.c_str(), xUnit, sy.c_str(), yUnit, xName, sdx.c_str(), xUnit, xName,
                     readoutNumber(r).c_str(), sdy.c_str(), yUnit, readoutSlope(dy / dx).c_str(),
                     yUnit, xUnit);
        else
            snprintf(out, size, "%s=%s%s, y=%s%s, d%s=%s%s, r%s=%s, dy=%s%s, slope=%s%s/dec.",
                     xName, sx.c_str(), xUnit, sy.c_str(), yUnit, xName, sdx.c_str(), xUnit, xName,
                     readoutNumber(r).c_str(), sdy.c_str(), yUnit,
                     readoutSlope(dy / std::log10(r)).c_str(), yUnit);
    }
}

// Draws three nested outlines, 2 to 4 pixels from the centre, with the pen and mode the caller has
// set. At (10, 20) the smallest runs through (8, 20), (10, 18), (12, 20) and (10, 22) back to its
// start.
void readoutDiamond(void *inCanvas, T_Point inAt) {
    for (int32_t d = 2; d <= 4; d++) {
        platform_MoveTo(inCanvas, inAt.mX - d, inAt.mY);
        platform_LineTo(inCanvas, inAt.mX, inAt.mY - d);
        platform_LineTo(inCanvas, inAt.mX + d, inAt.mY);
        platform_LineTo(inCanvas, inAt.mX, inAt.mY + d);
        platform_LineTo(inCanvas, inAt.mX - d, inAt.mY);
    }
}

// An XOR marker at a stored position, which then holds none.
void readoutEraseMarker(ViewerWindowContext *ioContext, T_Point &ioMarker, int32_t inColor) {
    if (ioMarker.mX == kReadoutNoMarker.mX && ioMarker.mY == kReadoutNoMarker.mY)
        return;
    // Drawing the same figure twice in XOR mode restores the pixels. The caller must therefore
    // have that mode on and pass the colour the marker was drawn with: 4 for the cursor, 3 for the
    // origin.
    viewer_SelectTraceColor(ioContext, inColor);
    readoutDiamond(ioContext->mDeviceContext, ioMarker);
    ioMarker = kReadoutNoMarker;
}

// Shared by drawReadoutLine and viewer_EraseMagnetizeOverlay, so that what is cleared is the strip
// that was drawn. An 800 by 600 client at 0, 0 with a line height of 16 gives 2, 2, 795, 16.
T_Rect readoutLineRect(const ViewerWindowContext *inContext) {
    const T_Rect &client = inContext->mClient;
    return {client.mLeft + 2, client.mTop + 2, client.mRight - 5,
            client.mTop + inContext->mLineHeight};
}

int32_t readoutTextWidth(void *inCanvas, const char *inText) {
    int32_t width = 0;
    int32_t height = 0;
    platform_GetTextExtent(inCanvas, inText, width, height);
    return width;
}

void drawReadoutLine(ViewerWindowContext *ioContext, const T_SnapPoint &inPoint) {
    T_ReadoutParts parts;
    readoutParts(ioContext, inPoint, parts);
    // Three pieces of at most 1023 characters, two spaces and the terminator make 3072 bytes, the
    // size of this buffer, so the comparison sees the whole line.
    char line[sizeof sReadoutLastLine];
    snprintf(line, sizeof line, "%s %s %s", parts.mOrigin, parts.mTrace, parts.mMeasure);
    if (strcmp(line, sReadoutLastLine) == 0)
        return;
    void *canvas = ioContext->mDeviceContext;
    const T_Rect &client = ioContext->mClient;
    T_Rect rect = readoutLineRect(ioContext);
    // The clip keeps a long text inside the strip, and XOR must be off for the fill to replace the
    // old text. Both settings are left behind for the caller to change.
    platform_SetClip(canvas, &rect);
    platform_SetXorMode(canvas, 0);
    platform_FillRect(canvas, rect, ioContext->mBackground);
    int32_t baseline = client.mTop + ioContext->mAscent + 2;
    int32_t middle = client.mTop + ioContext->mLineHeight / 2;
    viewer_SelectTraceColor(ioContext, 3);
    readoutDiamond(canvas, T_Point{10, middle});
    viewer_TextOut(canvas, 19, baseline, parts.mOrigin);
    int32_t originWidth = readoutTextWidth(canvas, parts.mOrigin);
    viewer_SelectTraceColor(ioContext, 4);
    // Repeats the spacing of the first piece, text 9 pixels after its diamond's centre: an origin
    // text 100 pixels wide puts this diamond at 129 and the trace name at 138.
    readoutDiamond(canvas, T_Point{originWidth + 29, middle});
    viewer_TextOut(canvas, originWidth + 38, baseline, parts.mTrace);
    viewer_TextOut(canvas, originWidth + 38 + readoutTextWidth(canvas, parts.mTrace) + 10, baseline,
                   parts.mMeasure);
    snprintf(sReadoutLastLine, sizeof sReadoutLastLine, "%s", line);
}

// The saved image goes back where it came from (not into another window) and is dropped.
void readoutRestoreBackground(ViewerWindowContext *ioContext, MagnetizeState &ioState) {
    if (ioState.mSavedPixels != nullptr && ioState.mSavedContext == ioContext)
        platform_WriteImagePixels(ioContext->mDeviceContext, ioState.mSavedRect,
                                  ioState.mSavedPixels);
    // Pixels held for another context are dropped unwritten, and free accepts the null of a first
    // draw.
    free(ioState.mSavedPixels);
    ioState.mSavedPixels = nullptr;
    ioState.mSavedContext = nullptr;
    ioState.mSavedRect = {};
}

// Works out the text and its place, returns if neither changed, and otherwise puts the old
// background back, saves the new one and paints the box over it.
void drawReadoutBox(ViewerWindowContext *ioContext, MagnetizeState &ioState,
                    const T_SnapPoint &inPoint) {
    void *canvas = ioContext->mDeviceContext;
    char text[sizeof sReadoutLastBox];
    magnetize_ReadoutBoxText(ioContext, inPoint, text, sizeof text);
    int32_t w = 0;
    int32_t h = 0;
    platform_GetTextExtent(canvas, text, w, h);
    int32_t px = inPoint.mPixelX;
    int32_t py = inPoint.mPixelY;
    const T_Rect &client = ioContext->mClient;
    // Flips the box to the left of the point when it would reach the area's right edge. With px
    // 420, w 80 and an edge at 500, 520 is too far, so px becomes 320 and the box spans 330 to
    // 420, ending at the point's column.
    if (px + w + 20 >= ioContext->mAreaRight)
        px -= w + 20;
    // Flips the box below the point when it would touch the top two text lines. With py 40, h 12,
    // line height 16 and the client at 0, 17 is not below 32, so py becomes 63 and the box starts
    // at row 40.
    if (py - h - 11 <= client.mTop + 2 * ioContext->mLineHeight)
        py += h + 11;
    T_Rect box = {px + 10, py - h - 11, px + w + 20, py - 10};
    // Comparing one corner is enough, since the size follows from the text, which is compared
    // next. Without saved pixels the box counts as moved and is drawn.
    bool moved = ioState.mSavedPixels == nullptr || box.mLeft != ioState.mSavedRect.mLeft ||
                 box.mTop != ioState.mSavedRect.mTop;
    if (!moved && strcmp(text, sReadoutLastBox) == 0)
        return;
    // Starts one line down, so neither the box nor the restored background touches the readout
    // line.
    T_Rect clip = {client.mLeft, client.mTop + ioContext->mLineHeight, ioContext->mAreaRight,
                   client.mBottom};
    platform_SetClip(canvas, &clip);
    platform_SetXorMode(canvas, 0);
    // Must come before the read below: where the old and new boxes overlap, the old box would
    // otherwise be saved as background.
    readoutRestoreBackground(ioContext, ioState);
    // One 32-bit value per pixel: a text of 80 by 12 makes a box of 90 by 13, which is 1170 pixels
    // or 4680 bytes.
    size_t pixels = static_cast<size_t>(box.mRight - box.mLeft) * (box.mBottom - box.mTop);
    ioState.mSavedPixels = static_cast<uint32_t *>(malloc(pixels * sizeof(uint32_t)));
    if (ioState.mSavedPixels != nullptr &&
        platform_ReadImagePixels(canvas, box, ioState.mSavedPixels)) {
        ioState.mSavedContext = ioContext;
        ioState.mSavedRect = box;
    } else {
        // A null buffer tells the next step that there is nothing to put back and that the box has
        // to be drawn again.
        free(ioState.mSavedPixels);
        ioState.mSavedPixels = nullptr;
    }
    platform_FillRect(canvas, box, kReadoutBoxFace);
    auto edge = [&](T_Color inColor, int32_t inX0, int32_t inY0, int32_t inX1, int32_t inY1) {
        platform_SetPen(canvas, inColor, 1, 0);
        platform_MoveTo(canvas, inX0, inY0);
        platform_LineTo(canvas, inX1, inY1);
    };
    // Two passes give a raised border 2 pixels thick, white at the top and left, shadow at the
    // bottom and right. The extra -1 is there because the right and bottom edges lie just outside
    // the box.
    for (int32_t i = 0; i < 2; i++) {
        edge(0xFFFFFF, box.mLeft, box.mTop + i, box.mRight, box.mTop + i);
        edge(0xFFFFFF, box.mLeft + i, box.mTop, box.mLeft + i, box.mBottom);
        edge(kReadoutBoxShadow, box.mLeft, box.mBottom - 1 - i, box.mRight, box.mBottom - 1 - i);
        edge(kReadoutBoxShadow, box.mRight - 1 - i, box.mTop, box.mRight - 1 - i, box.mBottom);
    }
    platform_SetTextColor(canvas, 0x000000);
    // px and py already include any flip, so the text starts 5 pixels inside the box's left edge.
    viewer_TextOut(canvas, px + 15, py - h - 11 + ioContext->mAscent, text);
    snprintf(sReadoutLastBox, sizeof sReadoutLastBox, "%s", text);
}

// Two annotations tied to the trace: a line from the point to 10 pixels right of and below it,
// and there the point's values.
void readoutAddMarker(ViewerWindowContext *ioContext, const T_SnapPoint &inPoint) {
    int32_t px = inPoint.mPixelX;
    int32_t py = inPoint.mPixelY;
    // The rectangle serves to convert two pixel corners to graph units. For a point at 200, 100 it
    // is 200, 110, 210, 100, and the far end of the line is taken from column 210 and row 110 as
    // x2 and y1.
    T_Rect rect = {px, py + 10, px + 10, py};
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    int16_t graph = -1;
    if (!viewer_RectToXRange(ioContext, rect, &x1, &x2) ||
        !viewer_RectToYRange(ioContext, rect, &y1, &y2, &graph, py))
        return;
    int32_t kind = ioContext->mKind;
    ViewerCosmetic line = {};
    line.mType = COSMETIC_LINE;
    line.mOwner = inPoint.mTrace;
    line.mOwnerGraph = inPoint.mTrace->mGraph;
    // The start uses the sample's own values, not the converted pixel, so it stays on the sample
    // at another zoom.
    line.mX1 = inPoint.mX;
    line.mY1 = inPoint.mY;
    line.mX2 = x2;
    line.mY2 = y1;
    // The copy carries over the owner and graph; only the type, anchor and text change, which puts
    // the text at the end of the line.
    ViewerCosmetic text = line;
    text.mType = COSMETIC_TEXT;
    text.mX1 = x2;
    text.mY1 = y1;
    snprintf(text.mText, sizeof text.mText, "%s, %s", readoutNumber(inPoint.mX).c_str(),
             readoutNumber(inPoint.mY).c_str());
    // An annotation that could not be added is not drawn, since cosmetic_GetLast would then name
    // an earlier one.
    for (const ViewerCosmetic &annotation : {line, text})
        if (cosmetic_Add(kind, annotation))
            cosmetic_Draw(ioContext, cosmetic_GetLast(kind), nullptr, 0);
}

} // namespace

// Gives the same text as drawReadoutLine without drawing or touching the remembered line; it is
// cut to inSize.
void magnetize_ReadoutLineText(const ViewerWindowContext *inContext, const T_SnapPoint &inPoint,
                               char *outText, size_t inSize) {
    T_ReadoutParts parts;
    readoutParts(inContext, inPoint, parts);
    snprintf(outText, inSize, "%s %s %s", parts.mOrigin, parts.mTrace, parts.mMeasure);
}

void magnetize_ReadoutBoxText(const ViewerWindowContext *inContext, const T_SnapPoint &inPoint,
                              char *outText, size_t inSize) {
    const MagnetizeState &state = *viewer_GetMagnetizeState();
    const char *xName = nullptr;
    const char *xUnit = nullptr;
    readoutAxisNames(inContext->mKind, &xName, &xUnit);
    const char *yUnit = viewer_GetGraphUnit(inPoint.mTrace->mGraph, inContext->mKind);
    std::string x = readoutNumber(inPoint.mX), y = readoutNumber(inPoint.mY);
    if (state.mMode == kSnapLogicLevels) {
        std::string tp = readoutNumber(inPoint.mX - state.mOriginX);
        double transition = inPoint.mTransition;
        // The sign of mTransition gives the direction, and fabs below gives the length. The label
        // is unused when the transition is 0.
        const char *label = transition > 0.0 ? "TR" : "TF";
        std::string length = readoutNumber(std::fabs(transition));
        // An exact comparison with the origin's value decides whether TP, the distance in x from
        // the origin, is shown. With the origin at x 1, y 0, a point at x 4, y 0 and transition
        // -0.5 reports TP 3 and TF 0.5; at another y it reports just TF.
        bool level = inPoint.mY == state.mOriginY;
        if (transition != 0.0 && !level)
            snprintf(outText, inSize, "%s=%ss", label, length.c_str());
        else if (transition != 0.0)
            snprintf(outText, inSize, "TP=%ss, %s=%ss", tp.c_str(), label, length.c_str());
        else if (!level)
            snprintf(outText, inSize, "x=%s%s, y=%s%s", x.c_str(), xUnit, y.c_str(), yUnit);
        else
            snprintf(outText, inSize, "TP=%ss", tp.c_str());
        return;
    }
    char note[kTraceTextSize];
    magnetize_SensitivityNote(inPoint.mTrace->mName, inPoint.mX, note, sizeof note);
    // The note follows the unit directly, so it has to bring its own separator.
    snprintf(outText, inSize, "x=%s%s, y=%s%s%s", x.c_str(), xUnit, y.c_str(), yUnit, note);
}

// Snaps the mouse position to a trace, updates the state and redraws the overlay. It returns 0
// before changing the state or the screen when tracking is off, the window is of another kind, the
// mouse is outside the area's columns or no usable point is found.
int16_t viewer_TrackSnapCursor(ViewerWindowContext *ioContext, const T_Point *inPoint,
                               int16_t inOrigin, int16_t inMarker) {
    MagnetizeState *state = viewer_GetMagnetizeState();
    if (state == nullptr || !state->mActive || inPoint == nullptr || ioContext == nullptr ||
        ioContext->mDeviceContext == nullptr || ioContext->mKind != state->mKind ||
        inPoint->mX < ioContext->mAreaLeft || inPoint->mX > ioContext->mAreaRight ||
        ioContext->mXScale == 0.0)
        return 0;
    int32_t kind = state->mKind;
    bool logX = gResultLists.mLogX[kind] != 0;
    T_SnapPoint point = {};
    // Written as a negated comparison so that NaN is refused along with zero and negative x, which
    // have no logarithm.
    if (!viewer_FindSnapPoint(ioContext, inPoint->mX, inPoint->mY, &point) ||
        (logX && !(point.mX > 0.0)))
        return 0;
    const ViewerGraph *graph = viewer_GetGraph(kind, point.mTrace->mGraph);
    // The test above covered the mouse's column alone; the snapped row must also lie within the
    // band of its own graph.
    if (graph == nullptr || point.mPixelY < graph->mTop || point.mPixelY > graph->mBottom)
        return 0;
    snprintf(state->mTraceName, sizeof state->mTraceName, "%s", point.mTrace->mName);
    if (inMarker)
        readoutAddMarker(ioContext, point);
    // The origin changes before the readouts are built, so this step shows differences of 0. The
    // old origin marker can still be erased, because its pixel position is stored separately.
    if (inOrigin) {
        state->mOriginX = point.mX;
        state->mOriginY = point.mY;
        snprintf(state->mOriginTraceName, sizeof state->mOriginTraceName, "%s",
                 point.mTrace->mName);
    }
    void *canvas = ioContext->mDeviceContext;
    const T_Rect &client = ioContext->mClient;
    T_Rect area = {ioContext->mAreaLeft, client.mTop + 2 * ioContext->mLineHeight,
                   ioContext->mAreaRight, client.mBottom};
    platform_SetClip(canvas, &area);
    platform_SetXorMode(canvas, 1);
    // Old markers are erased from their stored pixels before new positions replace them; otherwise
    // they would stay on the screen.
    readoutEraseMarker(ioContext, state->mCursorMarker, 4);
    readoutEraseMarker(ioContext, state->mOriginMarker, 3);
    // The origin's trace is kept by name and looked up at each step. If it no longer exists, its
    // marker is left out while the readouts go on using the stored values.
    ViewerTrace *originTrace = viewer_FindTrace(kind, state->mOriginTraceName);
    const ViewerGraph *originGraph =
        originTrace != nullptr ? viewer_GetGraph(kind, originTrace->mGraph) : nullptr;
    if (originGraph != nullptr && (originTrace->mFlags & TRACE_HIDDEN) == 0 &&
        originGraph->mTop < client.mBottom &&
        originGraph->mBottom > client.mTop + ioContext->mLineHeight &&
        (!logX || state->mOriginX > 0.0)) {
        // The x scale applies to ln x on a logarithmic axis. With scale 50, offset 10 and an
        // origin at 100, u is about 4.605 and the column about 240.
        double u = logX ? std::log(state->mOriginX) : state->mOriginX;
        state->mOriginMarker = {
            viewer_ClampCoordinate(u * ioContext->mXScale + ioContext->mXOffset),
            viewer_ClampCoordinate(originGraph->mYOffset + originGraph->mYScale * state->mOriginY)};
        viewer_SelectTraceColor(ioContext, 3);
        readoutDiamond(canvas, state->mOriginMarker);
    }
    drawReadoutLine(ioContext, point);
    drawReadoutBox(ioContext, *state, point);
    // The two drawing functions may have changed the clip and switched XOR off, so both are set
    // again for the cursor marker.
    platform_SetClip(canvas, &area);
    platform_SetXorMode(canvas, 1);
    // Stored as drawn, so the next step or viewer_EraseMagnetizeOverlay can XOR the same pixels
    // away.
    state->mCursorMarker = {point.mPixelX, point.mPixelY};
    viewer_SelectTraceColor(ioContext, 4);
    readoutDiamond(canvas, state->mCursorMarker);
    platform_SetXorMode(canvas, 0);
    platform_SetClip(canvas, nullptr);
    viewer_SelectTraceColor(ioContext, 0);
    return 1;
}

// Takes the overlay off the window but leaves the origin's values and trace name in the state, so
// tracking can carry on from them.
int16_t viewer_EraseMagnetizeOverlay(ViewerWindowContext *ioContext) {
    MagnetizeState *state = viewer_GetMagnetizeState();
    if (state == nullptr || !state->mActive || ioContext == nullptr ||
        ioContext->mDeviceContext == nullptr)
        return 0;
    void *canvas = ioContext->mDeviceContext;
    platform_SetClip(canvas, nullptr);
    platform_SetXorMode(canvas, 0);
    readoutRestoreBackground(ioContext, *state);
    platform_FillRect(canvas, readoutLineRect(ioContext), ioContext->mBackground);
    // With the remembered texts emptied, the next step draws its readouts even if they read the
    // same as before.
    sReadoutLastLine[0] = '\0';
    sReadoutLastBox[0] = '\0';
    // The stored marker positions belong to the window of the tracked kind; for another kind they
    // are kept untouched.
    if (ioContext->mKind == state->mKind) {
        platform_SetXorMode(canvas, 1);
        readoutEraseMarker(ioContext, state->mCursorMarker, 4);
        readoutEraseMarker(ioContext, state->mOriginMarker, 3);
        platform_SetXorMode(canvas, 0);
    }
    viewer_SelectTraceColor(ioContext, 0);
    return 1;
}
