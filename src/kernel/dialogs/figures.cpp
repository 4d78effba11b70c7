/*
 * Draws small explanatory waveform figures on a dialog's canvas: DC, pulse, PWL and sine source
 * shapes and eight clock shapes. Both entry points call begin first, which clears the area and
 * measures the font, and pass the resulting T_Figure to the drawing helpers. Y grows downward, so
 * heights above the time axis are subtracted from mAxis. Positions come from integer divisions of
 * the width and of mAxis, so the shapes scale with the button. Nothing is kept from one call to
 * the next.
 */
#include "kernel/dialogs/figures.h"

#include <cmath>

#include "korva/plugin.h"

namespace {

constexpr uint32_t kFace = 0xFFFFFF;
constexpr uint32_t kInk = 0x000000;

// Measures shared by the helpers during one drawing; the canvas is borrowed from the draw item and
// not released here.
struct T_Figure {
    void *mCanvas;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mText; // text height
    int32_t mAxis; // y of the time axis
};

void line(const T_Figure &inFigure, int32_t inX1, int32_t inY1, int32_t inX2, int32_t inY2,
          bool inDotted = false) {
    // The pen is set for each line, so a dotted line never changes the style of the next one.
    platform_SetPen(inFigure.mCanvas, kInk, 1, inDotted);
    platform_MoveTo(inFigure.mCanvas, inX1, inY1);
    platform_LineTo(inFigure.mCanvas, inX2, inY2);
}

void text(const T_Figure &inFigure, int32_t inX, int32_t inY, const char *inText,
          int32_t inAlign = kAlignTop) {
    platform_SetTextAlign(inFigure.mCanvas, inAlign);
    platform_DrawText(inFigure.mCanvas, inX, inY, inText);
    // The alignment goes back to top, so a centered or right-aligned label does not affect later
    // text on the same canvas.
    platform_SetTextAlign(inFigure.mCanvas, kAlignTop);
}

T_Figure begin(const T_DrawItem &inItem, int32_t inAxisMargin) {
    T_TextMetrics metrics = {};
    platform_GetTextMetrics(inItem.mCanvas, metrics);
    platform_FillRect(inItem.mCanvas, T_Rect{0, 0, inItem.mWidth, inItem.mHeight}, kFace);
    platform_SetTextColor(inItem.mCanvas, kInk);
    // The row below the axis is one text height plus the margin: a height of 100, a text height of
    // 16 and a margin of 0 put the axis at 84.
    int32_t axis = inItem.mHeight - metrics.mHeight - inAxisMargin;
    return {inItem.mCanvas, inItem.mWidth, inItem.mHeight, metrics.mHeight, axis};
}

// The time axis from inLeft with its arrow, "0" and "time", and the vertical axis at inLeft
// with its arrow and label.
void axes(const T_Figure &inFigure, int32_t inLeft, const char *inLabel) {
    int32_t right = inFigure.mWidth - 5;
    line(inFigure, inLeft, inFigure.mAxis, right, inFigure.mAxis);
    line(inFigure, right, inFigure.mAxis, right - 5, inFigure.mAxis - 5);
    line(inFigure, right, inFigure.mAxis, right - 5, inFigure.mAxis + 5);
    text(inFigure, inLeft + 2, inFigure.mAxis + 1, "0");
    text(inFigure, inFigure.mWidth - 10, inFigure.mAxis + 1, "time", kAlignRight);
    line(inFigure, inLeft, inFigure.mAxis + 5, inLeft, 0);
    line(inFigure, inLeft, 0, inLeft - 5, 5);
    line(inFigure, inLeft, 0, inLeft + 5, 5);
    text(inFigure, inLeft + 5, 5, inLabel);
}

void drawDc(const T_Figure &inFigure) {
    int32_t y = inFigure.mAxis / 2;
    line(inFigure, 5, y, inFigure.mWidth - 5, y);
}

void drawPwl(const T_Figure &inFigure) {
    int32_t h = inFigure.mAxis / 8;
    int32_t c = (inFigure.mWidth - 5) / 5;
    // Heights of the five corners in eighths of the axis height; the largest, 6, keeps the curve
    // below the top of the vertical axis.
    const int32_t heights[] = {1, 4, 2, 6, 3};
    for (int32_t i = 0; i < 4; i++)
        line(inFigure, 5 + i * c, inFigure.mAxis - heights[i] * h, 5 + (i + 1) * c,
             inFigure.mAxis - heights[i + 1] * h);
    // Dotted guides from both axes to the second corner; their 4 * h must match heights[1].
    line(inFigure, 5, inFigure.mAxis - 4 * h, 5 + c, inFigure.mAxis - 4 * h, true);
    line(inFigure, 5 + c, inFigure.mAxis - 4 * h, 5 + c, inFigure.mAxis, true);
}

void drawSin(const T_Figure &inFigure) {
    int32_t middle = inFigure.mAxis - inFigure.mAxis / 2;
    double amplitude = inFigure.mAxis / 3.0;
    int32_t delay = inFigure.mWidth / 5;
    line(inFigure, 5, middle, delay, middle);
    int32_t previous = middle;
    for (int32_t i = 0; delay + i < inFigure.mWidth - 5; i++) {
        // The amplitude decays by one percent per pixel, so the sine visibly shrinks toward the
        // right.
        double envelope = amplitude * std::exp(-0.01 * i);
        int32_t x = delay + i;
        // One pixel per column above and below the middle traces the two envelopes as thin curves.
        platform_FillRect(inFigure.mCanvas,
                          T_Rect{x, middle - static_cast<int32_t>(envelope), x + 1,
                                 middle - static_cast<int32_t>(envelope) + 1},
                          kInk);
        platform_FillRect(inFigure.mCanvas,
                          T_Rect{x, middle + static_cast<int32_t>(envelope), x + 1,
                                 middle + static_cast<int32_t>(envelope) + 1},
                          kInk);
        // The sine starts at zero where i is 0, so the curve joins the flat delay line at the
        // middle.
        int32_t y = middle - static_cast<int32_t>(envelope * std::sin(i / 7.0));
        line(inFigure, x - 1, previous, x, y);
        previous = y;
    }
    // The first crest lies where i / 7.0 is about pi / 2, so at i = 11, where the envelope factor
    // is exp(-0.01 * 11) = exp(-0.11). The guide therefore ends at delay + 11.
    int32_t peak = middle - static_cast<int32_t>(amplitude * std::exp(-0.11));
    line(inFigure, 5, peak, delay + 11, peak, true);
    line(inFigure, delay, middle, delay, inFigure.mAxis, true);
}

void drawPulse(const T_Figure &inFigure, bool inCurrent) {
    int32_t labelWidth = 0, labelHeight = 0;
    // The left margin is measured from "V2", so the level labels fit left of the vertical axis.
    platform_GetTextExtent(inFigure.mCanvas, "V2", labelWidth, labelHeight);
    int32_t left = labelWidth + 5;
    axes(inFigure, left, inCurrent ? "I(time)" : "V(time)");
    int32_t low = inFigure.mAxis - inFigure.mAxis / 3;
    int32_t high = inFigure.mAxis - 2 * inFigure.mAxis / 3;
    text(inFigure, 0, low - inFigure.mText / 2, inCurrent ? "I1" : "V1");
    text(inFigure, 0, high - inFigure.mText / 2, inCurrent ? "I2" : "V2");
    int32_t column = (inFigure.mWidth - left) / 6;
    auto x = [&](int32_t inBorder) { return left + inBorder * column; };
    // Segment i joins borders i and i + 1: the rise runs from 1 to 2, the top from 2 to 3, the
    // fall from 3 to 4, the low part from 4 to 5, and the next rise starts at 5.
    const int32_t levels[] = {low, low, high, high, low, low, high}; // at the column borders
    line(inFigure, x(0), low, x(1), low);
    for (int32_t i = 1; i < 6; i++)
        line(inFigure, x(i), levels[i], x(i + 1), levels[i + 1]);
    line(inFigure, left, high, x(2), high, true);
    for (int32_t i = 1; i < 6; i++)
        line(inFigure, x(i), inFigure.mAxis, x(i), high, true);
    const char *labels[] = {"Delay", "Rise time", "Width", "Fall time"};
    int32_t labelY = inFigure.mAxis - inFigure.mAxis / 6;
    for (int32_t i = 0; i < 4; i++)
        text(inFigure, x(i) + column / 2, labelY, labels[i], kAlignCenter);
    int32_t bottom = inFigure.mHeight - 3;
    // The period spans borders 1 to 5, from the start of one rise to the start of the next.
    line(inFigure, x(1), bottom, x(5), bottom);
    line(inFigure, x(1), bottom, x(1) + 5, bottom - 3);
    line(inFigure, x(5), bottom, x(5) - 5, bottom - 3);
    text(inFigure, x(3), bottom - inFigure.mText - 2, "Period", kAlignCenter);
}

} // namespace

void figure_DrawSource(const T_DrawItem &inItem, int32_t inKind) {
    T_Figure figure = begin(inItem, 0);
    bool current = inKind >= SOURCE_I_DC;
    // Current kinds are shifted onto the voltage kinds, so one set of comparisons serves both;
    // this needs the two groups to list their shapes in the same order.
    int32_t kind = current ? inKind - (SOURCE_I_DC - SOURCE_V_DC) : inKind;
    // The pulse draws its own axes, because its left margin depends on the label width.
    if (kind == SOURCE_V_PULSE) {
        drawPulse(figure, current);
        return;
    }
    axes(figure, 5, current ? "I(time)" : "V(time)");
    if (kind == SOURCE_V_DC)
        drawDc(figure);
    else if (kind == SOURCE_V_PWL)
        drawPwl(figure);
    else if (kind == SOURCE_V_SIN)
        drawSin(figure);
}

void figure_DrawClock(const T_DrawItem &inItem, int32_t inType) {
    T_Figure figure = begin(inItem, 10);
    // Tested after begin, so a type without a figure still gets a cleared button, and kColumns is
    // never indexed outside its eight rows.
    if (inType < 0 || inType > 7)
        return;
    axes(figure, 5, "");
    int32_t low = figure.mAxis - figure.mAxis / 3;
    int32_t high = figure.mAxis - 2 * figure.mAxis / 3;
    line(figure, 1, low, 9, low);
    line(figure, 1, high, 9, high);
    text(figure, 12, low - figure.mText / 2, "Low");
    text(figure, 12, high - figure.mText / 2, "High");
    int32_t column = (figure.mWidth - 5) / 4;
    auto x = [&](int32_t inBorder) { return 5 + inBorder * column; };
    // The level of each column (1 high); the inverted types swap low and high.
    static constexpr int32_t kColumns[8][4] = {{0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 0},
                                               {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 0, 0},
                                               {0, 0, 0, 0}, {1, 1, 1, 1}};
    const int32_t *levels = kColumns[inType];
    bool clock = inType <= 1;
    for (int32_t i = 0; i < 4; i++) {
        // Dotted columns show how the signal goes on: the last one for each type, the last two for
        // the clocks, whose solid part is then one full period.
        bool dotted = i == 3 || (clock && i == 2);
        int32_t y = levels[i] ? high : low;
        line(figure, x(i), y, x(i + 1), y, dotted);
        // An edge takes the style of the column to its right: type 0 has a solid edge at border 1
        // and dotted ones at 2 and 3.
        if (i > 0 && levels[i] != levels[i - 1])
            line(figure, x(i), low, x(i), high, dotted);
    }
    if (clock) {
        // The double arrow over the first two columns marks one clock period; at y = 4 its heads,
        // 3 pixels high, stay inside the button.
        int32_t top = 4;
        line(figure, x(0), top, x(2), top);
        line(figure, x(0), top, x(0) + 5, top - 3);
        line(figure, x(0), top, x(0) + 5, top + 3);
        line(figure, x(2), top, x(2) - 5, top - 3);
        line(figure, x(2), top, x(2) - 5, top + 3);
    }
}
