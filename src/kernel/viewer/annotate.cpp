// Drawing the annotations of a waveform window and editing them with the mouse: creation by a
// drag, selection with grips, moves and resizes, and the text of text annotations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "kernel/core/ui.h"
#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/profile.h"

namespace {

// Offered as the starting text when a text annotation is created; cosmetic_EditText offers the
// annotation's present text instead.
constexpr const char *kDefaultText = "Text annotation...";

// These types can be grabbed at all four corners, and cosmetic_Draw stores their pixels sorted.
// Lines and arrows have just two ends to grab, picked by their corner code.
bool annotateIsBox(int32_t inType) {
    return inType == COSMETIC_RECTANGLE || inType == COSMETIC_3D_RECTANGLE ||
           inType == COSMETIC_TEXT || inType == COSMETIC_FRAMED_TEXT;
}

bool annotateIsText(int32_t inType) {
    return inType == COSMETIC_TEXT || inType == COSMETIC_FRAMED_TEXT;
}

// An owner outranks the stored graph number, so code that gives an annotation a new graph must
// also clear mOwner, as cosmetic_MoveOrResize does. The result is -1 for a free annotation.
int16_t annotateGraph(const ViewerCosmetic &inAnnotation) {
    return inAnnotation.mOwner != nullptr ? inAnnotation.mOwner->mGraph : inAnnotation.mOwnerGraph;
}

// A free annotation is placed by its stored pixels instead of its values, so it does not follow
// the scales of a graph and is not clipped to one.
bool annotateFree(const ViewerCosmetic &inAnnotation) {
    return inAnnotation.mOwner == nullptr && inAnnotation.mOwnerGraph == -1;
}

// Sorts the corners so that left <= right and top <= bottom: (10, 50) and (4, 20) give {4, 20, 10,
// 50}. The direction between the points is lost, which is why lines carry a corner code.
T_Rect annotateNormalised(int32_t inX1, int32_t inY1, int32_t inX2, int32_t inY2) {
    return {std::min(inX1, inX2), std::min(inY1, inY2), std::max(inX1, inX2), std::max(inY1, inY2)};
}

T_Rect annotateStored(const ViewerCosmetic &inAnnotation) {
    return annotateNormalised(inAnnotation.mPixX1, inAnnotation.mPixY1, inAnnotation.mPixX2,
                              inAnnotation.mPixY2);
}

// The result may be the same object as an input, as cosmetic_Draw does with its clip: the braces
// build the whole rectangle before it is assigned. Filling the fields one at a time would break
// that.
bool annotateIntersect(const T_Rect &inA, const T_Rect &inB, T_Rect &outCommon) {
    outCommon = {std::max(inA.mLeft, inB.mLeft), std::max(inA.mTop, inB.mTop),
                 std::min(inA.mRight, inB.mRight), std::min(inA.mBottom, inB.mBottom)};
    // Rectangles that only touch, such as one ending at 10 and one starting at 10, have nothing in
    // common. The output is overwritten even when the answer is false.
    return outCommon.mLeft < outCommon.mRight && outCommon.mTop < outCommon.mBottom;
}

// The pixel corners of an annotation: its stored pixels, or its values through its graph's
// scales; false when it has none.
bool annotateCorners(const ViewerWindowContext *inContext, const ViewerCosmetic &inAnnotation,
                     bool inPixels, int32_t outCorners[4]) {
    // A shape under drag has current pixels but old values, so its caller asks for the pixels. A
    // free annotation takes this way in each case.
    if (inPixels || annotateFree(inAnnotation)) {
        outCorners[0] = inAnnotation.mPixX1;
        outCorners[1] = inAnnotation.mPixY1;
        outCorners[2] = inAnnotation.mPixX2;
        outCorners[3] = inAnnotation.mPixY2;
        return true;
    }
    const ViewerGraph *graph = viewer_GetGraph(inContext->mKind, annotateGraph(inAnnotation));
    if (graph == nullptr)
        return false;
    double x1 = inAnnotation.mX1;
    double x2 = inAnnotation.mX2;
    // On a logarithmic axis the window's scale applies to the natural logarithm, so an x of zero
    // or below has no place and the annotation is not drawn.
    if (gResultLists.mLogX[inContext->mKind]) {
        if (x1 <= 0.0 || x2 <= 0.0)
            return false;
        x1 = std::log(x1);
        x2 = std::log(x2);
    }
    // The corners stay in the order of the stored values and are not sorted here; callers that
    // need a box sort them afterwards.
    outCorners[0] = viewer_ClampCoordinate(inContext->mXScale * x1 + inContext->mXOffset);
    outCorners[1] = viewer_ClampCoordinate(graph->mYScale * inAnnotation.mY1 + graph->mYOffset);
    outCorners[2] = viewer_ClampCoordinate(inContext->mXScale * x2 + inContext->mXOffset);
    outCorners[3] = viewer_ClampCoordinate(graph->mYScale * inAnnotation.mY2 + graph->mYOffset);
    return true;
}

// The two ends of a line or an arrow by its corner code.
void annotateSegment(const ViewerCosmetic &inAnnotation, const int32_t inCorners[4],
                     int32_t outEnds[4]) {
    // The code names the corner where the segment ends: 1 top left, 2 top right, 4 bottom left,
    // and otherwise bottom right. With corners (100, 40) and (160, 80), code 2 runs from (100, 80)
    // to (160, 40). The second end carries the arrow head.
    int32_t x1 = inCorners[0], y1 = inCorners[1], x2 = inCorners[2], y2 = inCorners[3];
    switch (inAnnotation.mCorner) {
    case 1:
        outEnds[0] = x2, outEnds[1] = y2, outEnds[2] = x1, outEnds[3] = y1;
        break;
    case 2:
        outEnds[0] = x1, outEnds[1] = y2, outEnds[2] = x2, outEnds[3] = y1;
        break;
    case 4:
        outEnds[0] = x2, outEnds[1] = y1, outEnds[2] = x1, outEnds[3] = y2;
        break;
    default:
        outEnds[0] = x1, outEnds[1] = y1, outEnds[2] = x2, outEnds[3] = y2;
        break;
    }
}

void annotateLine(void *inCanvas, int32_t inX1, int32_t inY1, int32_t inX2, int32_t inY2) {
    platform_MoveTo(inCanvas, inX1, inY1);
    platform_LineTo(inCanvas, inX2, inY2);
}

// Seven points, the last equal to the first, give six joined segments: an outline with the top
// right and bottom left corners cut by 3 pixels. Three more lines from the point 3 pixels inside
// the top left corner add the depth.
void annotate3dRectangle(void *inCanvas, const T_Rect &inBox) {
    int32_t l = inBox.mLeft, t = inBox.mTop, r = inBox.mRight, b = inBox.mBottom;
    int32_t points[] = {l, t, r - 3, t, r, t + 3, r, b, l + 3, b, l, b - 3, l, t};
    for (int i = 0; i + 3 < static_cast<int>(std::size(points)); i += 2)
        annotateLine(inCanvas, points[i], points[i + 1], points[i + 2], points[i + 3]);
    annotateLine(inCanvas, l + 3, t + 3, r - 3, t + 3);
    annotateLine(inCanvas, l + 3, t + 3, l + 3, b - 3);
    annotateLine(inCanvas, l, t, l + 3, t + 3);
}

int32_t annotateTextWidth(void *inCanvas, const char *inText) {
    int32_t width = 0;
    int32_t height = 0;
    platform_GetTextExtent(inCanvas, inText, width, height);
    return width;
}

// The text written in the box by words, line after line, on the background.
void annotateFramedText(ViewerWindowContext *ioContext, const T_Rect &inBox, const char *inText) {
    void *canvas = ioContext->mDeviceContext;
    // The fill hides the traces under the text and has to come before any line is written.
    platform_FillRect(canvas, inBox, ioContext->mBackground);
    int32_t width = inBox.mRight - inBox.mLeft;
    int32_t baseline = inBox.mTop + ioContext->mAscent;
    std::string line;
    std::string rest = inText;
    // Words are taken until none are left or the next baseline falls below the box; text that does
    // not fit is dropped without a sign.
    while (!rest.empty() && baseline <= inBox.mBottom) {
        size_t space = rest.find(' ');
        std::string word = rest.substr(0, space);
        rest = space == std::string::npos ? "" : rest.substr(space + 1);
        std::string longer = line.empty() ? word : line + " " + word;
        // The line is written when the next word would make it too wide, and that word starts the
        // next one. In a width of 100, "alpha beta" at 90 is written once "gamma" brings it to
        // 130. A single word wider than the box is not broken, because an empty line accepts
        // whatever comes.
        if (!line.empty() && annotateTextWidth(canvas, longer.c_str()) > width) {
            viewer_TextOut(canvas, inBox.mLeft, baseline, line.c_str());
            baseline += ioContext->mTextHeight;
            line = word;
        } else {
            line = longer;
        }
    }
    // The loop writes a line only when a further word overflows it, so the last line is still
    // waiting here.
    if (!line.empty() && baseline <= inBox.mBottom)
        viewer_TextOut(canvas, inBox.mLeft, baseline, line.c_str());
}

// Inverts the 4 x 4 grips of a selected annotation at the corners a hit may take.
void annotateGrips(ViewerWindowContext *ioContext, const ViewerCosmetic &inAnnotation) {
    void *canvas = ioContext->mDeviceContext;
    if (canvas == nullptr)
        return;
    // Inverting the same pixels twice restores them, so one call shows the grips and the next
    // removes them. That works only while the stored pixels stay unchanged between the two calls.
    T_Rect box = annotateStored(inAnnotation);
    int32_t corners[4][2] = {{box.mLeft, box.mTop},
                             {box.mRight, box.mTop},
                             {box.mRight, box.mBottom},
                             {box.mLeft, box.mBottom}};
    bool offered[4] = {true, true, true, true};
    if (!annotateIsBox(inAnnotation.mType)) {
        // Codes 2 and 4 run between bottom left and top right, the others between top left and
        // bottom right, so a line shows grips at two of the four corners.
        bool mainDiagonal = inAnnotation.mCorner != 2 && inAnnotation.mCorner != 4;
        // The segment's own ends only: from the stored corners.
        corners[0][0] = inAnnotation.mPixX1, corners[0][1] = inAnnotation.mPixY1;
        corners[2][0] = inAnnotation.mPixX2, corners[2][1] = inAnnotation.mPixY2;
        corners[1][0] = inAnnotation.mPixX2, corners[1][1] = inAnnotation.mPixY1;
        corners[3][0] = inAnnotation.mPixX1, corners[3][1] = inAnnotation.mPixY2;
        offered[0] = offered[2] = mainDiagonal;
        offered[1] = offered[3] = !mainDiagonal;
    }
    const ViewerGraph *graph = annotateFree(inAnnotation)
                                   ? nullptr
                                   : viewer_GetGraph(ioContext->mKind, annotateGraph(inAnnotation));
    // Grips at the edge of an owned annotation must not spill into a neighbouring graph. The clip
    // is lifted again below, since later drawing on this canvas would otherwise be cut to the
    // band.
    if (graph != nullptr) {
        T_Rect band = {ioContext->mAreaLeft, graph->mTop, ioContext->mAreaRight, graph->mBottom};
        platform_SetClip(canvas, &band);
    }
    for (int i = 0; i < 4; i++)
        if (offered[i])
            platform_InvertRect(canvas, T_Rect{corners[i][0] - 2, corners[i][1] - 2,
                                               corners[i][0] + 2, corners[i][1] + 2});
    if (graph != nullptr)
        platform_SetClip(canvas, nullptr);
}

// The values of a pixel rectangle in the owner it gets: the graph under it unless it is free
// or spans more than that graph. False when they cannot be had.
bool annotatePlace(const ViewerWindowContext *inContext, ViewerCosmetic &ioAnnotation,
                   const T_Rect &inBox, int16_t inGraph, int32_t inFlags) {
    int32_t kind = inContext->mKind;
    // Both the top and the bottom edge must lie in the given graph. A box from one graph into the
    // next becomes free even when the caller did not ask for that.
    bool inOne = viewer_GraphAtY(kind, inBox.mTop) == inGraph &&
                 viewer_GraphAtY(kind, inBox.mBottom) == inGraph;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    int16_t graph = -1;
    // Both ranges are fetched before anything is written, so a false result leaves the annotation
    // as it was.
    if (!viewer_RectToXRange(inContext, inBox, &x1, &x2) ||
        !viewer_RectToYRange(inContext, inBox, &y1, &y2, &graph, (inBox.mTop + inBox.mBottom) / 2))
        return false;
    // This sets the graph number only. An annotation that still has an mOwner keeps following that
    // owner until the caller clears it.
    ioAnnotation.mOwnerGraph = (inFlags & kCosmeticFree) != 0 || !inOne ? -1 : inGraph;
    ioAnnotation.mX1 = x1;
    ioAnnotation.mX2 = x2;
    ioAnnotation.mY1 = y1;
    ioAnnotation.mY2 = y2;
    // The pixels are kept beside the values because free annotations are drawn from them and hit
    // tests read them.
    ioAnnotation.mPixX1 = inBox.mLeft;
    ioAnnotation.mPixY1 = inBox.mTop;
    ioAnnotation.mPixX2 = inBox.mRight;
    ioAnnotation.mPixY2 = inBox.mBottom;
    return true;
}

} // namespace

// Only the first character counts: "3" gives 3, "12" gives 1, and anything not starting with 1 to
// 5 gives 0. Without the key the colour is 2.
int32_t cosmetic_Color() {
    char text[16];
    platform_GetProfileString("Colors", "cosmetics", "2", text, sizeof text,
                              KORVA_GetPreferenceFile());
    return text[0] >= '1' && text[0] <= '5' ? text[0] - '0' : 0;
}

// Works out the pixel corners, narrows the clip, draws by type and stores the pixels it used back
// in the annotation. Hit tests and grips depend on that last step. A result of 0 means nothing was
// drawn and the stored pixels are unchanged.
int16_t cosmetic_Draw(ViewerWindowContext *ioContext, ViewerCosmetic *ioAnnotation,
                      const T_Rect *inClip, int16_t inPixels) {
    void *canvas = ioContext->mDeviceContext;
    int32_t corners[4];
    if (canvas == nullptr || !annotateCorners(ioContext, *ioAnnotation, inPixels != 0, corners))
        return 0;
    const T_Rect &client = ioContext->mClient;
    // Two line heights at the top of the window and a one-pixel border stay out of reach of
    // annotations.
    T_Rect clip = {ioContext->mAreaLeft + 1, client.mTop + 2 * ioContext->mLineHeight + 1,
                   ioContext->mAreaRight - 1, client.mBottom - 1};
    if (inClip != nullptr && !annotateIntersect(clip, *inClip, clip))
        return 0;
    // An owned annotation is also cut to the inside of its graph's band; a free one may cross
    // several graphs.
    if (!annotateFree(*ioAnnotation)) {
        const ViewerGraph *graph = viewer_GetGraph(ioContext->mKind, annotateGraph(*ioAnnotation));
        if (graph == nullptr ||
            !annotateIntersect(
                clip, T_Rect{clip.mLeft, graph->mTop + 1, clip.mRight, graph->mBottom - 1}, clip))
            return 0;
    }
    // From here on each type must leave through the end of the switch, because the clip and the
    // trace colour are reset after it. A return inside a case would leave both set for later
    // drawing.
    platform_SetClip(canvas, &clip);
    viewer_SelectTraceColor(ioContext, cosmetic_Color());
    T_Rect box = annotateNormalised(corners[0], corners[1], corners[2], corners[3]);
    // The rectangle stored afterwards for box types and markers; plain text narrows it to the
    // width of the written words.
    T_Rect drawn = box;
    switch (ioAnnotation->mType) {
    case COSMETIC_RECTANGLE:
        platform_DrawFrame(canvas, box.mLeft, box.mTop, box.mRight + 1, box.mBottom + 1);
        break;
    case COSMETIC_3D_RECTANGLE:
        annotate3dRectangle(canvas, box);
        break;
    case COSMETIC_LINE:
    case COSMETIC_ARROW: {
        int32_t ends[4];
        annotateSegment(*ioAnnotation, corners, ends);
        double dx = ends[2] - ends[0];
        double dy = ends[3] - ends[1];
        double length = std::sqrt(dx * dx + dy * dy);
        // The head takes up the last 10 pixels, so an arrow of 10 pixels or less is drawn as a
        // plain line. The length test comes first and keeps the division away from zero.
        if (ioAnnotation->mType == COSMETIC_LINE || !(length > 0.0) || !(1.0 - 10.0 / length > 0)) {
            annotateLine(canvas, ends[0], ends[1], ends[2], ends[3]);
            break;
        }
        // The shaft stops 10 pixels before the tip. From (0, 0) to (50, 0) the ratio is 0.8 and
        // the shaft ends at (40, 0).
        double ratio = 1.0 - 10.0 / length;
        int32_t shaftX = viewer_ClampCoordinate(ends[0] + ratio * dx);
        int32_t shaftY = viewer_ClampCoordinate(ends[1] + ratio * dy);
        annotateLine(canvas, ends[0], ends[1], shaftX, shaftY);
        // A vector of 3 pixels at right angles to the shaft gives the two base corners of the
        // head. In the same example they are (40, 3) and (40, -3), with the tip at (50, 0).
        int32_t px = viewer_ClampCoordinate(-dy / length * 3.0);
        int32_t py = viewer_ClampCoordinate(dx / length * 3.0);
        int32_t head[] = {shaftX + px, shaftY + py, ends[2], ends[3], shaftX - px, shaftY - py};
        platform_SetBrush(canvas, ioContext->mColors[cosmetic_Color() % kViewerColors]);
        platform_DrawPolygon(canvas, head, 3);
        break;
    }
    case COSMETIC_TEXT: {
        int32_t width = annotateTextWidth(canvas, ioAnnotation->mText);
        int32_t left = corners[0];
        // The first corner is the anchor: alignment 1 ends the text there, 2 centres it and others
        // start it there. With the anchor at 100 and a width of 40, the text starts at 60, 80 or
        // 100.
        if (ioAnnotation->mAlign == 1)
            left -= width;
        else if (ioAnnotation->mAlign == 2)
            left -= width / 2;
        viewer_TextOut(canvas, left, (corners[1] + corners[3]) / 2, ioAnnotation->mText);
        drawn.mLeft = left;
        drawn.mRight = left + width;
        break;
    }
    // The text goes first because it fills its background, which could otherwise paint over the
    // frame. The inset of 5 pixels keeps it clear of the 3-pixel edge.
    case COSMETIC_FRAMED_TEXT:
        annotateFramedText(ioContext, T_Rect{box.mLeft + 5, box.mTop + 5, box.mRight, box.mBottom},
                           ioAnnotation->mText);
        annotate3dRectangle(canvas, box);
        break;
    case COSMETIC_MARKER:
        platform_SetBrush(canvas, ioContext->mRedBrush);
        platform_DrawEllipse(canvas, corners[0] - 4, corners[1] - 4, corners[0] + 4,
                             corners[1] + 4);
        break;
    default:
        break;
    }
    platform_SetClip(canvas, nullptr);
    viewer_SelectTraceColor(ioContext, 0);
    // Boxes and markers store the sorted rectangle. Lines and arrows store the corners as
    // computed, since their corner code is read against those.
    if (annotateIsBox(ioAnnotation->mType) || ioAnnotation->mType == COSMETIC_MARKER) {
        ioAnnotation->mPixX1 = drawn.mLeft;
        ioAnnotation->mPixY1 = drawn.mTop;
        ioAnnotation->mPixX2 = drawn.mRight;
        ioAnnotation->mPixY2 = drawn.mBottom;
    } else {
        ioAnnotation->mPixX1 = corners[0];
        ioAnnotation->mPixY1 = corners[1];
        ioAnnotation->mPixX2 = corners[2];
        ioAnnotation->mPixY2 = corners[3];
    }
    return 1;
}

// The list is cast to non-const because drawing stores new pixels in each annotation it shows.
void cosmetic_DrawAll(ViewerWindowContext *ioContext, const T_Rect *inClip) {
    int32_t kind = ioContext->mKind;
    int16_t single = ioContext->mSingleGraph;
    for (ViewerCosmetic *annotation = const_cast<ViewerCosmetic *>(cosmetic_GetFirst(kind));
         annotation != nullptr; annotation = annotation->mNextCosmetic) {
        // When the window shows a single graph, annotations owned by other graphs are skipped
        // while free ones still appear.
        if (single != -1) {
            int16_t graph = annotateGraph(*annotation);
            if (!annotateFree(*annotation) && graph != single)
                continue;
        }
        // Grips are placed from the stored pixels, which are current only after a successful draw.
        if (cosmetic_Draw(ioContext, annotation, inClip, 0) &&
            (annotation->mCosmeticFlags & COSMETIC_SELECTED) != 0)
            annotateGrips(ioContext, *annotation);
    }
}

// Tests against the pixels of the last drawing, so an annotation must have been drawn to be found
// where it appears. The first match in list order wins, and outPart must not be null.
ViewerCosmetic *cosmetic_HitTest(int32_t inKind, const T_Point *inPoint, int32_t *outPart) {
    *outPart = COSMETIC_NOTHING;
    if (inPoint == nullptr)
        return nullptr;
    // A corner is hit within 2 pixels either way: for a corner at (100, 50), (102, 48) counts and
    // (103, 50) does not.
    auto near = [&](int32_t inX, int32_t inY) {
        return std::abs(inPoint->mX - inX) <= 2 && std::abs(inPoint->mY - inY) <= 2;
    };
    for (ViewerCosmetic *annotation = const_cast<ViewerCosmetic *>(cosmetic_GetFirst(inKind));
         annotation != nullptr; annotation = annotation->mNextCosmetic) {
        T_Rect box = annotateStored(*annotation);
        // The index is also the part code handed back: clockwise from the top left, in the order
        // cosmetic_MoveOrResize uses.
        int32_t corners[4][2] = {{box.mLeft, box.mTop},
                                 {box.mRight, box.mTop},
                                 {box.mRight, box.mBottom},
                                 {box.mLeft, box.mBottom}};
        bool offered[4] = {true, true, true, true};
        if (!annotateIsBox(annotation->mType)) {
            bool mainDiagonal = annotation->mCorner != 2 && annotation->mCorner != 4;
            offered[0] = offered[2] = mainDiagonal;
            offered[1] = offered[3] = !mainDiagonal;
        }
        // Corners are tried before the inside, because a point on a corner also lies in the box
        // and would otherwise move the annotation instead of resizing it.
        for (int i = 0; i < 4; i++)
            if (offered[i] && near(corners[i][0], corners[i][1])) {
                *outPart = i;
                return annotation;
            }
        // The edges count as inside, so a horizontal or vertical line, whose box has no height or
        // width, can still be picked.
        if (inPoint->mX >= box.mLeft && inPoint->mX <= box.mRight && inPoint->mY >= box.mTop &&
            inPoint->mY <= box.mBottom) {
            *outPart = COSMETIC_INSIDE;
            return annotation;
        }
    }
    return nullptr;
}

void cosmetic_SetSelected(ViewerWindowContext *ioContext, ViewerCosmetic *ioAnnotation,
                          int16_t inSelected, T_Rect *outRect) {
    if (ioAnnotation == nullptr)
        return;
    // The rectangle is handed back even when the selection does not change, because callers use it
    // for the edit or drag that follows.
    if (outRect != nullptr)
        *outRect = annotateStored(*ioAnnotation);
    bool selected = (ioAnnotation->mCosmeticFlags & COSMETIC_SELECTED) != 0;
    // Grips are drawn by inversion, so drawing them for a state already reached would wipe them
    // out. The early return keeps flag and screen in step.
    if (selected == (inSelected != 0))
        return;
    ioAnnotation->mCosmeticFlags ^= COSMETIC_SELECTED;
    annotateGrips(ioContext, *ioAnnotation);
}

void cosmetic_UnselectAll(ViewerWindowContext *ioContext) {
    for (ViewerCosmetic *annotation =
             const_cast<ViewerCosmetic *>(cosmetic_GetFirst(ioContext->mKind));
         annotation != nullptr; annotation = annotation->mNextCosmetic)
        cosmetic_SetSelected(ioContext, annotation, 0, nullptr);
}

ViewerCosmetic *cosmetic_SelectAt(ViewerWindowContext *ioContext, const T_Point *inPoint,
                                  T_Rect *outRect, int32_t *outPart) {
    ViewerCosmetic *hit = cosmetic_HitTest(ioContext->mKind, inPoint, outPart);
    if (hit == nullptr) {
        cosmetic_UnselectAll(ioContext);
        return nullptr;
    }
    // A marker cannot be selected. The part has already been filled in by the hit test, so callers
    // must go by the returned pointer.
    if (hit->mType == COSMETIC_MARKER)
        return nullptr;
    viewer_UnselectAll(ioContext);
    cosmetic_SetSelected(ioContext, hit, 1, outRect);
    return hit;
}

// Tracks the drag, places the box, asks for the text if there is one, and only then adds the
// annotation. Giving up at any step returns 0 with nothing added.
int16_t cosmetic_Create(void *inWindow, ViewerWindowContext *ioContext, int32_t inType,
                        const T_Point *inPoint, int32_t inFlags) {
    int32_t kind = ioContext->mKind;
    double scale = 0.0;
    double offset = 0.0;
    int16_t graph =
        inPoint != nullptr ? viewer_FindGraphAtY(kind, inPoint->mY, &scale, &offset) : -1;
    if (graph < 0 || inType < 0 || inType > COSMETIC_FRAMED_TEXT)
        return 0;
    ViewerCosmetic annotation = {};
    annotation.mType = inType;
    annotation.mOwnerGraph = -1;
    T_Rect drag = {};
    if (inType == COSMETIC_LINE || inType == COSMETIC_ARROW) {
        if (!viewer_TrackMouseLine(inWindow, ioContext, inPoint, scale, offset, graph, &drag))
            return 0;
        // The direction of the drag becomes the corner code before the box is sorted. From (100,
        // 80) to (160, 40) dx is 60 and dy is -40, which gives code 2. A drag straight up gives 1,
        // straight down 3, to the right 2 and to the left 4.
        int32_t dx = drag.mRight - drag.mLeft;
        int32_t dy = drag.mBottom - drag.mTop;
        if (dx == 0 && dy == 0)
            annotation.mCorner = 0;
        else if (dx > 0 && dy <= 0)
            annotation.mCorner = 2;
        else if (dx <= 0 && dy < 0)
            annotation.mCorner = 1;
        else if (dx < 0 && dy >= 0)
            annotation.mCorner = 4;
        else
            annotation.mCorner = 3;
    } else {
        if (!viewer_TrackMouseRect(inWindow, ioContext, inPoint, &drag,
                                   inType == COSMETIC_TEXT ? kRubberHorizontal : kRubberFree, 6, 0,
                                   1, 1))
            return 0;
        // Moving both edges out by the same amount keeps the middle, where cosmetic_Draw writes
        // the text, at the height of the drag. A drag at y 100 with a text height of 12 becomes 88
        // to 112.
        if (inType == COSMETIC_TEXT) {
            drag.mTop -= ioContext->mTextHeight;
            drag.mBottom += ioContext->mTextHeight;
        }
        // A box or text without width is refused; lines are not tested here because a vertical one
        // is valid.
        if (drag.mLeft == drag.mRight)
            return 0;
    }
    T_Rect box = annotateNormalised(drag.mLeft, drag.mTop, drag.mRight, drag.mBottom);
    if (!annotatePlace(ioContext, annotation, box, graph, inFlags))
        return 0;
    if (annotateIsText(inType)) {
        char text[kTraceTextSize];
        if (!ui_AskTextString(kDefaultText, text, 128))
            return 0;
        snprintf(annotation.mText, sizeof annotation.mText, "%s", text);
    }
    if (!cosmetic_Add(kind, annotation))
        return 0;
    // The entry in the list is drawn, not the local one, since drawing stores the pixels that
    // later hit tests need.
    cosmetic_Draw(ioContext, cosmetic_GetLast(kind), nullptr, 0);
    return 1;
}

// Returns 1 only when the text has changed. The old text is then erased but the new one is not
// drawn here, so the caller has to redraw.
int16_t cosmetic_EditText(ViewerWindowContext *ioContext, ViewerCosmetic *ioAnnotation,
                          const T_Rect &inRect) {
    if (ioAnnotation == nullptr || !annotateIsText(ioAnnotation->mType))
        return 0;
    // The grips are taken off while the old pixels still stand. The annotation stays unselected
    // even when the user cancels.
    cosmetic_SetSelected(ioContext, ioAnnotation, 0, nullptr);
    char text[kTraceTextSize];
    if (!ui_AskTextString(ioAnnotation->mText, text, 128) || strcmp(text, ioAnnotation->mText) == 0)
        return 0;
    if (ioContext->mDeviceContext != nullptr)
        platform_FillRect(
            ioContext->mDeviceContext,
            T_Rect{inRect.mLeft - 1, inRect.mTop - 1, inRect.mRight + 2, inRect.mBottom + 2},
            ioContext->mBackground);
    snprintf(ioAnnotation->mText, sizeof ioAnnotation->mText, "%s", text);
    viewer_SetModified(ioContext->mKind, 1);
    return 1;
}

// Follows the mouse with an XOR figure until the button is released, then places the annotation
// anew, or deletes it when it was dropped outside. After a result of 0 the annotation may be gone,
// so the caller must not rely on its pointer.
int16_t cosmetic_MoveOrResize(void *inWindow, ViewerWindowContext *ioContext,
                              ViewerCosmetic *ioAnnotation, const T_Point *inPoint,
                              const T_Rect &inRect, int32_t inPart, int32_t inFlags) {
    if (ioAnnotation == nullptr || inPoint == nullptr)
        return 0;
    int32_t kind = ioContext->mKind;
    void *canvas = ioContext->mDeviceContext;
    // Grips must be inverted away before the figure is drawn over them and before the stored
    // pixels change.
    cosmetic_UnselectAll(ioContext);
    const T_Rect &client = ioContext->mClient;
    T_Rect area = {ioContext->mAreaLeft, client.mTop + 2 * ioContext->mLineHeight,
                   ioContext->mAreaRight, client.mBottom};
    auto inside = [&](const T_Point &inAt) {
        return inAt.mX > area.mLeft && inAt.mX < area.mRight && inAt.mY > area.mTop &&
               inAt.mY < area.mBottom;
    };
    bool text = annotateIsText(ioAnnotation->mType);
    if (text)
        platform_FillRect(
            canvas,
            T_Rect{inRect.mLeft - 1, inRect.mTop - 1, inRect.mRight + 2, inRect.mBottom + 2},
            ioContext->mBackground);
    // The shape under drag, drawn in XOR: a text as its outline, the others as themselves.
    ViewerCosmetic shape = *ioAnnotation;
    if (text)
        shape.mType = COSMETIC_RECTANGLE;
    T_Rect box = inRect;
    int32_t part = inPart;
    // Drawing in XOR twice at the same place removes the figure, so each change of the box stands
    // between two calls. The pixels are set afresh each time because cosmetic_Draw writes to the
    // shape; the box remains the reference.
    auto figure = [&]() {
        shape.mPixX1 = box.mLeft;
        shape.mPixY1 = box.mTop;
        shape.mPixX2 = box.mRight;
        shape.mPixY2 = box.mBottom;
        platform_SetXorMode(canvas, 1);
        cosmetic_Draw(ioContext, &shape, nullptr, 1);
        platform_SetXorMode(canvas, 0);
    };
    figure();
    T_Point last = *inPoint;
    while (ui_IsMouseButtonHeld()) {
        T_Point now = last;
        platform_GetMousePosition(inWindow, now.mX, now.mY);
        if (now.mX == last.mX && now.mY == last.mY)
            continue;
        if (!inside(now)) {
            // The figure stands still while the mouse is outside. Releasing the button there
            // deletes the annotation after the loop.
            KORVA_SetMessageInPromptBar("If you drop me here, I die...");
            last = now;
            continue;
        }
        KORVA_SetMessageInPromptBar("Release mouse to move or resize cosmetic...");
        figure();
        int32_t dx = now.mX - last.mX;
        int32_t dy = now.mY - last.mY;
        last = now;
        // A corner moves the two edges that meet in it; any other part moves the whole box and
        // keeps its size.
        switch (part) {
        case COSMETIC_TOP_LEFT:
            box.mLeft += dx, box.mTop += dy;
            break;
        case COSMETIC_TOP_RIGHT:
            box.mRight += dx, box.mTop += dy;
            break;
        case COSMETIC_BOTTOM_RIGHT:
            box.mRight += dx, box.mBottom += dy;
            break;
        case COSMETIC_BOTTOM_LEFT:
            box.mLeft += dx, box.mBottom += dy;
            break;
        default:
            box = {box.mLeft + dx, box.mTop + dy, box.mRight + dx, box.mBottom + dy};
            break;
        }
        // A corner dragged across the opposite side: the box turns and so do the part and the
        // corner code.
        if (box.mLeft > box.mRight) {
            // With left at 100 and right at 110, dragging the top left corner by 15 gives 115 and
            // 110. They are swapped to 110 and 115, and part 0 becomes 1, so the mouse goes on
            // holding the same corner. A line ending at the bottom right, code 3, now ends at the
            // bottom left, code 4.
            std::swap(box.mLeft, box.mRight);
            static constexpr int32_t kParts[] = {1, 0, 3, 2, 4};
            static constexpr int32_t kCorners[] = {0, 2, 1, 4, 3};
            part = kParts[std::min(part, 4)];
            shape.mCorner = kCorners[std::clamp(shape.mCorner, 0, 4)];
        }
        // Tested separately from the horizontal turn, because one step can cross both sides: part
        // 0 then becomes 1 and after that 2, and corner code 3 becomes 4 and then 1.
        if (box.mTop > box.mBottom) {
            std::swap(box.mTop, box.mBottom);
            static constexpr int32_t kParts[] = {3, 2, 1, 0, 4};
            static constexpr int32_t kCorners[] = {0, 4, 3, 2, 1};
            part = kParts[std::min(part, 4)];
            shape.mCorner = kCorners[std::clamp(shape.mCorner, 0, 4)];
        }
        figure();
    }
    // The last figure has to be removed before the annotation is drawn in its final place.
    figure();
    KORVA_SetMessageInPromptBar("%s", "");
    T_Point release = last;
    platform_GetMousePosition(inWindow, release.mX, release.mY);
    // A release at the starting point counts as a click: the annotation keeps its values and is
    // selected. Text cannot leave here because its area was erased at the start and needs the full
    // redraw below.
    if (release.mX == inPoint->mX && release.mY == inPoint->mY && !text) {
        cosmetic_Draw(ioContext, ioAnnotation, nullptr, 0);
        cosmetic_SetSelected(ioContext, ioAnnotation, 1, nullptr);
        return 0;
    }
    int16_t graph = viewer_GraphAtY(kind, release.mY);
    // Placement works on a copy, so the annotation itself changes only once the new values are
    // complete. The corner code comes from the shape, which may have been turned during the drag.
    ViewerCosmetic placed = *ioAnnotation;
    placed.mCorner = shape.mCorner;
    if (!inside(release) || graph < 0 || !annotatePlace(ioContext, placed, box, graph, inFlags)) {
        ioAnnotation->mOwnerGraph = -1;
        cosmetic_Delete(kind, ioAnnotation);
        if (text)
            viewer_RedrawWindow(inWindow, ioContext, -1);
        return 0;
    }
    // annotateGraph prefers the owner, so the old one must go for the graph chosen by
    // annotatePlace, or the free state, to take effect.
    placed.mOwner = nullptr;
    *ioAnnotation = placed;
    viewer_SetModified(kind, 1);
    if (text) {
        viewer_RedrawWindow(inWindow, ioContext, -1);
        // The selection follows the redraw because the grips are inverted over the finished
        // picture and need the pixels it stored.
        if (release.mX == inPoint->mX && release.mY == inPoint->mY)
            cosmetic_SetSelected(ioContext, ioAnnotation, 1, nullptr);
    } else {
        cosmetic_Draw(ioContext, ioAnnotation, nullptr, 0);
    }
    return 1;
}
