#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/core/stream.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/shell/resultwindows.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "support/recording_canvas.h"

namespace {

// A transient waveform window in front with one analog graph holding V(OUT), y = x over 25
// points from 0 to 24, and a logic trace A.
class WaveformExports : public testing::Test {
protected:
    void SetUp() override {
        mWindow = frame_CreateAnalysisWindow("Transient", 0, 0, 410, 320);
        ASSERT_NE(mWindow, nullptr);
        auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(mWindow));
        context->mKind = 5;
        context->mSingleGraph = -1;
        ASSERT_EQ(viewer_NewGraph(5, 1), 0);
        mItem.mKind = OUTPUT_VOLTAGE;
        mTrace = append("V(OUT)", TRACE_ANALOG);
        mTrace->mOutput = &mItem;
        for (int i = 0; i < 25; i++) {
            double pair[2] = {static_cast<double>(i), static_cast<double>(i)};
            stream_Write(pair, sizeof pair[0], 2, &mTrace->mSamples);
        }
        stream_Close(&mTrace->mSamples);
        ViewerTrace *logic = append("A", TRACE_LOGIC);
        double pair[2] = {0.0, 0.0};
        stream_Write(pair, sizeof pair[0], 2, &logic->mSamples);
        stream_Close(&logic->mSamples);
    }
    void TearDown() override {
        mTrace->mOutput = nullptr;
        viewer_FreeAllGraphs();
        platform_DestroyDocument(mWindow);
    }
    ViewerTrace *append(const char *inName, int32_t inForm) {
        ViewerTrace *trace = trace_Allocate(5, 0, inName, inForm);
        trace->mNumber = viewer_NextTraceNumber(5, 0);
        viewer_AppendTrace(5, trace);
        stream_Open(&trace->mSamples, "wb+", 1);
        return trace;
    }

    RecordingWindowLayer mLayer;
    void *mWindow = nullptr;
    T_OutputItem mItem = {};
    ViewerTrace *mTrace = nullptr;
};

TEST_F(WaveformExports, PointsOfAnAnalogTraceOnly) {
    int32_t count = -1;
    EXPECT_EQ(KORVA_GetAnalogWaveformPointCount(5, "v(out)", &count), 0);
    EXPECT_EQ(count, 25);
    double x[12] = {};
    double y[12] = {};
    x[10] = y[10] = -1.0;
    EXPECT_EQ(KORVA_GetAnalogWaveformData(5, "V(OUT)", x, y, 10), 0);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(x[i], i);
        EXPECT_EQ(y[i], i);
    }
    EXPECT_EQ(x[10], -1.0) << "nothing past the size";
    EXPECT_EQ(y[10], -1.0);
    // Logic samples are no (x, y) pairs; unknown names and kinds and a missing count fail.
    EXPECT_EQ(KORVA_GetAnalogWaveformPointCount(5, "A", &count), 1);
    EXPECT_EQ(KORVA_GetAnalogWaveformData(5, "A", x, y, 10), 1);
    EXPECT_EQ(KORVA_GetAnalogWaveformPointCount(5, "V(IN)", &count), 1);
    EXPECT_EQ(KORVA_GetAnalogWaveformPointCount(4, "V(OUT)", &count), 1);
    EXPECT_EQ(KORVA_GetAnalogWaveformPointCount(5, "V(OUT)", nullptr), 1);
}

TEST_F(WaveformExports, StatisticsOfTheNamedOrTheSelectedTrace) {
    char infos[KORVA_SIGNAL_STATISTICS_SIZE] = "x";
    EXPECT_EQ(KORVA_GetSignalStatistics("V(IN)", infos), 0);
    EXPECT_STREQ(infos, "");
    ASSERT_EQ(KORVA_GetSignalStatistics("v(out)", infos), 1);
    // y = x over 0 to 24; the rms as the viewer integrates it, near its exact value.
    EXPECT_NEAR(mTrace->mRms, 24 / std::sqrt(3.0), 0.005 * 24 / std::sqrt(3.0));
    const double values[] = {0, 0, 24, 24, 12, mTrace->mRms, 288};
    const char *names[] = {"minimum", "xatminimum", "maximum", "xatmaximum",
                           "average", "rms",        "area"};
    std::string expected;
    for (int i = 0; i < 7; i++) {
        char text[64];
        expected += std::string(i == 0 ? " " : " | ") + names[i] + "=" +
                    KORVA_ConvertE3toK(values[i], text, -1);
    }
    EXPECT_EQ(std::string(infos), expected);
    // The trace stays selected: an unknown name now gives its statistics.
    EXPECT_EQ(KORVA_GetSignalStatistics("V(IN)", infos), 1);
    EXPECT_EQ(std::string(infos), expected);
    EXPECT_STREQ(KORVA_GetSelectedSignalName(), "V(OUT)");
    EXPECT_EQ(mLayer.mPrompt, "Selected signal is V(OUT)");
}

TEST_F(WaveformExports, GraphSelectionKeepsToTheGraphsThatExist) {
    EXPECT_STREQ(KORVA_GetSelectedSignalName(), "");
    EXPECT_EQ(mLayer.mPrompt, "No signal selected.");
    EXPECT_EQ(KORVA_SelectGraph(1), 1) << "the graph count";
    EXPECT_EQ(viewer_CountSelectedGraphs(5), 0);
    EXPECT_EQ(KORVA_SelectGraph(0), 1);
    EXPECT_EQ(viewer_CountSelectedGraphs(5), 1);
    EXPECT_STREQ(KORVA_GetSelectedSignalName(), "V(OUT)");
}

TEST_F(WaveformExports, LinesTheUserDrawsStayInOneGraph) {
    // Two graphs of 0 to 1 in rows 40 to 170 and 170 to 300; x 0 to 10 in columns 50 to 350.
    ASSERT_EQ(viewer_NewGraph(5, 1), 1);
    int32_t bands[2][2] = {{40, 170}, {170, 300}};
    for (int16_t i = 0; i < 2; i++) {
        ViewerGraph *graph = viewer_GetGraph(5, i);
        graph->mTop = bands[i][0];
        graph->mBottom = bands[i][1];
        graph->mYScale = -(graph->mBottom - graph->mTop);
        graph->mYOffset = graph->mBottom;
    }
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(mWindow));
    context->mAreaLeft = 50;
    context->mAreaRight = 350;
    context->mXScale = 30;
    context->mXOffset = 50;
    // A click draws a line around the mouse position: a sixth of the width on either side.
    mLayer.mMouseX = 200;
    mLayer.mMouseY = 105;
    double x1 = -1, x2 = -1, y = -1;
    ASSERT_EQ(KORVA_LetUserDrawHorizontalLine(&x1, &x2, &y), 0);
    EXPECT_NEAR(x1 + x2, 10.0, 0.1);
    EXPECT_LT(x1, 5.0);
    EXPECT_NEAR(y, 0.5, 1.0 / 130);
    double y1 = -1, y2 = -1, x = -1;
    ASSERT_EQ(KORVA_LetUserDrawVerticalLine(&y1, &y2, &x), 0);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_LT(y2, y1) << "values of the top row, then of the bottom row";
    // Near the bottom of the first graph the line reaches into the second: nothing is written.
    mLayer.mMouseY = 165;
    x = -1;
    EXPECT_EQ(KORVA_LetUserDrawVerticalLine(&y1, &y2, &x), 1);
    EXPECT_EQ(x, -1);
}

} // namespace
