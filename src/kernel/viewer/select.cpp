/*
 * Keeps the selection of graphs and traces in a viewer window and lets the mouse change it,
 * measure with it and drag it. Selection lives as flags on the graphs and traces of gResultLists,
 * and each mark is an inverted rectangle in the label column, so flag and pixels have to change in
 * step. A click goes through viewer_ClickGraphArea, which either selects by label or margin, or
 * measures a point in the plot and writes the header line. Measuring leaves the point in the
 * window context as the origin for the next one. viewer_DragSelection then takes a single selected
 * item, follows the mouse with an outline and reorders graphs or moves a trace.
 */
#include "kernel/viewer/select.h"
#include "kernel/core/ui.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/runstate.h"
#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/graphcmd.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/files.h"
#include "korva/numbers.h"

namespace {

// The mark covers the label column over nearly the whole height of the graph, so it also serves as
// the outline when the graph is dragged.
T_Rect selectGraphMark(const ViewerWindowContext *inContext, const ViewerGraph *inGraph) {
    return {1, inGraph->mTop + 2, inContext->mAreaLeft - 1, inGraph->mBottom - 1};
}

T_Rect selectTraceMark(const ViewerWindowContext *inContext, const ViewerGraph *inGraph,
                       int32_t inRow) {
    // Row n has its text baseline at mTop + (n + 1) * height, and the mark reaches one pixel
    // beyond ascent and descent. With mTop 100, height 12, ascent 9 and descent 3, row 1 has its
    // baseline at 124 and is marked from 114 to 128. Row 0 follows the same rule at the bottom
    // (116), but its top is pinned to mTop + 2 to stay inside the graph.
    int32_t height = inContext->mTextHeight;
    if (inRow == 0)
        return {1, inGraph->mTop + 2, inContext->mAreaLeft - 1,
                inGraph->mTop + height + inContext->mDescent + 1};
    int32_t base = inGraph->mTop + (inRow + 1) * height;
    return {1, base - inContext->mAscent - 1, inContext->mAreaLeft - 1,
            base + inContext->mDescent + 1};
}

// Marks are inverted only where the graph area shows them whole: twice restores the pixels.
void selectInvert(const ViewerWindowContext *inContext, const T_Rect &inMark) {
    // The top two text lines of the client area are kept free of marks. Without a device context
    // nothing is drawn, but the callers have already changed the flag.
    if (inMark.mTop < inContext->mClient.mTop + 2 * inContext->mLineHeight ||
        inMark.mBottom > inContext->mClient.mBottom || inContext->mDeviceContext == nullptr)
        return;
    platform_InvertRect(inContext->mDeviceContext, inMark);
}

// The value of a logic, bus or HDL trace at x (the last record not after it); false when there
// is none.
bool selectLogicValue(ViewerTrace *ioTrace, double inX, std::string &outText) {
    // Remembers how the stream was found, for viewer_RestoreSamples. Once the open succeeds, every
    // way out has to pass that call, which is why the loop is left by break and not by return.
    int16_t wasOpen = 0;
    if (!viewer_OpenSamplesForReading(ioTrace, &wasOpen))
        return false;
    T_KernelStream *stream = &ioTrace->mSamples;
    bool found = false;
    double time = 0.0;
    char text[kTraceValueTextSize];
    // A record is a time followed by a value whose size depends on the form, so the value must be
    // read in full before the next time can be. The loop relies on ascending times: with records
    // at 0, 10 and 20, x = 15 gives the value at 10, and x = -1 gives false.
    while (stream_Read(&time, sizeof time, 1, stream) == 1) {
        std::string value;
        bool read = false;
        switch (ioTrace->mForm) {
        case TRACE_BUS:
            // The width must stay below the buffer size to leave room for the terminating zero.
            if (ioTrace->mBusWidth < kTraceValueTextSize &&
                stream_Read(text, 1, ioTrace->mBusWidth, stream) == ioTrace->mBusWidth) {
                text[ioTrace->mBusWidth] = '\0';
                trace_FormatBusValue(ioTrace, text);
                value = text;
                read = true;
            }
            break;
        case TRACE_VHDL_ENUM:
        case TRACE_VHDL_STRING: {
            int32_t length = 0;
            // The length comes from the stream, so it is checked before the cast to size_t, where
            // a negative number would turn into a huge one.
            if (stream_Read(&length, sizeof length, 1, stream) == 1 && length >= 0 &&
                length <= 767 &&
                stream_Read(text, 1, static_cast<size_t>(length), stream) ==
                    static_cast<size_t>(length)) {
                value.assign(text, static_cast<size_t>(length));
                read = true;
            }
            break;
        }
        case TRACE_VHDL_INTEGER: {
            int32_t number = 0;
            if (stream_Read(&number, sizeof number, 1, stream) == 1) {
                snprintf(text, sizeof text, "%ld", static_cast<long>(number));
                value = text;
                read = true;
            }
            break;
        }
        case TRACE_VHDL_REAL: {
            double number = 0.0;
            if (stream_Read(&number, sizeof number, 1, stream) == 1) {
                snprintf(text, sizeof text, "%le", number);
                value = text;
                read = true;
            }
            break;
        }
        // Forms without a case leave read false, which ends the loop at the first record with no
        // value found.
        default:
            break;
        }
        // A record exactly at x still counts. An incomplete record ends the search too, and the
        // last complete value stays the answer.
        if (!read || time > inX)
            break;
        outText = value;
        found = true;
    }
    viewer_RestoreSamples(ioTrace, wasOpen);
    return found;
}

// Wording for the x axis of a measurement: the letter and unit of x itself, then the name and unit
// used for 1/dx.
struct T_AxisWords {
    char mLetter;
    const char *mUnit;
    const char *mReciprocal;
    const char *mReciprocalUnit;
};

// Time axes report 1/dx as a frequency in Hz, frequency axes as a period in s. Other kinds get a
// plain x without units.
T_AxisWords selectAxisWords(int32_t inKind) {
    switch (inKind) {
    case kAnalysisPowerup:
    case kAnalysisTransient:
    case kEyeDiagramKind:
        return {'t', "s", "frequency", "Hz"};
    case kAnalysisAc:
    case kAnalysisNoise:
    case kAnalysisFft:
        return {'f', "Hz", "period", "s"};
    default:
        return {'x', "", "period", ""};
    }
}

// Returning a string gives each number its own storage, so several results can be arguments of one
// snprintf call.
std::string selectNumber(double inValue) {
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, -1);
}

std::string selectSlope(double inValue) {
    char text[64];
    snprintf(text, sizeof text, "%.3g", inValue);
    return text;
}

// Only buses have a radix; other forms and unlisted radices give an empty tag that can be printed
// as it is.
const char *selectRadixTag(const ViewerTrace *inTrace) {
    if (inTrace->mForm != TRACE_BUS)
        return "";
    switch (inTrace->mRadix) {
    case RADIX_HEX:
        return "(hex)";
    case RADIX_DEC:
        return "(dec)";
    case RADIX_BIN:
        return "(bin)";
    case RADIX_OCT:
        return "(oct)";
    default:
        return "";
    }
}

int16_t selectFirstSelectedGraph(int32_t inKind) {
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++)
        if ((viewer_GetGraph(inKind, g)->mFlags & GRAPH_SELECTED) != 0)
            return g;
    return -1;
}

} // namespace

// Sets or clears the flag and inverts the mark once. outRect is emptied first, so it stays empty
// when the graph does not exist or nothing had to change.
void viewer_SetGraphSelected(ViewerWindowContext *ioContext, int16_t inGraph, int16_t inSelect,
                             T_Rect *outRect, int16_t inForce) {
    if (outRect != nullptr)
        *outRect = {};
    ViewerGraph *graph = viewer_GetGraph(ioContext->mKind, inGraph);
    if (graph == nullptr)
        return;
    bool selected = (graph->mFlags & GRAPH_SELECTED) != 0;
    // Inverting is a toggle: selecting an already selected graph again would wipe out its mark.
    // inForce skips this test for callers that know the mark has just been painted over.
    if (!inForce && selected == (inSelect != 0))
        return;
    if (inSelect)
        graph->mFlags |= GRAPH_SELECTED;
    else
        graph->mFlags &= ~GRAPH_SELECTED;
    T_Rect mark = selectGraphMark(ioContext, graph);
    if (outRect != nullptr)
        *outRect = mark;
    selectInvert(ioContext, mark);
}

// Works like viewer_SetGraphSelected, except that the caller supplies the row. It must be the one
// from viewer_GetTraceRow, or the wrong label is inverted.
void viewer_SetTraceSelected(ViewerWindowContext *ioContext, int32_t inRow, ViewerTrace *ioTrace,
                             int16_t inSelect, T_Rect *outRect, int16_t inForce) {
    if (outRect != nullptr)
        *outRect = {};
    if (ioTrace == nullptr)
        return;
    bool selected = (ioTrace->mFlags & TRACE_SELECTED) != 0;
    if (!inForce && selected == (inSelect != 0))
        return;
    if (inSelect)
        ioTrace->mFlags |= TRACE_SELECTED;
    else
        ioTrace->mFlags &= ~TRACE_SELECTED;
    const ViewerGraph *graph = viewer_GetGraph(ioContext->mKind, ioTrace->mGraph);
    // The flag has already changed here. A hidden trace has row -1, so it can be selected or
    // unselected without touching the screen.
    if (graph == nullptr || inRow < 0)
        return;
    T_Rect mark = selectTraceMark(ioContext, graph, inRow);
    if (outRect != nullptr)
        *outRect = mark;
    selectInvert(ioContext, mark);
}

// The row is the number of visible traces of the same graph that come earlier in the list. In the
// list A (graph 0), B (graph 1), C (graph 0, hidden), D (graph 0), D is in row 1. Hidden traces,
// traces not in the list and kinds out of range give -1.
int32_t viewer_GetTraceRow(int32_t inKind, const ViewerTrace *inTrace) {
    if (inKind < 0 || inKind >= kTraceResultKinds || (inTrace->mFlags & TRACE_HIDDEN) != 0)
        return -1;
    int32_t row = 0;
    for (const ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if (trace == inTrace)
            return row;
        if (trace->mGraph == inTrace->mGraph && (trace->mFlags & TRACE_HIDDEN) == 0)
            row++;
    }
    return -1;
}

void viewer_UnselectAll(ViewerWindowContext *ioContext) {
    int32_t kind = ioContext->mKind;
    if (kind < 0 || kind >= kTraceResultKinds)
        return;
    // Without force, graphs that are not selected return early, so only marks that are really
    // there get inverted back.
    for (int16_t g = 0; g < viewer_GetGraphCount(kind); g++)
        viewer_SetGraphSelected(ioContext, g, 0, nullptr, 0);
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr; trace = trace->mNext)
        if ((trace->mFlags & TRACE_SELECTED) != 0)
            viewer_SetTraceSelected(ioContext, viewer_GetTraceRow(kind, trace), trace, 0, nullptr,
                                    0);
    cosmetic_UnselectAll(ioContext);
}

// Puts the marks back after the graphs have been repainted without them; -1 means all graphs. The
// flags are already set, hence the forced calls. Calling this while the marks are still on screen
// would erase them.
void viewer_RedrawSelectionMarks(ViewerWindowContext *ioContext, int32_t inGraph) {
    int32_t kind = ioContext->mKind;
    if (kind < 0 || kind >= kTraceResultKinds)
        return;
    // A selected graph with no traces keeps its flag but gets no mark.
    for (int16_t g = 0; g < viewer_GetGraphCount(kind); g++)
        if ((inGraph == -1 || g == inGraph) &&
            (viewer_GetGraph(kind, g)->mFlags & GRAPH_SELECTED) != 0 &&
            viewer_CountTracesOfGraph(kind, g) > 0)
            viewer_SetGraphSelected(ioContext, g, 1, nullptr, 1);
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr; trace = trace->mNext)
        if ((inGraph == -1 || trace->mGraph == inGraph) && (trace->mFlags & TRACE_SELECTED) != 0 &&
            (trace->mFlags & TRACE_HIDDEN) == 0)
            viewer_SetTraceSelected(ioContext, viewer_GetTraceRow(kind, trace), trace, 1, nullptr,
                                    1);
}

// Gives the outermost selected graphs; those in between need not be selected. Both results are -1
// when there is no selection.
void viewer_GetSelectedGraphRange(int32_t inKind, int16_t *outFirst, int16_t *outLast) {
    *outFirst = -1;
    *outLast = -1;
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++)
        if ((viewer_GetGraph(inKind, g)->mFlags & GRAPH_SELECTED) != 0) {
            if (*outFirst < 0)
                *outFirst = g;
            *outLast = g;
        }
}

// Control toggles the clicked graph and keeps the other graphs, Shift selects a continuous range,
// and a plain click leaves just the clicked graph selected.
void viewer_SelectGraphByClick(ViewerWindowContext *ioContext, int16_t inGraph, int32_t inKeyFlags,
                               T_Rect *outRect) {
    int32_t kind = ioContext->mKind;
    ViewerGraph *graph = viewer_GetGraph(kind, inGraph);
    if (graph == nullptr)
        return;
    if ((inKeyFlags & kSelectControl) != 0) {
        // A selected trace is dropped first, so that adding graphs with Control does not mix it
        // with a graph selection.
        if (ViewerTrace *trace = viewer_GetSelectedTrace(kind))
            viewer_SetTraceSelected(ioContext, viewer_GetTraceRow(kind, trace), trace, 0, nullptr,
                                    0);
        viewer_SetGraphSelected(ioContext, inGraph, (graph->mFlags & GRAPH_SELECTED) == 0, outRect,
                                0);
        return;
    }
    if ((inKeyFlags & kSelectShift) != 0) {
        int16_t first = -1;
        int16_t last = -1;
        // The old range has to be read before viewer_UnselectAll clears the flags it is derived
        // from.
        viewer_GetSelectedGraphRange(kind, &first, &last);
        viewer_UnselectAll(ioContext);
        int16_t from = inGraph;
        int16_t to = inGraph;
        if (first >= 0) {
            // The range grows or shrinks towards the click. With graphs 2 to 4 selected, a click
            // on 1 gives 1 to 4, on 6 gives 2 to 6, and on 3 gives 2 to 3.
            from = inGraph < first ? inGraph : first;
            to = inGraph < first ? last : inGraph;
        }
        // Only the clicked graph reports its rectangle; passing outRect for all would leave that
        // of the last one.
        for (int16_t g = from; g <= to; g++)
            viewer_SetGraphSelected(ioContext, g, 1, g == inGraph ? outRect : nullptr, 0);
        return;
    }
    viewer_UnselectAll(ioContext);
    viewer_SetGraphSelected(ioContext, inGraph, 1, outRect, 0);
}

// Returns 1 when the label column or right margin selected something, and only then sets
// outWasGraph to tell a graph from a trace. Clicks inside the plot return 0, even where they
// select a digital graph. With inMeasure 0 they do nothing.
int16_t viewer_ClickGraphArea(ViewerWindowContext *ioContext, const T_Point *inPoint,
                              int32_t inKeyFlags, T_Rect *outRect, int16_t *outWasGraph,
                              int16_t inMeasure) {
    if (outRect != nullptr)
        *outRect = {};
    if (inPoint == nullptr)
        return 0;
    int32_t kind = ioContext->mKind;
    int32_t x = inPoint->mX;
    int32_t y = inPoint->mY;
    double scale = 0.0;
    double offset = 0.0;
    int16_t graph = viewer_FindGraphAtY(kind, y, &scale, &offset);
    // A click outside the graphs or the client area clears the selection.
    if (graph < 0 || y <= ioContext->mClient.mTop || y >= ioContext->mClient.mBottom) {
        viewer_UnselectAll(ioContext);
        return 0;
    }
    bool byGraph = false;
    if (x < ioContext->mAreaLeft) {
        const ViewerGraph *band = viewer_GetGraph(kind, graph);
        // With mTop 100 and text height 12, y = 120 gives 17 / 12, which is row 1. A text height
        // of zero gives -1, which avoids the division and makes the click select the graph.
        int32_t row =
            ioContext->mTextHeight > 0 ? (y - band->mTop - 3) / ioContext->mTextHeight : -1;
        // Single traces can be picked only in analog graphs. In digital graphs, and below the last
        // label, the click falls through to the whole graph.
        ViewerTrace *trace = row >= 0 && viewer_GraphIsAnalog(kind, graph)
                                 ? viewer_GetVisibleTraceOfGraph(kind, graph, row)
                                 : nullptr;
        if (trace != nullptr) {
            viewer_UnselectAll(ioContext);
            viewer_SetTraceSelected(ioContext, row, trace, 1, outRect, 0);
            if (outWasGraph != nullptr)
                *outWasGraph = 0;
            return 1;
        }
        byGraph = true;
    } else if (x > ioContext->mAreaRight) {
        if (ioContext->mCommand != 333)
            viewer_SetCursorLine(ioContext, 0, 0);
        byGraph = true;
    } else if (x == ioContext->mAreaLeft || x == ioContext->mAreaRight) {
        return 0;
    }
    if (byGraph) {
        viewer_SelectGraphByClick(ioContext, graph, inKeyFlags, outRect);
        if (outWasGraph != nullptr)
            *outWasGraph = 1;
        return 1;
    }
    if (!inMeasure)
        return 0;
    bool analog = viewer_GraphIsAnalog(kind, graph) != 0;
    if ((inKeyFlags & kSelectControl) != 0 && analog) {
        // Control snaps to a sample within 5 pixels of the click in each direction. If none is
        // found, the header and the measuring origin stay as they were.
        T_Rect box = {x - 5, y - 5, x + 5, y + 5};
        double x1 = 0.0;
        double x2 = 0.0;
        double yHigh = 0.0;
        double yLow = 0.0;
        int16_t boxGraph = -1;
        double foundX = 0.0;
        double foundY = 0.0;
        int32_t runs = 0;
        ViewerTrace *found = nullptr;
        if (viewer_RectToXRange(ioContext, box, &x1, &x2) &&
            viewer_RectToYRange(ioContext, box, &yHigh, &yLow, &boxGraph, y))
            found = viewer_FindSampleInBox(kind, boxGraph, x1, x2, yHigh, yLow, &foundX, &foundY,
                                           &runs);
        if (found != nullptr) {
            // Samples hold plain x values while the pixel scale of a logarithmic axis works on
            // their natural logarithm.
            double axisX = gResultLists.mLogX[kind] ? std::log(foundX) : foundX;
            int32_t px = viewer_ClampCoordinate(ioContext->mXOffset + ioContext->mXScale * axisX);
            int32_t py = viewer_ClampCoordinate(offset + scale * foundY);
            void *canvas = ioContext->mDeviceContext;
            // Drawn in XOR mode, so the second call at the same place removes the cross and
            // restores the picture below it.
            auto cross = [&]() {
                platform_SetXorMode(canvas, 1);
                viewer_SelectTraceColor(ioContext, 3);
                platform_MoveTo(canvas, px - 10, py);
                platform_LineTo(canvas, px + 10, py);
                platform_MoveTo(canvas, px, py - 10);
                platform_LineTo(canvas, px, py + 10);
                platform_SetXorMode(canvas, 0);
            };
            cross();
            KORVA_WaitNSeconds(1.0);
            cross();
            T_Point at = {px, py};
            // The sample values are handed over directly, because working them out again from the
            // rounded pixels would lose precision.
            viewer_ShowMeasurement(ioContext, &at, &foundX, &foundY, scale, offset, graph, 0);
        }
    } else {
        viewer_ShowMeasurement(ioContext, inPoint, nullptr, nullptr, scale, offset, graph, 0);
    }
    // Command 335 ends with the measurement: the cursor line and the selection are not touched.
    if (ioContext->mCommand == 335)
        return 0;
    if (!analog) {
        if (ioContext->mCommand != 333)
            viewer_SetCursorLine(ioContext, x, 1);
        viewer_SelectGraphByClick(ioContext, graph, inKeyFlags, outRect);
    }
    return 0;
}

// Writes the measured point and its distance from the origin into the header line. With
// inKeepOrigin 0 the new point is shown and becomes the next origin. Otherwise the stored origin
// is shown, the differences still run to the new point, and the origin stays.
void viewer_ShowMeasurement(ViewerWindowContext *ioContext, const T_Point *inPoint,
                            const double *inSnappedX, const double *inSnappedY, double inYScale,
                            double inYOffset, int16_t inGraph, int16_t inKeepOrigin) {
    const T_Rect &client = ioContext->mClient;
    void *canvas = ioContext->mDeviceContext;
    // Header text and line are cleared before any test, so each early return leaves an empty line
    // and not an outdated measurement.
    ioContext->mHeader[0] = '\0';
    T_Rect line = {2, client.mTop + 2, client.mRight - 5, client.mTop + ioContext->mLineHeight};
    if (canvas != nullptr)
        platform_FillRect(canvas, line, ioContext->mBackground);
    if (ioContext->mXScale == 0.0 || inYScale == 0.0 || inPoint == nullptr)
        return;
    int32_t kind = ioContext->mKind;
    bool logX = gResultLists.mLogX[kind] != 0;
    bool snapped = inSnappedX != nullptr && inSnappedY != nullptr;
    // Inverts pixel = offset + scale * value. With offset 50 and scale 100, pixel 250 is 2 on the
    // axis, which on a logarithmic axis stands for exp(2), about 7.39.
    double axisX = (inPoint->mX - ioContext->mXOffset) / ioContext->mXScale;
    double x = logX ? std::exp(axisX) : axisX;
    double y = (inPoint->mY - inYOffset) / inYScale;
    if (snapped) {
        x = *inSnappedX;
        y = *inSnappedY;
        // The axis position must follow the snapped x, since it is what gets stored as the origin.
        axisX = logX ? std::log(x) : x;
    }
    // mMeasureX is kept in axis units, so as a logarithm on logarithmic axes, while mMeasureY is a
    // plain value. Both are read before the block below overwrites them.
    double x0 = logX ? std::exp(ioContext->mMeasureX) : ioContext->mMeasureX;
    double y0 = ioContext->mMeasureY;
    if (!inKeepOrigin) {
        ioContext->mMeasureX = axisX;
        ioContext->mMeasureY = y;
    }
    double shownX = inKeepOrigin ? x0 : x;
    double shownY = inKeepOrigin ? y0 : y;
    double dx = x - x0;
    double dy = y - y0;
    T_AxisWords words = selectAxisWords(kind);
    char c = words.mLetter;
    const char *xu = words.mUnit;
    const char *yu = viewer_GetGraphUnit(inGraph, kind);
    const char *prefix = snapped ? "(snap) " : "";
    std::string sx = selectNumber(shownX);
    std::string sy = selectNumber(shownY);
    std::string sdx = selectNumber(dx);
    std::string sdy = selectNumber(dy);
    char text[kViewerHeaderSize];
    text[0] = '\0';
    if (viewer_GraphIsAnalog(kind, inGraph)) {
        // 1/dx and the slope exist only for a dx other than zero. In a transient analysis, a dx of
        // 0.002 s gives a frequency of 500 Hz.
        if (dx != 0.0 && !logX) {
            snprintf(text, sizeof text,
                     "%s%c = %s%s, d%c = %s%s, y = %s%s, dy = %s%s, %s = %s%s, slope = %s", prefix,
                     c, sx.c_str(), xu, c, sdx.c_str(), xu, sy.c_str(), yu, sdy.c_str(), yu,
                     words.mReciprocal, selectNumber(1.0 / std::fabs(dx)).c_str(),
                     words.mReciprocalUnit, selectSlope(dy / dx).c_str());
        } else if (dx != 0.0) {
            // On a logarithmic axis the ratio of the two positions replaces 1/dx. For dB the slope
            // is per decade: from 100 to 10000 the ratio is 100, or two decades, so a dy of -40
            // gives -20 dB/dec.
            double ratio = x / x0;
            std::string sr = selectNumber(ratio);
            if (strcmp(yu, "dB") != 0)
                snprintf(text, sizeof text,
                         "%s%c = %s%s, d%c = %s%s, r%c = %s, y = %s%s, dy = %s%s, slope = %s",
                         prefix, c, sx.c_str(), xu, c, sdx.c_str(), xu, c, sr.c_str(), sy.c_str(),
                         yu, sdy.c_str(), yu, selectSlope(dy / dx).c_str());
            else
                snprintf(
                    text, sizeof text,
                    "%s%c = %s%s, d%c = %s%s, r%c = %s, y = %s%s, dy = %s%s, slope = %s%s/dec.",
                    prefix, c, sx.c_str(), xu, c, sdx.c_str(), xu, c, sr.c_str(), sy.c_str(), yu,
                    sdy.c_str(), yu,
                    x0 == 0.0 ? "0.0" : selectSlope(dy / std::log10(ratio)).c_str(), yu);
        } else if (logX) {
            // With dx zero the slope would divide by zero, so the difference, ratio and slope are
            // fixed text.
            snprintf(text, sizeof text,
                     "%c = %s%s, d%c = 0.0%s, r%c = 1.0, y = %s%s, dy = %s%s, slope = inf.", c,
                     sx.c_str(), xu, c, xu, c, sy.c_str(), yu, sdy.c_str(), yu);
        } else {
            snprintf(text, sizeof text, "%c = %s%s, d%c = 0.0%s, y = %s%s, dy = %s%s, slope = inf.",
                     c, sx.c_str(), xu, c, xu, sy.c_str(), yu, sdy.c_str(), yu);
        }
    } else {
        ViewerTrace *first = viewer_GetVisibleTraceOfGraph(kind, inGraph, 0);
        if (first == nullptr)
            return;
        // These forms show times only, and so does any digital graph while the origin is kept. The
        // others add the value that the first visible trace has at x.
        if (inKeepOrigin || first->mForm == TRACE_LOGIC || first->mForm == TRACE_VHDL_LOGIC) {
            snprintf(text, sizeof text, "t = %ss, dt = %ss", sx.c_str(), sdx.c_str());
        } else {
            std::string value;
            // Without a value the header stays empty, though the origin has already moved to this
            // point.
            if (!selectLogicValue(first, x, value))
                return;
            snprintf(text, sizeof text, "t = %7ss, dt = %ss, %s = %s%s", sx.c_str(), sdx.c_str(),
                     first->mName != nullptr ? first->mName : "", selectRadixTag(first),
                     value.c_str());
        }
    }
    snprintf(ioContext->mHeader, sizeof ioContext->mHeader, "%s", text);
    if (canvas == nullptr)
        return;
    viewer_SelectTraceColor(ioContext, 2);
    viewer_TextOut(canvas, 5, client.mTop + ioContext->mAscent + 2, text);
}

// inTo is the final index of the graph, counted after it has been taken out. With A B C D, moving
// 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
void viewer_MoveGraph(int32_t inKind, int16_t inFrom, int16_t inTo) {
    int16_t count = viewer_GetGraphCount(inKind);
    if (inFrom < 0 || inFrom >= count || inTo < 0 || inTo >= count || inFrom == inTo)
        return;
    ViewerGraph *graphs = gResultLists.mGraphs[inKind];
    // The graph is copied out first because the shift overwrites its slot. The ranges overlap,
    // which memmove allows.
    ViewerGraph moved = graphs[inFrom];
    if (inFrom < inTo)
        memmove(&graphs[inFrom], &graphs[inFrom + 1], sizeof(ViewerGraph) * (inTo - inFrom));
    else
        memmove(&graphs[inTo + 1], &graphs[inTo], sizeof(ViewerGraph) * (inFrom - inTo));
    graphs[inTo] = moved;
    // Traces refer to their graph by number, so every trace of this kind is renumbered; otherwise
    // they would show up in whichever graph now holds the old number.
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        trace->mGraph = viewer_MovedGraphNumber(trace->mGraph, inFrom, inTo);
    cosmetic_GraphMoved(inKind, inFrom, inTo);
    viewer_SetModified(inKind, 1);
}

// Moves an outline of inRect with the mouse until the button is released and returns the position
// at that time. The outline is drawn in XOR mode, so each drawing must be matched by a second one
// at the same shift.
T_Point viewer_TrackDragFeedback(void *inWindow, ViewerWindowContext *ioContext,
                                 const T_Point *inPoint, const T_Rect &inRect) {
    const T_Rect &client = ioContext->mClient;
    void *canvas = ioContext->mDeviceContext;
    // The clip keeps the outline inside the label column and below the two top lines.
    T_Rect column = {client.mLeft, client.mTop + 2 * ioContext->mLineHeight, ioContext->mAreaLeft,
                     client.mBottom};
    auto inside = [&](int32_t inX, int32_t inY) {
        return inX >= client.mLeft && inX < client.mRight &&
               inY > client.mTop + ioContext->mLineHeight && inY < client.mBottom;
    };
    auto figure = [&](int32_t inDy) {
        platform_DrawFrame(canvas, inRect.mLeft, inRect.mTop + inDy, inRect.mRight,
                           inRect.mBottom + inDy);
    };
    T_Point at = *inPoint;
    platform_SetClip(canvas, &column);
    platform_SetXorMode(canvas, 1);
    viewer_SelectTraceColor(ioContext, 2);
    // Tells whether the outline is on the screen now, which decides whether it has to be erased.
    bool shown = true;
    int32_t shift = 0;
    figure(shift);
    while (ui_IsMouseButtonHeld()) {
        T_Point now = at;
        platform_GetMousePosition(inWindow, now.mX, now.mY);
        if (now.mY == at.mY && now.mX == at.mX)
            continue;
        at = now;
        // The old outline is erased before shift changes; afterwards its position would be lost
        // and a trace of it would remain.
        if (shown)
            figure(shift);
        shown = inside(now.mX, now.mY);
        // Only the vertical movement counts, measured from the press and not from the previous
        // step, so no error adds up.
        shift = now.mY - inPoint->mY;
        if (shown)
            figure(shift);
    }
    if (shown)
        figure(shift);
    platform_SetXorMode(canvas, 0);
    viewer_SelectTraceColor(ioContext, 0);
    platform_SetClip(canvas, nullptr);
    platform_GetMousePosition(inWindow, at.mX, at.mY);
    return at;
}

// Returns 1 after a graph or trace was moved within the existing graphs, and 0 otherwise, also
// when the trace went into a new graph. outFrom and outTo are set only if a trace changed graphs
// and its old graph remains; in all other cases they stay -1.
int16_t viewer_DragSelection(void *inWindow, ViewerWindowContext *ioContext, const T_Point *inPoint,
                             int32_t, int16_t *outFrom, int16_t *outTo) {
    *outFrom = -1;
    *outTo = -1;
    int32_t kind = ioContext->mKind;
    if (inPoint == nullptr || viewer_CountSelectedGraphs(kind) > 1 ||
        viewer_CountSelectedTraces(kind) > 1)
        return 0;
    // Only a press in the label column or the right margin picks something up.
    if (inPoint->mX >= ioContext->mAreaLeft && inPoint->mX <= ioContext->mAreaRight)
        return 0;
    ViewerTrace *trace = viewer_GetSelectedTrace(kind);
    int16_t selectedGraph = selectFirstSelectedGraph(kind);
    T_Rect mark = {};
    // A selected graph takes precedence over a selected trace. Past this choice, selectedGraph < 0
    // implies that trace is not null, and the code below depends on that.
    if (selectedGraph >= 0)
        mark = selectGraphMark(ioContext, viewer_GetGraph(kind, selectedGraph));
    else if (trace != nullptr && viewer_GetGraph(kind, trace->mGraph) != nullptr)
        mark = selectTraceMark(ioContext, viewer_GetGraph(kind, trace->mGraph),
                               viewer_GetTraceRow(kind, trace));
    else
        return 0;
    T_Point release = viewer_TrackDragFeedback(inWindow, ioContext, inPoint, mark);
    int16_t last = -1;
    bool below = viewer_IsBelowLastGraph(release.mY, &last, nullptr, nullptr, kind) != 0;
    // An analog trace released below the last graph gets a graph of its own. Anything else
    // released there is treated as if dropped on the last graph.
    if (selectedGraph < 0 && below && trace->mForm == TRACE_ANALOG) {
        viewer_TraceInNewGraph(inWindow, ioContext, trace);
        return 0;
    }
    int16_t source = viewer_GraphAtY(kind, inPoint->mY);
    int16_t target = below ? last : viewer_GraphAtY(kind, release.mY);
    if (source < 0 || target < 0 || source == target)
        return 0;
    // A trace that is not analog takes its whole graph along.
    if (selectedGraph >= 0 || trace->mForm != TRACE_ANALOG) {
        const ViewerGraph *band = viewer_GetGraph(kind, target);
        int16_t position = target;
        // The lower half of the target means behind it, and taking out an earlier source moves
        // everything up by one. Dragging graph 0 to the lower half of graph 2 gives 3 - 1 = 2, to
        // the upper half 2 - 1 = 1.
        if (release.mY > (band->mTop + band->mBottom) / 2)
            position++;
        if (source < target)
            position--;
        viewer_MoveGraph(kind, source, position);
        return 1;
    }
    if (!viewer_GraphIsAnalog(kind, target))
        return 0;
    // The trace goes to the end of the list, into the target graph.
    ViewerTrace **link = &gResultLists.mTraces[kind];
    // Walking along the links themselves makes removing the first trace no different from removing
    // a later one. If the trace is not found, the list is still unchanged.
    while (*link != nullptr && *link != trace)
        link = &(*link)->mNext;
    if (*link == nullptr)
        return 0;
    *link = trace->mNext;
    // The link is cut before appending, so the traces that followed it stay where they are.
    trace->mNext = nullptr;
    trace->mGraph = target;
    viewer_AppendTrace(kind, trace);
    // Counted after the move, so zero means that the dragged trace was the last visible one and
    // the source graph can go.
    if (viewer_CountVisibleTracesOfGraph(kind, source) > 0) {
        *outFrom = source;
        *outTo = target;
        viewer_RenumberTraces(kind, source);
        viewer_RenumberTraces(kind, target);
    } else {
        viewer_DeleteGraph(kind, source);
        // Deleting the source shifts the graphs behind it: with source 1 and target 3, the trace
        // is now in graph 2.
        viewer_RenumberTraces(kind, source < target ? target - 1 : target);
    }
    viewer_SetModified(kind, 1);
    return 1;
}

// An unknown name leaves the selection as it is. A known one first clears everything, so with
// inSelect 0 nothing stays selected. A hidden trace gets the flag but no mark.
void viewer_SelectTraceLabel(ViewerWindowContext *ioContext, const char *inName, int16_t inSelect) {
    ViewerTrace *trace = viewer_FindTrace(ioContext->mKind, inName);
    if (trace == nullptr)
        return;
    viewer_UnselectAll(ioContext);
    viewer_SetTraceSelected(ioContext, viewer_GetTraceRow(ioContext->mKind, trace), trace, inSelect,
                            nullptr, 0);
    ui_UpdateMenus();
}
