/*
 * Feeds small sample streams to the trace drawing code and compares the exact canvas calls that
 * come back. The number helpers are tested on their own: coordinate clamping, the bounded
 * exponential, bus text and the small-signal component. The drawing tests share one path: set a
 * view and a graph, append samples, rewind the stream, draw the trace and read the recorded calls.
 * Writing leaves a stream at its end, hence the rewind. Expected numbers are pixels, with rows
 * growing downwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/z3av.h"
#include "viewer_fixture.h"

namespace {

// The lower limit is -2147483647, one short of the 32-bit minimum, so its negation still fits.
// Infinity runs into the limit as 1e12 does, and NaN becomes 0.
TEST(ViewerClamp, RoundsHalfAwayFromZeroWithinThe32BitRange) {
    struct Case {
        double mValue;
        int32_t mPixel;
    } const cases[] = {{1e12, 2147483647}, {-1e12, -2147483647},
                       {-0.4, 0},          {0.5, 1},
                       {-0.5, -1},         {12.49, 12},
                       {-12.5, -13},       {std::numeric_limits<double>::infinity(), 2147483647},
                       {std::nan(""), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(viewer_ClampCoordinate(c.mValue), c.mPixel) << c.mValue;
}

// At -600 the result has stopped at exp(-500), while above 500 it keeps growing, far slower than
// exp: 501 gives twice exp(500).
TEST(ClampedExp, FollowsExpInsideAndStaysFiniteAndOrderedOutside) {
    EXPECT_DOUBLE_EQ(math_ClampedExp(1.0), std::exp(1.0));
    EXPECT_DOUBLE_EQ(math_ClampedExp(-600.0), std::exp(-500.0));
    EXPECT_DOUBLE_EQ(math_ClampedExp(501.0), std::exp(500.0) * 2.0);
    EXPECT_LT(math_ClampedExp(500.0), math_ClampedExp(500.5));
    EXPECT_TRUE(std::isfinite(math_ClampedExp(700.0)));
}

// Hex takes four bits a digit and octal three: 1X0101 splits into 1X and 0101 and reads X5.
// Decimal has no groups, so one unknown bit replaces the whole number. With both unknowns present
// the two differ: the hex group 0Z1X shows Z, the decimal value Z1X1 shows X.
TEST(BusRadix, GroupsFromTheRightAndShowsUnknownMembers) {
    struct Case {
        int16_t mRadix;
        const char *mBits;
        const char *mText;
    } const cases[] = {
        {RADIX_HEX, "1X0101", "X5"},   {RADIX_DEC, "1X0101", "X"},      {RADIX_OCT, "010101", "25"},
        {RADIX_HEX, "11111111", "FF"}, {RADIX_HEX, "Z0001", "Z1"},      {RADIX_HEX, "10Z1X", "1Z"},
        {RADIX_DEC, "0Z11", "Z"},      {RADIX_DEC, "Z1X1", "X"},        {RADIX_DEC, "101010", "42"},
        {RADIX_OCT, "1111", "17"},     {RADIX_BIN, "1X0101", "1X0101"}, {RADIX_HEX, "", ""},
    };
    for (const Case &c : cases) {
        char text[64];
        snprintf(text, sizeof text, "%s", c.mBits);
        trace_FormatBusText(c.mRadix, text);
        EXPECT_STREQ(text, c.mText) << c.mRadix << " " << c.mBits;
    }
}

// 257 bits are 64 full hex digits and one bit left over at the front. The string object keeps its
// length of 257 after the conversion, so the result is read as a C string up to the new
// terminator.
TEST(BusRadix, WideBusesConvertInPlace) {
    std::string bits(257, '1');
    std::string text = bits;
    trace_FormatBusText(RADIX_HEX, text.data());
    EXPECT_STREQ(text.c_str(), ("1" + std::string(64, 'F')).c_str());
    text = bits;
    trace_FormatBusText(RADIX_DEC, text.data());
    EXPECT_EQ(strlen(text.c_str()), 78U); // 2^257 - 1 has 78 digits
}

// The analog form on a view of x 0..10 over columns 100..600 and a graph of 0..10 over rows
// 150..50: column 100 + 50 x, row 150 - 10 y.
class AnalogDrawing : public testing::Test {
protected:
    // Each call draws in a fixture of its own, so no sample or recorded call carries over to the
    // next case.
    std::vector<std::string> draw(int32_t inKind,
                                  std::initializer_list<std::pair<double, double>> inSamples,
                                  int32_t inFlags = 0) {
        ViewerFixture fixture(inKind);
        fixture.view(0.0, 10.0, 100, 600);
        fixture.graph(1, 50, 150, 0.0, 10.0);
        ViewerTrace *trace = fixture.trace(TRACE_ANALOG, 0);
        trace->mFlags = inFlags;
        ViewerFixture::analog(trace, inSamples);
        stream_Rewind(&trace->mSamples);
        EXPECT_EQ(viewer_DrawTrace(&fixture.mContext, trace, nullptr, 0), 0);
        return fixture.lines();
    }
};

// A segment is cut where it meets the range: from (0,5) to (2,15) the value 10 is reached at x =
// 1, which is column 150, row 50. A step back in x starts a new polyline. The first sample past
// the view's end is still joined, so x = 12 gives column 700 and the line leaves the area at its
// true slope; 14 after it is dropped.
TEST_F(AnalogDrawing, ClipsAtTheGraphsRangeAndTheViewsEnds) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char *mWhat;
        int32_t mKind;
        std::initializer_list<std::pair<double, double>> mSamples;
        Lines mLines;
    } const cases[] = {
        {"inside to above ends on the top row at the crossing",
         5,
         {{0, 5}, {2, 15}},
         {"line ff0000 100,100 150,50"}},
        {"below to inside starts on the bottom row",
         5,
         {{0, -5}, {2, 5}},
         {"line ff0000 150,150 200,100"}},
        {"all above draws nothing", 5, {{0, 11}, {1, 12}, {2, 13}}, {}},
        {"a restarting sweep draws separate polylines",
         5,
         {{0, 1}, {5, 2}, {0, 3}, {5, 4}},
         {"line ff0000 100,140 350,130", "line ff0000 100,120 350,110"}},
        {"a NaN sample is skipped",
         5,
         {{0, 1}, {1, std::nan("")}, {2, 3}},
         {"line ff0000 100,140 200,120"}},
        {"points on the same pixel are one",
         5,
         {{0, 1}, {0.001, 1.01}, {2, 3}},
         {"line ff0000 100,140 200,120"}},
        {"an FFT stops beyond the view",
         8,
         {{5, 1}, {12, 2}, {14, 3}, {3, 4}, {4, 5}},
         {"line ff0000 350,140 700,130"}},
        {"other kinds go on with the next sweep",
         5,
         {{5, 1}, {12, 2}, {14, 3}, {3, 4}, {4, 5}},
         {"line ff0000 350,140 700,130", "line ff0000 250,110 300,100"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(draw(c.mKind, c.mSamples), c.mLines) << c.mWhat;
}

// The square is two pixels wide and centred on the second point at 200,120.
TEST_F(AnalogDrawing, MarkedPointsGetSquares) {
    std::vector<std::string> lines = draw(5, {{0, 1}, {2, 3}}, TRACE_MARKED_POINTS);
    std::vector<std::string> expected = {
        "line ff0000 100,140 200,120", "line ff0000 199,119 201,119", "line ff0000 201,119 201,121",
        "line ff0000 201,121 199,121", "line ff0000 199,121 199,119"};
    EXPECT_EQ(lines, expected);
}

// A level is drawn when the next sample tells where it ends, together with the edge there, both in
// the colour of the level being left. X and Z share the middle row, so their edge has no height,
// and the last value draws nothing.
TEST(LogicDrawing, DrawsLevelsInTheColourOfTheValueLeft) {
    ViewerFixture fixture(5);
    fixture.view(0.0, 10.0, 100, 600);
    fixture.graph(0, 200, 220, -1.0, 3.0); // low row 218, middle 210, high 202
    ViewerTrace *trace = fixture.trace(TRACE_VHDL_LOGIC, 0);
    const int32_t codes[] = {Z3AV_LOGIC_0, Z3AV_LOGIC_1, Z3AV_LOGIC_X, Z3AV_LOGIC_Z};
    for (int i = 0; i < 4; i++)
        ViewerFixture::sample(trace, 2.0 * i, codes[i]);
    stream_Rewind(&trace->mSamples);
    EXPECT_EQ(viewer_DrawTrace(&fixture.mContext, trace, nullptr, 0), 0);
    std::vector<std::string> expected = {
        "line ff0000 100,218 200,218", "line ff0000 200,218 200,202",
        "line ff0000 200,202 300,202", "line ff0000 300,202 300,210",
        "line 0000ff 300,210 400,210", "line 0000ff 400,210 400,210"};
    EXPECT_EQ(fixture.lines(), expected);
}

// A box is finished when the value changes: the first runs from column 100 to 300 and is blue,
// having an unknown bit. The equal samples at 4 and 8 form one value that no change closes, so it
// shows just its upper and lower line up to column 500, without text.
TEST(BusDrawing, WritesEachValueInItsRadixInItsBox) {
    ViewerFixture fixture(5);
    fixture.view(0.0, 10.0, 100, 600);
    fixture.graph(0, 200, 220, -1.0, 3.0);
    ViewerTrace *trace = fixture.trace(TRACE_BUS, 0);
    trace->mBusWidth = 6;
    trace->mRadix = RADIX_HEX;
    ViewerFixture::bus(trace, 0.0, "1X0101");
    ViewerFixture::bus(trace, 4.0, "000001");
    ViewerFixture::bus(trace, 8.0, "000001");
    stream_Rewind(&trace->mSamples);
    EXPECT_EQ(viewer_DrawTrace(&fixture.mContext, trace, nullptr, 0), 0);
    std::vector<std::string> rects = {"rect 0000ff 100,200 300,220 fill none"};
    EXPECT_EQ(fixture.mLayer.callsOf("rect"), rects);
    std::vector<std::string> texts = {"text 0000ff 102,218 X5"};
    EXPECT_EQ(fixture.texts(), texts);
    std::vector<std::string> lines = {"line ff0000 300,200 500,200", "line ff0000 300,220 500,220"};
    EXPECT_EQ(fixture.lines(), lines);
    // The last text is kept as raw bits, before the radix is applied.
    EXPECT_STREQ(trace->mLastText, "000001");
}

// The trace remembers the previous phase, so the order of the calls counts. After 179 degrees,
// -179 continues as 181; a first sample starts afresh.
TEST(SmallSignalComponent, UnwrapsThePhaseAcrossTheNegativeRealAxis) {
    ViewerFixture fixture(4);
    ViewerTrace *trace = fixture.trace(TRACE_ANALOG, -1);
    trace->mComponent = TRACE_PHASE;
    auto at = [&](double inDegrees, int16_t inFirst) {
        double radians = inDegrees / 180.0 * M_PI;
        return trace_SmallSignalComponent(trace, cos(radians), sin(radians), inFirst, 1e3);
    };
    EXPECT_NEAR(at(179.0, 1), 179.0, 1e-9);
    EXPECT_NEAR(at(-179.0, 0), 181.0, 1e-9);
    EXPECT_NEAR(at(-179.0, 1), -179.0, 1e-9);
    EXPECT_NEAR(at(179.0, 0), -181.0, 1e-9);
    trace->mComponent = TRACE_DECIBELS;
    EXPECT_NEAR(trace_SmallSignalComponent(trace, 0.1, 0.0, 0, 1e3), -20.0, 1e-9);
    // Zero has no logarithm and is held at -300 dB.
    EXPECT_NEAR(trace_SmallSignalComponent(trace, 0.0, 0.0, 0, 1e3), -300.0, 1e-9);
    trace->mComponent = TRACE_MAGNITUDE;
    EXPECT_DOUBLE_EQ(trace_SmallSignalComponent(trace, 3.0, -4.0, 0, 1e3), 5.0);
}

// 0 to 100 Hz in 10 linear steps make 10 Hz a step. A fall of 36 degrees is a tenth of a turn, and
// 0.1 / 10 Hz gives 0.01 s. The first sample has no predecessor and gives 0.
TEST(SmallSignalComponent, GroupDelayIsThePhaseSlopeOverTheSweepStep) {
    ViewerFixture fixture(4);
    ViewerTrace *trace = fixture.trace(TRACE_ANALOG, -1);
    trace->mComponent = TRACE_GROUP_DELAY;
    T_AcSettings saved = gCircuit.mAc;
    gCircuit.mAc.mFstart = 0.0;
    gCircuit.mAc.mFstop = 100.0;
    gCircuit.mAc.mPoints = 10.0;
    gResultLists.mLogX[4] = 0;
    double radians = -36.0 / 180.0 * M_PI;
    EXPECT_EQ(trace_SmallSignalComponent(trace, 1.0, 0.0, 1, 10.0), 0.0);
    EXPECT_NEAR(trace_SmallSignalComponent(trace, cos(radians), sin(radians), 0, 20.0), 0.01,
                1e-12);
    gCircuit.mAc = saved;
}

TEST(MarkerSymbols, AppearOnlyWhenTheGraphShowsMoreThanOneTrace) {
    for (int traces = 1; traces <= 2; traces++) {
        ViewerFixture fixture(5);
        fixture.view(0.0, 10.0, 100, 590);
        fixture.graph(1, 50, 150, 0.0, 10.0);
        fixture.mContext.mShowMarkers = 1;
        ViewerTrace *trace = nullptr;
        for (int i = 0; i < traces; i++)
            trace = fixture.trace(TRACE_ANALOG, 0, static_cast<int16_t>(i + 1));
        for (int k = 0; k <= 100; k++)
            ViewerFixture::analog(trace, {{k / 10.0, 5.0}});
        stream_Rewind(&trace->mSamples);
        viewer_DrawTrace(&fixture.mContext, trace, nullptr, 0);
        // Trace 2 shows "x" at the first sample from column 100 + 3 * 10 on, then every 70
        // columns, half a character to the left.
        std::vector<std::string> symbols;
        // Samples are 4.9 columns apart. The thresholds lie at 130, 200, 270 and so on, whatever
        // column the last symbol took: column 134 is the first sample past 130 and 203 the first
        // past 200, and the text starts three columns before them.
        if (traces == 2)
            symbols = {"text 00ff00 131,102 x", "text 00ff00 200,102 x", "text 00ff00 269,102 x",
                       "text 00ff00 337,102 x", "text 00ff00 411,102 x", "text 00ff00 479,102 x",
                       "text 00ff00 548,102 x"};
        EXPECT_EQ(fixture.texts(), symbols) << traces;
    }
}

// Column 150 gets three samples: 2, then the higher 5, which draws a second stem over the first,
// then 3, which adds nothing. x = -1 lies before the view and is passed over, but x = 11 ends the
// drawing, so the sample at 3 after it is missing.
TEST(StemDrawing, DrawsTheHighestSampleOfAColumnDownToTheBottom) {
    ViewerFixture fixture(5);
    fixture.view(0.0, 10.0, 100, 600);
    fixture.graph(1, 50, 150, 0.0, 10.0);
    ViewerTrace *trace = fixture.trace(TRACE_ANALOG, 0);
    trace->mFlags = TRACE_STEMS;
    ViewerFixture::analog(trace,
                          {{-1, 9}, {1, 2}, {1.001, 5}, {1.002, 3}, {2, 4}, {11, 1}, {3, 1}});
    stream_Rewind(&trace->mSamples);
    viewer_DrawTrace(&fixture.mContext, trace, nullptr, 0);
    std::vector<std::string> expected = {"line ff0000 150,130 150,150",
                                         "line ff0000 150,100 150,150",
                                         "line ff0000 200,110 200,150"};
    EXPECT_EQ(fixture.lines(), expected);
}

// The separators at 300 and 305 are drawn as the values change, the upper and lower line last. The
// value 3 has no cell yet but is kept as the last text.
TEST(HdlValueDrawing, WritesEachValueInItsCell) {
    ViewerFixture fixture(5);
    fixture.view(0.0, 10.0, 100, 600);
    fixture.graph(0, 200, 220, -1.0, 3.0);
    ViewerTrace *trace = fixture.trace(TRACE_VHDL_INTEGER, 0);
    ViewerFixture::sample(trace, 0.0, int32_t{7});
    ViewerFixture::sample(trace, 4.0, int32_t{-12});
    ViewerFixture::sample(trace, 4.1, int32_t{3});
    stream_Rewind(&trace->mSamples);
    viewer_DrawTrace(&fixture.mContext, trace, nullptr, 0);
    // "-12" does not fit in its 5-pixel cell.
    std::vector<std::string> texts = {"text ff0000 102,218 7"};
    EXPECT_EQ(fixture.texts(), texts);
    std::vector<std::string> lines = {"line ff0000 300,200 300,220", "line ff0000 305,200 305,220",
                                      "line ff0000 100,200 305,200", "line ff0000 100,220 305,220"};
    EXPECT_EQ(fixture.lines(), lines);
    EXPECT_STREQ(trace->mLastText, "3");
}

} // namespace
