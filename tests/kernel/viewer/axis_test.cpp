#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/viewer/axis.h"
#include "support/recording_canvas.h"

namespace {

TEST(AxisDecadeUnit, BringsTheSpanToTenUpToAHundredUnits) {
    struct Case {
        double mA;
        double mB;
        double mUnit;
    } const cases[] = {{0.0, 1e-6, 1e-8},
                       {0.0, 100.0, 1.0},
                       {5.0, -5.0, 0.1},
                       {0.0, 3e-9, 1e-10},
                       {-2e6, 3e6, 1e5}};
    for (const Case &c : cases) {
        double unit = 0.0;
        ASSERT_EQ(axis_DecadeUnit(&unit, c.mA, c.mB), 1) << c.mA << " " << c.mB;
        EXPECT_DOUBLE_EQ(unit, c.mUnit) << c.mA << " " << c.mB;
    }
}

TEST(AxisDecadeUnit, FailsForSpansItCannotIndex) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{1.0, 1.0}, {0.0, inf}, {0.0, std::nan("")}, {1e10, 1e10 + 1.0}};
    for (const auto &c : cases) {
        double unit = -1.0;
        EXPECT_EQ(axis_DecadeUnit(&unit, c[0], c[1]), 0) << c[0] << " " << c[1];
        EXPECT_EQ(unit, -1.0);
    }
}

TEST(AxisTickStep, TakesTheNearerCandidateAndTheLargerAtEqualDistance) {
    const int32_t cases[][2] = {{0, 1},         {1, 1},     {3, 4},      {7, 5},   {8, 10},
                                {10, 10},       {15, 20},   {30, 40},    {45, 50}, {75, 100},
                                {49999, 50000}, {50000, 0}, {1000000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(axis_TickStep(c[0]), c[1]) << c[0];
}

TEST(DottedLines, DrawOnePixelEverySixUpToOnePastTheEnd) {
    RecordingWindowLayer layer;
    void *canvas = layer.newCanvas();
    gdi_DottedVLine(canvas, 4, 10, 22, 1, 5);
    gdi_DottedHLine(canvas, 0, 6, 7, 1, 5);
    std::vector<std::string> expected = {"line 000000 4,10 4,11", "line 000000 4,16 4,17",
                                         "line 000000 4,22 4,23", "line 000000 0,7 1,7",
                                         "line 000000 6,7 7,7"};
    EXPECT_EQ(layer.mCalls, expected);
    layer.mTable.mReleaseCanvas(canvas);
}

} // namespace
