#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "kernel/viewer/axis.h"
#include "support/recording_canvas.h"
#include "viewer_fixture.h"

namespace {

// The unit is a power of ten, and a span that is itself one comes out as 100 units, not 10: 5 to
// -5 spans 10 and gets 0.1. The span 3e-9 counts 30 units of 1e-10. Ends in falling order still
// give a positive unit.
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

// An empty, infinite or NaN span fails, and so does a span of 1 at 1e10: its unit would be 0.01,
// which puts the ends about 1e12 units from zero, beyond a 32-bit index. The -1 put in first shows
// that a failure leaves the output alone.
TEST(AxisDecadeUnit, FailsForSpansItCannotIndex) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{1.0, 1.0}, {0.0, inf}, {0.0, std::nan("")}, {1e10, 1e10 + 1.0}};
    for (const auto &c : cases) {
        double unit = -1.0;
        EXPECT_EQ(axis_DecadeUnit(&unit, c[0], c[1]), 0) << c[0] << " " << c[1];
        EXPECT_EQ(unit, -1.0);
    }
}

// 30 lies ten away from both 20 and 40 and takes 40, while 7 is nearer to 5 than to 10. At 50000
// and above the result is 0 instead of a step.
TEST(AxisTickStep, TakesTheNearerCandidateAndTheLargerAtEqualDistance) {
    const int32_t cases[][2] = {{0, 1},         {1, 1},     {3, 4},      {7, 5},   {8, 10},
                                {10, 10},       {15, 20},   {30, 40},    {45, 50}, {75, 100},
                                {49999, 50000}, {50000, 0}, {1000000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(axis_TickStep(c[0]), c[1]) << c[0];
}

// The run from 10 to 22 with dots of 1 and gaps of 5 starts dots at 10, 16 and 22; the last one
// sits on the end itself and therefore reaches 23.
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

// Lines of one pixel drawn down from a row: the first dot of each dotted vertical line.
std::vector<int32_t> axisDottedColumns(const std::vector<std::string> &inLines, int32_t inRow) {
    std::vector<int32_t> columns;
    for (const std::string &line : inLines) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (sscanf(line.c_str(), "line %*s %d,%d %d,%d", &x1, &y1, &x2, &y2) == 4 && x1 == x2 &&
            y1 == inRow && y2 == inRow + 1)
            columns.push_back(x1);
    }
    return columns;
}

// 500 columns for 1 us make 50 per tenth, so ticks stand at 150 to 600 and the left end has none.
// The grid dots begin at row 23, where the ticks end.
TEST(AxisLinearX, TicksEveryTenthOfAMicrosecondWithLabelsThatFit) {
    ViewerFixture fixture(5);
    ASSERT_EQ(axis_DrawLinearX(&fixture.mContext, 0.0, 1e-6, 100, 600, 20, 400, 10), 1);
    std::vector<std::string> ticks;
    // The blank after 20 binds the match to the first point of a line.
    for (const std::string &line : fixture.lines())
        if (line.find(",20 ") != std::string::npos)
            ticks.push_back(line);
    ASSERT_EQ(ticks.size(), 10U);
    EXPECT_EQ(ticks.front(), "line 000000 150,20 150,23");
    EXPECT_EQ(ticks.back(), "line 000000 600,20 600,23");
    EXPECT_EQ(axisDottedColumns(fixture.lines(), 23).size(), 10U);
    std::vector<std::string> texts = fixture.texts();
    ASSERT_EQ(texts.size(), 9U); // the label at the right end would not end before it
    EXPECT_EQ(texts.front(), "text 000000 152,32 100n");
    EXPECT_EQ(axis_DrawLinearX(&fixture.mContext, 1.0, 1.0, 100, 600, 20, 400, 10), 0);
}

// Five decades share 500 columns, 100 each. Their minors at 2 to 9 times the decade make the 40
// dotted columns.
TEST(AxisLogX, DrawsDecadesWithEightDottedMinorsEach) {
    ViewerFixture fixture(4);
    axis_DrawLogX(&fixture.mContext, 10.0, 1e6, 100, 600, 20, 400);
    std::vector<std::string> solid;
    for (const std::string &line : fixture.lines())
        if (line.find(",20 ") != std::string::npos && line.find(",400") != std::string::npos)
            solid.push_back(line);
    // 10 and 1e6 lie on the area's edges, where the frame lines are.
    std::vector<std::string> expected = {"line 808080 200,20 200,400", "line 808080 300,20 300,400",
                                         "line 808080 400,20 400,400",
                                         "line 808080 500,20 500,400"};
    EXPECT_EQ(solid, expected);
    EXPECT_EQ(axisDottedColumns(fixture.lines(), 36).size(), 40U);
    std::vector<std::string> texts = fixture.texts();
    // True for a text call whose last word is the label: the blank before it keeps "20" from
    // matching a longer number that ends in 20.
    auto has = [&](const std::string &inText) {
        for (const std::string &text : texts)
            if (text.size() >= inText.size() &&
                text.compare(text.size() - inText.size(), inText.size(), inText) == 0 &&
                text[text.size() - inText.size() - 1] == ' ')
                return true;
        return false;
    };
    for (const char *label : {"10", "100", "1K", "10K", "100K", "20", "30"})
        EXPECT_TRUE(has(label)) << label;
    // 40 would stand about 12 columns after 30, against 18 from 20 to 30, and goes without a
    // label.
    EXPECT_FALSE(has("40"));
    EXPECT_FALSE(has("1MEG"));
}

// 8.5 V over 100 rows put 2, 4, 6 and 8 V at rows 126, 103, 79 and 56, counted up from 150. Labels
// stand three rows lower; the one for 8 V, close to the top edge at 50, is dropped while its tick
// stays.
TEST(AxisLinearY, LeavesOutLabelsNearTheBandEdges) {
    ViewerFixture fixture(5);
    ASSERT_EQ(axis_DrawLinearY(&fixture.mContext, 0.0, 8.5, 100, 600, 50, 150, 5, "V"), 1);
    std::vector<int32_t> rows;
    for (const std::string &line : fixture.lines()) {
        int x1 = 0, y1 = 0;
        if (sscanf(line.c_str(), "line %*s %d,%d", &x1, &y1) == 2 && x1 == 100)
            rows.push_back(y1);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{126, 103, 79, 56}));
    std::vector<std::string> texts = {"text 000000 602,129 2V", "text 000000 602,106 4V",
                                      "text 000000 602,82 6V"};
    EXPECT_EQ(fixture.texts(), texts);
}

} // namespace
