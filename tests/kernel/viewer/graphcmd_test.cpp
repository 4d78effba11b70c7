/*
 * Drives the viewer's graph commands as a user does and checks what they leave behind: visible
 * ranges, selection flags, prompts, header texts and the lists of graphs and traces. Commands are
 * plain numbers, run at once or armed in the window's context and completed by a press. The
 * GraphWindow and RunInformation fixtures supply a document window with samples, while other tests
 * build their own context and call the helpers directly. Expected pixels and values follow from
 * the scales in the context and its graphs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "kernel/core/editors.h"
#include "kernel/core/loaded_circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/sweep.h"
#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/shell/viewerdialogs.h"
#include "kernel/viewer/cursor.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/eyejump.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/graphcmd.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/rundisplay.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "support/scratch.h"
#include "support/session.h"
#include "viewer_fixture.h"

namespace {

// A transient window as the RC step shows it: V(OUT) = 1 - exp(-t / 1 ms) over 0 to 5 ms in
// one analog graph whose directive gave 0 to 1, on a window that draws into the recording
// layer.
class GraphWindow : public testing::Test {
protected:
    // Batch mode is shared by the program, so it is saved here and put back in TearDown. The
    // samples lie 10 us apart, which is also the width of one pixel at 500 columns for 5 ms, and
    // the last one is 0.99326. The window gets the address of the fixture's context, so tests may
    // read and change that context directly.
    void SetUp() override {
        mBatch = gBatchMode;
        gBatchMode = 0;
        gResultLists.mXStart[5] = 0.0;
        gResultLists.mXEnd[5] = 5e-3;
        gResultLists.mLogX[5] = 0;
        mFixture.view(0.0, 5e-3, 100, 600);
        mGraph = mFixture.graph(1, 40, 240, 0.0, 1.0);
        mGraph->mSavedYMin = 0.0;
        mGraph->mSavedYMax = 1.0;
        mGraph->mFlags |= GRAPH_SAVED_RANGE;
        // Deleted traces give back their use of the item, which stays.
        mItem.mUseCount = 100;
        mTrace = mFixture.trace(TRACE_ANALOG, 0);
        mTrace->mOutput = &mItem;
        for (int i = 0; i <= 500; i++) {
            double t = 1e-5 * i;
            ViewerFixture::sample(mTrace, t, 1.0 - std::exp(-t / 1e-3));
        }
        T_DocumentEvents events = {};
        mWindow = platform_CreateDocument("Transient", {0, 0, 650, 510},
                                          kScrollBarHorizontal | kScrollBarVertical, events,
                                          &mFixture.mContext);
        mFixture.mContext.mCommand = kCommandSelect;
        mFixture.mContext.mJumpForwards = 1;
    }
    void TearDown() override {
        platform_DestroyDocument(mWindow);
        gBatchMode = mBatch;
    }
    void run(int16_t inCommand) { viewer_RunGraphCommand(mWindow, inCommand); }
    // A press with the mouse released where it is.
    void press(int16_t inCommand, T_Point inAt, T_Point inRelease, int32_t inFlags = 0) {
        mFixture.mContext.mCommand = inCommand;
        // A drag ends where the layer says the mouse is, so the release point must be in place
        // before the command starts.
        mFixture.mLayer.mMouseX = inRelease.mX;
        mFixture.mLayer.mMouseY = inRelease.mY;
        viewer_GraphCommand(mWindow, &inAt, inFlags);
    }
    // The conversions use the scales of the moment: after a zoom or a new layout the same value
    // has another pixel, so a test must compute it again.
    int32_t column(double inX) const {
        return static_cast<int32_t>(
            std::lround(mFixture.mContext.mXOffset + mFixture.mContext.mXScale * inX));
    }
    int32_t row(double inY) const {
        return static_cast<int32_t>(std::lround(mGraph->mYOffset + mGraph->mYScale * inY));
    }

    ViewerFixture mFixture{5};
    T_OutputItem mItem = {};
    ViewerGraph *mGraph = nullptr;
    ViewerTrace *mTrace = nullptr;
    void *mWindow = nullptr;
    int16_t mBatch = 0;
};

// The vertical fit adds a tenth of 0.99326 on both sides, giving -0.0993 to 1.0926. Command 332
// goes back to the saved 0 to 1, and 325 opens x to the full 0 to 5 ms.
TEST_F(GraphWindow, FitsComeBackToThePatternsRange) {
    run(326);
    EXPECT_NEAR(mGraph->mYMin, -0.0993, 1e-4);
    EXPECT_NEAR(mGraph->mYMax, 1.0926, 1e-4);
    EXPECT_EQ(mFixture.mContext.mCommand, kCommandSelect);
    EXPECT_EQ(mFixture.mLayer.mPrompt, "Select a command...");
    run(332);
    EXPECT_EQ(mGraph->mYMin, 0.0);
    EXPECT_EQ(mGraph->mYMax, 1.0);
    // Without a directive's range the graph is fitted as the vertical fit does.
    mGraph->mFlags &= ~GRAPH_SAVED_RANGE;
    run(332);
    EXPECT_NEAR(mGraph->mYMax, 1.0926, 1e-4);
    mFixture.mContext.mXFrom = 1e-3;
    mFixture.mContext.mXTo = 2e-3;
    run(325);
    EXPECT_EQ(mFixture.mContext.mXFrom, 0.0);
    EXPECT_EQ(mFixture.mContext.mXTo, 5e-3);
}

TEST_F(GraphWindow, ZoomsOnDragsAndClicksAndZoomsOut) {
    // The window lays its band out first.
    run(331);
    int32_t y = row(0.5);
    press(540, {column(1e-3), y}, {column(2e-3), y + 7});
    EXPECT_NEAR(mFixture.mContext.mXFrom, 1e-3, 1e-5);
    EXPECT_NEAR(mFixture.mContext.mXTo, 2e-3, 1e-5);
    EXPECT_EQ(mFixture.mContext.mCommand, 540) << "an armed zoom stays armed";
    // Five times 1 ms around 1.5 ms would be -1 to 4 ms; the start of the run cuts it at 0.
    run(324);
    EXPECT_NEAR(mFixture.mContext.mXFrom, 0.0, 1e-12);
    // Whole pixels of 10 us each.
    EXPECT_NEAR(mFixture.mContext.mXTo, 4e-3, 5e-5);
    // A plain click zooms on a sixth of the width and of the band around it.
    run(331);
    y = row(0.5);
    int32_t x = column(2.5e-3);
    // The expected ends count from x = 0 and from a height of 1, which holds because 331 has just
    // brought the full ranges back.
    double scale = (mFixture.mContext.mXTo - mFixture.mContext.mXFrom) /
                   (mFixture.mContext.mAreaRight - mFixture.mContext.mAreaLeft);
    double left = mFixture.mContext.mAreaLeft;
    double valuePerRow = 1.0 / (mGraph->mBottom - mGraph->mTop);
    press(321, {x, y}, {x, y});
    // A sixth goes to either side of the click, so the new view covers a third of the window's
    // width.
    int32_t w = (mFixture.mContext.mClient.mRight - mFixture.mContext.mClient.mLeft) / 6;
    int32_t h = (mGraph->mBottom - mGraph->mTop) / 6;
    EXPECT_NEAR(mFixture.mContext.mXFrom, (x - w - left) * scale, 1e-9);
    EXPECT_NEAR(mFixture.mContext.mXTo, (x + w - left) * scale, 1e-9);
    EXPECT_NEAR(mGraph->mYMax, 0.5 + h * valuePerRow, 0.01);
    EXPECT_NEAR(mGraph->mYMin, 0.5 - h * valuePerRow, 0.01);
    // A release outside the working region zooms nothing.
    double from = mFixture.mContext.mXFrom;
    press(321, {x, y}, {x + 50, 5000});
    EXPECT_EQ(mFixture.mContext.mXFrom, from);
}

// 4 to 6 is 2 wide around 5 and grows to 0 to 10, or to 3 to 7 where the full range ends sooner.
// On the logarithmic axis one decade is added on either side: 1e3 to 1e4 becomes 100 to 1e5. A
// full range whose end lies before its start does not limit, so 1 to 2 becomes -1 to 4.
TEST(ZoomOut, FiveTimesTheWidthWithinTheFullRange) {
    struct Case {
        double mFrom, mTo, mStart, mEnd;
        int16_t mLog;
        double mWantFrom, mWantTo;
    };
    const Case cases[] = {
        {4, 6, 0, 100, 0, 0, 10},         {4, 6, 3, 7, 0, 3, 7},
        {1e3, 1e4, 10, 1e9, 1, 100, 1e5}, {1e-3, 2e-3, 0, 5e-3, 0, 0, 4e-3},
        {1, 2, 100, 0, 0, -1, 4},
    };
    for (const Case &c : cases) {
        double from = c.mFrom;
        double to = c.mTo;
        viewer_ZoomOutRange(c.mStart, c.mEnd, c.mLog, &from, &to);
        EXPECT_NEAR(from, c.mWantFrom, 1e-9 * std::fabs(c.mWantTo)) << c.mFrom;
        EXPECT_NEAR(to, c.mWantTo, 1e-9 * std::fabs(c.mWantTo)) << c.mFrom;
    }
}

// Column 20 lies left of the plot area. Marks are made by inverting pixels, so taking one away is
// a second invert: one call for the graph, then two more when the mark moves from the graph to the
// label. Deleting the selected graph takes V(IN) with it and leaves the first trace alone in the
// list.
TEST_F(GraphWindow, ClickInTheLabelColumnSelectsAndDeleteRemoves) {
    ViewerGraph *second = mFixture.graph(1, 240, 440, -1.0, 1.0);
    ViewerTrace *input = mFixture.trace(TRACE_ANALOG, 1, 1, "V(IN)");
    input->mOutput = &mItem;
    // Below the one label: the graph.
    press(kCommandSelect, {20, 300}, {20, 300});
    EXPECT_NE(second->mFlags & GRAPH_SELECTED, 0);
    EXPECT_EQ(mFixture.mLayer.callsOf("invert").size(), 1u);
    // On the label: the trace alone, the graph's mark inverted back.
    press(kCommandSelect, {20, 245}, {20, 245});
    EXPECT_EQ(viewer_GetGraph(5, 1)->mFlags & GRAPH_SELECTED, 0);
    EXPECT_NE(input->mFlags & TRACE_SELECTED, 0);
    EXPECT_EQ(mFixture.mLayer.callsOf("invert").size(), 3u);
    press(kCommandSelect, {20, 300}, {20, 300});
    run(260);
    EXPECT_EQ(viewer_GetGraphCount(5), 1);
    EXPECT_EQ(gResultLists.mTraces[5], mTrace);
    EXPECT_EQ(mTrace->mNext, nullptr);
}

// Shift selects one unbroken range. A click before the first selected graph runs on to the last
// one, so 1 gives 1 to 5; a click between them ends there, so 4 gives 3 and 4 and drops 5. Control
// changes the clicked graph alone, and a plain click leaves just that one selected.
TEST(SelectGraphByClick, ShiftExtendsTheRangeAndControlToggles) {
    struct Case {
        int16_t mClicked;
        int32_t mFlags;
        const char *mWant; // selected graphs after the click, with 3 and 5 selected before
    };
    const Case cases[] = {{1, kSelectShift, "12345"},
                          {4, kSelectShift, "34"},
                          {3, kSelectControl, "5"},
                          {4, kSelectControl, "345"},
                          {2, 0, "2"}};
    for (const Case &c : cases) {
        ViewerFixture fixture(5);
        fixture.view(0.0, 1.0, 100, 600);
        for (int g = 0; g < 6; g++)
            fixture.graph(1, 40 + 60 * g, 100 + 60 * g, 0.0, 1.0);
        viewer_GetGraph(5, 3)->mFlags |= GRAPH_SELECTED;
        viewer_GetGraph(5, 5)->mFlags |= GRAPH_SELECTED;
        viewer_SelectGraphByClick(&fixture.mContext, c.mClicked, c.mFlags, nullptr);
        std::string selected;
        for (int g = 0; g < 6; g++)
            if (viewer_GetGraph(5, static_cast<int16_t>(g))->mFlags & GRAPH_SELECTED)
                selected += static_cast<char>('0' + g);
        EXPECT_EQ(selected, c.mWant) << c.mClicked;
    }
}

// The maximum of 7 marks the dragged graph, since positions change. Graph 2 has its middle at row
// 290: a drop at 280 puts the graph before it, a drop at 300 in its place. Traces name their graph
// by position, so the numbers of the traces it passes must move along.
TEST(DragSelection, AGraphDroppedBelowTheMiddleOfAnotherTakesItsPlace) {
    ViewerFixture fixture(5);
    fixture.view(0.0, 1.0, 100, 600);
    for (int g = 0; g < 3; g++)
        fixture.graph(1, 40 + 100 * g, 140 + 100 * g, 0.0, 1.0);
    ViewerTrace *traces[3];
    for (int16_t g = 0; g < 3; g++)
        traces[g] = fixture.trace(TRACE_ANALOG, g);
    viewer_GetGraph(5, 0)->mTop = 40;
    viewer_GetGraph(5, 0)->mYMax = 7.0;
    viewer_GetGraph(5, 0)->mFlags |= GRAPH_SELECTED;
    fixture.mLayer.mMouseX = 20;
    fixture.mLayer.mMouseY = 280; // graph 2 spans 240 to 340
    T_Point from = {20, 60};
    int16_t first = 0;
    int16_t second = 0;
    EXPECT_EQ(viewer_DragSelection(nullptr, &fixture.mContext, &from, 0, &first, &second), 1)
        << "above the middle of graph 2: position 1";
    EXPECT_EQ(viewer_GetGraph(5, 1)->mYMax, 7.0);
    EXPECT_EQ(traces[0]->mGraph, 1);
    EXPECT_EQ(traces[1]->mGraph, 0);
    // Back to the first order, with the selection set again for the second drag.
    viewer_MoveGraph(5, 1, 0);
    viewer_GetGraph(5, 0)->mFlags |= GRAPH_SELECTED;
    fixture.mLayer.mMouseY = 300;
    EXPECT_EQ(viewer_DragSelection(nullptr, &fixture.mContext, &from, 0, &first, &second), 1);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(viewer_GetGraph(5, 2)->mYMax, 7.0);
    EXPECT_EQ(traces[0]->mGraph, 2);
    EXPECT_EQ(traces[1]->mGraph, 0);
    EXPECT_EQ(traces[2]->mGraph, 1);
}

// 50 columns make one unit of x, so columns 150 and 350 are 1 and 5. 100 rows make one unit of y,
// counted up from row 240, so rows 90 and 190 are 1.5 and 0.5. The last argument is the row that
// picks the graph: 300 lies below the one there is.
TEST(PixelRanges, ConvertThroughTheScalesAndRefuseWithoutOne) {
    ViewerFixture fixture(5);
    fixture.view(0.0, 10.0, 100, 600);
    ViewerGraph *graph = fixture.graph(1, 40, 240, 0.0, 2.0);
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    int16_t found = -1;
    T_Rect rect = {150, 90, 350, 190};
    ASSERT_EQ(viewer_RectToXRange(&fixture.mContext, rect, &x1, &x2), 1);
    EXPECT_DOUBLE_EQ(x1, 1.0);
    EXPECT_DOUBLE_EQ(x2, 5.0);
    ASSERT_EQ(viewer_RectToYRange(&fixture.mContext, rect, &y1, &y2, &found, 100), 1);
    EXPECT_EQ(found, 0);
    EXPECT_DOUBLE_EQ(y1, 1.5);
    EXPECT_DOUBLE_EQ(y2, 0.5);
    EXPECT_EQ(viewer_RectToYRange(&fixture.mContext, rect, &y1, &y2, &found, 300), 0);
    // Only y; a logic graph keeps its range; single view refuses another graph.
    ASSERT_EQ(viewer_ApplyZoomRect(&fixture.mContext, rect, kZoomY, &found, 100), 1);
    EXPECT_EQ(fixture.mContext.mXTo, 10.0);
    EXPECT_DOUBLE_EQ(graph->mYMax, 1.5);
    ViewerGraph *logic = fixture.graph(0, 240, 260, -1.0, 3.0);
    ASSERT_EQ(viewer_ApplyZoomRect(&fixture.mContext, rect, kZoomBoth, &found, 250), 1);
    EXPECT_DOUBLE_EQ(fixture.mContext.mXTo, 5.0);
    EXPECT_EQ(logic->mYMax, 3.0);
    fixture.mContext.mSingleGraph = 0;
    EXPECT_EQ(viewer_ApplyZoomRect(&fixture.mContext, rect, kZoomY, &found, 250), 0);
    fixture.mContext.mSingleGraph = -1;
    // A logarithmic axis maps columns through the exponential.
    gResultLists.mLogX[5] = 1;
    // On a logarithmic axis the view is given in natural logarithms, so the right edge reads as
    // exp(ln 1e5).
    fixture.view(0.0, std::log(1e5), 100, 600);
    ASSERT_EQ(viewer_RectToXRange(&fixture.mContext, T_Rect{100, 0, 600, 0}, &x1, &x2), 1);
    EXPECT_NEAR(x2, 1e5, 1e-6);
    gResultLists.mLogX[5] = 0;
    // Columns cannot be turned back into values through a zero scale, so the conversion reports
    // failure.
    fixture.mContext.mXScale = 0.0;
    EXPECT_EQ(viewer_RectToXRange(&fixture.mContext, rect, &x1, &x2), 0);
}

// The header is tested in parts: rfind with position 0 accepts a match at the very start and
// nowhere else. The maximum is the last sample, 0.99326 at 5 ms.
TEST_F(GraphWindow, StatisticsOfTheStepOverTheVisibleRange) {
    mTrace->mFlags |= TRACE_SELECTED;
    run(373);
    std::string header = mFixture.mContext.mHeader;
    EXPECT_EQ(header.rfind("V(OUT): Min=0", 0), 0u) << header;
    EXPECT_NE(header.find("Max=993.3m (at 5m)"), std::string::npos) << header;
    EXPECT_FALSE(mFixture.mLayer.callsOf("text").empty());
}

// The readout remembers the point of the call before, so the order of the three calls matters. The
// first two share a column: no time passes and the slope is infinite. The third comes 1 ms later,
// whose reciprocal is 1 kHz.
TEST_F(GraphWindow, MeasurementReadoutGivesDistancesFromThePreviousClick) {
    T_Point first = {column(1e-3), row(0.5)};
    T_Point again = {column(1e-3), row(0.25)};
    viewer_ShowMeasurement(&mFixture.mContext, &first, nullptr, nullptr, mGraph->mYScale,
                           mGraph->mYOffset, 0, 0);
    viewer_ShowMeasurement(&mFixture.mContext, &again, nullptr, nullptr, mGraph->mYScale,
                           mGraph->mYOffset, 0, 0);
    std::string header = mFixture.mContext.mHeader;
    EXPECT_NE(header.find("dt = 0.0"), std::string::npos) << header;
    EXPECT_NE(header.find("slope = inf."), std::string::npos) << header;
    T_Point later = {column(2e-3), row(0.5)};
    viewer_ShowMeasurement(&mFixture.mContext, &later, nullptr, nullptr, mGraph->mYScale,
                           mGraph->mYOffset, 0, 0);
    header = mFixture.mContext.mHeader;
    EXPECT_EQ(header.rfind("t = 2", 0), 0u) << header;
    EXPECT_NE(header.find("frequency = 1"), std::string::npos) << header;
}

// A new run begins where x falls back from 1 to 0. Two such steps come before the level 2 that the
// box from 1.5 to 2.5 holds, so the count is 2. The larger y is passed first. No level lies
// between 8 and 9, which gives null.
TEST(FindSampleInBox, CountsTheRunsBeforeTheSampleFound) {
    ViewerFixture fixture(5);
    T_OutputItem item = {};
    fixture.graph(1, 0, 100, 0, 10);
    ViewerTrace *trace = fixture.trace(TRACE_ANALOG, 0);
    trace->mOutput = &item;
    // Three runs of the same abscissas, each a level higher.
    for (int run = 0; run < 3; run++)
        for (int i = 0; i <= 10; i++)
            ViewerFixture::sample(trace, 0.1 * i, static_cast<double>(run));
    double x = 0.0, y = 0.0;
    int32_t runs = -1;
    EXPECT_EQ(viewer_FindSampleInBox(5, -1, 0.45, 0.55, 2.5, 1.5, &x, &y, &runs), trace);
    EXPECT_EQ(runs, 2);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_EQ(viewer_FindSampleInBox(5, -1, 0.45, 0.55, 9.0, 8.0, &x, &y, &runs), nullptr);
}

// The signal rises at 1, 3 and 5 us and falls at 2 and 4. Command 337 finds a rise and 338 a fall,
// and the edge must lie strictly beyond the start: 337 from 5 us finds nothing although a rise is
// there. Backwards from 2.5 us, 339 stops at the fall at 2 us.
TEST(FindEdge, JumpsToTheEdgesOfTheirKindAfterOrBeforeTheStart) {
    ViewerFixture fixture(5);
    fixture.graph(0, 0, 20, -1, 3);
    ViewerTrace *logic = fixture.trace(TRACE_LOGIC, 0);
    // A toggling every microsecond from 0 at 0 to 1 at 5 us: strength pairs of 0 and 1.
    const int32_t zero[2] = {-7, -7};
    const int32_t one[2] = {7, 7};
    for (int i = 0; i <= 5; i++)
        ViewerFixture::sample(logic, 1e-6 * i, i % 2 ? one : zero);
    struct Case {
        int32_t mCommand;
        double mStart;
        int16_t mForwards;
        double mWant; // -1: none
    };
    const Case cases[] = {
        {337, 0.5e-6, 1, 1e-6}, {338, 1e-6, 1, 2e-6}, {337, 5e-6, 1, -1}, {336, 2.5e-6, 1, 3e-6},
        {339, 2.5e-6, 0, 2e-6}, {340, 0.5e-6, 0, -1}, {342, 0.0, 1, -1},  {341, -1.0, 1, -1},
    };
    for (const Case &c : cases) {
        double x = -1.0;
        int16_t found = viewer_FindEdge(logic, c.mCommand, c.mStart, c.mForwards, &x);
        EXPECT_EQ(found, c.mWant >= 0 ? 1 : 0) << c.mCommand << " from " << c.mStart;
        if (found) {
            EXPECT_NEAR(x, c.mWant, 1e-15) << c.mCommand << " from " << c.mStart;
        }
    }
}

// A start alone becomes the middle of the view: a width of 10 us around 20 us gives 15 to 25 us.
// With an end the two values are taken as they are.
TEST_F(GraphWindow, AJumpWithOnlyAStartKeepsTheWidth) {
    gResultLists.mXEnd[5] = 100e-6;
    mFixture.mContext.mXFrom = 0.0;
    mFixture.mContext.mXTo = 10e-6;
    viewer_JumpTo(mWindow, &mFixture.mContext, 20e-6, nullptr);
    EXPECT_NEAR(mFixture.mContext.mXFrom, 15e-6, 1e-18);
    EXPECT_NEAR(mFixture.mContext.mXTo, 25e-6, 1e-18);
    double end = 40e-6;
    viewer_JumpTo(mWindow, &mFixture.mContext, 30e-6, &end);
    EXPECT_EQ(mFixture.mContext.mXFrom, 30e-6);
    EXPECT_EQ(mFixture.mContext.mXTo, 40e-6);
    EXPECT_EQ(mFixture.mContext.mCursorShown, 0) << "no logic graph: no cursor line";
}

// The run is 1 ms long. An offset at its end leaves nothing to fold and is refused as field 1.
// Offset and period together may reach the end exactly, 0.5 + 0.5 ms, but 0.5 + 0.6 ms is refused
// as field 2.
TEST(EyeFolding, TheOffsetLiesInsideTheRunAndThePeriodAfterIt) {
    struct Case {
        double mOffset, mPeriod;
        int32_t mField; // 0 accepted
    };
    const Case cases[] = {{1e-3, 0.0, 1},      {0.0, 1e-3, 0},      {-1e-9, 1e-4, 1},
                          {0.5e-3, 0.6e-3, 2}, {0.5e-3, 0.5e-3, 0}, {0.0, -1.0, 2}};
    for (const Case &c : cases) {
        int32_t field = -1;
        EXPECT_EQ(eye_CheckFolding(c.mOffset, c.mPeriod, 1e-3, &field), c.mField == 0 ? 1 : 0);
        EXPECT_EQ(field, c.mField) << c.mOffset << " " << c.mPeriod;
    }
}

// The long text is cut to 127 characters although the buffer has room for more, and a smaller
// buffer cuts sooner: 4 bytes take "Tex" and the terminator. The buffer is filled with x
// beforehand, so a terminator in the wrong place would show in the length.
TEST(TextString, WithoutWindowsTheInitialTextComesBackUnanswered) {
    char answer[200];
    memset(answer, 'x', sizeof answer);
    std::string longText(300, 'a');
    EXPECT_EQ(viewer_AskTextString(longText.c_str(), answer, sizeof answer), 0);
    EXPECT_EQ(strlen(answer), 127u);
    char small[4];
    EXPECT_EQ(viewer_AskTextString("Text annotation...", small, sizeof small), 0);
    EXPECT_STREQ(small, "Tex");
}

// The visible x range becomes the range of the signal, 0 to 1 - exp(-5) = 0.99326. The same
// command run again clears the axis name.
TEST_F(GraphWindow, ASignalBecomesTheXAxisUnlessTheKindHasLogicGraphs) {
    mTrace->mFlags |= TRACE_SELECTED;
    run(347);
    EXPECT_STREQ(mFixture.mContext.mXAxisName, "V(OUT)");
    EXPECT_EQ(mFixture.mContext.mXFrom, 0.0);
    EXPECT_NEAR(mFixture.mContext.mXTo, 1.0 - std::exp(-5.0), 1e-12);
    EXPECT_EQ(mFixture.mContext.mCommand, kCommandSelect);
    run(347);
    EXPECT_STREQ(mFixture.mContext.mXAxisName, "");
    mFixture.graph(0, 240, 260, -1.0, 3.0);
    mTrace->mFlags |= TRACE_SELECTED;
    run(347);
    EXPECT_STREQ(mFixture.mContext.mXAxisName, "") << "refused beside a logic graph";
}

// One step is a fifth of the width rounded to whole pixels, and steps add up: two forwards and one
// back leave one. The view may run past the last sample, here beyond 5 ms.
TEST_F(GraphWindow, TheHorizontalBarPansByFifthsOfTheWidth) {
    run(331);
    double width = mFixture.mContext.mAreaRight - mFixture.mContext.mAreaLeft;
    double perPixel = 5e-3 / width;
    double step = std::lround(width / 5.0) * perPixel;
    viewer_ScrollStep(mWindow, 2, 0);
    EXPECT_NEAR(mFixture.mContext.mXFrom, 2 * step, 1e-12);
    EXPECT_NEAR(mFixture.mContext.mXTo, 5e-3 + 2 * step, 1e-12);
    viewer_ScrollStep(mWindow, -1, 0);
    EXPECT_NEAR(mFixture.mContext.mXFrom, step, 1e-9);
}

// The first call has no point and just arms the command. The area's ends are read from the context
// afterwards, and the band dragged from 5 to 90 percent of it holds 100, 200 and 300 Hz.
TEST(SnrThd, ABandDraggedOverTheSpectrumGivesBothRatios) {
    int16_t batch = gBatchMode;
    gBatchMode = 0;
    ViewerFixture fixture(8);
    T_OutputItem item = {};
    item.mUseCount = 100;
    gResultLists.mXStart[8] = 0.0;
    gResultLists.mXEnd[8] = 1000.0;
    fixture.view(0.0, 1000.0, 100, 600);
    fixture.graph(1, 40, 240, -140.0, 10.0);
    ViewerTrace *spectrum = fixture.trace(TRACE_ANALOG, 0, 1, "V(OUT)");
    spectrum->mOutput = &item;
    spectrum->mFlags |= TRACE_SELECTED;
    // 10 Hz bins: the fundamental at 100 Hz, its harmonics 60 dB down, a floor at -120 dB.
    for (int i = 0; i < 100; i++) {
        double f = 10.0 * (i + 1);
        // Index 9 is 100 Hz; 19 and 29 are its second and third harmonic.
        double db = i == 9 ? 0.0 : (i == 19 || i == 29) ? -60.0 : -120.0;
        ViewerFixture::sample(spectrum, f, db);
    }
    T_DocumentEvents events = {};
    void *window = platform_CreateDocument("FFT", {0, 0, 650, 510}, kScrollBarHorizontal, events,
                                           &fixture.mContext);
    fixture.mContext.mCommand = 372;
    viewer_GraphCommand(window, nullptr, 0);
    EXPECT_EQ(fixture.mContext.mCommand, 372) << "armed until a band is dragged";
    int32_t left = fixture.mContext.mAreaLeft;
    int32_t right = fixture.mContext.mAreaRight;
    int32_t y = (viewer_GetGraph(8, 0)->mTop + viewer_GetGraph(8, 0)->mBottom) / 2;
    fixture.mLayer.mMouseX = left + (right - left) * 9 / 10;
    fixture.mLayer.mMouseY = y + 3;
    T_Point press = {left + (right - left) / 20, y};
    viewer_GraphCommand(window, &press, 0);
    // Two powers of 1e-6 add up to 2e-6, which is 57.0 dB down. Fewer than 100 bins of 1e-12 stay
    // below 1e-10 and do not change the first decimal, so both ratios read alike.
    EXPECT_EQ(fixture.mLayer.mPrompt.rfind("Band=[", 0), 0u) << fixture.mLayer.mPrompt;
    // Two harmonics 60 dB down: 57 dB below the fundamental together, the floor far below.
    EXPECT_NE(fixture.mLayer.mPrompt.find("S/(N+THD)=57.0dB, THD=57.0dB"), std::string::npos)
        << fixture.mLayer.mPrompt;
    platform_DestroyDocument(window);
    gBatchMode = batch;
}

// Ten microseconds of a 1 MHz sine folded at 2 us give five sweeps over 400 columns, 200 to the
// microsecond. If the folding drifted, later sweeps would cross columns 150 and 350 at other
// heights and these would collect several rows.
TEST(EyeDiagram, EveryFoldPutsTheCrestsOnOneRow) {
    ViewerFixture fixture(kEyeDiagramKind);
    fixture.view(0.0, 2e-6, 100, 500);
    fixture.graph(1, 40, 240, -1.1, 1.1);
    ViewerTrace *sine = fixture.trace(TRACE_ANALOG, 0);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i <= 200; i++) {
        double t = 0.05e-6 * i;
        ViewerFixture::sample(sine, t, std::sin(2.0 * pi * 1e6 * t));
    }
    eye_SetFolding(0.0, 2e-6);
    stream_Rewind(&sine->mSamples);
    EXPECT_EQ(viewer_DrawTrace(&fixture.mContext, sine, nullptr, 0), 0);
    // The folding is not part of the fixture, so the period drawn with must not stay set for later
    // tests.
    eye_SetFolding(0.0, -1.0);
    // The crests at 0.25 us and 1.25 us fall on columns 150 and 350 in every fold.
    std::map<int, std::set<std::string>> rows;
    for (const std::string &line : fixture.lines()) {
        std::istringstream words(line);
        std::string word;
        // Of the words of a line call just the points have a comma; the row is what follows it.
        while (words >> word) {
            size_t comma = word.find(',');
            if (comma == std::string::npos || comma == 0)
                continue;
            int x = atoi(word.substr(0, comma).c_str());
            if (x == 150 || x == 350)
                rows[x].insert(word.substr(comma + 1));
        }
    }
    ASSERT_EQ(rows[150].size(), 1u);
    EXPECT_EQ(rows[150], rows[350]);
}

// A hidden trace cannot keep a graph: with V(OUT) gone, the graph and the hidden trace leave the
// lists as well.
TEST_F(GraphWindow, DeletingTheLastShownTraceTakesItsGraphAndTheHiddenOnes) {
    ViewerTrace *hidden = mFixture.trace(TRACE_ANALOG, 0, 2, "V(IN)");
    hidden->mOutput = &mItem;
    hidden->mFlags |= TRACE_HIDDEN | TRACE_SELECTED;
    mTrace->mFlags |= TRACE_SELECTED;
    run(260);
    EXPECT_EQ(viewer_GetGraphCount(5), 0);
    EXPECT_EQ(gResultLists.mTraces[5], nullptr);
}

// Columns 100 to 400 split at 200 and 300. In the outer thirds the row does not matter, so 300,
// below the graph, still counts; in the middle third a graph must be under the pointer.
TEST(ScrollCursor, AcrossInTheOuterThirdsUpAndDownOverAGraphInTheMiddle) {
    ViewerFixture fixture(5);
    fixture.view(0.0, 1.0, 100, 400);
    fixture.graph(1, 40, 240, 0.0, 1.0);
    struct Case {
        int32_t mX, mY, mCursor;
    };
    const Case cases[] = {{150, 100, kCursorSizeHorizontal},
                          {350, 300, kCursorSizeHorizontal},
                          {250, 100, kCursorSizeVertical},
                          {250, 300, -1},
                          {50, 100, -1},
                          {450, 100, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(viewer_ScrollCursorAt(&fixture.mContext, c.mX, c.mY), c.mCursor)
            << c.mX << "," << c.mY;
}

// 27 is Escape and 39 the right arrow. The return value tells whether the key was used, so Q gives
// 0.
TEST_F(GraphWindow, EscapeCancelsAnArmedCommandAndTheArrowsPan) {
    run(331);
    mFixture.mContext.mCommand = 321;
    EXPECT_EQ(viewer_HandleKey(mWindow, 27), 1);
    EXPECT_EQ(mFixture.mContext.mCommand, kCommandSelect);
    EXPECT_EQ(mFixture.mLayer.mPrompt, "Select a command...");
    EXPECT_EQ(viewer_HandleKey(mWindow, 39), 1);
    EXPECT_GT(mFixture.mContext.mXFrom, 0.0) << "the right arrow scrolls forwards";
    EXPECT_EQ(viewer_HandleKey(mWindow, 'Q'), 0);
}

// The first annotation belongs to graph 0, the second, with owner -1, to no graph. With a graph
// selected the command removes what that graph owns; without a selection it removes the rest too.
TEST_F(GraphWindow, RemoveDeletesTheAnnotationsOfTheSelectionOrAll) {
    ViewerCosmetic annotation = {};
    annotation.mType = COSMETIC_RECTANGLE;
    annotation.mOwnerGraph = 0;
    ASSERT_EQ(cosmetic_Add(5, annotation), 1);
    annotation.mType = COSMETIC_TEXT;
    annotation.mOwnerGraph = -1;
    ASSERT_EQ(cosmetic_Add(5, annotation), 1);
    mGraph->mFlags |= GRAPH_SELECTED;
    run(362);
    ASSERT_NE(cosmetic_GetFirst(5), nullptr);
    EXPECT_EQ(cosmetic_GetFirst(5)->mType, COSMETIC_TEXT) << "only the selected graph's went";
    mGraph->mFlags &= ~GRAPH_SELECTED;
    run(362);
    EXPECT_EQ(cosmetic_GetFirst(5), nullptr);
}

// Get Run Information on a window of four runs of one trace over 0 to 1, each a level higher
// (0, 1, 2, 3), beside the circuit's multi-run report.
class RunInformation : public LoadedCircuit {
protected:
    // The base fixture is set up first and taken down last. The report lies beside the netlist
    // under the same name with .mc. It holds the nominal run and runs 1 and 2, fewer than the four
    // runs drawn, so that a run without an entry can be tested.
    void SetUp() override {
        LoadedCircuit::SetUp();
        mBatch = gBatchMode;
        gBatchMode = 0;
        std::string netlist = mDir.path() + "/rc.cir";
        writeFile(netlist, "* rc\n");
        setLoadedCircuit(netlist.c_str());
        writeFile(report(), "### Monte Carlo Analysis, data summary\n"
                            "    3 runs\n\n"
                            "### Monte Carlo Analysis, nominal run\n\n"
                            "### Monte Carlo Analysis, run 1\n"
                            "    random seed = 7\n\n"
                            "### Monte Carlo Analysis, run 2\n");
        gResultLists.mXStart[5] = 0.0;
        gResultLists.mXEnd[5] = 1.0;
        gResultLists.mLogX[5] = 0;
        mFixture.view(0.0, 1.0, 100, 600);
        mGraph = mFixture.graph(1, 40, 240, -0.5, 3.5);
        mItem.mUseCount = 100;
        ViewerTrace *trace = mFixture.trace(TRACE_ANALOG, 0);
        trace->mOutput = &mItem;
        for (int run = 0; run < 4; run++)
            for (int i = 0; i <= 10; i++)
                ViewerFixture::sample(trace, 0.1 * i, static_cast<double>(run));
        T_DocumentEvents events = {};
        mWindow = platform_CreateDocument("Transient", {0, 0, 650, 510}, kScrollBarHorizontal,
                                          events, &mFixture.mContext);
    }
    void TearDown() override {
        // The report's editor goes with the window layer that made it.
        editors_CloseByPath(report().c_str());
        platform_DestroyDocument(mWindow);
        setLoadedCircuit(nullptr);
        gBatchMode = mBatch;
        LoadedCircuit::TearDown();
    }
    std::string report() const { return mDir.path() + "/rc.mc"; }
    // A box dragged around (0.5, level) with the command armed; the prompt it left.
    std::string boxAround(double inLevel) {
        // Emptied first, so an empty result means that this box wrote no prompt.
        mFixture.mLayer.mPrompt.clear();
        mFixture.mContext.mCommand = 376;
        auto row = [&](double inY) {
            return static_cast<int32_t>(std::lround(mGraph->mYOffset + mGraph->mYScale * inY));
        };
        // x = 0.5 is column 350, and ten columns to either side stay well short of the next
        // samples, 50 columns away.
        T_Point press = {340, row(inLevel + 0.2)};
        mFixture.mLayer.mMouseX = 360;
        mFixture.mLayer.mMouseY = row(inLevel - 0.2);
        viewer_GraphCommand(mWindow, &press, 0);
        EXPECT_EQ(mFixture.mContext.mCommand, 376) << "the command stays armed";
        return mFixture.mLayer.mPrompt;
    }

    ScratchDir mDir;
    ViewerFixture mFixture{5};
    T_OutputItem mItem = {};
    ViewerGraph *mGraph = nullptr;
    void *mWindow = nullptr;
    int16_t mBatch = 0;
};

// The index of a run is the number of restarts before the sample. For Monte Carlo index 2 is run
// 2; for the imbalance kinds counting starts at 1, so index 1 is run 2 and index 3 would be run 4,
// which the report lacks. The box around 3.3 reaches down to 3.1, above the samples at 3.
TEST_F(RunInformation, TheReportShowsTheRunOfTheSampleInTheBox) {
    struct Case {
        int32_t mRunKind;
        double mLevel;
        const char *mPrompt;
    } cases[] = {
        // Monte Carlo draws the nominal run first; imbalance location has none.
        {RUNMODE_MONTECARLO, 0.0, "### Monte Carlo Analysis, nominal run"},
        {RUNMODE_MONTECARLO, 2.0, "### Monte Carlo Analysis, run 2"},
        {RUNMODE_IMBALANCE_ONLY, 0.0, "### Monte Carlo Analysis, run 1"},
        {RUNMODE_IMBALANCE_EXCEPT, 1.0, "### Monte Carlo Analysis, run 2"},
        // A run the report does not hold, and a box around no sample, show nothing.
        {RUNMODE_IMBALANCE_ONLY, 3.0, ""},
        {RUNMODE_MONTECARLO, 3.3, ""},
    };
    for (const Case &c : cases) {
        mFixture.mContext.mRunKind = c.mRunKind;
        EXPECT_EQ(boxAround(c.mLevel), c.mPrompt) << c.mRunKind << " at " << c.mLevel;
    }
    EXPECT_NE(editors_FindByPath(report().c_str()), nullptr) << "the report opened in an editor";
}

// The value follows from the run's index: 10 + 2 * 10 = 30 for the third run.
TEST_F(RunInformation, ASweepShowsItsParametersValueInTheRun) {
    param_Create(&gCircuit.mParams, nullptr, "RL", 10.0, "10", 1);
    T_SweepState &sweep = gCircuit.mSweep;
    sweep.mDefined = 1;
    sweep.mKind = SWEEP_LINEAR;
    sweep.mStart = 10.0;
    sweep.mStop = 40.0;
    sweep.mStep = 10.0;
    sweep.mParamIndex = param_GetIndex(&gCircuit.mParams, nullptr, "RL", 0);
    mFixture.mContext.mRunKind = RUNMODE_SWEEP;
    EXPECT_EQ(boxAround(2.0), "Sweep RL = 30");
    EXPECT_EQ(boxAround(0.0), "Sweep RL = 10");
    // A box across two graphs names nothing.
    mFixture.graph(1, 240, 440, -0.5, 3.5);
    mFixture.mLayer.mPrompt.clear();
    // The press at row 200 is in the first graph, the release at 300 in the second.
    T_Point press = {340, 200};
    mFixture.mLayer.mMouseX = 360;
    mFixture.mLayer.mMouseY = 300;
    viewer_GraphCommand(mWindow, &press, 0);
    EXPECT_EQ(mFixture.mLayer.mPrompt, "");
}

} // namespace
