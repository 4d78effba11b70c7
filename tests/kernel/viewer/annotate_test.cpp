/*
 * Checks the annotations drawn over result graphs: creation by dragging, conversion between pixels
 * and graph values, drawing, hit testing and selection. Annotations are kept in a global list per
 * result kind, here kind 5, while the fixture supplies the view and a layer that records drawing
 * calls as text. A test creates or adds an annotation, draws it, and compares the recorded calls
 * with pixel positions worked out from the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "viewer_fixture.h"

namespace {

// Two analog graphs over 0 to 10 in x and 0 to 1 in value, columns 100 to 600.
class Annotations : public testing::Test {
protected:
    void SetUp() override {
        gResultLists.mLogX[5] = 0;
        // Ten units over 500 columns make 50 pixels per unit. Each graph is 200 rows high with
        // value 1 at its top row, so in the first graph row 80 is (240 - 80) / 200 = 0.8.
        mFixture.view(0.0, 10.0, 100, 600);
        mFixture.graph(1, 40, 240, 0.0, 1.0);
        mFixture.graph(1, 240, 440, 0.0, 1.0);
    }
    void TearDown() override {
        // The list of kind 5 outlives the fixture, so leftovers would become the first annotation
        // of the next test.
        cosmetic_DeleteMatching(5, nullptr, -1);
        gResultLists.mLogX[5] = 0;
    }
    // A drag from the press to the release (the button is not held: released at once).
    int16_t create(int32_t inType, T_Point inPress, T_Point inRelease, int32_t inFlags = 0) {
        // The release point is planted as the current mouse position, which cosmetic_Create reads
        // as the end of the drag.
        mFixture.mLayer.mMouseX = inRelease.mX;
        mFixture.mLayer.mMouseY = inRelease.mY;
        return cosmetic_Create(nullptr, &mFixture.mContext, inType, &inPress, inFlags);
    }
    std::vector<std::string> calls(const std::string &inWord) const {
        return mFixture.mLayer.callsOf(inWord);
    }

    ViewerFixture mFixture{5};
};

TEST_F(Annotations, ARectangleDraggedBackwardsIsStoredNormalisedInItsGraphsValues) {
    ASSERT_EQ(create(COSMETIC_RECTANGLE, {350, 200}, {150, 80}), 1);
    const ViewerCosmetic *rectangle = cosmetic_GetFirst(5);
    ASSERT_NE(rectangle, nullptr);
    // Both corners lie in the first graph, so it owns the rectangle and the corners are stored as
    // values. Column 150 becomes (150 - 100) / 50 = 1 and column 350 becomes 5; mY1 is the top
    // edge and so the larger value.
    EXPECT_EQ(rectangle->mOwnerGraph, 0);
    EXPECT_DOUBLE_EQ(rectangle->mX1, 1.0);
    EXPECT_DOUBLE_EQ(rectangle->mX2, 5.0);
    EXPECT_DOUBLE_EQ(rectangle->mY1, 0.8);
    EXPECT_DOUBLE_EQ(rectangle->mY2, 0.2);
    // The recorded right and bottom edges lie one pixel beyond the corner, 351 for column 350.
    EXPECT_EQ(calls("frame").back(), "frame 150,80 351,201");
    // It follows a zoom: 0 to 5 puts its left side at column 200.
    mFixture.view(0.0, 5.0, 100, 600);
    cosmetic_DrawAll(&mFixture.mContext, nullptr);
    EXPECT_EQ(calls("frame").back(), "frame 200,80 601,201");
}

TEST_F(Annotations, OneSpanningTwoGraphsStaysAtItsPixels) {
    ASSERT_EQ(create(COSMETIC_RECTANGLE, {150, 200}, {350, 300}), 1);
    const ViewerCosmetic *rectangle = cosmetic_GetFirst(5);
    // Row 200 is in the first graph and row 300 in the second, so no graph owns it. The zoom below
    // therefore leaves its frame unchanged.
    EXPECT_EQ(rectangle->mOwnerGraph, -1);
    mFixture.view(0.0, 5.0, 100, 600);
    cosmetic_DrawAll(&mFixture.mContext, nullptr);
    EXPECT_EQ(calls("frame").back(), "frame 150,200 351,301");
}

TEST_F(Annotations, ShortArrowsAreLinesAndLongOnesHaveAHead) {
    ViewerCosmetic arrow = {};
    arrow.mType = COSMETIC_ARROW;
    arrow.mOwnerGraph = -1;
    arrow.mCorner = 3;
    // With no owning graph the pixel fields give the position. This arrow is 8 pixels long, too
    // short for a head; the second one is 100.
    arrow.mPixX1 = 200, arrow.mPixY1 = 100, arrow.mPixX2 = 208, arrow.mPixY2 = 100;
    ASSERT_EQ(cosmetic_Add(5, arrow), 1);
    arrow.mPixX2 = 300;
    ASSERT_EQ(cosmetic_Add(5, arrow), 1);
    cosmetic_DrawAll(&mFixture.mContext, nullptr);
    std::vector<std::string> lines = calls("line");
    ASSERT_GE(lines.size(), 2u);
    // Counted from the end, as other lines may have been recorded before; the arrows are drawn in
    // the order they were added.
    EXPECT_NE(lines[lines.size() - 2].find("200,100 208,100"), std::string::npos);
    // The shaft stops 10 pixels short of the tip at column 300, where the head begins, 3 pixels to
    // either side.
    EXPECT_NE(lines.back().find("200,100 290,100"), std::string::npos) << lines.back();
    std::vector<std::string> heads = calls("polygon");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NE(heads[0].find("290,103 300,100 290,97"), std::string::npos) << heads[0];
}

TEST_F(Annotations, HitsSelectCornersAndInsidesButNeverMarkers) {
    ASSERT_EQ(create(COSMETIC_RECTANGLE, {150, 80}, {350, 200}), 1);
    ViewerCosmetic marker = {};
    marker.mType = COSMETIC_MARKER;
    marker.mOwnerGraph = 1;
    // In the second graph x = 8 is column 500 and y = 0.5 is row 340, the point tried as onMarker
    // below.
    marker.mX1 = marker.mX2 = 8.0;
    marker.mY1 = marker.mY2 = 0.5;
    ASSERT_EQ(cosmetic_Add(5, marker), 1);
    cosmetic_DrawAll(&mFixture.mContext, nullptr);
    struct Case {
        T_Point mAt;
        int32_t mPart;
    };
    // Corners are hit from up to 2 pixels outside the rectangle, while column 450 lies 100 pixels
    // to its right and hits nothing.
    const Case cases[] = {{{151, 81}, COSMETIC_TOP_LEFT},      {{350, 78}, COSMETIC_TOP_RIGHT},
                          {{352, 202}, COSMETIC_BOTTOM_RIGHT}, {{148, 200}, COSMETIC_BOTTOM_LEFT},
                          {{250, 150}, COSMETIC_INSIDE},       {{450, 150}, COSMETIC_NOTHING}};
    for (const Case &c : cases) {
        int32_t part = -1;
        cosmetic_HitTest(5, &c.mAt, &part);
        EXPECT_EQ(part, c.mPart) << c.mAt.mX << "," << c.mAt.mY;
    }
    T_Rect rect = {};
    int32_t part = 0;
    ViewerCosmetic *selected = cosmetic_SelectAt(&mFixture.mContext, &cases[4].mAt, &rect, &part);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->mCosmeticFlags & COSMETIC_SELECTED, COSMETIC_SELECTED);
    EXPECT_EQ(calls("invert").size(), 4u) << "a grip at each corner";
    T_Point onMarker = {500, 340};
    EXPECT_EQ(cosmetic_SelectAt(&mFixture.mContext, &onMarker, &rect, &part), nullptr);
    cosmetic_UnselectAll(&mFixture.mContext);
    // Inverting the same pixels twice restores them, so unselecting repeats the four grip calls
    // and the total doubles.
    EXPECT_EQ(calls("invert").size(), 8u) << "the grips inverted back";
    EXPECT_EQ(cosmetic_AnySelected(5), 0);
}

TEST_F(Annotations, AtZeroOnALogarithmicAxisNothingIsDrawn) {
    ViewerCosmetic line = {};
    line.mType = COSMETIC_LINE;
    line.mOwnerGraph = 0;
    // The left end at x = 0 has no finite logarithm, hence no column on this axis.
    line.mX1 = 0.0, line.mX2 = 5.0, line.mY1 = 0.5, line.mY2 = 0.5;
    ASSERT_EQ(cosmetic_Add(5, line), 1);
    gResultLists.mLogX[5] = 1;
    // On a logarithmic axis the view limits are natural logarithms of the x values.
    mFixture.view(std::log(1.0), std::log(10.0), 100, 600);
    EXPECT_EQ(cosmetic_Draw(&mFixture.mContext, const_cast<ViewerCosmetic *>(cosmetic_GetFirst(5)),
                            nullptr, 0),
              0);
}

} // namespace
