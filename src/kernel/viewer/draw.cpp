/*
 * Draws the samples of a trace into its graph's band and converts raw sample values into what is
 * shown: bus digits, logic levels, magnitudes, phases and delays. viewer_DrawTrace picks the
 * routine by flags and form; the routine reads the trace's sample stream through T_DrawReader,
 * maps abscissas with the window's scale and values with the graph's, and draws on the window's
 * canvas. Streams are read forwards from where they stand, so the caller must position them before
 * a drawing. The routines leave the last point in the trace and return 1 when the user aborted,
 * else 0.
 */
#include "kernel/viewer/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/ui.h"
#include "kernel/logic/value.h"
#include "kernel/results/export.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/eyejump.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "platform/windowing.h"

// Exponential that stays finite for plot coordinates. Above 500 it goes on as a straight line,
// exp(500) * (x - 499), which meets the curve at 500 with the same value and slope; below -500 it
// stays at exp(-500), so the result never reaches 0 and its logarithm can still be taken.
double math_ClampedExp(double inX) {
    if (inX < -500.0)
        return std::exp(-500.0);
    if (inX > 500.0)
        return std::exp(500.0) * (inX - 499.0);
    return std::exp(inX);
}

namespace {

// A member's character as a bit: 0 or 1, else -1 (unknown or high impedance).
int drawBusBit(char inCharacter) {
    if (inCharacter == '0' || inCharacter == '1')
        return inCharacter - '0';
    return -1;
}

bool drawBusIsZ(char inCharacter) {
    return inCharacter == 'Z' || inCharacter == 'z';
}

// Groups of inBits members from the right, missing high members counting as 0; a group that
// holds a member that is neither 0 nor 1 shows the first such member.
void drawBusGroups(char *ioText, int inBits) {
    // With 4 bits "10110" has 2 groups and start -3: the first group reads three missing members
    // and '1', giving 1, the second reads "0110", giving 6, so the text becomes "16".
    static const char kDigits[] = "0123456789ABCDEF";
    auto length = static_cast<int>(strlen(ioText));
    int groups = (length + inBits - 1) / inBits;
    int start = length - groups * inBits; // negative: missing high members
    for (int g = 0; g < groups; g++) {
        int value = 0;
        char unknown = '\0';
        for (int i = start + g * inBits; i < start + (g + 1) * inBits; i++) {
            int bit = i < 0 ? 0 : drawBusBit(ioText[i]);
            if (bit < 0 && unknown == '\0')
                unknown = drawBusIsZ(ioText[i]) ? 'Z' : 'X';
            value = value * 2 + (bit > 0 ? 1 : 0);
        }
        // The group's digit goes left of the members it reads: never over an unread one.
        ioText[g] = unknown != '\0' ? unknown : kDigits[value];
    }
    ioText[groups] = '\0';
}

// Rewrites the members in place as one decimal number, the leftmost being the highest bit: "1010"
// becomes "10". An X anywhere wins over a Z, and either replaces the whole number. The result fits
// the old text, since a number of n bits has at most n decimal digits.
void drawBusDecimal(char *ioText) {
    bool anyX = false;
    bool anyZ = false;
    double value = 0.0;
    for (const char *c = ioText; *c != '\0'; c++) {
        int bit = drawBusBit(*c);
        if (bit < 0 && drawBusIsZ(*c))
            anyZ = true;
        else if (bit < 0)
            anyX = true;
        value = value * 2.0 + (bit > 0 ? 1.0 : 0.0);
    }
    size_t size = strlen(ioText) + 1;
    if (anyX)
        snprintf(ioText, size, "X");
    else if (anyZ)
        snprintf(ioText, size, "Z");
    else
        snprintf(ioText, size, "%.0lf", value);
}

} // namespace

// Works in place and never lengthens the text. A radix other than hex, octal or decimal leaves the
// members as they are, which is the binary display.
void trace_FormatBusText(int16_t inRadix, char *ioText) {
    if (ioText == nullptr || ioText[0] == '\0')
        return;
    switch (inRadix) {
    case RADIX_HEX:
        drawBusGroups(ioText, 4);
        break;
    case RADIX_OCT:
        drawBusGroups(ioText, 3);
        break;
    case RADIX_DEC:
        drawBusDecimal(ioText);
        break;
    default:
        break;
    }
}

void trace_FormatBusValue(const ViewerTrace *inTrace, char *ioText) {
    if (inTrace != nullptr)
        trace_FormatBusText(inTrace->mRadix, ioText);
}

namespace {

constexpr int32_t kDrawAbortPeriod = 1000;
constexpr int32_t kDrawFftKind = 8;

constexpr int32_t kDrawSmallSignalKind = 4;

// The graph a trace is drawn in, null when its number is not one of the kind's graphs.
const ViewerGraph *drawGraphOf(const ViewerWindowContext *inContext, const ViewerTrace *inTrace) {
    if (inTrace->mGraph < 0 || inTrace->mGraph >= viewer_GetGraphCount(inContext->mKind))
        return nullptr;
    return viewer_GetGraph(inContext->mKind, inTrace->mGraph);
}

// The frequency step of the small-signal sweep that led to f.
double drawFrequencyStep(double inFrequency) {
    // The group delay divides by this step. In a logarithmic sweep mPoints counts points per
    // decade: with 10 points, f = 1000 gives 1000 - 1000 / 10^0.1, about 205.7. In a linear sweep
    // the step is the same everywhere. A result of 0 tells the caller that there is no step to
    // divide by.
    const T_AcSettings &ac = gCircuit.mAc;
    if (!(ac.mPoints > 0.0))
        return 0.0;
    if (gResultLists.mLogX[kDrawSmallSignalKind] != 0)
        return inFrequency - inFrequency / std::pow(10.0, 1.0 / ac.mPoints);
    return (ac.mFstop - ac.mFstart) / ac.mPoints;
}

// The reading of one trace's samples with the abort check every 1000 samples.
struct T_DrawReader {
    // A sample is an abscissa followed by its value. Each successful next() must therefore be
    // followed by a read of exactly the value's bytes, or the following abscissa is taken from the
    // wrong place. The stream belongs to the trace, and the reader only moves its position.
    ViewerTrace *mTrace;
    int32_t mCount = 0;
    bool mAborted = false;
    bool next(double &outX) {
        // An abort ends the reading just as the end of the stream does; mAborted lets the drawing
        // routine tell the two apart when it returns.
        if (++mCount % kDrawAbortPeriod == 0 && (platform_CheckAbort() ? 1 : 0) != 0) {
            mAborted = true;
            return false;
        }
        return stream_Read(&outX, sizeof outX, 1, &mTrace->mSamples) == 1;
    }
    template <typename T> bool value(T &outValue) {
        return stream_Read(&outValue, sizeof outValue, 1, &mTrace->mSamples) == 1;
    }
};

// In a logarithmic window the scale and offset apply to the natural logarithm, so inX must be
// above 0 there; the callers drop other samples first.
int32_t drawColumn(const ViewerWindowContext *inContext, double inX, bool inLog) {
    return viewer_ClampCoordinate((inLog ? std::log(inX) : inX) * inContext->mXScale +
                                  inContext->mXOffset);
}

// Rows grow downwards on the screen, so a higher value gives a smaller row number; comparisons of
// rows elsewhere rely on this.
int32_t drawRow(const ViewerGraph *inGraph, double inValue) {
    return viewer_ClampCoordinate(inValue * inGraph->mYScale + inGraph->mYOffset);
}

void drawSquare(void *inCanvas, int32_t inX, int32_t inY) {
    platform_MoveTo(inCanvas, inX - 1, inY - 1);
    platform_LineTo(inCanvas, inX + 1, inY - 1);
    platform_LineTo(inCanvas, inX + 1, inY + 1);
    platform_LineTo(inCanvas, inX - 1, inY + 1);
    platform_LineTo(inCanvas, inX - 1, inY - 1);
    // The pen goes back to the centre, so the next line segment starts at the sample and not at
    // the corner of the mark.
    platform_MoveTo(inCanvas, inX, inY);
}

} // namespace

// Analog form, also the eye diagram's: one sweep of samples after another.
struct T_AnalogDraw {
    ViewerWindowContext *mContext;
    ViewerTrace *mTrace;
    const ViewerGraph *mGraph;
    void *mCanvas;
    bool mLog;
    // Set when x runs along the sweep, so that a step backwards means a new sweep and parts
    // outside the view can be skipped. It is off when another trace supplies x, as x may then go
    // either way within one curve.
    bool mClipX;
    bool mSymbols = false;
    int32_t mSymbolSpacing = 0;
    int32_t mSymbolFirst = 0;
    // The column from which the next symbol is due; it moves on by mSymbolSpacing after each
    // symbol.
    int32_t mSymbolColumn = 0;
    int32_t mHalfCharWidth = 0;
    bool mHavePrevious = false;
    bool mDirectionKnown = false;
    bool mIncreasing = true;
    bool mPenAway = false; // the pen is not at the previous sample's pixel
    // Kept as read, not as a logarithm, because the view limits are compared with raw abscissas;
    // analogAbscissa converts it where the line itself is calculated.
    double mPrevX = 0.0;
    double mPrevY = 0.0;
    int32_t mPrevColumn = 0;
    int32_t mPrevRow = 0;
};

namespace {

// Samples that are skipped outside the view are remembered too, so the first visible segment
// starts from its true neighbour.
void analogRemember(T_AnalogDraw &ioDraw, double inX, double inY, int32_t inColumn, int32_t inRow) {
    ioDraw.mPrevX = inX;
    ioDraw.mPrevY = inY;
    ioDraw.mPrevColumn = inColumn;
    ioDraw.mPrevRow = inRow;
}

// Skipped samples, cut segments and symbols leave the pen elsewhere. Moving it back only when
// needed keeps an ordinary curve a plain chain of line calls.
void analogPenToPrevious(T_AnalogDraw &ioDraw) {
    if (ioDraw.mPenAway)
        platform_MoveTo(ioDraw.mCanvas, ioDraw.mPrevColumn, ioDraw.mPrevRow);
    ioDraw.mPenAway = false;
}

// A new sweep (or the first sample): the pen moves there, the symbols start again.
void analogStart(T_AnalogDraw &ioDraw, double inX, double inY, int32_t inColumn, int32_t inRow) {
    platform_MoveTo(ioDraw.mCanvas, inColumn, inRow);
    ioDraw.mPenAway = false;
    ioDraw.mHavePrevious = true;
    ioDraw.mSymbolColumn = ioDraw.mSymbolFirst;
    analogRemember(ioDraw, inX, inY, inColumn, inRow);
}

double analogAbscissa(const T_AnalogDraw &inDraw, double inX) {
    return inDraw.mLog ? std::log(inX) : inX;
}

// Linear interpolation on the screen's line: from (0, 0) to (10, 4) the bound 1 is crossed at x =
// 2.5. In a logarithmic window x1 and x2 are already logarithms, so the result is turned back by
// the exponential before drawColumn takes the logarithm again. The caller must ensure that y1 and
// y2 differ.
int32_t analogCrossingColumn(const T_AnalogDraw &inDraw, double inX1, double inY1, double inX2,
                             double inY2, double inBound) {
    double x = inX1 + (inBound - inY1) * (inX2 - inX1) / (inY2 - inY1);
    return drawColumn(inDraw.mContext, inDraw.mLog ? math_ClampedExp(x) : x, inDraw.mLog);
}

// The segment from the previous sample cut at the graph's range: an end beyond it moves along
// the line to the crossing, on the band's edge.
void analogCutSegment(T_AnalogDraw &ioDraw, double inX, double inY, int32_t inColumn,
                      int32_t inRow) {
    const ViewerGraph *graph = ioDraw.mGraph;
    double x1 = analogAbscissa(ioDraw, ioDraw.mPrevX);
    double x2 = analogAbscissa(ioDraw, inX);
    double y1 = ioDraw.mPrevY;
    double y2 = inY;
    int32_t c1 = ioDraw.mPrevColumn;
    int32_t r1 = ioDraw.mPrevRow;
    int32_t c2 = inColumn;
    int32_t r2 = inRow;
    // Both ends are cut against the original values in x1 to y2, so cutting the first does not
    // alter the slope used for the second. For a vertical or flat segment there is no crossing to
    // calculate; the column stays and only the row moves to the band's edge.
    auto cutEnd = [&](double inValue, int32_t &ioColumn, int32_t &ioRow) {
        bool sloped = x1 != x2 && y1 != y2;
        if (inValue >= graph->mYMax) {
            if (sloped)
                ioColumn = analogCrossingColumn(ioDraw, x1, y1, x2, y2, graph->mYMax);
            ioRow = graph->mTop;
        } else if (inValue <= graph->mYMin) {
            if (sloped)
                ioColumn = analogCrossingColumn(ioDraw, x1, y1, x2, y2, graph->mYMin);
            ioRow = graph->mBottom;
        }
    };
    cutEnd(y1, c1, r1);
    cutEnd(y2, c2, r2);
    platform_MoveTo(ioDraw.mCanvas, c1, r1);
    platform_LineTo(ioDraw.mCanvas, c2, r2);
    // After a cut at the new end the pen rests on the band's edge, not on the sample's pixel, and
    // the next segment has to move it first.
    ioDraw.mPenAway = c2 != inColumn || r2 != inRow;
}

// A value exactly on a limit counts as outside here and takes the cutting path, which puts it on
// the edge row itself.
bool analogOutside(const ViewerGraph *inGraph, double inY) {
    return inY >= inGraph->mYMax || inY <= inGraph->mYMin;
}

// One sample of the analog form; false when the drawing must stop (an FFT beyond the view).
bool analogPoint(T_AnalogDraw &ioDraw, double inX, double inY, bool inMarks) {
    // A value that is no number leaves a gap in nothing: the line goes on from the last one.
    if (!std::isfinite(inX) || !std::isfinite(inY) || (ioDraw.mLog && inX <= 0.0))
        return true;
    ViewerWindowContext *context = ioDraw.mContext;
    const ViewerGraph *graph = ioDraw.mGraph;
    int32_t column = drawColumn(context, inX, ioDraw.mLog);
    int32_t row = drawRow(graph, inY);
    if (!ioDraw.mHavePrevious) {
        analogStart(ioDraw, inX, inY, column, row);
        return true;
    }
    // The direction is settled once, by the second usable sample, and then holds for the later
    // sweeps of the trace as well.
    if (!ioDraw.mDirectionKnown) {
        ioDraw.mIncreasing = inX >= ioDraw.mPrevX;
        ioDraw.mDirectionKnown = true;
    }
    // A sample on the same pixel adds nothing to see. It is not remembered either, so the next
    // segment starts from the first sample that hit this pixel.
    if (column == ioDraw.mPrevColumn && row == ioDraw.mPrevRow)
        return true;
    if (ioDraw.mClipX) {
        // Multiplying by the sign lets one comparison serve both directions: in a falling sweep
        // with sign -1, going from 5 to 3 compares -3 with -5 and goes on, while 3 to 10 compares
        // -10 with -3 and starts a new sweep.
        double sign = ioDraw.mIncreasing ? 1.0 : -1.0;
        bool generic = ioDraw.mTrace->mKind == kTraceGenericKind;
        // A falling sweep of the generic kind enters the view at its upper limit and leaves it at
        // the lower one, so the two bounds change places.
        double entry = generic && !ioDraw.mIncreasing ? context->mXTo : context->mXFrom;
        double exit = generic && !ioDraw.mIncreasing ? context->mXFrom : context->mXTo;
        if (sign * inX < sign * ioDraw.mPrevX) {
            analogStart(ioDraw, inX, inY, column, row);
            viewer_SelectTraceColor(context, ioDraw.mTrace->mNumber);
            return true;
        }
        // A segment is skipped when it ends before the view or starts after it. With a view from 1
        // to 5 and samples at 0, 0.5 and 2, the segment to 0.5 is skipped, but the one from 0.5 to
        // 2 is drawn because it crosses the limit.
        if (sign * inX < sign * entry || sign * ioDraw.mPrevX > sign * exit) {
            // An FFT is given up once it has passed the view; other kinds read on, since a further
            // sweep may come back into it.
            if (ioDraw.mTrace->mKind == kDrawFftKind && sign * ioDraw.mPrevX > sign * exit)
                return false;
            analogRemember(ioDraw, inX, inY, column, row);
            ioDraw.mPenAway = true;
            return true;
        }
    }
    // With both ends beyond the same limit no part of the segment can be visible. The comparison
    // is strict, so a line running exactly along a limit is still drawn. Ends beyond opposite
    // limits do not match and reach the cut below.
    if ((inY > graph->mYMax && ioDraw.mPrevY > graph->mYMax) ||
        (inY < graph->mYMin && ioDraw.mPrevY < graph->mYMin)) {
        analogRemember(ioDraw, inX, inY, column, row);
        ioDraw.mPenAway = true;
        return true;
    }
    if (analogOutside(graph, inY) || analogOutside(graph, ioDraw.mPrevY)) {
        analogCutSegment(ioDraw, inX, inY, column, row);
    } else {
        analogPenToPrevious(ioDraw);
        platform_LineTo(ioDraw.mCanvas, column, row);
    }
    // The true pixel is stored, not the cut one, so the next segment keeps its own slope.
    analogRemember(ioDraw, inX, inY, column, row);
    if (inMarks && (ioDraw.mTrace->mFlags & TRACE_MARKED_POINTS) != 0) {
        drawSquare(ioDraw.mCanvas, column, row);
        ioDraw.mPenAway = false;
    }
    // Symbols are placed by column, not by sample count, which keeps their distance even for dense
    // data. At most one is drawn per sample, however many spacings the segment has covered.
    if (ioDraw.mSymbols && column >= ioDraw.mSymbolColumn) {
        platform_MoveTo(ioDraw.mCanvas, column - ioDraw.mHalfCharWidth, row + 2);
        viewer_DrawTraceSymbol(ioDraw.mCanvas, ioDraw.mTrace->mNumber);
        ioDraw.mSymbolColumn += ioDraw.mSymbolSpacing;
        // Drawing the symbol moved the pen off the curve.
        ioDraw.mPenAway = true;
    }
    return true;
}

// Fills the state shared by the analog and the eye drawing and selects the pen. False means that
// the trace has no graph in this window, and nothing may be drawn then.
bool analogSetUp(T_AnalogDraw &ioDraw, ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                 bool inLog, bool inClipX) {
    ioDraw.mContext = ioContext;
    ioDraw.mTrace = ioTrace;
    ioDraw.mGraph = drawGraphOf(ioContext, ioTrace);
    if (ioDraw.mGraph == nullptr)
        return false;
    ioDraw.mCanvas = ioContext->mDeviceContext;
    ioDraw.mLog = inLog;
    ioDraw.mClipX = inClipX;
    if ((ioTrace->mFlags & TRACE_REFERENCE) != 0)
        viewer_SelectBoldPen(ioContext, ioTrace->mNumber);
    else
        viewer_SelectTraceColor(ioContext, ioTrace->mNumber);
    if (ioContext->mShowMarkers != 0) {
        int32_t width = ioContext->mAreaRight - ioContext->mAreaLeft;
        ioDraw.mSymbolSpacing = width / 7;
        // Traces start their symbols at staggered columns so that symbols of neighbouring curves
        // do not cover each other. For an area 490 wide the spacing is 70: trace 1 starts 20
        // pixels from the left edge and goes on at 90 and 160, trace 2 starts at 30. The pattern
        // repeats after six traces.
        ioDraw.mSymbolFirst = ioContext->mAreaLeft + (ioTrace->mNumber % 6 + 1) * (width / 49);
        T_TextMetrics metrics = {};
        platform_GetTextMetrics(ioDraw.mCanvas, metrics);
        ioDraw.mHalfCharWidth = metrics.mAverageWidth / 2;
        // A graph with a single visible curve needs no symbols to tell curves apart.
        ioDraw.mSymbols = viewer_CountVisibleTracesOfGraph(ioContext->mKind, ioTrace->mGraph) > 1;
    }
    return true;
}

// When no usable sample was read, the trace keeps the last point it had before.
void analogFinish(const T_AnalogDraw &inDraw) {
    if (!inDraw.mHavePrevious)
        return;
    inDraw.mTrace->mLastX = inDraw.mPrevColumn;
    inDraw.mTrace->mLastY = inDraw.mPrevRow;
}

} // namespace

// Without an x trace the samples' own abscissa is used. With one, its values become x and both
// streams advance together, so sample n is paired with sample n and the curve ends with the
// shorter stream; the abscissas are not compared.
int16_t viewer_DrawAnalogTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                               ViewerTrace *inXTrace, int16_t inLogarithmic) {
    T_AnalogDraw draw;
    if (!analogSetUp(draw, ioContext, ioTrace, inLogarithmic != 0, inXTrace == nullptr))
        return 0;
    T_DrawReader reader{ioTrace};
    double x = 0.0;
    double y = 0.0;
    while (reader.next(x) && reader.value(y)) {
        // A trace plotted against itself must not be read a second time, as both reads would draw
        // on the same stream and consume the following sample.
        if (inXTrace == ioTrace) {
            x = y;
        } else if (inXTrace != nullptr) {
            double pair[2];
            if (stream_Read(pair, sizeof pair[0], 2, &inXTrace->mSamples) != 2)
                break;
            // The pair holds the x trace's own abscissa and then its value; only the value is
            // plotted.
            x = pair[1];
        }
        if (!analogPoint(draw, x, y, true))
            break;
    }
    analogFinish(draw);
    return reader.mAborted ? 1 : 0;
}

// Folds the time axis into one period, each period drawn as a sweep over the same columns. With
// start 2 and period 5 a sample at 8 lies beyond the boundary 7: the line is drawn to 7, the
// offset becomes 5, a new sweep starts at 2 with the same value, and the sample itself lands at 3.
int16_t viewer_DrawEyeTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace, ViewerTrace *,
                            int16_t inLogarithmic) {
    T_AnalogDraw draw;
    if (!analogSetUp(draw, ioContext, ioTrace, inLogarithmic != 0, true))
        return 0;
    double start = 0.0;
    double period = 0.0;
    eye_GetFolding(&start, &period);
    T_DrawReader reader{ioTrace};
    double x = 0.0;
    double y = 0.0;
    double offset = 0.0;
    bool started = false;
    double prevX = 0.0;
    double prevY = 0.0;
    auto interpolate = [&](double inAt) {
        // Two samples with the same abscissa would divide by 0, so the new value is taken
        // directly.
        return x == prevX ? y : prevY + (y - prevY) * (inAt - prevX) / (x - prevX);
    };
    while (reader.next(x) && reader.value(y)) {
        // Samples before the start are not drawn, but the last one is kept to interpolate the
        // value at the start.
        if (x < start) {
            prevX = x;
            prevY = y;
            continue;
        }
        // The curve begins exactly at the start instead of at the first sample after it. This
        // needs an earlier sample to interpolate from, hence the count.
        if (!started && start != 0.0 && reader.mCount > 1)
            analogPoint(draw, start, interpolate(start), false);
        started = true;
        // A loop and not a single test, because one gap between samples may span several periods.
        // The check for a positive period keeps it from running endlessly.
        while (period > 0.0 && x > offset + period + start) {
            double boundary = offset + period + start;
            double value = interpolate(boundary);
            analogPoint(draw, boundary - offset, value, false);
            offset += period;
            // The new sweep has to begin at the boundary. Left to the next sample, it would lose
            // the piece between the boundary and that sample.
            analogStart(draw, boundary - offset, value,
                        drawColumn(ioContext, boundary - offset, draw.mLog),
                        drawRow(draw.mGraph, value));
            // The boundary becomes the previous point, which lies on the same straight line, so
            // later boundaries in the same gap interpolate correctly.
            prevX = boundary;
            prevY = value;
        }
        analogPoint(draw, x - offset, y, true);
        prevX = x;
        prevY = y;
    }
    analogFinish(draw);
    return reader.mAborted ? 1 : 0;
}

namespace {

// The next sample inside the visible x range (stems and bars); false at the end of the stream
// or at the first sample beyond the range.
bool drawNextInView(T_DrawReader &ioReader, const ViewerWindowContext *inContext, bool inLog,
                    double &outX, double &outY) {
    while (ioReader.next(outX) && ioReader.value(outY)) {
        // Samples before the view are passed over without ending the loop, as are those that have
        // no finite value or no logarithm.
        if (!std::isfinite(outY) || outX < inContext->mXFrom || (inLog && outX <= 0.0))
            continue;
        // The first sample beyond the view ends the drawing, which presumes that x rises along the
        // stream.
        return outX <= inContext->mXTo;
    }
    return false;
}

} // namespace

int16_t viewer_DrawStemTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace, ViewerTrace *,
                             int16_t inLogarithmic) {
    void *canvas = ioContext->mDeviceContext;
    const ViewerGraph *graph = drawGraphOf(ioContext, ioTrace);
    if (graph == nullptr)
        return 0;
    bool log = inLogarithmic != 0;
    viewer_SelectTraceColor(ioContext, ioTrace->mNumber);
    T_DrawReader reader{ioTrace};
    double x = 0.0;
    double y = 0.0;
    bool drawn = false;
    int32_t lastColumn = 0;
    int32_t lastRow = 0;
    while (drawNextInView(reader, ioContext, log, x, y)) {
        int32_t column = drawColumn(ioContext, x, log);
        int32_t row = drawRow(graph, y);
        // One stem per column: the highest on the screen.
        if (drawn && column == lastColumn && row >= lastRow)
            continue;
        platform_MoveTo(canvas, column, row);
        // Stems stand on the bottom of the band, not on the row of value 0.
        platform_LineTo(canvas, column, graph->mBottom);
        drawn = true;
        lastColumn = column;
        lastRow = row;
    }
    if (drawn) {
        ioTrace->mLastX = lastColumn;
        ioTrace->mLastY = lastRow;
    }
    return reader.mAborted ? 1 : 0;
}

namespace {

constexpr T_Color kBarDarkRed = 153;
constexpr T_Color kBarRed = 204;
constexpr T_Color kBarDarkGreen = 153 << 8;
constexpr T_Color kBarGreen = 204 << 8;

// A bar from (left, top) to (right, base) with its top and right faces shifted for depth.
void barDraw(ViewerWindowContext *ioContext, int32_t inLeft, int32_t inTop, int32_t inRight,
             int32_t inBase, bool inRed) {
    void *canvas = ioContext->mDeviceContext;
    // The depth follows the bar's width: a bar 8 pixels wide is shifted 4 to the right and 2 up.
    int32_t dx = (inRight - inLeft) / 2;
    int32_t dy = (inRight - inLeft) / 4;
    platform_SetPen(canvas, ioContext->mColors[inRed ? 3 : 2], 1, 0);
    platform_SetBrush(canvas, inRed ? ioContext->mRedBrush : ioContext->mGreenBrush);
    platform_DrawRectangle(canvas, inLeft, inTop, inRight, inBase);
    const int32_t top[] = {inLeft,       inTop,      inRight,     inTop,
                           inRight + dx, inTop - dy, inLeft + dx, inTop - dy};
    platform_SetBrush(canvas, inRed ? kBarDarkRed : kBarDarkGreen);
    platform_DrawPolygon(canvas, top, 4);
    const int32_t side[] = {inRight,      inTop,       inRight,      inBase,
                            inRight + dx, inBase - dy, inRight + dx, inTop - dy};
    platform_SetBrush(canvas, inRed ? kBarRed : kBarGreen);
    platform_DrawPolygon(canvas, side, 4);
}

} // namespace

// A bar reaches from its sample's column to that of the next sample and has the height of the left
// one. The last sample therefore only closes the bar before it: three samples give two bars.
// Neighbouring bars alternate between red and green, beginning with red.
int16_t viewer_DrawBarTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace, ViewerTrace *,
                            int16_t inLogarithmic) {
    const ViewerGraph *graph = drawGraphOf(ioContext, ioTrace);
    if (graph == nullptr)
        return 0;
    bool log = inLogarithmic != 0;
    // The base lies one row below value 0, so a bar of value 0 still has a height of one pixel.
    int32_t base = drawRow(graph, 0.0) + 1;
    T_DrawReader reader{ioTrace};
    double x = 0.0;
    double y = 0.0;
    bool havePrevious = false;
    int32_t prevColumn = 0;
    int32_t prevRow = 0;
    bool red = true;
    while (drawNextInView(reader, ioContext, log, x, y)) {
        int32_t column = drawColumn(ioContext, x, log);
        int32_t row = drawRow(graph, y);
        if (havePrevious) {
            barDraw(ioContext, prevColumn, prevRow, column, base, red);
            red = !red;
        }
        havePrevious = true;
        prevColumn = column;
        prevRow = row;
    }
    if (havePrevious) {
        ioTrace->mLastX = prevColumn;
        ioTrace->mLastY = prevRow;
    }
    return reader.mAborted ? 1 : 0;
}

namespace {

// A W keeps the row of the value before it and shows no step; its colour alone marks it. Codes
// other than low, high and W go to the middle row.
int32_t logicRowOf(const ViewerGraph *inGraph, int32_t inCode, int32_t inPreviousRow) {
    switch (inCode) {
    case Z3AV_LOGIC_0:
    case Z3AV_LOGIC_L:
        return inGraph->mLevelLow;
    case Z3AV_LOGIC_1:
    case Z3AV_LOGIC_H:
        return inGraph->mLevelHigh;
    case Z3AV_LOGIC_W:
        return inPreviousRow;
    default:
        return inGraph->mLevelMiddle;
    }
}

int32_t logicColorOf(int32_t inCode) {
    switch (inCode) {
    case Z3AV_LOGIC_U:
        return 4;
    case Z3AV_LOGIC_X:
    case Z3AV_LOGIC_W:
        return 3;
    case Z3AV_LOGIC_Z:
        return 2;
    default:
        return 1;
    }
}

// A bus value's colour: any X 3, else any Z 2, else 1.
int32_t busColorOf(const char *inText) {
    if (strpbrk(inText, "Xx") != nullptr)
        return 3;
    if (strpbrk(inText, "Zz") != nullptr)
        return 2;
    return 1;
}

// The x rules that the logic, bus and value forms share, for a sample after the first: where
// the segment from the previous change starts and ends, or false when nothing is drawn.
struct T_ChangeSpan {
    int32_t mLeft;
    int32_t mRight;
};

bool changeSpan(const ViewerWindowContext *inContext, double inPrevX, int32_t inPrevColumn,
                double inX, int32_t inColumn, T_ChangeSpan &outSpan) {
    // Nothing shows when the segment ends at or before the start of the view or begins after its
    // end.
    if (inX <= inContext->mXFrom || inPrevX > inContext->mXTo)
        return false;
    outSpan.mLeft = inPrevColumn;
    outSpan.mRight = inColumn;
    // A segment that covers the whole view, such as 5 to 30 in a view from 10 to 20, is limited on
    // both sides and runs from the area's left edge to its right edge. Ends inside the view keep
    // their columns.
    if (inPrevX <= inContext->mXFrom)
        outSpan.mLeft = std::max(inPrevColumn, inContext->mAreaLeft);
    if (inPrevX <= inContext->mXFrom || inX > inContext->mXTo)
        outSpan.mRight = std::min(inColumn, inContext->mAreaRight);
    return true;
}

// The previous value's text in a cell, when it fits with 2 pixels on each side.
void cellText(void *inCanvas, int32_t inLeft, int32_t inRight, int32_t inRow, const char *inText) {
    int32_t width = 0;
    int32_t height = 0;
    platform_GetTextExtent(inCanvas, inText, width, height);
    // A text 30 pixels wide needs a cell of at least 35; in a narrower one it is left out rather
    // than cut.
    if (width + 4 < inRight - inLeft)
        viewer_TextOut(inCanvas, inLeft + 2, inRow, inText);
}

// Draws the upper and lower border of an open cell, without the vertical sides, limited to the
// waveform area. An empty or reversed range draws nothing.
void cellEdges(void *inCanvas, const ViewerWindowContext *inContext, const ViewerGraph *inGraph,
               int32_t inFrom, int32_t inTo) {
    int32_t left = std::max(inFrom, inContext->mAreaLeft);
    int32_t right = std::min(inTo, inContext->mAreaRight);
    if (left >= right)
        return;
    platform_MoveTo(inCanvas, left, inGraph->mLevelHigh - 2);
    platform_LineTo(inCanvas, right, inGraph->mLevelHigh - 2);
    platform_MoveTo(inCanvas, left, inGraph->mLevelLow + 2);
    platform_LineTo(inCanvas, right, inGraph->mLevelLow + 2);
}

// A text value of the stream: its length (at most 1023) and characters.
bool readValueText(T_DrawReader &ioReader, char *outText) {
    // The length precedes the characters in the stream. A length that leaves no room for the
    // closing zero ends the reading, since without its characters the next sample could not be
    // found.
    int32_t length = 0;
    if (!ioReader.value(length) || length < 0 || length >= kTraceValueTextSize)
        return false;
    if (stream_Read(outText, 1, static_cast<size_t>(length), &ioReader.mTrace->mSamples) !=
        static_cast<size_t>(length))
        return false;
    outText[length] = '\0';
    return true;
}

} // namespace

// Draws a step curve. A sample is held back until the next one arrives, because only then is the
// end of its level known: the horizontal line and the edge to the new row are drawn in the colour
// of the previous code. The last sample thus marks where the curve ends.
int16_t viewer_DrawLogicTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace, ViewerTrace *,
                              int16_t) {
    void *canvas = ioContext->mDeviceContext;
    const ViewerGraph *graph = drawGraphOf(ioContext, ioTrace);
    if (graph == nullptr)
        return 0;
    T_DrawReader reader{ioTrace};
    bool havePrevious = false;
    double prevX = 0.0;
    int32_t prevColumn = 0;
    int32_t prevRow = graph->mLevelMiddle;
    int32_t prevCode = Z3AV_LOGIC_X;
    int32_t color = -1;
    double x = 0.0;
    while (reader.next(x)) {
        int32_t code = 0;
        // The stream's layout depends on the form: a plain logic trace stores a strength pair that
        // has to be converted, while the other form stores the code itself.
        if (ioTrace->mForm == TRACE_LOGIC) {
            T_StrengthPair pair = {};
            if (!reader.value(pair))
                break;
            s_Z3AVValue value = {};
            logic_ValueFromStrengthPair(&value, pair);
            code = value._Z3AV_STRENGTHLEVEL;
        } else if (!reader.value(code)) {
            break;
        }
        int32_t row = logicRowOf(graph, code, prevRow);
        int32_t column = drawColumn(ioContext, x, false);
        T_ChangeSpan span = {};
        // The first sample, or a step back in x that begins a new sweep, only places the pen; no
        // line may join two sweeps.
        if (!havePrevious || x < prevX) {
            platform_MoveTo(canvas, column, row);
        } else if (changeSpan(ioContext, prevX, prevColumn, x, column, span)) {
            // The level began at or before the view's start, so the line is taken up at the
            // visible left side.
            if (prevX <= ioContext->mXFrom)
                platform_MoveTo(canvas, span.mLeft, prevRow);
            // The pen is changed only when the colour differs; the initial -1 matches no colour
            // and forces the first selection.
            if (logicColorOf(prevCode) != color) {
                color = logicColorOf(prevCode);
                viewer_SelectTraceColor(ioContext, color);
            }
            platform_LineTo(canvas, span.mRight, prevRow);
            platform_LineTo(canvas, span.mRight, row);
            // The limited column is remembered, so the next segment starts where this one ended.
            column = span.mRight;
        }
        havePrevious = true;
        prevX = x;
        prevColumn = column;
        prevRow = row;
        prevCode = code;
    }
    if (havePrevious) {
        ioTrace->mLastX = prevColumn;
        ioTrace->mLastY = prevRow;
    }
    return reader.mAborted ? 1 : 0;
}

// Draws one cell per stretch of equal values, closed when a different value arrives. Samples that
// repeat the value extend the cell without drawing.
int16_t viewer_DrawBusTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace, ViewerTrace *,
                            int16_t) {
    void *canvas = ioContext->mDeviceContext;
    const ViewerGraph *graph = drawGraphOf(ioContext, ioTrace);
    if (graph == nullptr)
        return 0;
    // The stream holds exactly mBusWidth characters per sample with no length before them. A bus
    // too wide for the buffer is not drawn, because reading fewer characters would lose the sample
    // boundaries.
    size_t width = std::min<size_t>(ioTrace->mBusWidth, kTraceValueTextSize - 1);
    if (width != ioTrace->mBusWidth)
        return 0;
    char previous[kTraceValueTextSize] = "";
    char text[kTraceValueTextSize] = "";
    T_DrawReader reader{ioTrace};
    bool havePrevious = false;
    double prevX = 0.0;
    int32_t changeColumn = 0;
    int32_t lastColumn = 0;
    double x = 0.0;
    platform_SetBrush(canvas, kNoColor);
    while (reader.next(x) && stream_Read(text, 1, width, &ioTrace->mSamples) == width) {
        text[width] = '\0';
        int32_t column = drawColumn(ioContext, x, false);
        T_ChangeSpan span = {};
        if (!havePrevious || x < prevX) {
            changeColumn = column;
        } else if (strcmp(text, previous) != 0 &&
                   changeSpan(ioContext, prevX, changeColumn, x, column, span)) {
            // changeSpan judges by the last sample, which can lie inside the view although the
            // cell began before it. The left side is therefore limited here once more.
            span.mLeft = std::max(span.mLeft, ioContext->mAreaLeft);
            if (span.mRight != span.mLeft) {
                viewer_SelectTraceColor(ioContext, busColorOf(previous));
                platform_DrawRectangle(canvas, span.mLeft, graph->mLevelHigh - 2, span.mRight,
                                       graph->mLevelLow + 2);
                char shown[kTraceValueTextSize];
                // The text is formatted in a copy, as the raw members are still needed for the
                // comparison and the colour.
                memcpy(shown, previous, width + 1);
                trace_FormatBusValue(ioTrace, shown);
                cellText(canvas, span.mLeft, span.mRight, graph->mLevelLow, shown);
            }
            changeColumn = span.mRight;
        }
        if (!havePrevious || strcmp(text, previous) != 0 || x < prevX)
            memcpy(previous, text, width + 1);
        havePrevious = true;
        prevX = x;
        lastColumn = column;
    }
    if (havePrevious) {
        // The last value stays open to the last sample, in its own colour.
        viewer_SelectTraceColor(ioContext, busColorOf(previous));
        cellEdges(canvas, ioContext, graph, changeColumn, lastColumn);
        ioTrace->mLastX = lastColumn;
        ioTrace->mLastY = graph->mLevelLow;
        // The raw members are stored, not the formatted number.
        snprintf(ioTrace->mLastText, sizeof ioTrace->mLastText, "%s", previous);
    }
    return reader.mAborted ? 1 : 0;
}

// Shows integers, reals and texts between two border lines with a separator at the samples. Unlike
// the bus form it does not compare values, so a repeated value starts a cell of its own. A cell's
// text is drawn when the next sample gives its right end.
int16_t viewer_DrawHdlValueTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                                 ViewerTrace *, int16_t) {
    void *canvas = ioContext->mDeviceContext;
    const ViewerGraph *graph = drawGraphOf(ioContext, ioTrace);
    if (graph == nullptr)
        return 0;
    char previous[kTraceValueTextSize] = "";
    char text[kTraceValueTextSize] = "";
    T_DrawReader reader{ioTrace};
    bool havePrevious = false;
    double prevX = 0.0;
    int32_t changeColumn = 0;
    int32_t lastColumn = 0;
    double x = 0.0;
    viewer_SelectTraceColor(ioContext, 1);
    while (reader.next(x)) {
        if (ioTrace->mForm == TRACE_VHDL_INTEGER) {
            int32_t value = 0;
            if (!reader.value(value))
                break;
            snprintf(text, sizeof text, "%ld", static_cast<long>(value));
        } else if (ioTrace->mForm == TRACE_VHDL_REAL) {
            double value = 0.0;
            if (!reader.value(value))
                break;
            snprintf(text, sizeof text, "%g", value);
        } else if (!readValueText(reader, text)) {
            break;
        }
        int32_t column = drawColumn(ioContext, x, false);
        T_ChangeSpan span = {};
        if (!havePrevious || x < prevX) {
            changeColumn = column;
        } else if (changeSpan(ioContext, prevX, changeColumn, x, column, span)) {
            // Several samples in one column share a single separator.
            if (span.mRight != changeColumn) {
                platform_MoveTo(canvas, span.mRight, graph->mLevelHigh - 2);
                platform_LineTo(canvas, span.mRight, graph->mLevelLow + 2);
            }
            if (span.mRight - span.mLeft >= 2)
                cellText(canvas, span.mLeft, span.mRight, graph->mLevelLow, previous);
            changeColumn = span.mRight;
        }
        memcpy(previous, text, sizeof previous);
        havePrevious = true;
        prevX = x;
        lastColumn = column;
    }
    if (havePrevious) {
        // The edges run from the column of x = 0, where the values begin.
        cellEdges(canvas, ioContext, graph, viewer_ClampCoordinate(ioContext->mXOffset),
                  lastColumn);
        ioTrace->mLastX = lastColumn;
        ioTrace->mLastY = graph->mLevelLow;
        snprintf(ioTrace->mLastText, sizeof ioTrace->mLastText, "%s", previous);
    }
    return reader.mAborted ? 1 : 0;
}

// Draws at the pen's position, so the caller moves there first. The doubled remainder keeps the
// index within 0 to 5 for negative numbers too: 7 gives 1, the "o", and -1 gives 5, the "#".
void viewer_DrawTraceSymbol(void *inCanvas, int32_t inNumber) {
    static const char *const kSymbols[] = {"%", "o", "x", "+", "*", "#"};
    int32_t x = 0;
    int32_t y = 0;
    platform_GetCurrentPosition(inCanvas, x, y);
    platform_DrawText(inCanvas, x, y, kSymbols[((inNumber % 6) + 6) % 6]);
}

int16_t viewer_DrawTrace(ViewerWindowContext *ioContext, ViewerTrace *ioTrace,
                         ViewerTrace *inXTrace, int16_t inLogarithmic) {
    // The flags are tested before the form, and stems win over bars when both are set. Both
    // routines read a double value after each abscissa, so the flags suit only traces whose
    // samples are stored that way.
    if ((ioTrace->mFlags & TRACE_STEMS) != 0)
        return viewer_DrawStemTrace(ioContext, ioTrace, inXTrace, inLogarithmic);
    if ((ioTrace->mFlags & TRACE_HISTOGRAM) != 0)
        return viewer_DrawBarTrace(ioContext, ioTrace, inXTrace, inLogarithmic);
    switch (ioTrace->mForm) {
    case TRACE_ANALOG:
        if (ioContext->mKind == kEyeDiagramKind)
            return viewer_DrawEyeTrace(ioContext, ioTrace, nullptr, inLogarithmic);
        return viewer_DrawAnalogTrace(ioContext, ioTrace, inXTrace, inLogarithmic);
    case TRACE_LOGIC:
    case TRACE_VHDL_LOGIC:
        return viewer_DrawLogicTrace(ioContext, ioTrace, nullptr, 0);
    case TRACE_BUS:
        return viewer_DrawBusTrace(ioContext, ioTrace, nullptr, 0);
    case TRACE_VHDL_ENUM:
    case TRACE_VHDL_INTEGER:
    case TRACE_VHDL_REAL:
    case TRACE_VHDL_STRING:
        return viewer_DrawHdlValueTrace(ioContext, ioTrace, nullptr, 0);
    default:
        return 0;
    }
}

// Picks the shown quantity from a complex value. Magnitude, decibels and the two parts depend on
// this value alone. Phase and group delay continue from the state the previous call left in the
// trace, so they need the points in sweep order and inFirst set at the first one.
double trace_SmallSignalComponent(ViewerTrace *ioTrace, double inReal, double inImaginary,
                                  int16_t inFirst, double inFrequency) {
    switch (ioTrace->mComponent) {
    case TRACE_MAGNITUDE:
        return std::sqrt(inReal * inReal + inImaginary * inImaginary);
    case TRACE_DECIBELS:
        // The power is used without a square root, hence the factor 10: a real part of 0.1 gives
        // 0.01 and so -20 dB. The lower bound of 1e-30 keeps the logarithm defined for a value of
        // 0 and shows it as -300 dB.
        return 10.0 * std::log10(std::max(inReal * inReal + inImaginary * inImaginary, 1e-30));
    case TRACE_REAL_PART:
        return inReal;
    case TRACE_IMAGINARY_PART:
        return inImaginary;
    case TRACE_PHASE:
    case TRACE_GROUP_DELAY:
        break;
    default:
        return 0.0;
    }
    if (inFirst != 0)
        ioTrace->mPhaseTurns = 0;
    double phase = output_UnwrappedPhase(inReal, inImaginary, ioTrace->mPrevReal,
                                         ioTrace->mPrevImag, inFirst != 0, &ioTrace->mPhaseTurns);
    double value = phase;
    if (ioTrace->mComponent == TRACE_GROUP_DELAY) {
        double step = drawFrequencyStep(inFrequency);
        // The delay is the negative phase change in degrees per frequency step, divided by 360: a
        // fall from -36 to -72 degrees over 100 Hz gives 0.001 s. The first point has no
        // predecessor and shows 0.
        value = inFirst != 0 || step == 0.0 ? 0.0 : -(phase - ioTrace->mPrevPhase) / step / 360.0;
    }
    // Stored after the delay is calculated, which still needs the previous phase.
    ioTrace->mPrevReal = inReal;
    ioTrace->mPrevImag = inImaginary;
    ioTrace->mPrevPhase = phase;
    return value;
}

// An absent output or a failed evaluation gives 0 and leaves the trace's phase state as it was, so
// the next good point continues from the last good one.
double trace_GetSmallSignalValue(ViewerTrace *ioTrace, int16_t inFirst, double inFrequency) {
    double re = 0.0;
    double im = 0.0;
    if (ioTrace->mOutput == nullptr ||
        output_GetComplexValue(ioTrace->mOutput, inFrequency, &re, &im) == 0)
        return 0.0;
    return trace_SmallSignalComponent(ioTrace, re, im, inFirst, inFrequency);
}
