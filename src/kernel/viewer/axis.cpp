/*
 * Turns a value range into round tick positions and draws them as ticks, dotted grid lines and
 * labels. For the linear axes, axisLinearTicks gets a power of ten from axis_DecadeUnit and a
 * multiple of it from axis_TickStep; the drawing loops then count ticks as integers and multiply
 * by step and unit, so rounding errors do not add up along the axis. The logarithmic axis skips
 * that choice and walks the powers of ten directly. The dotted-line helpers set no pen, so callers
 * select the grid pen first.
 */
#include "kernel/viewer/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/results/traces.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/numbers.h"
#include "platform/windowing.h"

// Scales the span by powers of ten until it lies above 10 and at most 100, then returns the
// inverse power as the unit. A span of 250 becomes 25 with unit 10; a span of exactly 10 becomes
// 100 with unit 0.1. outUnit is written only on success.
int16_t axis_DecadeUnit(double *outUnit, double inA, double inB) {
    double span = std::fabs(inB - inA);
    if (!std::isfinite(span) || span <= 0.0)
        return 0;
    int p = 0;
    while (span * std::pow(10.0, p) > 100.0)
        p--;
    while (span * std::pow(10.0, p) <= 10.0)
        p++;
    double unit = std::pow(10.0, -p);
    // A narrow span far from zero fails here: 1e12 to 1e12 + 50 gives unit 1, but its ends would
    // need tick numbers near 1e12.
    if (std::fabs(inA / unit) > 2147483647.0 || std::fabs(inB / unit) > 2147483647.0)
        return 0;
    *outUnit = unit;
    return 1;
}

// Finds the pair of neighbouring steps that encloses n and takes the nearer. For 7 that is 5
// (distance 2 against 3); for 3, halfway between 2 and 4, it is 4. Values below 1 count as 1, and
// 50000 or more finds no pair.
int32_t axis_TickStep(int32_t inUnitsPerDivision) {
    static const int32_t kSteps[] = {1,   2,   4,    5,    10,   20,   40,    50,    100,   200,
                                     400, 500, 1000, 2000, 4000, 5000, 10000, 20000, 40000, 50000};
    int32_t n = inUnitsPerDivision < 1 ? 1 : inUnitsPerDivision;
    for (size_t i = 0; i + 1 < sizeof kSteps / sizeof kSteps[0]; i++) {
        int32_t a = kSteps[i];
        int32_t b = kSteps[i + 1];
        if (a <= n && n < b)
            return n - a < b - n ? a : b;
    }
    return 0;
}

namespace {

// At least 1, so the dotted-line loops advance even when both lengths are zero; the sum is 64-bit
// so that it cannot overflow.
int64_t axisDotPeriod(int32_t inOn, int32_t inOff) {
    int64_t period = int64_t{inOn} + inOff;
    return period < 1 ? 1 : period;
}

} // namespace

void gdi_DottedVLine(void *inCanvas, int32_t inX, int32_t inY, int32_t inY2, int32_t inOn,
                     int32_t inOff) {
    // The 64-bit counter can step past an end near the largest int32_t without wrapping. A dash
    // that starts at or before the end is drawn in full, so it can reach beyond it.
    for (int64_t y = inY; y <= inY2; y += axisDotPeriod(inOn, inOff)) {
        platform_MoveTo(inCanvas, inX, static_cast<int32_t>(y));
        platform_LineTo(inCanvas, inX, static_cast<int32_t>(y + inOn));
    }
}

void gdi_DottedHLine(void *inCanvas, int32_t inX, int32_t inX2, int32_t inY, int32_t inOn,
                     int32_t inOff) {
    for (int64_t x = inX; x <= inX2; x += axisDotPeriod(inOn, inOff)) {
        platform_MoveTo(inCanvas, static_cast<int32_t>(x), inY);
        platform_LineTo(inCanvas, static_cast<int32_t>(x + inOn), inY);
    }
}

namespace {

constexpr int32_t kAxisLabelDigitsX = 6;
constexpr int32_t kAxisLabelDigitsY = 8;
constexpr int64_t kAxisMostTicks = 100000; // a guard: the unit and step allow about 100

int32_t axisTextWidth(void *inCanvas, const char *inText) {
    int32_t width = 0;
    int32_t height = 0;
    platform_GetTextExtent(inCanvas, inText, width, height);
    return width;
}

// Unit and step of a linear axis, in units; false when no axis can be drawn.
bool axisLinearTicks(double inFrom, double inTo, int32_t inDivisions, double &outUnit,
                     int32_t &outStep) {
    if (inFrom == inTo || axis_DecadeUnit(&outUnit, inFrom, inTo) == 0)
        return false;
    // The span is at most 100 units here, so the step search stays well inside its table. 250 in 5
    // divisions gives 25 / 5 = 5 units of 10, a tick every 50.
    double perDivision = std::fabs(inTo - inFrom) / outUnit / std::max(inDivisions, 1);
    outStep = axis_TickStep(static_cast<int32_t>(std::min(perDivision, 2147483647.0)));
    return outStep != 0;
}

void axisGridPen(ViewerWindowContext *ioContext) {
    platform_SetPen(ioContext->mDeviceContext, ioContext->mPens[0], 1, 0);
}

} // namespace

int16_t axis_DrawLinearX(ViewerWindowContext *ioContext, double inFrom, double inTo, int32_t inLeft,
                         int32_t inRight, int32_t inTop, int32_t inBottom, int32_t inDivisions) {
    double unit = 0.0;
    int32_t step = 0;
    if (!axisLinearTicks(inFrom, inTo, inDivisions, unit, step))
        return 0;
    void *canvas = ioContext->mDeviceContext;
    // Pixels per value; negative for a range that runs downwards, which keeps inFrom at the left
    // edge.
    double scale = (inRight - inLeft) / (inTo - inFrom);
    auto column = [&](int64_t inTick) {
        return viewer_ClampCoordinate(inLeft + (inTick * step * unit - inFrom) * scale);
    };
    bool increasing = inTo > inFrom;
    int64_t direction = increasing ? 1 : -1;
    // The division truncates towards zero, so the first candidate can lie on either side of
    // inFrom; the loop below moves it on to the first column in the area. For 0 to 250 with step 5
    // and unit 10, tick 0 falls on inLeft and is passed over, so drawing starts at tick 1, value
    // 50.
    int64_t tick = std::llround(inFrom / unit) / step;
    int64_t last = std::llround(inTo / unit);
    for (int64_t guard = 0; guard < kAxisMostTicks; guard++) {
        int32_t x = column(tick);
        if (increasing ? x > inLeft : x >= inLeft)
            break;
        tick += direction;
    }
    // Far enough left that the first label is not held back by a predecessor.
    int32_t labelEnd = -1000;
    int32_t baseline = inTop + ioContext->mLineHeight - ioContext->mDescent - 1;
    // Multiplying both sides by the direction lets one comparison serve rising and falling ranges.
    for (int64_t guard = 0; guard < kAxisMostTicks && direction * tick * step <= direction * last;
         guard++, tick += direction) {
        int32_t x = column(tick);
        // The pen changes twice per tick: black for the short mark, then the grid pen for the
        // dotted line below it.
        platform_SetPen(ioContext->mDeviceContext, ioContext->mBlackPen, 1, 0);
        platform_MoveTo(canvas, x, inTop);
        platform_LineTo(canvas, x, inTop + 3);
        axisGridPen(ioContext);
        gdi_DottedVLine(canvas, x, inTop + 3, inBottom, 1, 5);
        char label[64];
        KORVA_ConvertE3toK(static_cast<double>(tick * step) * unit, label, kAxisLabelDigitsX);
        int32_t end = x + 2 + axisTextWidth(canvas, label);
        // A label that would touch the previous one or reach inRight is dropped, while its tick
        // and grid line stay. Only drawn labels move labelEnd.
        if (x + 2 > labelEnd && end < inRight) {
            viewer_TextOut(canvas, x + 2, baseline, label);
            labelEnd = end;
        }
    }
    return 1;
}

void axis_DrawLogX(ViewerWindowContext *ioContext, double inFrom, double inTo, int32_t inLeft,
                   int32_t inRight, int32_t inTop, int32_t inBottom) {
    // Logarithms need positive ends; the negated comparisons reject NaN as well.
    if (inFrom == inTo || !(inFrom > 0.0) || !(inTo > 0.0))
        return;
    void *canvas = ioContext->mDeviceContext;
    // Pixels per unit of natural logarithm, so equal ratios take equal widths.
    double scale = (inRight - inLeft) / (std::log(inTo) - std::log(inFrom));
    auto column = [&](double inValue) {
        return viewer_ClampCoordinate(inLeft + (std::log(inValue) - std::log(inFrom)) * scale);
    };
    double low = std::min(inFrom, inTo);
    double high = std::max(inFrom, inTo);
    int32_t baseline = inTop + ioContext->mLineHeight - ioContext->mDescent - 1;
    axisGridPen(ioContext);
    for (int i = -20; i <= 20; i++) {
        double decade = std::pow(10.0, i);
        bool inside = decade >= low && decade <= high;
        // The decade that contains inFrom is kept even when it starts before the range, because
        // its multiples may be visible. For 30 to 5000, decade 10 gets no solid line, but 40 to 90
        // get dotted ones.
        if (!inside && !(inFrom >= decade && inFrom <= 10.0 * decade))
            continue;
        int32_t x = column(decade);
        if (x > inLeft && x < inRight) {
            platform_MoveTo(canvas, x, inTop);
            platform_LineTo(canvas, x, inBottom);
        }
        char label[64];
        KORVA_ConvertE3toK(decade, label, kAxisLabelDigitsX);
        int32_t lastWidth = axisTextWidth(canvas, label);
        if (x >= inLeft && x + 2 + lastWidth < inRight)
            viewer_TextOut(canvas, x + 2, baseline, label);
        for (int k = 2; k <= 9; k++) {
            int32_t minor = column(k * decade);
            if (minor <= inLeft || minor >= inRight)
                continue;
            gdi_DottedVLine(canvas, minor, inTop + ioContext->mLineHeight, inBottom, 1, 5);
            KORVA_ConvertE3toK(k * decade, label, kAxisLabelDigitsX);
            int32_t width = axisTextWidth(canvas, label);
            // The distance from the line at k - 1 must hold that line's label plus 2 pixels. With
            // 100 pixels per logarithm unit, 1 to 2 spans 69 pixels but 8 to 9 only about 12, so
            // labels thin out towards the end of a decade.
            if (std::log(k / (k - 1.0)) * std::fabs(scale) > lastWidth + 2 &&
                minor + 2 + width < inRight)
                viewer_TextOut(canvas, minor + 2, baseline, label);
            lastWidth = width;
        }
    }
}

int16_t axis_DrawLinearY(ViewerWindowContext *ioContext, double inMin, double inMax, int32_t inLeft,
                         int32_t inRight, int32_t inTop, int32_t inBottom, int32_t inDivisions,
                         const char *inUnit) {
    double unit = 0.0;
    int32_t step = 0;
    if (!axisLinearTicks(inMin, inMax, inDivisions, unit, step))
        return 0;
    void *canvas = ioContext->mDeviceContext;
    bool increasing = inMax > inMin;
    int64_t direction = increasing ? 1 : -1;
    int64_t tick = std::llround(inMin / unit) / step;
    // For a range rising from zero or above, truncation lands at or below the rounded minimum, so
    // one step forward avoids a line on the bottom edge; falling ranges mirror this.
    if (increasing ? inMin >= 0.0 : inMin <= 0.0)
        tick += direction;
    int64_t last = std::llround(inMax / unit);
    int32_t half = ioContext->mTextHeight / 2;
    axisGridPen(ioContext);
    // The strict comparison leaves out a line at the rounded end. For 0 to 5 in 5 divisions the
    // unit is 0.1 and the step 10, giving lines at 1, 2, 3 and 4.
    for (int64_t guard = 0; guard < kAxisMostTicks && direction * tick * step < direction * last;
         guard++, tick += direction) {
        double value = static_cast<double>(tick * step) * unit;
        // Rows grow downwards, so the value's share of the range is subtracted from inBottom.
        int32_t row = viewer_ClampCoordinate(inBottom - (value - inMin) * (inBottom - inTop) /
                                                            (inMax - inMin));
        gdi_DottedHLine(canvas, inLeft, inRight, row, 1, 5);
        // The grid line is drawn regardless; the label needs half a text height free above and
        // below to stay within the graph's rows.
        if (inTop + half < row && row < inBottom - half) {
            char number[64];
            char label[128];
            KORVA_ConvertE3toK(value, number, kAxisLabelDigitsY);
            snprintf(label, sizeof label, "%s%s", number, inUnit != nullptr ? inUnit : "");
            viewer_TextOut(canvas, inRight + 2, row + half - ioContext->mDescent, label);
        }
    }
    return 1;
}
