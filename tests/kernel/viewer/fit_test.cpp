/*
 * Runs the viewer's range and statistics functions on traces with known data. The tests fill
 * sample streams, call one function for a window kind and read the results where it leaves them:
 * in the graph, the trace or the shared result lists. Graph and trace arguments narrow a call,
 * with -1 and null for no restriction, and the interval ends are pointers so that either may be
 * missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/viewer/fit.h"
#include "viewer_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A trace with an output item, so that fits and statistics read it.
ViewerTrace *fitted(ViewerFixture &ioFixture, int16_t inGraph, T_OutputItem &inItem) {
    ViewerTrace *trace = ioFixture.trace(TRACE_ANALOG, inGraph);
    trace->mOutput = &inItem;
    return trace;
}

// One data set and the graph range expected after the fit, margin included.
struct FitCase {
    const char *mWhat;
    std::vector<std::pair<double, double>> mSamples;
    double mMin;
    double mMax;
};

// Data from 0 to 10 gain a tenth of their width at both ends: -1 to 11. A flat line has no width
// to take a tenth of, so it gets 0.1 each way. Reading ends at a NaN, which keeps the 100 after it
// out of the range, and a graph without data falls back to -1 to 1.
TEST(FitGraphs, WidensTheDataRangeByATenthOrAFlatRangeByPointOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FitCase cases[] = {
        {"constant 5", {{0, 5}, {1, 5}, {2, 5}}, 4.9, 5.1},
        {"0 to 10", {{0, 0}, {1, 10}, {2, 3}}, -1.0, 11.0},
        {"RC step", {{0, 0}, {5e-3, 0.99326}}, -0.099326, 1.092586},
        {"stops at NaN", {{0, 0}, {1, 1}, {2, nan}, {3, 100}}, -0.1, 1.1},
        {"no samples", {}, -1.0, 1.0},
    };
    for (const FitCase &c : cases) {
        ViewerFixture fixture(5);
        T_OutputItem item = {};
        fixture.graph(1, 0, 100, 0, 1);
        ViewerTrace *trace = fitted(fixture, 0, item);
        for (const auto &[x, y] : c.mSamples)
            ViewerFixture::sample(trace, x, y);
        viewer_FitGraphs(5, -1, nullptr, nullptr, nullptr);
        EXPECT_NEAR(viewer_GetGraph(5, 0)->mYMin, c.mMin, 1e-9) << c.mWhat;
        EXPECT_NEAR(viewer_GetGraph(5, 0)->mYMax, c.mMax, 1e-9) << c.mWhat;
    }
}

// 6 and 2 given in that order select the samples 2 to 6; the graph takes 1.6 to 6.4 while the
// trace keeps the bare 2 and 6. Graph 1 still has its 7 because the call named graph 0.
TEST(FitGraphs, TakesTheIntervalInEitherOrderAndLeavesOtherGraphsAlone) {
    ViewerFixture fixture(5);
    T_OutputItem item = {};
    fixture.graph(1, 0, 100, 0, 1);
    fixture.graph(1, 100, 200, 7, 8);
    ViewerTrace *ramp = fitted(fixture, 0, item);
    ViewerTrace *other = fitted(fixture, 1, item);
    for (int i = 0; i <= 10; i++) {
        ViewerFixture::sample(ramp, i, static_cast<double>(i));
        ViewerFixture::sample(other, i, -static_cast<double>(i));
    }
    double from = 6.0;
    double to = 2.0;
    viewer_FitGraphs(5, 0, nullptr, &from, &to);
    EXPECT_NEAR(viewer_GetGraph(5, 0)->mYMin, 2.0 - 0.4, 1e-12);
    EXPECT_NEAR(viewer_GetGraph(5, 0)->mYMax, 6.0 + 0.4, 1e-12);
    EXPECT_EQ(ramp->mYMin, 2.0);
    EXPECT_EQ(ramp->mYMax, 6.0);
    EXPECT_EQ(viewer_GetGraph(5, 1)->mYMin, 7.0);
    // One end only: from 8 on, -10 ... -8.
    double eight = 8.0;
    viewer_FitGraphs(5, -1, nullptr, &eight, nullptr);
    EXPECT_NEAR(viewer_GetGraph(5, 1)->mYMin, -10.0 - 0.2, 1e-12);
    EXPECT_NEAR(viewer_GetGraph(5, 1)->mYMax, -8.0 + 0.2, 1e-12);
    // A hidden trace leaves its graph without data.
    other->mFlags |= TRACE_HIDDEN;
    viewer_FitGraphs(5, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(viewer_GetGraph(5, 1)->mYMin, -1.0);
    EXPECT_EQ(viewer_GetGraph(5, 1)->mYMax, 1.0);
}

// The flag decides, not the saved numbers: the second graph has no flag and keeps -3 to 3.
TEST(RestoreSavedRange, BringsBackTheDirectivesRangeOnlyWhereOneWasGiven) {
    ViewerFixture fixture(5);
    ViewerGraph *given = fixture.graph(1, 0, 100, -3, 3);
    given->mSavedYMin = 0.0;
    given->mSavedYMax = 1.0;
    given->mFlags |= GRAPH_SAVED_RANGE;
    ViewerGraph *plain = fixture.graph(1, 100, 200, -3, 3);
    viewer_RestoreSavedRange(5, -1);
    EXPECT_EQ(viewer_GetGraph(5, 0)->mYMin, 0.0);
    EXPECT_EQ(viewer_GetGraph(5, 0)->mYMax, 1.0);
    EXPECT_EQ(plain->mYMin, -3.0);
    EXPECT_EQ(plain->mYMax, 3.0);
}

// In the streams the x values sit between values of different sizes, so the reader must step over
// exactly what each form stores: two integers for logic, a length and its characters for text. One
// wrong step would take value bytes for an x.
TEST(ComputeXRange, SkipsTheValuesOfEachFormAndStopsAtATooLongText) {
    ViewerFixture fixture(10);
    fixture.graph(0, 0, 20, -1, 3);
    ViewerTrace *logic = fixture.trace(TRACE_LOGIC, 0);
    int32_t pair[2] = {0, 7};
    ViewerFixture::sample(logic, 2.0, pair);
    ViewerFixture::sample(logic, 9.0, pair);
    ViewerTrace *text = fixture.trace(TRACE_VHDL_STRING, 0);
    // Writes x and the length through the fixture, then the characters without a terminator.
    auto textSample = [&](double inX, int32_t inLength) {
        ViewerFixture::sample(text, inX, inLength);
        std::string value(static_cast<size_t>(std::max(inLength, 0)), 'a');
        stream_Write(value.data(), 1, value.size(), &text->mSamples);
    };
    textSample(-4.0, 3);
    textSample(1.0, 2000); // ends the trace: the next x is never read
    textSample(50.0, 1);
    viewer_ComputeXRange(10, -1, nullptr);
    EXPECT_EQ(gResultLists.mXStart[10], -4.0);
    EXPECT_EQ(gResultLists.mXEnd[10], 9.0);
    // Naming a trace leaves the -4 of the text trace out; with both hidden the range falls back to
    // 0 to 1.
    viewer_ComputeXRange(10, -1, logic);
    EXPECT_EQ(gResultLists.mXStart[10], 2.0);
    logic->mFlags |= TRACE_HIDDEN;
    text->mFlags |= TRACE_HIDDEN;
    viewer_ComputeXRange(10, -1, nullptr);
    EXPECT_EQ(gResultLists.mXStart[10], 0.0);
    EXPECT_EQ(gResultLists.mXEnd[10], 1.0);
}

// A thousand steps put the crests on exact samples, 250 and 750. The average and area cancel over
// the full period, and the rms is the root of one half.
TEST(TraceStatistics, OneSinePeriodHasNoAverageOrAreaAndItsRms) {
    ViewerFixture fixture(5);
    T_OutputItem item = {};
    fixture.graph(1, 0, 100, -1, 1);
    ViewerTrace *sine = fitted(fixture, 0, item);
    const int steps = 1000;
    for (int i = 0; i <= steps; i++) {
        double t = 1e-6 * i / steps;
        ViewerFixture::sample(sine, t, std::sin(2.0 * kPi * 1e6 * t));
    }
    viewer_ComputeTraceStatistics(5, -1, nullptr, nullptr, nullptr);
    EXPECT_NEAR(sine->mAverage, 0.0, 1e-9);
    EXPECT_NEAR(sine->mArea, 0.0, 1e-15);
    EXPECT_NEAR(sine->mRms, std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(sine->mXAtMax, 0.25e-6, 1e-12);
    EXPECT_NEAR(sine->mXAtMin, 0.75e-6, 1e-12);
    EXPECT_NEAR(sine->mMax, 1.0, 1e-9);
    // Over the first half period in reverse order: the area of the hump, 2 / omega.
    double from = 0.5e-6;
    double to = 0.0;
    // The area 2 / omega divided by the half period of 0.5 us gives the average 2 / pi.
    viewer_ComputeTraceStatistics(5, 0, sine, &from, &to);
    EXPECT_NEAR(sine->mArea, 2.0 / (2.0 * kPi * 1e6), 1e-10);
    EXPECT_NEAR(sine->mMin, 0.0, 1e-12);
    EXPECT_NEAR(sine->mAverage, 2.0 / kPi, 1e-5);
}

// One sample spans no interval, so average and rms are 0 while the minimum still has its x.
TEST(TraceStatistics, OneSampleAndSmallSignalTracesAndArrays) {
    ViewerFixture fixture(4);
    T_OutputItem item = {};
    fixture.graph(1, 0, 100, -1, 1);
    ViewerTrace *single = fitted(fixture, 0, item);
    ViewerFixture::sample(single, 3.0, 2.0);
    viewer_ComputeTraceStatistics(4, -1, single, nullptr, nullptr);
    EXPECT_EQ(single->mAverage, 0.0);
    EXPECT_EQ(single->mRms, 0.0);
    EXPECT_EQ(single->mXAtMin, 3.0);
    // Over frequency the rms is the root of the integral itself: 2 over [0, 1] gives 2.
    ViewerTrace *flat = fitted(fixture, 0, item);
    flat->mKind = 4;
    ViewerFixture::analog(flat, {{0.0, 2.0}, {1.0, 2.0}});
    viewer_ComputeTraceStatistics(4, -1, flat, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(flat->mRms, 2.0);
    EXPECT_DOUBLE_EQ(flat->mAverage, 2.0);
    // Arrays run backwards count their steps by length for the rms, by sign for the area.
    const double xs[] = {1.0, 0.0};
    const double ys[] = {3.0, 3.0};
    single->mKind = 5;
    // From x = 1 to 0 the step is -1: the area is -3, and divided by the same -1 it gives the
    // average 3. The rms takes the length 1 and becomes the root of 9.
    viewer_ComputeArrayStatistics(xs, ys, 2, single, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(single->mArea, -3.0);
    EXPECT_DOUBLE_EQ(single->mAverage, 3.0);
    EXPECT_DOUBLE_EQ(single->mRms, std::sqrt(9.0));
    // Without an output item the trace is passed over and its 42 stays.
    ViewerTrace *bare = fixture.trace(TRACE_ANALOG, 0);
    bare->mArea = 42.0;
    viewer_ComputeArrayStatistics(xs, ys, 2, bare, nullptr, nullptr);
    EXPECT_EQ(bare->mArea, 42.0);
}

} // namespace
