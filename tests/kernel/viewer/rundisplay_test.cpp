/*
 * Checks the texts and samples that an analysis run produces while it is displayed. A progress
 * test starts the display and then feeds in time points one by one. Each point is judged against a
 * display time that earlier points have moved on, so the order of calls decides what appears.
 * Settings, run state and statistics are global, and the fixture sets them anew before each of its
 * tests. In batch mode the texts go to standard output, otherwise to the recording layer's prompt
 * and progress bar.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/delta.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/statistics.h"
#include "kernel/solver/transient.h"
#include "kernel/viewer/rundisplay.h"
#include "support/recording_canvas.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

class RunDisplay : public testing::Test {
protected:
    // A duration of 1e-7 with a display step of 1e-9 gives 100 steps, so one step is 1 % in the
    // expected texts.
    void SetUp() override {
        gBatchMode = 1;
        gRunState = T_AnalysisRunState{};
        statistics_Reset();
        gRunMode = RUNMODE_PLAIN;
        gCircuit.mTransient = T_TransientSettings{};
        gCircuit.mTransient.mDuration = 1e-7;
        gCircuit.mTransient.mDisplayStep = 1e-9;
        gCircuit.mTransient.mTraceBreak = 1;
        gCircuit.mTransient.mRunDuration = 1e-7;
    }
    void TearDown() override {
        gBatchMode = 0;
        gRunState = T_AnalysisRunState{};
        gRunMode = RUNMODE_PLAIN;
        gCircuit.mTransient = T_TransientSettings{};
    }

    static std::string begin(int16_t inKind) {
        // The pointer starts out non-null, holding its own address, so the check below proves that
        // the call sets it to null in batch mode.
        void *window = &window;
        CaptureStdout();
        EXPECT_EQ(viewer_BeginAnalysis(inKind, &window), nullptr);
        EXPECT_EQ(window, nullptr);
        viewer_StartDisplay();
        return GetCapturedStdout();
    }

    // The progress text that a point at time t shows, if any.
    static std::string pointAt(double inTime) {
        // The time goes in through the global settings, since viewer_ShowProgress is handed only
        // the end of the run.
        gCircuit.mTransient.mTime = inTime;
        CaptureStdout();
        viewer_ShowProgress(nullptr, nullptr, gCircuit.mTransient.mDuration);
        return GetCapturedStdout();
    }

    static std::string end(int16_t inKind) {
        CaptureStdout();
        viewer_EndAnalysis(inKind, nullptr, nullptr);
        return GetCapturedStdout();
    }
};

TEST_F(RunDisplay, TitlesNameTheKindAndTheLoop) {
    EXPECT_EQ(begin(kAnalysisTransient), "Transient\n");
    EXPECT_EQ(begin(kAnalysisOperatingPoint), "");
    // The words after the analysis name follow gRunMode, and a sweep also adds the name in
    // mDcSweptName. Both must therefore be set before the analysis begins.
    gRunMode = RUNMODE_SWEEP;
    gRunState.mDcSweptName = "V1";
    EXPECT_EQ(begin(kAnalysisDc), "DC Transfer Sweep - V1\n");
    gRunMode = RUNMODE_IMBALANCE_ONLY;
    EXPECT_EQ(begin(kAnalysisAc), "Small Signal Imbalance Locate\n");
    gRunMode = RUNMODE_MONTECARLO;
    EXPECT_EQ(begin(kAnalysisNoise), "Noise Monte Carlo\n");
}

TEST_F(RunDisplay, ProgressLinesAtDisplayPoints) {
    begin(kAnalysisTransient);
    struct Case {
        double time;
        const char *line;
    } cases[] = {
        {0.0, "Transient:  0 % done; Tp:     0; It:     0; Sb:     0; Lai:  0; Gai:  0\n"},
        {1e-9, "Transient:  1 % done; Tp:     0; It:     0; Sb:     0; Lai:  0; Gai:  0\n"},
        // Display times advance by whole steps: 2e-9 and 3e-9 are passed at once.
        {3.5e-9, "Transient:  4 % done; Tp:     0; It:     0; Sb:     0; Lai:  0; Gai:  0\n"},
        {3.9e-9, ""},
        {4e-9, ""},
        {5e-9, "Transient:  5 % done; Tp:     0; It:     0; Sb:     0; Lai:  0; Gai:  0\n"},
    };
    // The rows must stay in this order, as a displayed point moves the next display time on.
    // 3.5e-9 out of 1e-7 is 3.5 %, shown rounded as 4.
    for (const Case &c : cases)
        EXPECT_EQ(pointAt(c.time), c.line) << c.time;
}

TEST_F(RunDisplay, ProgressCountsIterationsAndRuns) {
    gRunMode = RUNMODE_MONTECARLO;
    // The index counts from 0, so index 1 of 3 runs shows as 2/3.
    gRunState.mRunIndex = 1;
    gRunState.mRunCount = 3;
    begin(kAnalysisTransient);
    // Uses up the display point at 0 before the counters are filled, so that the line at 3e-9 is
    // the first to show them.
    pointAt(0.0);
    gRunStatistics.mPointsCounted = 10;
    gRunStatistics.mIterations = 25;
    gRunStatistics.mReductionsConvergence = 1;
    gRunStatistics.mLocalIterations = 12;
    gRunStatistics.mLocalPoints = 2;
    EXPECT_EQ(pointAt(3e-9), "Transient Monte Carlo 2/3:  3 % done; Tp:    10; It:    25; Sb:  "
                             "   1; Lai:  2; Gai:  3\n");
    // The local count starts again from 0 once a progress line has been shown.
    EXPECT_EQ(gRunStatistics.mLocalIterations, 0.0);
    // A point landing on a break between display times shows only when breaks are traced.
    gCircuit.mTransient.mEulerSteps = 3;
    gCircuit.mTransient.mTraceBreak = 0;
    EXPECT_EQ(pointAt(3.8e-9), "");
    gCircuit.mTransient.mTraceBreak = 1;
    EXPECT_NE(pointAt(3.8e-9).find("  4 % done"), std::string::npos);
    // The end of the run is always displayed.
    gCircuit.mTransient.mEulerSteps = 0;
    EXPECT_NE(pointAt(1e-7).find(" 100 % done"), std::string::npos);
}

// Each display point feeds the analog traces of the running kind (not the HDL ones) and moves
// the node histories; other points change nothing.
TEST_F(RunDisplay, DisplayPointsRecordSamplesAndHistories) {
    double solution[3] = {0.0, 1.0, 2.0};
    gRunState.mSolution = solution;
    gRunState.mUnknownCount = 3;
    gRunState.mAnalysisKind = kAnalysisTransient;
    T_OutputItem voltage = {};
    voltage.mKind = OUTPUT_VOLTAGE;
    voltage.mNodeA = 2;
    voltage.mNodeB = 1;
    T_OutputItem hdl = {};
    hdl.mKind = OUTPUT_VHDL_SIGNAL;
    ViewerTrace traces[2] = {};
    traces[0].mOutput = &voltage;
    traces[1].mOutput = &hdl;
    traces[0].mNext = &traces[1];
    for (ViewerTrace &trace : traces)
        ASSERT_EQ(stream_Open(&trace.mSamples, "wb+", 1), 1);
    gResultLists.mTraces[kAnalysisTransient] = traces;
    logic_EnableSignalHistory(1);
    ASSERT_EQ(nodehistory_Fill(1e-9, 2, solution), 1);

    begin(kAnalysisTransient);
    for (double t : {0.0, 0.5e-9, 1e-9}) {
        // Both nodes rise together, so their difference stays 2 - 1 = 1, while the node values
        // tell which time was recorded: node 1 at 1.5 would mean that the point at 0.5e-9 got in.
        solution[2] = 2.0 + t * 1e9;
        solution[1] = 1.0 + t * 1e9;
        pointAt(t);
    }
    stream_Rewind(&traces[0].mSamples);
    double samples[6] = {};
    // Six numbers are asked for and four come: time and value at 0 and at 1e-9, none for 0.5e-9.
    // The stream is rewound first, as writing left it at its end.
    EXPECT_EQ(stream_Read(samples, sizeof(double), 6, &traces[0].mSamples), 4u);
    EXPECT_EQ(samples[0], 0.0);
    EXPECT_EQ(samples[1], 1.0);
    EXPECT_EQ(samples[2], 1e-9);
    EXPECT_EQ(samples[3], 1.0);
    EXPECT_EQ(stream_Tell(&traces[1].mSamples), 0);
    EXPECT_EQ(gNodeHistory.mTimes[0], 1e-9);
    EXPECT_EQ(gNodeHistory.mTimes[1], 0.0);
    // Index 0 is the newest entry. Node 1 was 2.0 at 1e-9 and 1.0 at 0; the third value is the 1.0
    // from the initial fill, moved back by the two display points.
    EXPECT_EQ(gNodeHistory.mBuffers[1][0], 2.0);
    EXPECT_EQ(gNodeHistory.mBuffers[1][1], 1.0);
    EXPECT_EQ(gNodeHistory.mBuffers[1][2], 1.0);

    logic_FreeSignalHistory();
    for (ViewerTrace &trace : traces)
        stream_Destroy(&trace.mSamples);
    // The list points to traces on this test's stack, so it is cleared before they go out of
    // scope.
    gResultLists.mTraces[kAnalysisTransient] = nullptr;
}

TEST_F(RunDisplay, EndTextsInBatchMode) {
    gCircuit.mOperatingPoint.mConverged = 1;
    EXPECT_EQ(end(kAnalysisOperatingPoint),
              "\n\nOperating point analysis completed (converged).\n");
    gCircuit.mOperatingPoint.mConverged = 0;
    EXPECT_EQ(end(kAnalysisOperatingPoint),
              "\n\nOperating point analysis failed (could not converge).\n");
    // The text follows the last transient of the process: one that stopped early (or none)
    // says its results are incomplete.
    EXPECT_EQ(end(kAnalysisTransient),
              transient_ReachedEnd()
                  ? "\n\nTransient analysis completed.\n"
                  : "\n\nTransient analysis incomplete: the results end where the run stopped.\n");
    EXPECT_EQ(end(kAnalysisPowerup), "\n\nPower-up analysis completed.\n");
    EXPECT_EQ(end(kAnalysisDc), "DC transfer analysis completed.\n");
    EXPECT_EQ(end(kAnalysisAc), "Small signal analysis completed.\n");
    EXPECT_EQ(end(kAnalysisNoise), "Noise analysis completed.\n");
    EXPECT_EQ(end(kAnalysisMath), "Math. analysis completed.\n");
}

TEST(ViewerAutofit, IntervalFromThePreference) {
    struct Case {
        const char *text;
        int32_t interval;
    } cases[] = {{"200", 200}, {"100", 99},  {"0.5", 1}, {"150", 200},
                 {"-3", 1},    {"42.9", 42}, {"", 200},  {"ten", 200}};
    // A fraction is cut off (42.9 gives 42), results do not go below 1 (0.5 and -3 both give 1),
    // and a word such as "ten" gives 200. Near the top, 100 gives 99 while 150 gives 200.
    for (const Case &c : cases)
        EXPECT_EQ(viewer_AutofitInterval(c.text), c.interval) << c.text;
}

// Outside batch mode the progress goes to the prompt bar and the status bar's progress bar.
class RunDisplayWindowed : public RunDisplay {
protected:
    // Batch mode is switched off after the shared set-up, which turns it on. The recording layer
    // is a member and so exists before this runs.
    void SetUp() override {
        RunDisplay::SetUp();
        gBatchMode = 0;
    }
    RecordingWindowLayer mLayer;
};

TEST_F(RunDisplayWindowed, ProgressInThePromptBar) {
    gRunState.mRunCount = 2;
    viewer_StartDisplay();
    // The first text of a run has no estimate of the time to the end.
    EXPECT_EQ(pointAt(0.0), "");
    EXPECT_EQ(mLayer.mPrompt,
              "Transient:  0 % done; Tp:     0; It:     0; Sb:     0; Lai: 0; Gai: 0");
    // The bar counts 100 for each run, so two runs make 200. Later, run index 1 at 25 % stands at
    // 100 + 25 = 125.
    EXPECT_EQ(mLayer.mProgress, "0/200");
    pointAt(5e-9);
    // The estimated time is not predictable in a test, so the text before and after it is checked
    // and the number itself is left open.
    EXPECT_EQ(mLayer.mPrompt.find("Transient:  5 % done; Time to End: "), 0u) << mLayer.mPrompt;
    EXPECT_NE(mLayer.mPrompt.find("sec.; Tp:     0; It:     0; Sb:     0; Lai:  0; Gai:  0"),
              std::string::npos)
        << mLayer.mPrompt;
    EXPECT_EQ(mLayer.mProgress, "5/200");
    gRunState.mRunIndex = 1;
    gRunState.mAnalysisKind = kAnalysisTransient;
    gLogicEngine.mLogicTime = 2.5e-8;
    viewer_ShowLogicProgress(1e-7);
    EXPECT_EQ(mLayer.mPrompt, "Transient: 25 % done");
    EXPECT_EQ(mLayer.mProgress, "125/200");
    // The last run's end takes the progress bar away.
    gRunMode = RUNMODE_MONTECARLO;
    end(kAnalysisTransient);
    EXPECT_EQ(mLayer.mProgress, "-1/-1");
}

} // namespace
