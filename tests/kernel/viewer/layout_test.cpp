/*
 * Checks how graph bands are laid out, scaled and drawn in a viewer window, using exact pixel
 * values. Each test may first write preferences, then adds graphs and traces to the fixture, runs
 * one or more viewer steps on its context, and compares the resulting fields or the drawing calls
 * recorded by the fake layer. The steps build on each other: bands and area limits come first,
 * then scales, then traces. Graphs and traces live in lists under viewer number 5, so results are
 * read back through globals as well as the context.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/runstate.h"
#include "kernel/viewer/draw.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/redraw.h"
#include "platform/profile.h"
#include "support/scratch.h"
#include "viewer_fixture.h"

namespace {

// A window of 640 x 480 pixels with 16-pixel lines: the graph area is 447 pixels high from row
// 32; the preferences live in a scratch configuration directory.
class GraphLayout : public testing::Test {
protected:
    // Members are built in this order: the directory must exist before its path goes into the
    // environment, and both must be in place before the viewer fixture. Destruction runs in
    // reverse.
    ScratchDir mConfig;
    ScopedEnv mConfigDir{"KORVA_CONFIG_DIR", mConfig.path()};
    ViewerFixture mFixture{5};

    void prefer(const char *inKey, const char *inValue) {
        platform_WriteProfileString("Graphics", inKey, inValue, "korva.ini");
    }
    // Adds the graphs with empty bands and lets the layout fill them in. Graphs from inLogicFrom
    // on are logic graphs; the default of 99 makes them all analog in these small tests. Call
    // prefer() and set the scroll position first, since the layout has run by the time this
    // returns.
    std::vector<std::pair<int32_t, int32_t>> bands(int32_t inGraphs, int32_t inLogicFrom = 99) {
        for (int32_t g = 0; g < inGraphs; g++)
            mFixture.graph(g < inLogicFrom ? 1 : 0, 0, 0, -1.0, 3.0);
        viewer_LayoutGraphBands(&mFixture.mContext);
        std::vector<std::pair<int32_t, int32_t>> result;
        for (int32_t g = 0; g < inGraphs; g++)
            result.emplace_back(viewer_GetGraph(5, g)->mTop, viewer_GetGraph(5, g)->mBottom);
        return result;
    }
};

using Bands = std::vector<std::pair<int32_t, int32_t>>;

// 447 / 0.5 would be 894 pixels; the band stops at the full 447 instead, and the second graph
// starts where the window's area ends.
TEST_F(GraphLayout, PerPageBelowOneLaysOutOneGraphPerPage) {
    prefer("analog_graph_per_page", "0.5");
    EXPECT_EQ(bands(2), (Bands{{32, 479}, {479, 926}}));
}

// 447 / 3 = 149, so the bands run 32 to 181 and 181 to 330.
TEST_F(GraphLayout, UnreadablePerPageCountsAsThree) {
    prefer("analog_graph_per_page", "many");
    EXPECT_EQ(bands(2), (Bands{{32, 181}, {181, 330}}));
}

// 447 / 100 gives about 4 pixels and the preference asks for 10, yet each band gets 21: a text
// height of 13 plus 8.
TEST_F(GraphLayout, MinimumHeightIsAtLeastTheTextHeightAndEight) {
    prefer("analog_graph_per_page", "100");
    prefer("analog_graph_min_height", "10");
    EXPECT_EQ(bands(2), (Bands{{32, 53}, {53, 74}}));
}

TEST_F(GraphLayout, LogicGraphsAreOneTextLineHigh) {
    EXPECT_EQ(bands(3, 1), (Bands{{32, 181}, {181, 200}, {200, 219}}));
}

// The other graphs keep a band of zero height at the edge where they would stand, so the bands
// still join without gaps.
TEST_F(GraphLayout, SingleViewGivesTheChosenGraphTheWholeHeight) {
    mFixture.mContext.mSingleGraph = 1;
    EXPECT_EQ(bands(3), (Bands{{32, 32}, {32, 479}, {479, 479}}));
}

// Two graphs of 149 pixels are scrolled away, so the first top is 32 - 298 = -266 and graph 2
// starts at row 32.
TEST_F(GraphLayout, ScrollingStartsTheBandsAtTheFirstGraphShown) {
    mFixture.mContext.mVScroll.mPosition = 2;
    EXPECT_EQ(bands(4), (Bands{{-266, -117}, {-117, 32}, {32, 181}, {181, 330}}));
}

TEST_F(GraphLayout, ScalesMapTheRangesOntoTheArea) {
    mFixture.view(1.0, 2.0, 100, 600);
    ViewerGraph *normal = mFixture.graph(1, 50, 150, 0.0, 10.0);
    ViewerGraph *flat = mFixture.graph(1, 150, 250, 1.0, 1.0);
    ViewerGraph *narrow = mFixture.graph(1, 250, 350, 1e-30, 2e-30);
    ViewerGraph *logic = mFixture.graph(0, 350, 370, -1.0, 3.0);
    viewer_ComputeScales(&mFixture.mContext, 0);
    EXPECT_DOUBLE_EQ(mFixture.mContext.mXOffset + mFixture.mContext.mXScale * 1.0, 100.0);
    EXPECT_DOUBLE_EQ(mFixture.mContext.mXOffset + mFixture.mContext.mXScale * 2.0, 600.0);
    EXPECT_DOUBLE_EQ(normal->mYOffset + normal->mYScale * 10.0, 50.0);
    EXPECT_DOUBLE_EQ(normal->mYOffset, 150.0);
    // An empty range cannot be divided by: the scale is zero, and the offset alone puts every
    // value on row 150.
    EXPECT_EQ(flat->mYScale, 0.0);
    EXPECT_EQ(flat->mYOffset, 150.0);
    // A range of only 1e-30 is centred in its band, halfway between 250 and 350.
    EXPECT_EQ(narrow->mYOffset, 300.0);
    // The outer levels lie 5 pixels inside the band of 350 to 370.
    EXPECT_EQ(logic->mLevelLow, 365);
    EXPECT_EQ(logic->mLevelMiddle, 360);
    EXPECT_EQ(logic->mLevelHigh, 355);
    viewer_ComputeScales(&mFixture.mContext, 1);
    EXPECT_NEAR(mFixture.mContext.mXOffset + mFixture.mContext.mXScale * log(2.0), 600.0, 1e-9);
    // Zero has no logarithm, so the scale falls to zero and the offset to the left edge.
    mFixture.mContext.mXFrom = 0.0;
    viewer_ComputeScales(&mFixture.mContext, 1);
    EXPECT_EQ(mFixture.mContext.mXScale, 0.0);
    EXPECT_EQ(mFixture.mContext.mXOffset, 100.0);
}

TEST_F(GraphLayout, IncreasingTheHeightBelowOneGraphPerPageIsRefused) {
    prefer("analog_graph_per_page", "1.5");
    // At 1.5 graphs per page a band is 298 pixels and ends at row 330. Row 329 is refused and the
    // stored text stays "1.5"; row 330 adds one graph per page.
    EXPECT_EQ(viewer_ChangeGraphHeight(&mFixture.mContext, 329), 0);
    char text[32];
    platform_GetProfileString("Graphics", "analog_graph_per_page", "", text, sizeof text,
                              "korva.ini");
    EXPECT_STREQ(text, "1.5");
    EXPECT_EQ(viewer_ChangeGraphHeight(&mFixture.mContext, 330), 1);
    platform_GetProfileString("Graphics", "analog_graph_per_page", "", text, sizeof text,
                              "korva.ini");
    EXPECT_STREQ(text, "2.500000");
}

TEST_F(GraphLayout, SmallBandsShowTheirRangeAndLabelsAtTheSides) {
    // 447 / 10 pixels would be below the minimum height of 50: the band is 32 to 82.
    prefer("analog_graph_per_page", "10");
    // The pixel limits 0 and 1 are placeholders; drawing the frames replaces them with 73 and 569.
    mFixture.view(0.0, 1e-3, 0, 1);
    mFixture.graph(1, 0, 0, -1.0, 3.0);
    mFixture.trace(TRACE_ANALOG, 0, 1, "V(OUT)");
    mFixture.trace(TRACE_ANALOG, 0, 2, "V(IN)")->mFlags = TRACE_REFERENCE;
    T_Rect cleared = {};
    EXPECT_EQ(viewer_DrawGraphFrames(&mFixture.mContext, -1, &cleared), 1);
    EXPECT_EQ(cleared.mRight, 640);
    EXPECT_EQ(cleared.mBottom, 480);
    // The label column holds "V(IN) (r)" and 10 pixels; ten widths of "A" are kept at the right.
    EXPECT_EQ(mFixture.mContext.mAreaLeft, 73);
    EXPECT_EQ(mFixture.mContext.mAreaRight, 569);
    std::vector<std::string> texts = mFixture.texts();
    // Looks for an exact match anywhere in the recorded texts, so neither drawing order nor other
    // labels matter.
    auto has = [&](const std::string &inText) {
        for (const std::string &text : texts)
            if (text == inText)
                return true;
        return false;
    };
    EXPECT_TRUE(has("text ff0000 3,45 V(OUT)"));
    EXPECT_TRUE(has("text 00ff00 3,58 V(IN) (r)"));
    EXPECT_TRUE(has("text 808080 571,43 3"));
    EXPECT_TRUE(has("text 808080 571,78 -1"));
}

TEST_F(GraphLayout, ScrolledWindowsDrawNoTraceOfTheGraphsAboveTheFirstShown) {
    mFixture.view(0.0, 1.0, 0, 1);
    for (int16_t g = 0; g < 4; g++) {
        mFixture.graph(1, 0, 0, -1.0, 3.0);
        ViewerFixture::analog(mFixture.trace(TRACE_ANALOG, g, 1, "V(A)"), {{0.0, 0.0}, {1.0, 1.0}});
    }
    mFixture.mContext.mVScroll.mPosition = 2;
    T_Rect cleared = {};
    viewer_DrawGraphFrames(&mFixture.mContext, -1, &cleared);
    // Drops the calls made for the frames, so that lines() counts trace segments only. Two points
    // make one segment, hence two lines for graphs 2 and 3.
    mFixture.mLayer.mCalls.clear();
    EXPECT_EQ(viewer_DrawTracesOfGraphs(&mFixture.mContext, -1, &cleared), 0);
    std::vector<std::string> lines = mFixture.lines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].substr(0, 12), "line ff0000 ");
    // The streams a run keeps open are left at their end for the next samples.
    EXPECT_EQ(stream_Tell(&gResultLists.mTraces[5]->mSamples), 32);
}

TEST_F(GraphLayout, AStopOnTheFirstTraceEndsTheRedraw) {
    mFixture.view(0.0, 1.0, 0, 1);
    mFixture.graph(1, 0, 0, -1.0, 3.0);
    for (int i = 0; i < 2; i++) {
        ViewerTrace *trace = mFixture.trace(TRACE_ANALOG, 0, 1, "V(A)");
        // 1500 samples would give 1499 segments if all were joined, so fewer than 1000 lines means
        // the stop took effect within the first trace.
        for (int k = 0; k < 1500; k++)
            ViewerFixture::analog(trace, {{k / 1500.0, (k % 2) * 1.0}});
    }
    T_Rect cleared = {};
    viewer_DrawGraphFrames(&mFixture.mContext, -1, &cleared);
    mFixture.mLayer.mCalls.clear();
    mFixture.mLayer.mAbort = 1;
    EXPECT_EQ(viewer_DrawTracesOfGraphs(&mFixture.mContext, -1, &cleared), 1);
    EXPECT_LT(mFixture.lines().size(), 1000U);
}

TEST_F(GraphLayout, ARunStartsEachTraceAtTheAreasLeftInTheColourOfItsForm) {
    mFixture.view(0.0, 1.0, 40, 600);
    mFixture.graph(1, 50, 150, 0.0, 10.0);
    mFixture.graph(0, 150, 170, -1.0, 3.0);
    ViewerTrace *analog = mFixture.trace(TRACE_ANALOG, 0);
    ViewerTrace *logic = mFixture.trace(TRACE_VHDL_LOGIC, 1);
    logic->mSignal = -1;
    ViewerTrace *bus = mFixture.trace(TRACE_BUS, 1);
    ViewerTrace *value = mFixture.trace(TRACE_VHDL_REAL, 1);
    viewer_ComputeScales(&mFixture.mContext, 0);
    // The analysis kind is global and outlives the test, so it is put back right after the layout.
    int16_t savedKind = gRunState.mAnalysisKind;
    gRunState.mAnalysisKind = 5;
    viewer_LayoutTraces(&mFixture.mContext);
    gRunState.mAnalysisKind = savedKind;
    EXPECT_EQ(analog->mLastX, 40);
    EXPECT_EQ(analog->mLastY, 100); // the middle of its range: no output to read
    // The levels come from viewer_ComputeScales, which therefore has to run before the traces are
    // laid out.
    EXPECT_EQ(logic->mLastY, viewer_GetGraph(5, 1)->mLevelMiddle);
    EXPECT_EQ(logic->mNumber, 2);
    EXPECT_EQ(bus->mNumber, 3);
    EXPECT_EQ(value->mNumber, 1);
}

} // namespace
