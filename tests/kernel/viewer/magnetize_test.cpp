/*
 * Checks how a waveform cursor snaps to traces, from plain geometry up to the drawn overlay. The
 * first tests hand arrays to the point finders and compare the ordered lists they return. The
 * Magnetized tests build a window with a known pixel scale, add traces and magnetize them before
 * they ask for a snap point or move the cursor, since both work on what magnetizing set up.
 * Snapping state and the circuit's logic levels are global, so the fixture puts them back after a
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/viewer/magnetize.h"
#include "korva/numbers.h"
#include "viewer_fixture.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

Points pointsOf(const T_SnapPoints &inPoints) {
    Points points;
    for (int32_t i = 0; i < inPoints.mCount; i++)
        points.emplace_back(inPoints.mX[i], inPoints.mY[i]);
    return points;
}

// Formats with 3 digits, the count the readout starts with: the digits test needs 8 steps up to
// reach 11. Expected texts match only while a test leaves the digits alone.
std::string number(double inValue) {
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, 3);
}

TEST(MagnetizePoints, LogicLevelsAreCrossedSegmentAfterSegmentInLevelOrder) {
    // A rise from 0 to 5 V over 10 us and a fall back: the fall's crossings come 10 %, 50 %,
    // 90 % too, so they run backwards in time.
    const double x[] = {0.0, 10e-6, 20e-6};
    const double y[] = {0.0, 5.0, 0.0};
    T_SnapPoints points = {};
    ASSERT_TRUE(magnetize_LevelCrossings(x, y, 3, 0.0, 5.0, points));
    // The levels are 10 %, 50 % and 90 % of 0 to 5 V. At 0.5 V per microsecond the rise meets 0.5
    // V at 1 us, and the fall, starting at 10 us, meets it at 10 + 4.5 / 0.5 = 19 us.
    Points expected = {{1e-6, 0.5},  {5e-6, 2.5},  {9e-6, 4.5},
                       {19e-6, 0.5}, {15e-6, 2.5}, {11e-6, 4.5}};
    Points got = pointsOf(points);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-15) << i;
        EXPECT_DOUBLE_EQ(got[i].second, expected[i].second) << i;
    }
    magnetize_FreePoints(points);
}

struct CharacteristicCase {
    const char *mName;
    std::vector<double> mX;
    std::vector<double> mY;
    int32_t mKind;
    int16_t mComponent;
    Points mExpected;
};

class Characteristic : public testing::TestWithParam<CharacteristicCase> {};

TEST_P(Characteristic, PointsComeInTheirOrder) {
    const CharacteristicCase &c = GetParam();
    T_SnapPoints points = {};
    ASSERT_TRUE(magnetize_CharacteristicPoints(c.mX.data(), c.mY.data(),
                                               static_cast<int32_t>(c.mX.size()), c.mKind,
                                               c.mComponent, points));
    Points got = pointsOf(points);
    ASSERT_EQ(got.size(), c.mExpected.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i].first, c.mExpected[i].first, 1e-12) << i;
        EXPECT_DOUBLE_EQ(got[i].second, c.mExpected[i].second) << i;
    }
    magnetize_FreePoints(points);
}

// Level crossings are interpolated on each segment. In DecibelsAllNegative the first segment falls
// by 4 per unit and meets -3 at 1.5 and -4 at 1.75; the second rises by 3 per unit and meets them
// at 2 + 2/3 and 2 + 1/3. The case name becomes part of the test name, so it must be unique and
// free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Polylines, Characteristic,
    testing::Values(
        // Ends; zero crossings (the vertex at 0 meets both its segments); a slope that stops,
        // one that starts, and a minimum.
        CharacteristicCase{"EndsZerosBreaksAndExtrema",
                           {0, 1, 2, 3, 4},
                           {-1, 1, 1, 0, 2},
                           5,
                           TRACE_MAGNITUDE,
                           {{0, -1}, {4, 2}, {0.5, 0}, {3, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 0}}},
        // A slope falling to a twentieth is a break; a start at 0 is a zero crossing.
        CharacteristicCase{"SlopeRatio",
                           {0, 1, 2},
                           {0, 1, 1.05},
                           5,
                           TRACE_MAGNITUDE,
                           {{0, 0}, {2, 1.05}, {0, 0}, {1, 1}}},
        // All values negative in dB: the first level is -3, not the maximum minus 3.
        CharacteristicCase{"DecibelsAllNegative",
                           {1, 2, 3},
                           {-1, -5, -2},
                           4,
                           TRACE_DECIBELS,
                           {{1, -1},
                            {3, -2},
                            {2, -5},
                            {1.5, -3},
                            {2 + 2.0 / 3.0, -3},
                            {1.75, -4},
                            {2 + 1.0 / 3.0, -4},
                            {2, -5},
                            {2, -5}}}),
    [](const testing::TestParamInfo<CharacteristicCase> &inInfo) { return inInfo.param.mName; });

// One transient window over 0 to 10 s, columns 100 to 600; two analog graphs, 0 to 1 in value
// (graph 1 0 to 5 when asked), rows 40 to 240 and 240 to 440.
class Magnetized : public testing::Test {
protected:
    // The view makes column = 100 + 50 * x; row = 240 - 200 * y in graph 0 and 440 - 40 * y in
    // graph 1. The expected pixels below follow from these. The old logic levels are kept first,
    // because TearDown runs even when an assertion here fails.
    void SetUp() override {
        gResultLists.mLogX[5] = 0;
        mLow = gCircuit.mInterface.mLowLevel;
        mHigh = gCircuit.mInterface.mHighLevel;
        gCircuit.mInterface.mLowLevel = 0.0;
        gCircuit.mInterface.mHighLevel = 5.0;
        ASSERT_EQ(viewer_SetupMagnetize(1), 1);
        mFixture.view(0.0, 10.0, 100, 600);
        mFixture.graph(1, 40, 240, 0.0, 1.0);
        mFixture.graph(1, 240, 440, 0.0, 5.0);
        mItem.mKind = OUTPUT_VOLTAGE;
    }
    // The reset comes while the traces still exist, as mFixture is destroyed only after TearDown.
    // No window context is passed, and the cosmetics a marker may have left are deleted too.
    void TearDown() override {
        viewer_ResetMagnetize(nullptr);
        viewer_SetupMagnetize(0);
        cosmetic_DeleteMatching(5, nullptr, -1);
        gCircuit.mInterface.mLowLevel = mLow;
        gCircuit.mInterface.mHighLevel = mHigh;
    }
    // The traces of a test share mItem, a member that outlives the test body. Samples are appended
    // in the order given, so callers list them by rising x.
    ViewerTrace *analog(int16_t inGraph, const char *inName, const Points &inSamples) {
        ViewerTrace *trace = mFixture.trace(TRACE_ANALOG, inGraph, 1, inName);
        trace->mOutput = &mItem;
        for (const auto &[x, y] : inSamples)
            ViewerFixture::analog(trace, {{x, y}});
        return trace;
    }
    bool snap(int32_t inX, int32_t inY, T_SnapPoint &outPoint) {
        return viewer_FindSnapPoint(&mFixture.mContext, inX, inY, &outPoint);
    }

    ViewerFixture mFixture{5};
    T_OutputItem mItem = {};
    double mLow = 0.0;
    double mHigh = 0.0;
};

TEST_F(Magnetized, ASingleTraceSnapsWithThePointerInAnotherGraph) {
    analog(0, "V(OUT)", {{0, 0}, {10, 1}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapInterpolated, nullptr, -1), 1);
    T_SnapPoint point = {};
    // Row 300 lies in the lower graph, but with a single magnetized trace the column decides: (350
    // - 100) / 50 = 5 s, where the ramp is 0.5 and its row 240 - 200 * 0.5 = 140.
    ASSERT_TRUE(snap(350, 300, point));
    EXPECT_DOUBLE_EQ(point.mX, 5.0);
    EXPECT_DOUBLE_EQ(point.mY, 0.5);
    EXPECT_EQ(point.mPixelX, 350);
    EXPECT_EQ(point.mPixelY, 140);
}

TEST_F(Magnetized, TwoTracesSnapOnlyInTheGraphUnderThePointer) {
    analog(0, "V(A)", {{0, 1}, {10, 1}});
    ViewerTrace *lower = analog(1, "V(B)", {{0, 5}, {10, 5}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapInterpolated, nullptr, -1), 1);
    T_SnapPoint point = {};
    // Much nearer to V(A)'s row 40, yet in V(B)'s graph.
    ASSERT_TRUE(snap(350, 250, point));
    EXPECT_EQ(point.mTrace, lower);
}

TEST_F(Magnetized, InterpolationStopsAtTheLastSample) {
    analog(0, "V(OUT)", {{0, 0}, {5, 1}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapInterpolated, nullptr, -1), 1);
    T_SnapPoint point = {};
    // The last sample at 5 s is column 100 + 50 * 5 = 350. Column 351 is 5.02 s, and nothing is
    // extrapolated there. The pointer's row does not set the value: row 100 would be 0.7, yet the
    // point has the sample's 1.0.
    EXPECT_TRUE(snap(350, 100, point)) << "exactly at the last sample";
    EXPECT_DOUBLE_EQ(point.mY, 1.0);
    EXPECT_FALSE(snap(351, 100, point)) << "right of the last sample";
}

TEST_F(Magnetized, SamplesModeTakesTheNearerOfTheTwoAround) {
    analog(0, "V(OUT)", {{0, 0}, {4, 1}, {10, 0}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapSamples, nullptr, -1), 1);
    T_SnapPoint point = {};
    // Column 320 is 4.4 s, between the samples at 4 s and 10 s. Distances of 0.4 s and 5.6 s pick
    // the one at 4 s, with its stored value.
    ASSERT_TRUE(snap(320, 40, point));
    EXPECT_DOUBLE_EQ(point.mX, 4.0);
    EXPECT_DOUBLE_EQ(point.mY, 1.0);
}

TEST_F(Magnetized, FiftyPercentCrossingsLabelRiseAndFall) {
    // Rise from 1 s to 2 s, fall from 3 s to 4 s, in the 0 to 5 V graph.
    analog(1, "V(OUT)", {{0, 0}, {1, 0}, {2, 5}, {3, 5}, {4, 0}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapLogicLevels, nullptr, -1), 1);
    struct Case {
        double mX;
        const char *mLabel;
    };
    for (const Case &c : {Case{1.5, "TR="}, Case{3.5, "TF="}}) {
        T_SnapPoint point = {};
        // Row 340 is 2.5 V in this graph; the columns are 175 for the rise and 275 for the fall.
        ASSERT_TRUE(snap(100 + static_cast<int32_t>(50 * c.mX), 340, point)) << c.mLabel;
        EXPECT_DOUBLE_EQ(point.mX, c.mX);
        EXPECT_DOUBLE_EQ(point.mY, 2.5);
        char text[256];
        magnetize_ReadoutBoxText(&mFixture.mContext, point, text, sizeof text);
        // Each edge takes 1 s between 0 and 5 V, so its part from 10 % to 90 % lasts 0.8 s. The
        // box gives that duration, not the time of the crossing.
        EXPECT_EQ(std::string(text), c.mLabel + number(0.8) + "s");
    }
}

TEST_F(Magnetized, AnOriginAtThePointGivesInfiniteSlope) {
    analog(0, "V(OUT)", {{1, 0}, {10, 1}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapInterpolated, nullptr, -1), 1);
    for (int16_t logX : {0, 1}) {
        gResultLists.mLogX[5] = logX;
        // On the logarithmic axis 1 s sits at column 100 and 10 s at column 600. A sample at 0
        // would have no place there, hence the trace that starts at 1 s.
        if (logX) {
            mFixture.mContext.mXScale = 500 / std::log(10.0);
            mFixture.mContext.mXOffset = 100;
        }
        T_Point at = {300, 100};
        // The third argument sets the origin at the snapped point. Asking for the same pixel again
        // then gives differences of 0 in time and value, and a time ratio of 1 on the logarithmic
        // axis.
        ASSERT_EQ(viewer_TrackSnapCursor(&mFixture.mContext, &at, 1, 0), 1);
        T_SnapPoint point = {};
        ASSERT_TRUE(snap(300, 100, point));
        char text[1024];
        magnetize_ReadoutLineText(&mFixture.mContext, point, text, sizeof text);
        std::string line = text;
        std::string tail =
            (logX ? ", dt=0.0, rt=1.0, dy=" : ", dt=0.0, dy=") + number(0.0) + "V, slope=inf.";
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        EXPECT_EQ(line.rfind(" V(OUT) t=", 0), 0u) << line;
        EXPECT_NE(line.find("  V(OUT) t="), std::string::npos) << line;
    }
    gResultLists.mLogX[5] = 0;
}

TEST_F(Magnetized, TheOverlayIsDrawnOnceAndErasedWhole) {
    analog(0, "V(OUT)", {{0, 0}, {10, 1}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapInterpolated, nullptr, -1), 1);
    T_Point at = {350, 140};
    ASSERT_EQ(viewer_TrackSnapCursor(&mFixture.mContext, &at, 0, 0), 1);
    const MagnetizeState *state = viewer_GetMagnetizeState();
    EXPECT_EQ(state->mCursorMarker.mX, 350);
    EXPECT_EQ(state->mCursorMarker.mY, 140);
    EXPECT_EQ(mFixture.mLayer.callsOf("save").size(), 1u);
    std::vector<std::string> fills = mFixture.mLayer.callsOf("fill");
    bool pale = false;
    for (const std::string &fill : fills)
        pale = pale || fill.find("ffffc0") != std::string::npos;
    EXPECT_TRUE(pale);
    // The same pixel again draws neither the line nor the box.
    size_t calls = mFixture.mLayer.mCalls.size();
    size_t texts = mFixture.texts().size();
    ASSERT_EQ(viewer_TrackSnapCursor(&mFixture.mContext, &at, 0, 0), 1);
    EXPECT_EQ(mFixture.texts().size(), texts);
    EXPECT_EQ(mFixture.mLayer.callsOf("save").size(), 1u);
    EXPECT_GT(mFixture.mLayer.mCalls.size(), calls) << "the marker is drawn again";
    ASSERT_EQ(viewer_EraseMagnetizeOverlay(&mFixture.mContext), 1);
    std::vector<std::string> restores = mFixture.mLayer.callsOf("restore");
    ASSERT_EQ(restores.size(), 1u);
    // Cutting 8 characters for "restore " and 5 for "save " leaves the arguments of the two calls,
    // which must agree for the saved part to be put back whole.
    EXPECT_EQ(restores[0].substr(8), mFixture.mLayer.callsOf("save")[0].substr(5));
    EXPECT_EQ(state->mCursorMarker.mX, -10);
    // Outside the waveform area nothing happens.
    T_Point outside = {50, 140};
    EXPECT_EQ(viewer_TrackSnapCursor(&mFixture.mContext, &outside, 0, 0), 0);
}

TEST_F(Magnetized, AMarkerLeavesALineAndItsValuesTiedToTheTrace) {
    ViewerTrace *trace = analog(0, "V(OUT)", {{0, 0}, {10, 1}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapInterpolated, nullptr, -1), 1);
    T_Point at = {350, 140};
    ASSERT_EQ(viewer_TrackSnapCursor(&mFixture.mContext, &at, 0, 1), 1);
    const ViewerCosmetic *line = cosmetic_GetFirst(5);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->mNextCosmetic, nullptr);
    const ViewerCosmetic *text = line->mNextCosmetic;
    EXPECT_EQ(line->mType, COSMETIC_LINE);
    EXPECT_EQ(line->mOwner, trace);
    EXPECT_DOUBLE_EQ(line->mX1, 5.0);
    EXPECT_DOUBLE_EQ(line->mY1, 0.5);
    // The line runs 10 columns right and 10 rows down from the point, kept in trace units: 10 / 50
    // = 0.2 s and 10 / 200 = 0.05 V.
    EXPECT_DOUBLE_EQ(line->mX2, 5.2);
    EXPECT_DOUBLE_EQ(line->mY2, 0.45);
    EXPECT_EQ(text->mType, COSMETIC_TEXT);
    EXPECT_EQ(std::string(text->mText), number(5.0) + ", " + number(0.5));
}

TEST_F(Magnetized, DigitsStayWithinTwoAndEleven) {
    EXPECT_EQ(viewer_GetCurrentReadoutKind(), 0);
    analog(0, "V(OUT)", {{0, 0}, {10, 1}});
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapInterpolated, nullptr, -1), 1);
    EXPECT_EQ(viewer_GetCurrentReadoutKind(), 5);
    int16_t up = 0;
    // The call returns 0 at the limit, which ends the loop: 3 + 8 = 11 going up, then 11 - 9 = 2
    // going down.
    while (viewer_ChangeReadoutDigits(1))
        up++;
    EXPECT_EQ(up, 8);
    EXPECT_EQ(viewer_GetMagnetizeState()->mDigits, 11);
    int16_t down = 0;
    while (viewer_ChangeReadoutDigits(-1))
        down++;
    EXPECT_EQ(down, 9);
    EXPECT_EQ(viewer_GetMagnetizeState()->mDigits, 2);
}

TEST_F(Magnetized, ResetFreesTheArraysAndSwitchesOff) {
    ViewerTrace *trace = analog(0, "V(OUT)", {{0, 0}, {10, 1}});
    // The characteristic points are computed when the mode is switched on, so mPointX is set
    // before any cursor moves.
    ASSERT_EQ(viewer_MagnetizeTraces(5, kSnapCharacteristic, nullptr, -1), 1);
    EXPECT_EQ(viewer_GetMagnetizeState()->mMagnetizedCount, 1);
    EXPECT_NE(trace->mPointX, nullptr);
    viewer_ResetMagnetize(&mFixture.mContext);
    EXPECT_EQ(viewer_IsMagnetized(), 0);
    EXPECT_EQ(trace->mSnapX, nullptr);
    EXPECT_EQ(trace->mPointX, nullptr);
    EXPECT_EQ(viewer_GetMagnetizeState()->mOriginX, kOriginUnset);
}

} // namespace
