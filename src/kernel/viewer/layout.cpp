/*
 * Divides a waveform window into label column, waveform area and right margin, stacks the graph
 * bands and draws their frames. viewer_DrawGraphFrames runs the sequence: area columns, then band
 * rows, then labels, then scales and axes, since the scales are derived from the columns and rows.
 * The scales and offsets left in the context and the graphs map values to pixels for later drawing
 * and for the conversion of mouse rectangles. viewer_LayoutTraces uses them to set the traces'
 * starting points for an analysis. The graphs per page live in the preference file, so
 * viewer_ChangeGraphHeight takes effect at the next layout.
 */
#include "kernel/viewer/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/axis.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "kernel/viewer/select.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "platform/profile.h"
#include "platform/windowing.h"

namespace {

constexpr const char *kLayoutSection = "Graphics";
constexpr int32_t kLayoutSmallGraph = 80; // bands up to this height show only their ends
constexpr int32_t kLayoutSmallSignalKind = 4;
constexpr int32_t kLayoutTransientKind = 5;

// A number of section "Graphics" of the preference file; false when unreadable.
bool layoutReadKey(const char *inKey, const char *inDefault, double &outValue) {
    // The default is text too and goes through the same parse. When the stored text does not
    // parse, outValue keeps what the caller put there.
    char text[64];
    platform_GetProfileString(kLayoutSection, inKey, inDefault, text, sizeof text,
                              KORVA_GetPreferenceFile());
    return sscanf(text, "%le", &outValue) == 1;
}

// The type of outValue selects this overload, which reads only the leading integer: 50.7 counts as
// 50.
bool layoutReadKey(const char *inKey, const char *inDefault, int32_t &outValue) {
    char text[64];
    platform_GetProfileString(kLayoutSection, inKey, inDefault, text, sizeof text,
                              KORVA_GetPreferenceFile());
    return sscanf(text, "%d", &outValue) == 1;
}

// Analog graphs per page, read at every layout: not above 1 counts as 1, unreadable as 3.
double layoutPerPage(bool *outReadable) {
    double perPage = 3.0;
    bool readable = layoutReadKey("analog_graph_per_page", "3", perPage);
    if (outReadable != nullptr)
        *outReadable = readable;
    if (!readable)
        return 3.0;
    // Fractions such as 2.5 are allowed. The floor of 1 keeps a band from exceeding the page and
    // the caller from dividing by zero.
    return perPage <= 1.0 ? 1.0 : perPage;
}

// A stored height is raised to hold a line of text: with a text height of 16, a stored 10 becomes
// 24. An unreadable entry gives 50 without that correction.
int32_t layoutMinHeight(const ViewerWindowContext *inContext) {
    int32_t minHeight = 50;
    if (!layoutReadKey("analog_graph_min_height", "50", minHeight))
        return 50;
    return std::max(minHeight, inContext->mTextHeight + 8);
}

// The height the graph area offers (client bottom - 1, less the two header lines).
int32_t layoutAvailableHeight(const ViewerWindowContext *inContext) {
    // For a client from 0 to 601 and a line height of 20 this is 601 - 1 - 40 = 560.
    return inContext->mClient.mBottom - 1 - 2 * inContext->mLineHeight - inContext->mClient.mTop;
}

int32_t layoutTextWidth(void *inCanvas, const char *inText) {
    int32_t width = 0;
    int32_t height = 0;
    platform_GetTextExtent(inCanvas, inText, width, height);
    return width;
}

void layoutLine(void *inCanvas, int32_t inX1, int32_t inY1, int32_t inX2, int32_t inY2) {
    platform_MoveTo(inCanvas, inX1, inY1);
    platform_LineTo(inCanvas, inX2, inY2);
}

// The label of a trace in the label column.
void layoutLabel(const ViewerTrace *inTrace, char *outText, size_t inSize) {
    // Analog traces show their name, with a mark for a reference; other forms prefer the alias.
    // viewer_GetLabelColumnWidth measures this same text, so the column fits what
    // layoutTraceLabels draws.
    if (inTrace->mForm == TRACE_ANALOG)
        snprintf(outText, inSize, "%s%s", inTrace->mName != nullptr ? inTrace->mName : "",
                 (inTrace->mFlags & TRACE_REFERENCE) != 0 ? " (r)" : "");
    else
        snprintf(outText, inSize, "%s",
                 inTrace->mAlias[0] != '\0'  ? inTrace->mAlias
                 : inTrace->mName != nullptr ? inTrace->mName
                                             : "");
}

// The first graph shown: the vertical scroll position in the all-graphs view.
int32_t layoutFirstShown(const ViewerWindowContext *inContext) {
    if (inContext->mSingleGraph != -1)
        return inContext->mSingleGraph;
    int32_t count = viewer_GetGraphCount(inContext->mKind);
    // The stored position can exceed the last graph once graphs are removed. The inner maximum
    // keeps the clamp's bounds in order when there are no graphs.
    return std::clamp(inContext->mVScroll.mPosition, 0, std::max(count - 1, 0));
}

// In the all-graphs view, bands beyond the lower edge also count as shown; only those scrolled
// past are left out.
bool layoutGraphShown(const ViewerWindowContext *inContext, int32_t inGraph) {
    if (inContext->mSingleGraph != -1)
        return inGraph == inContext->mSingleGraph;
    return inGraph >= layoutFirstShown(inContext);
}

// Ymax and ymin of a graph at its right, for bands too small for an axis.
void layoutRangeTexts(ViewerWindowContext *ioContext, const ViewerGraph *inGraph,
                      int16_t inNumber) {
    char value[64];
    char text[96];
    const char *unit = viewer_GetGraphUnit(inNumber, ioContext->mKind);
    void *canvas = ioContext->mDeviceContext;
    snprintf(text, sizeof text, "%s%s", KORVA_ConvertE3toK(inGraph->mYMax, value, -1), unit);
    viewer_TextOut(canvas, ioContext->mAreaRight + 2, inGraph->mTop + ioContext->mAscent + 1, text);
    snprintf(text, sizeof text, "%s%s", KORVA_ConvertE3toK(inGraph->mYMin, value, -1), unit);
    viewer_TextOut(canvas, ioContext->mAreaRight + 2, inGraph->mBottom - ioContext->mDescent - 1,
                   text);
}

// Only a bus looks at its radix. Analog traces and forms not listed give an empty text.
const char *layoutValueType(const ViewerTrace *inTrace) {
    switch (inTrace->mForm) {
    case TRACE_LOGIC:
        return "Verilog";
    case TRACE_VHDL_LOGIC:
        return "VHDL'stdl";
    case TRACE_VHDL_ENUM:
        return "VHDL'enum";
    case TRACE_VHDL_INTEGER:
        return "VHDL'long";
    case TRACE_VHDL_REAL:
        return "VHDL'real";
    case TRACE_VHDL_STRING:
        return "VHDL'vect";
    case TRACE_BUS:
        switch (inTrace->mRadix) {
        case RADIX_HEX:
            return "Hexa.";
        case RADIX_DEC:
            return "Decimal";
        case RADIX_BIN:
            return "Binary";
        case RADIX_OCT:
            return "Octal";
        default:
            return "";
        }
    default:
        return "";
    }
}

} // namespace

// Hidden traces do not widen the column. The 10 pixels are added even when there is no trace, so
// the width is never below 10; a widest label of 62 gives 72.
int32_t viewer_GetLabelColumnWidth(void *inCanvas, int32_t inKind) {
    int32_t widest = 0;
    for (const ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if ((trace->mFlags & TRACE_HIDDEN) != 0)
            continue;
        char label[kTraceValueTextSize];
        layoutLabel(trace, label, sizeof label);
        widest = std::max(widest, layoutTextWidth(inCanvas, label));
    }
    return widest + 10;
}

namespace {

// inAnalog selects what is counted: 1 the analog graphs, 0 the logic graphs, a negative value all
// of them.
int32_t layoutCountGraphs(int32_t inKind, int inAnalog) {
    int32_t count = 0;
    for (int32_t g = 0; g < viewer_GetGraphCount(inKind); g++) {
        bool analog = (viewer_GetGraph(inKind, g)->mFlags & GRAPH_ANALOG) != 0;
        if (inAnalog < 0 || analog == (inAnalog != 0))
            count++;
    }
    return count;
}

} // namespace

int32_t viewer_CountAnalogGraphs(int32_t inKind) {
    return layoutCountGraphs(inKind, 1);
}

int32_t viewer_CountLogicGraphs(int32_t inKind) {
    return layoutCountGraphs(inKind, 0);
}

// Counts the graphs of the kind whatever the scroll position or single view, which is what the
// scroll bar's range is built from.
int32_t viewer_CountShownGraphs(int32_t inKind) {
    return layoutCountGraphs(inKind, -1);
}

// Stacks the bands from below the two header lines and returns the height of an analog band, which
// the drawing uses to choose between axes and range texts. The rows set here have to be in place
// before viewer_ComputeScales runs.
int32_t viewer_LayoutGraphBands(ViewerWindowContext *ioContext) {
    int32_t kind = ioContext->mKind;
    int32_t available = layoutAvailableHeight(ioContext);
    // With 560 pixels available and 3 graphs per page a band gets 186, unless the minimum height
    // is larger. The bands may then run past the client's bottom.
    int32_t height = std::max(static_cast<int32_t>(available / layoutPerPage(nullptr)),
                              layoutMinHeight(ioContext));
    if (ioContext->mSingleGraph != -1)
        height = available;
    // A logic band depends on the font alone, and keeps this height in single view too.
    int32_t logicHeight = ioContext->mTextHeight + 2 * ioContext->mDescent;
    int32_t count = viewer_GetGraphCount(kind);
    int32_t row = ioContext->mClient.mTop + 2 * ioContext->mLineHeight;
    for (int32_t g = 0; g < count; g++) {
        ViewerGraph *graph = viewer_GetGraph(kind, g);
        int32_t band = (graph->mFlags & GRAPH_ANALOG) != 0 ? height : logicHeight;
        // In single view the other graphs get empty bands, so the shown one starts directly below
        // the header lines.
        if (ioContext->mSingleGraph != -1 && g != ioContext->mSingleGraph)
            band = 0;
        graph->mTop = row;
        graph->mBottom = row + band;
        // layoutTraceLabels counts this up for each analog trace; without the reset, labels would
        // move down at every redraw.
        graph->mLabelRow = 0;
        row = graph->mBottom;
    }
    if (ioContext->mSingleGraph == -1 && count > 0) {
        // Scrolling shifts all bands so that the first shown one starts below the header lines.
        // With bands of 186 from row 40 and position 2 the shift is 372: graph 2 moves from 412 to
        // 40, graph 0 to -332.
        int32_t shift = viewer_GetGraph(kind, layoutFirstShown(ioContext))->mTop -
                        viewer_GetGraph(kind, 0)->mTop;
        for (int32_t g = 0; g < count; g++) {
            viewer_GetGraph(kind, g)->mTop -= shift;
            viewer_GetGraph(kind, g)->mBottom -= shift;
        }
    }
    return height;
}

// Sets scale and offset so that pixel = value * scale + offset, for x and for the values of each
// graph. A scale of 0 stands for a range that cannot be mapped, and whoever divides by a scale has
// to test for it.
void viewer_ComputeScales(ViewerWindowContext *ioContext, int16_t inLogX) {
    double a = ioContext->mXFrom;
    double b = ioContext->mXTo;
    if (inLogX != 0) {
        a = std::log(a);
        b = std::log(b);
    }
    double left = ioContext->mAreaLeft;
    double right = ioContext->mAreaRight;
    // A logarithmic range that reaches 0 or below has no scale: it would only give NaN pixels.
    if (a == b || !std::isfinite(a) || !std::isfinite(b)) {
        ioContext->mXScale = 0.0;
        ioContext->mXOffset = left;
    } else {
        // The offset is the column of value 0, solved from both ends of the range. For 10 to 50
        // over columns 120 to 200 it is (10 * 200 - 50 * 120) / (10 - 50) = 100, and the scale is
        // (200 - 100) / 50 = 2.
        ioContext->mXOffset = (a * right - b * left) / (a - b);
        // The scale is taken from the end that is not 0. The ends differ here, so a is nonzero
        // whenever b is 0.
        ioContext->mXScale =
            b != 0.0 ? (right - ioContext->mXOffset) / b : (left - ioContext->mXOffset) / a;
    }
    int32_t kind = ioContext->mKind;
    for (int32_t g = 0; g < viewer_GetGraphCount(kind); g++) {
        ViewerGraph *graph = viewer_GetGraph(kind, g);
        double top = graph->mTop;
        double bottom = graph->mBottom;
        // A graph whose range is a single value has nothing to scale by; its values all map to the
        // top row.
        if (graph->mYMin == graph->mYMax) {
            graph->mYScale = 0.0;
            graph->mYOffset = top;
        } else if (graph->mYMax - graph->mYMin < 1e-20 || top == bottom) {
            // Also reached when the maximum lies below the minimum, as the difference is then
            // negative. Values map to the middle of the band.
            graph->mYScale = 0.0;
            graph->mYOffset = (top + bottom) / 2.0;
        } else if (top > bottom) {
            graph->mYScale = 0.0;
            graph->mYOffset = top;
        } else {
            // Equals -(bottom - top) / (ymax - ymin); the branches above ensure that both
            // logarithms have positive arguments. The sign turns larger values upwards: rows 100
            // to 300 and a range of 0 to 5 give scale -40 and offset 300, so 5 lands on row 100.
            graph->mYScale =
                -std::exp(std::log(bottom - top) - std::log(graph->mYMax - graph->mYMin));
            graph->mYOffset = bottom - graph->mYScale * graph->mYMin;
        }
        // The three levels of a logic graph are the rows of the values 0, 1 and 2: offset 200 and
        // scale -10 give 200, 190 and 180.
        if ((graph->mFlags & GRAPH_ANALOG) == 0) {
            graph->mLevelLow = viewer_ClampCoordinate(graph->mYOffset);
            graph->mLevelMiddle = viewer_ClampCoordinate(graph->mYOffset + graph->mYScale);
            graph->mLevelHigh = viewer_ClampCoordinate(graph->mYOffset + 2.0 * graph->mYScale);
        }
    }
}

namespace {

// The trace labels, separators and value-type texts of step 3 of the frame drawing.
void layoutTraceLabels(ViewerWindowContext *ioContext, int32_t inHeight) {
    void *canvas = ioContext->mDeviceContext;
    int32_t kind = ioContext->mKind;
    int32_t count = viewer_GetGraphCount(kind);
    int32_t right = ioContext->mClient.mRight;
    int32_t letter = layoutTextWidth(canvas, "A");
    // The separators are drawn from this loop over the traces, so a graph gets its line here only
    // through a trace that belongs to it.
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr; trace = trace->mNext) {
        int32_t number = trace->mGraph;
        // Traces assigned to no existing graph are passed over before their number is used as an
        // index.
        if (number < 0 || number >= count || !layoutGraphShown(ioContext, number))
            continue;
        ViewerGraph *graph = viewer_GetGraph(kind, number);
        viewer_SelectTraceColor(ioContext, 0);
        bool logic = (graph->mFlags & GRAPH_ANALOG) == 0;
        bool nextLogic =
            number + 1 < count && (viewer_GetGraph(kind, number + 1)->mFlags & GRAPH_ANALOG) == 0;
        // Between two neighbouring logic graphs the line stops at the waveform area and appears
        // only in the label column and the right margin.
        if (logic && nextLogic) {
            layoutLine(canvas, 0, graph->mBottom, ioContext->mAreaLeft, graph->mBottom);
            layoutLine(canvas, ioContext->mAreaRight, graph->mBottom, right - 1, graph->mBottom);
        } else {
            layoutLine(canvas, 0, graph->mBottom, right - 1, graph->mBottom);
        }
        // Tested after the separator, so a graph whose traces are all hidden keeps its line.
        if ((trace->mFlags & TRACE_HIDDEN) != 0)
            continue;
        char label[kTraceValueTextSize];
        layoutLabel(trace, label, sizeof label);
        if (trace->mForm == TRACE_ANALOG) {
            // inHeight is the common height of the analog bands; layoutAxes makes the same
            // comparison and then draws no value axis.
            if (inHeight <= kLayoutSmallGraph)
                layoutRangeTexts(ioContext, graph, number);
            // Labels of one graph go on successive rows: with the top at 40 and a text height of
            // 16, the third label is at 40 + 3 * 16 = 88.
            int32_t y = graph->mTop + (graph->mLabelRow + 1) * ioContext->mTextHeight;
            // A label that would run into the band's lower edge is left out, while the row count
            // still advances.
            if (y < graph->mBottom - ioContext->mDescent) {
                viewer_SelectTraceColor(ioContext, trace->mNumber);
                viewer_TextOut(canvas, 3, y, label);
                // The symbol tells traces of one graph apart, so a single visible trace goes
                // without it.
                if (ioContext->mShowMarkers != 0 &&
                    viewer_CountVisibleTracesOfGraph(kind, number) > 1) {
                    platform_MoveTo(canvas, ioContext->mAreaLeft - letter, y);
                    viewer_DrawTraceSymbol(canvas, trace->mNumber);
                }
            }
            graph->mLabelRow++;
        } else {
            viewer_TextOut(canvas, ioContext->mAreaRight + 2,
                           (ioContext->mAscent + graph->mTop + graph->mBottom) / 2,
                           layoutValueType(trace));
            viewer_TextOut(canvas, 3, graph->mTop + ioContext->mTextHeight, label);
        }
    }
}

void layoutHeaderLines(ViewerWindowContext *ioContext) {
    void *canvas = ioContext->mDeviceContext;
    int32_t top = ioContext->mClient.mTop;
    int32_t line = ioContext->mLineHeight;
    // The readout line is cleared before its text is written, so a shorter header leaves no rest
    // of a longer one.
    T_Rect readout = {2, top + 2, ioContext->mAreaRight, top + line};
    platform_FillRect(canvas, readout, ioContext->mBackground);
    viewer_SelectTraceColor(ioContext, 2);
    viewer_TextOut(canvas, 5, top + ioContext->mAscent + 2, ioContext->mHeader);
    if (ioContext->mXAxisName[0] != '\0') {
        char text[kTraceValueTextSize];
        snprintf(text, sizeof text, "X=%s", ioContext->mXAxisName);
        viewer_SelectTraceColor(ioContext, 0);
        viewer_TextOut(canvas, 4, top + line + ioContext->mAscent + 2, text);
    }
}

void layoutAxes(ViewerWindowContext *ioContext, int32_t inHeight) {
    int32_t kind = ioContext->mKind;
    int16_t logX = gResultLists.mLogX[kind];
    // Scales are computed here since the columns and bands are final by now, and before any axis
    // is drawn.
    viewer_ComputeScales(ioContext, logX);
    viewer_SelectTraceColor(ioContext, 0);
    int32_t left = ioContext->mAreaLeft;
    int32_t right = ioContext->mAreaRight;
    int32_t axisTop = ioContext->mClient.mTop + ioContext->mLineHeight;
    int32_t bottom = ioContext->mClient.mBottom - 1;
    if (logX != 0) {
        axis_DrawLogX(ioContext, ioContext->mXFrom, ioContext->mXTo, left, right, axisTop, bottom);
    } else {
        // About one division per 50 pixels: a width of 600 gives 12, while very narrow or wide
        // areas stop at 2 and 15.
        int32_t divisions = std::clamp((right - left) / 50, 2, 15);
        axis_DrawLinearX(ioContext, ioContext->mXFrom, ioContext->mXTo, left, right, axisTop,
                         bottom, divisions);
    }
    // Small bands have no value axis; layoutTraceLabels has already written their range texts.
    if (viewer_CountAnalogGraphs(kind) == 0 || inHeight <= kLayoutSmallGraph)
        return;
    for (int32_t g = layoutFirstShown(ioContext); g < viewer_GetGraphCount(kind); g++) {
        ViewerGraph *graph = viewer_GetGraph(kind, g);
        if ((graph->mFlags & GRAPH_ANALOG) == 0 || !layoutGraphShown(ioContext, g))
            continue;
        // A band 186 high asks for 6 divisions, and 5 is the least. When the axis function returns
        // 0, the two range texts stand in for the axis.
        if (axis_DrawLinearY(ioContext, graph->mYMin, graph->mYMax, left, right, graph->mTop,
                             graph->mBottom, std::max(inHeight / 30, 5),
                             viewer_GetGraphUnit(g, kind)) == 0)
            layoutRangeTexts(ioContext, graph, g);
    }
}

void layoutFrameLines(ViewerWindowContext *ioContext) {
    void *canvas = ioContext->mDeviceContext;
    const T_Rect &client = ioContext->mClient;
    int32_t line = ioContext->mLineHeight;
    viewer_SelectTraceColor(ioContext, 0);
    layoutLine(canvas, client.mLeft, client.mTop + line, client.mRight, client.mTop + line);
    layoutLine(canvas, client.mLeft, client.mTop + 2 * line, client.mRight, client.mTop + 2 * line);
    layoutLine(canvas, ioContext->mAreaLeft, client.mTop + line, ioContext->mAreaLeft,
               client.mBottom - 1);
    layoutLine(canvas, ioContext->mAreaRight, client.mTop + line, ioContext->mAreaRight,
               client.mBottom - 1);
}

} // namespace

// Returns 1 when the whole client was cleared and 0 when only the band of inGraph was, so the
// caller knows how much of the waveforms to draw again. A kind out of range also gives 0, and then
// outCleared is not written.
int16_t viewer_DrawGraphFrames(ViewerWindowContext *ioContext, int32_t inGraph,
                               T_Rect *outCleared) {
    void *canvas = ioContext->mDeviceContext;
    const T_Rect &client = ioContext->mClient;
    int32_t kind = ioContext->mKind;
    if (kind <= 0 || kind >= kTraceResultKinds)
        return 0;
    // The right margin holds ten letters for value types and range texts.
    int32_t areaRight = std::max(client.mRight - 1 - 10 * layoutTextWidth(canvas, "A"), 1);
    int32_t areaLeft = client.mLeft + viewer_GetLabelColumnWidth(canvas, kind);
    // Long labels give way to the area, which keeps at least one column: labels up to 650 with a
    // right edge of 600 put the left edge at 599.
    if (areaLeft >= areaRight)
        areaLeft = areaRight - 1;
    // Compared before the new columns are stored. A changed label width moves the area of every
    // graph, so one band is then not enough.
    bool moved = areaLeft != ioContext->mAreaLeft || areaRight != ioContext->mAreaRight;
    ioContext->mAreaLeft = areaLeft;
    ioContext->mAreaRight = areaRight;
    int32_t height = viewer_LayoutGraphBands(ioContext);
    int16_t whole = moved || inGraph == -1 || ioContext->mSingleGraph != -1 ||
                    inGraph >= viewer_GetGraphCount(kind);
    T_Rect cleared = client;
    if (!whole) {
        const ViewerGraph *graph = viewer_GetGraph(kind, inGraph);
        // One row more on either side takes in the separator lines at the band's edges.
        cleared = {client.mLeft, graph->mTop - 1, client.mRight, graph->mBottom + 1};
    }
    platform_FillRect(canvas, cleared, ioContext->mBackground);
    if (outCleared != nullptr)
        *outCleared = cleared;
    // The steps below draw for all shown graphs and the header; the clip confines them to what was
    // cleared, so the other bands are not drawn over. It has to be lifted again at the end.
    viewer_SetClipRect(ioContext, &cleared);
    layoutTraceLabels(ioContext, height);
    layoutHeaderLines(ioContext);
    layoutAxes(ioContext, height);
    layoutFrameLines(ioContext);
    // A run's time-step marker needs nothing here: it is an overlay that outlives the frames.
    viewer_RedrawSelectionMarks(ioContext, whole ? -1 : inGraph);
    // Annotations come after the frames, so the lines and labels do not cover them.
    cosmetic_DrawAll(ioContext, &cleared);
    viewer_SetClipRect(ioContext, nullptr);
    return whole;
}

// Changes the graphs per page in the preference file: fewer per page means taller bands. Returns 0
// without writing when the step would pass a limit; on 1 the caller has to lay out again to show
// the change.
int16_t viewer_ChangeGraphHeight(ViewerWindowContext *ioContext, int32_t inCommand) {
    double increment = 1.0;
    if (!layoutReadKey("analog_graph_per_page_increment", "1", increment))
        increment = 1.0;
    // The lower bound keeps a zero or negative increment from stalling or reversing the command.
    increment = std::max(increment, 0.01);
    int32_t minHeight = layoutMinHeight(ioContext);
    double perPage = 3.0;
    if (layoutReadKey("analog_graph_per_page", "3", perPage)) {
        // Fewer than one graph per page is refused, so an entry of 1.5 stays as it is with an
        // increment of 1.
        if (inCommand == kCommandIncreaseGraphHeight) {
            perPage -= increment;
            if (perPage < 1.0)
                return 0;
        } else {
            perPage += increment;
            // Refused when the bands would fall below the minimum height. With 560 pixels
            // available and a minimum of 50, 11 per page gives 50 and passes, while 12 gives 46
            // and does not.
            if (static_cast<int32_t>(layoutAvailableHeight(ioContext) / perPage) < minHeight)
                return 0;
        }
    } else {
        // An unreadable entry is replaced by 3 whichever way the command goes, which makes it
        // readable again.
        perPage = 3.0;
    }
    char text[64];
    snprintf(text, sizeof text, "%lf", perPage);
    platform_WriteProfileString(kLayoutSection, "analog_graph_per_page", text,
                                KORVA_GetPreferenceFile());
    return 1;
}

void viewer_UpdateGraphScrollBar(void *inWindow, ViewerWindowContext *ioContext) {
    bool single = ioContext->mSingleGraph != -1;
    // Single view has a scroll state of its own, so the position among all graphs survives a visit
    // to it.
    T_ScrollState &stored = single ? ioContext->mVScrollSingle : ioContext->mVScroll;
    int32_t maximum = single ? 0 : std::max(viewer_CountShownGraphs(ioContext->mKind) - 1, 0);
    // The position is a graph index from 0 to the last graph, as layoutFirstShown reads it.
    // Clamping and storing it back corrects a position left over from a longer list.
    T_ScrollState state = {0, maximum, 1, std::clamp(stored.mPosition, 0, maximum)};
    platform_SetScrollState(inWindow, kScrollVertical, state);
    stored = state;
}

// Sets where each trace's drawing starts for the analysis in gRunState, which need not be the kind
// of the window passed in. The scales of the graphs must have been computed before.
void viewer_LayoutTraces(ViewerWindowContext *ioContext) {
    int32_t kind = gRunState.mAnalysisKind;
    if (kind <= 0 || kind >= kTraceResultKinds)
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr; trace = trace->mNext) {
        if (trace->mGraph < 0 || trace->mGraph >= viewer_GetGraphCount(kind))
            continue;
        const ViewerGraph *graph = viewer_GetGraph(kind, trace->mGraph);
        // Without a window the traces start at column 0.
        trace->mLastX = ioContext != nullptr ? ioContext->mAreaLeft : 0;
        // By default a trace starts at the middle of its graph's range: 0 to 5 with scale -40 and
        // offset 300 gives row 200.
        trace->mLastY = viewer_ClampCoordinate(
            (graph->mYMin + graph->mYMax) / 2.0 * graph->mYScale + graph->mYOffset);
        // The formula's parameters are assigned before output_GetRealValue may evaluate the output
        // below.
        if (trace->mOutput != nullptr && trace->mOutput->mKind == OUTPUT_FORMULA)
            formula_AssignParameters(trace->mOutput->mFormula);
        if (kind == kLayoutSmallSignalKind) {
            trace->mPhaseTurns = 0;
            continue;
        }
        // Of the kinds 3 to 7 only the transient one goes on to a starting value; the others keep
        // the middle row.
        if (kind != kLayoutTransientKind && kind >= 3 && kind <= 7)
            continue;
        switch (trace->mForm) {
        case TRACE_ANALOG:
            if (trace->mOutput != nullptr) {
                double value = output_GetRealValue(trace->mOutput, gCircuit.mTransient.mTime);
                // The value is held inside the range before scaling. With a range of 0 to 5 in
                // rows 100 to 300, a value of 7 first gives row 100 and is then set to 99.
                int32_t row = viewer_ClampCoordinate(std::clamp(value, graph->mYMin, graph->mYMax) *
                                                         graph->mYScale +
                                                     graph->mYOffset);
                // One pixel beyond the edge it was held at, so the first segment comes in.
                if (value > graph->mYMax)
                    row = graph->mTop - 1;
                else if (value < graph->mYMin)
                    row = graph->mBottom + 1;
                trace->mLastY = row;
            }
            break;
        case TRACE_LOGIC:
        case TRACE_VHDL_LOGIC: {
            trace->mLastY = graph->mLevelMiddle;
            const T_LogicSignal *signal = logic_GetSignal(trace->mSignal);
            // A signal that is not found counts as not driven and gets 2.
            trace->mNumber = signal != nullptr && (signal->mFlags & kSignalDriven) != 0 ? 3 : 2;
            break;
        }
        case TRACE_BUS:
            trace->mNumber = 3;
            break;
        default:
            trace->mNumber = 1;
            break;
        }
    }
}
