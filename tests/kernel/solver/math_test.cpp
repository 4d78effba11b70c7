/*
 * Steps one parameter through a range or list, evaluates the parameters that depend on it at each
 * value, and checks the recorded rows. Most tests set the global math settings and call run(),
 * which opens the result file, sweeps, closes the file and reads it back. A row holds the stepped
 * value followed by the parameters in the order they were created. The last tests take other
 * routes: the complete analysis call, traces that record into streams, and a window that must
 * adopt the stepped range.
 */
#include "kernel/solver/math.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/common/circuit_fixture.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/results/master_reader.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/traces.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/settings.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "support/recording_canvas.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

// A loaded circuit "calc.cir" with the parameters P (stepped), Q = 2*P and R = Q+1, in that
// order.
class MathAnalysis : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        settings_Reset(1);
        writeFile(mDir / "calc.cir", "* calc\n");
        setLoadedCircuit((mDir / "calc.cir").c_str());
        addParam("P", "1");
        // Creation order fixes the columns, and R reads Q, which reads P, so one step of P has to
        // pass through both.
        addParam("Q", "2*P");
        addParam("R", "Q+1");
    }

    void TearDown() override {
        output_CloseMasterFile(kAnalysisMath);
        setLoadedCircuit(nullptr);
        gRunMode = RUNMODE_PLAIN;
        gRunState = {};
        // Only the list heads are dropped here; a test that created traces has to free them
        // itself.
        for (ViewerTrace *&head : gResultLists.mTraces)
            head = nullptr;
        CircuitTest::TearDown();
    }

    // The value starts as 0.0 with the expression beside it, so the numbers in the rows come from
    // evaluating the text.
    static void addParam(const char *inName, const char *inText) {
        ASSERT_NE(param_Create(&gCircuit.mParams, nullptr, inName, 0.0, inText, 1), nullptr);
    }

    static void linear(double inStart, double inStop, double inStep) {
        T_MathSettings &math = gCircuit.mMath;
        math.mName = "P";
        math.mMode = MATH_LINEAR;
        math.mStart = inStart;
        math.mStop = inStop;
        math.mStep = inStep;
    }

    // Runs the sweep into the math result file; the rows written.
    Rows run(int16_t inEnded, int32_t inSkip = -1) {
        EXPECT_EQ(output_OpenMasterFile(kAnalysisMath, 0), 1);
        // Starts at a value no test expects, so the check cannot pass unless the sweep result was
        // assigned.
        int16_t ended = -1;
        auto [out, err] = captured([&] { ended = math_Sweep(nullptr, inSkip); });
        mMessages = out + err;
        EXPECT_EQ(ended, inEnded) << mMessages;
        // The file is closed before it is read, so that all rows are in it.
        output_CloseMasterFile(kAnalysisMath);
        return readMaster(mDir / "calc.mmf").rows;
    }

    // The first column of the rows: the stepped values.
    static std::vector<double> steps(const Rows &inRows) {
        std::vector<double> values;
        for (const std::vector<double> &row : inRows)
            values.push_back(row[0]);
        return values;
    }

    ScratchDir mDir;
    std::string mMessages;
};

TEST_F(MathAnalysis, EveryParameterIsEvaluatedAgainAtEachValue) {
    linear(1, 10, 2);
    // The stepped value appears twice, first as x and then as P itself. At 3 the row is 3, 3, 6,
    // 7. The sweep ends at 9 because the next value, 11, lies past the stop.
    EXPECT_EQ(run(1),
              (Rows{{1, 1, 2, 3}, {3, 3, 6, 7}, {5, 5, 10, 11}, {7, 7, 14, 15}, {9, 9, 18, 19}}));
    EXPECT_EQ(readMaster(mDir / "calc.mmf").header, (Header{{0, "P"}, {1, "Q"}, {2, "R"}}));
}

TEST_F(MathAnalysis, SweepsRunInTheirDirectionAndReachTheirStop) {
    struct Case {
        double mStart;
        double mStop;
        double mStep;
        std::vector<double> mValues;
    };
    // The step is given as positive and takes the direction of the range. The last values
    // overshoot the stop by rounding and are still kept. They equal start plus or minus index
    // times step: 0.3 - 3 * 0.1 gives -5.55e-17, while subtracting 0.1 three times would give
    // about -2.8e-17.
    const Case cases[] = {
        {10, 1, 2, {10, 8, 6, 4, 2}},
        {0, 0.3, 0.1, {0, 0.1, 0.2, 0.30000000000000004}},
        {0.3, 0, 0.1, {0.3, 0.19999999999999998, 0.09999999999999998, -5.551115123125783e-17}},
    };
    for (const Case &c : cases) {
        linear(c.mStart, c.mStop, c.mStep);
        EXPECT_EQ(steps(run(1)), c.mValues) << c.mStart << " to " << c.mStop;
    }
}

TEST_F(MathAnalysis, ListsAndDecadesGiveTheirValues) {
    T_MathSettings &math = gCircuit.mMath;
    math.mName = "P";
    math.mMode = MATH_LIST;
    // The list is used in the order given, without sorting, and only its first mCount entries
    // count.
    math.mCount = 3;
    math.mValues[0] = 5;
    math.mValues[1] = -1;
    math.mValues[2] = 2;
    EXPECT_EQ(steps(run(1)), (std::vector<double>{5, -1, 2}));

    math.mMode = MATH_DECADE;
    math.mStart = 1;
    math.mStop = 100;
    math.mStep = 10; // one point per decade
    EXPECT_EQ(steps(run(1)), (std::vector<double>{1, 10, 100}));

    // Rounding does not lose the stop.
    math.mStart = 1e-9;
    math.mStop = 1e-7;
    EXPECT_EQ(steps(run(1)).size(), 3u);
}

TEST_F(MathAnalysis, TheSkippedParameterKeepsItsValue) {
    linear(1, 2, 1);
    // Parameter 1 is Q. It keeps its expression 2*P but is set to 42, so a sweep that evaluated it
    // again would show 2 and 4. R still follows it and becomes 43.
    param_SetValue(&gCircuit.mParams, 1, 42.0, param_GetEntry(&gCircuit.mParams, 1)->mText);
    EXPECT_EQ(run(1, 1), (Rows{{1, 1, 42, 43}, {2, 2, 42, 43}}));
}

TEST_F(MathAnalysis, AnUnknownParameterOrModeEndsTheAnalysisAtOnce) {
    linear(1, 10, 1);
    gCircuit.mMath.mName = "NONE";
    EXPECT_EQ(run(0), Rows{});
    gCircuit.mMath.mName = "P";
    // A mode that the sweep does not know must end it before the first row, just like a parameter
    // name that does not exist.
    gCircuit.mMath.mMode = 7;
    EXPECT_EQ(run(0), Rows{});
}

TEST_F(MathAnalysis, AnEvaluationFailureEndsTheAnalysisWithItsReason) {
    // S comes last, after P, Q and R could be evaluated. No row may appear even so, which means
    // that a row is written only when every parameter has its value.
    addParam("S", "P*UNDEFINED");
    linear(1, 5, 1);
    EXPECT_EQ(run(0), Rows{});
    EXPECT_NE(mMessages.find("Message (KORVA): "), std::string::npos) << mMessages;
    EXPECT_NE(mMessages.find("UNDEFINED"), std::string::npos) << mMessages;
}

TEST_F(MathAnalysis, TheAnalysisCallWritesItsOwnResultFile) {
    linear(1, 3, 1);
    gBatchMode = 1;
    // Points the report into the scratch directory as well; the session is global, so the path is
    // emptied again after the call.
    snprintf(gSession.mReport, sizeof gSession.mReport, "%s", (mDir / "calc.rpt").c_str());
    auto [out, err] = captured([] { EXPECT_EQ(analysis_RunMath(0), 1); });
    gBatchMode = 0;
    gSession.mReport[0] = '\0';
    EXPECT_EQ(readMaster(mDir / "calc.mmf").rows, (Rows{{1, 1, 2, 3}, {2, 2, 4, 5}, {3, 3, 6, 7}}))
        << out << err;
    // The analysis call must leave the run state stopped when it returns.
    EXPECT_EQ(gRunState.mRunning, 0);
}

TEST_F(MathAnalysis, InAWindowTracesRecordTheParametersTheyName) {
    ViewerTrace *named = trace_Create(kAnalysisMath, 0, 0, "Q", nullptr, nullptr);
    // Names no parameter. The sweep must still succeed and simply record nothing for this trace.
    ViewerTrace *missing = trace_Create(kAnalysisMath, 0, 0, "NOTHERE", nullptr, nullptr);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(missing, nullptr);
    viewer_AppendTrace(kAnalysisMath, named);
    viewer_AppendTrace(kAnalysisMath, missing);
    ASSERT_EQ(stream_Open(&named->mSamples, "wb+", 1), 1);
    ASSERT_EQ(stream_Open(&missing->mSamples, "wb+", 1), 1);
    linear(1, 3, 1);
    gRunState.mRunning = 1;
    // The window itself is not looked into.
    void *window = &mDir;
    EXPECT_EQ(math_Sweep(window, -1), 1);

    stream_Rewind(&named->mSamples);
    double samples[6] = {};
    EXPECT_EQ(stream_Read(samples, sizeof(double), 7, &named->mSamples), 6u);
    // A trace stores pairs of the stepped value and its parameter: P = 1, 2, 3 with Q = 2, 4, 6.
    EXPECT_EQ(std::vector<double>(samples, samples + 6), (std::vector<double>{1, 2, 2, 4, 3, 6}));
    EXPECT_EQ(stream_Tell(&missing->mSamples), 0);
    // The list head is cleared first, so that it does not point at a trace that has been freed.
    gResultLists.mTraces[kAnalysisMath] = nullptr;
    viewer_FreeTrace(kAnalysisMath, named);
    viewer_FreeTrace(kAnalysisMath, missing);
}

// A math window shows the stepped range: its frames are drawn on the first call with the
// range's scale.
TEST_F(MathAnalysis, AWindowTakesTheSteppedRange) {
    // Created before the window, so that it is in place to record the drawing calls checked at the
    // end.
    RecordingWindowLayer layer;
    void *window = viewer_CreateKindWindow(kAnalysisMath, 0, 0, 640, 480, "Math");
    ASSERT_NE(window, nullptr);
    ViewerWindowContext *context = viewer_GetWindowContext(window, 1);
    ASSERT_NE(context, nullptr);
    linear(2, 8, 2);
    gRunState.mRunning = 1;
    // No messages to pump meanwhile.
    gCircuit.mOptions.mExclusive = 1;
    EXPECT_EQ(math_Run(window, context, 1), 1);
    gCircuit.mOptions.mExclusive = 0;
    EXPECT_EQ(context->mXFrom, 2.0);
    EXPECT_EQ(context->mXTo, 8.0);
    // The scale and offset must map the start of the range, 2, to the left edge of the drawing
    // area and the stop, 8, to the right edge.
    EXPECT_EQ(viewer_ClampCoordinate(2.0 * context->mXScale + context->mXOffset),
              context->mAreaLeft);
    EXPECT_EQ(viewer_ClampCoordinate(8.0 * context->mXScale + context->mXOffset),
              context->mAreaRight);
    EXPECT_FALSE(layer.callsOf("line").empty());
    // The context belongs to the window, so it is released while the window still exists.
    viewer_ReleaseWindowContext(context, window);
    platform_DestroyDocument(window);
}

} // namespace
