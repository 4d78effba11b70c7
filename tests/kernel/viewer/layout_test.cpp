#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/viewer/layout.h"
#include "platform/profile.h"
#include "support/scratch.h"
#include "viewer_fixture.h"

namespace {

// A window of 640 x 480 pixels with 16-pixel lines: the graph area is 447 pixels high from row
// 32; the preferences live in a scratch configuration directory.
class GraphLayout : public testing::Test {
protected:
    ScratchDir mConfig;
    ScopedEnv mConfigDir{"KORVA_CONFIG_DIR", mConfig.path()};
    ViewerFixture mFixture{5};

    void prefer(const char *inKey, const char *inValue) {
        platform_WriteProfileString("Graphics", inKey, inValue, "korva.ini");
    }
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

TEST_F(GraphLayout, PerPageBelowOneLaysOutOneGraphPerPage) {
    prefer("analog_graph_per_page", "0.5");
    EXPECT_EQ(bands(2), (Bands{{32, 479}, {479, 926}}));
}

TEST_F(GraphLayout, UnreadablePerPageCountsAsThree) {
    prefer("analog_graph_per_page", "many");
    EXPECT_EQ(bands(2), (Bands{{32, 181}, {181, 330}}));
}

TEST_F(GraphLayout, MinimumHeightIsAtLeastTheTextHeightAndEight) {
    prefer("analog_graph_per_page", "100");
    prefer("analog_graph_min_height", "10");
    EXPECT_EQ(bands(2), (Bands{{32, 53}, {53, 74}}));
}

TEST_F(GraphLayout, LogicGraphsAreOneTextLineHigh) {
    EXPECT_EQ(bands(3, 1), (Bands{{32, 181}, {181, 200}, {200, 219}}));
}

TEST_F(GraphLayout, SingleViewGivesTheChosenGraphTheWholeHeight) {
    mFixture.mContext.mSingleGraph = 1;
    EXPECT_EQ(bands(3), (Bands{{32, 32}, {32, 479}, {479, 479}}));
}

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
    EXPECT_EQ(flat->mYScale, 0.0);
    EXPECT_EQ(flat->mYOffset, 150.0);
    EXPECT_EQ(narrow->mYOffset, 300.0);
    EXPECT_EQ(logic->mLevelLow, 365);
    EXPECT_EQ(logic->mLevelMiddle, 360);
    EXPECT_EQ(logic->mLevelHigh, 355);
    viewer_ComputeScales(&mFixture.mContext, 1);
    EXPECT_NEAR(mFixture.mContext.mXOffset + mFixture.mContext.mXScale * log(2.0), 600.0, 1e-9);
}

TEST_F(GraphLayout, IncreasingTheHeightBelowOneGraphPerPageIsRefused) {
    prefer("analog_graph_per_page", "1.5");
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

} // namespace
