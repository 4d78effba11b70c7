#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/values.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/results/tracestream.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/msgbox.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/shell.h"
#include "support/recording_canvas.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

// A run's window on the recording layer: a 1024 x 768 client area with 20-pixel captions.
class RunWindow : public testing::Test {
protected:
    void SetUp() override {
        gBatchMode = 0;
        gRunState = T_AnalysisRunState{};
        gRunMode = RUNMODE_PLAIN;
        gCircuit.mTransient = T_TransientSettings{};
    }
    void TearDown() override {
        viewer_SetRunWindow(nullptr);
        for (RecordedDocument *document : mLayer.mDocuments)
            platform_DestroyDocument(document);
        gBatchMode = 0;
        gRunState = T_AnalysisRunState{};
        gCircuit.mTransient = T_TransientSettings{};
    }
    RecordedDocument *begin(int16_t inKind) {
        mContext = viewer_BeginAnalysis(inKind, &mWindow);
        return static_cast<RecordedDocument *>(mWindow);
    }
    void end(int16_t inKind) { viewer_EndAnalysis(inKind, mWindow, mContext); }
    // The one graph of the transient kind in rows 40 to 140, and 0 to 5 ms over the columns 50
    // to 550 of the run's window.
    void showGraph(ViewerGraph &ioGraph) {
        ioGraph.mTop = 40;
        ioGraph.mBottom = 140;
        gResultLists.mGraphs[kAnalysisTransient] = &ioGraph;
        gResultLists.mGraphCount[kAnalysisTransient] = 1;
        mContext->mAreaLeft = 50;
        mContext->mAreaRight = 550;
        mContext->mXScale = 1e5;
        mContext->mXOffset = 50.0;
    }
    // The lines recorded since the last call.
    std::vector<std::string> newCalls() {
        std::vector<std::string> calls(mLayer.mCalls.begin() + mSeen, mLayer.mCalls.end());
        mSeen = mLayer.mCalls.size();
        return calls;
    }

    RecordingWindowLayer mLayer;
    void *mWindow = nullptr;
    ViewerWindowContext *mContext = nullptr;
    size_t mSeen = 0;
};

// The window spans both columns of the side-by-side layout below one caption; it keeps its
// Close item greyed and refuses every close request until its run ends.
TEST_F(RunWindow, RunningWindowRefusesToClose) {
    RecordedDocument *document = begin(kAnalysisTransient);
    ASSERT_NE(document, nullptr);
    ASSERT_NE(mContext, nullptr);
    EXPECT_EQ(document->mTitle, "Transient");
    EXPECT_EQ(document->mRect.mLeft, 3);
    EXPECT_EQ(document->mRect.mTop, 23);
    EXPECT_EQ(document->mRect.mRight, 3 + 2 * 507 + 3);
    EXPECT_EQ(document->mRect.mBottom, 23 + 762 - 20);
    EXPECT_EQ(document->mScrollBars, kScrollBarHorizontal | kScrollBarVertical);
    EXPECT_EQ(frame_FindAnalysisWindow(kAnalysisTransient), mWindow);
    EXPECT_EQ(frame_GetAnalysisKind(mWindow), kAnalysisTransient);
    EXPECT_EQ(document->mCloseEnabled, 0);
    EXPECT_EQ(document->mEvents.mConfirmClose(mWindow), 0);
    // A pause leaves the run's window in place: still refused.
    gSimulationPaused = 1;
    EXPECT_EQ(document->mEvents.mConfirmClose(mWindow), 0);
    gSimulationPaused = 0;
    end(kAnalysisTransient);
    EXPECT_EQ(document->mCloseEnabled, 1);
    EXPECT_EQ(document->mEvents.mConfirmClose(mWindow), 1);
    // The next run of the kind takes the same window.
    EXPECT_EQ(begin(kAnalysisTransient), document);
    EXPECT_EQ(mLayer.mDocuments.size(), 1u);
    end(kAnalysisTransient);
    platform_DestroyDocument(document);
    EXPECT_EQ(frame_FindAnalysisWindow(kAnalysisTransient), nullptr);
}

// A drag loop sees the button held from the press in a waveform window to its release.
TEST_F(RunWindow, AButtonIsHeldFromItsPressToItsRelease) {
    RecordedDocument *document = begin(kAnalysisTransient);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(KORVA_MouseButtonDown(), 0);
    document->mEvents.mMouse(mWindow, kMouseLeftDown, 100, 100, kMouseFlagLeft);
    EXPECT_EQ(KORVA_MouseButtonDown(), 1);
    document->mEvents.mMouse(mWindow, kMouseLeftUp, 120, 100, 0);
    EXPECT_EQ(KORVA_MouseButtonDown(), 0);
    end(kAnalysisTransient);
    platform_DestroyDocument(document);
}

// An operating point without monitor window shows nothing and keeps the other windows closable.
TEST_F(RunWindow, OperatingPointWithoutMonitorOpensNothing) {
    EXPECT_EQ(begin(kAnalysisOperatingPoint), nullptr);
    EXPECT_EQ(mContext, nullptr);
    end(kAnalysisOperatingPoint);
    EXPECT_TRUE(mLayer.mDocuments.empty());
}

// With MONITOROP=YES the iterations window opens, as high as its list (two lines here), with
// a vertical bar only, and is the run's window until the end.
TEST_F(RunWindow, MonitoredOperatingPointOpensItsWindow) {
    int32_t nodes = gCircuit.mNodeCount;
    gCircuit.mNodeCount = 0;
    gCircuit.mOperatingPoint.mMonitorOp = 1;
    RecordedDocument *document = begin(kAnalysisOperatingPoint);
    gCircuit.mOperatingPoint.mMonitorOp = 0;
    gCircuit.mNodeCount = nodes;
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->mTitle, "Operating Point iterations");
    EXPECT_EQ(document->mRect.mBottom - document->mRect.mTop, 30);
    EXPECT_EQ(document->mScrollBars, kScrollBarVertical);
    EXPECT_EQ(frame_FindAnalysisWindow(kAnalysisOperatingPoint), mWindow);
    EXPECT_EQ(frame_IsAnalysisWindow(mWindow), 0);
    EXPECT_EQ(document->mEvents.mConfirmClose(mWindow), 0);
    end(kAnalysisOperatingPoint);
    EXPECT_EQ(document->mEvents.mConfirmClose(mWindow), 1);
}

// Each display point draws the segment from the trace's last point, clipped to its band; a
// point that did not move or lies left of the area draws nothing.
TEST_F(RunWindow, NewPointsAreDrawnAsSegments) {
    RecordedDocument *document = begin(kAnalysisTransient);
    ASSERT_NE(document, nullptr);
    ViewerGraph graph = {};
    graph.mYScale = -100.0; // value 0 at row 140, 1 at row 40
    graph.mYOffset = 140.0;
    showGraph(graph);
    mContext->mPens[1] = 0x0000FF;
    ViewerTrace trace = {};
    trace.mNumber = 1;
    trace.mLastX = 50;
    trace.mLastY = 140;
    struct Case {
        double x;
        double value;
        const char *line; // "" when nothing is drawn
    } cases[] = {
        {1e-3, 0.632, "line ff0000 50,140 150,77"},
        {1e-3, 0.632, ""},
        {2e-3, 2.0, "line ff0000 150,77 250,-60"},
        {3e-3, 0.95, "line ff0000 250,-60 350,45"},
    };
    newCalls();
    for (const Case &c : cases) {
        viewer_DrawAnalogSegment(mContext, &trace, c.x, c.value);
        std::vector<std::string> lines;
        for (const std::string &call : newCalls())
            if (call.compare(0, 5, "line ") == 0)
                lines.push_back(call);
        if (c.line[0] == '\0')
            EXPECT_TRUE(lines.empty()) << c.x;
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.x;
    }
    gResultLists.mGraphs[kAnalysisTransient] = nullptr;
    gResultLists.mGraphCount[kAnalysisTransient] = 0;
    end(kAnalysisTransient);
}

// A logic trace draws a step (in the colour of the value it leaves) whenever its level or
// colour changes, stretches a level that holds only in strides of more than 25 pixels, and
// records a sample only when the value changed; a bus closes the cell of its old value (with
// its text) when a new value comes at another column, and a forced point closes the last one.
TEST_F(RunWindow, LogicAndBusPointsDrawnAsTheyChange) {
    ASSERT_TRUE(logic_CreateSignalTable());
    T_LogicSignal *a = logic_AllocateSignal();
    T_LogicSignal *b = logic_AllocateSignal();
    ASSERT_NE(b, nullptr);
    begin(kAnalysisTransient);
    ASSERT_NE(mContext, nullptr);
    ViewerGraph graph = {};
    graph.mLevelHigh = 50;
    graph.mLevelMiddle = 90;
    graph.mLevelLow = 130;
    showGraph(graph);
    for (int32_t i = 0; i < kViewerColors; i++) {
        mContext->mPens[i] = static_cast<T_Color>(i);
        mContext->mColors[i] = static_cast<T_Color>(i);
    }
    ViewerTrace logic = {};
    logic.mForm = TRACE_LOGIC;
    logic.mNumber = 1;
    logic.mSignal = 0;
    ViewerTrace bus = {};
    bus.mForm = TRACE_BUS;
    bus.mNumber = 1;
    bus.mRadix = RADIX_BIN;
    int32_t members[] = {0, 1};
    bus.mBusSignals = members;
    bus.mBusWidth = 2;
    logic.mNext = &bus;
    gResultLists.mTraces[kAnalysisTransient] = &logic;
    a->mValue = harness::strengthValue(Z3AV_LOGIC_0, -6, -6);
    b->mValue = a->mValue;
    a->mSnapshot = a->mValue;
    b->mSnapshot = a->mValue;
    for (ViewerTrace *trace : {&logic, &bus}) {
        stream_Init(&trace->mSamples);
        ASSERT_TRUE(stream_Open(&trace->mSamples, "wb+", 1));
        trace_AppendSourceValue(trace, 0.0, TRACE_WRITE_FIRST);
        trace->mLastX = 50;
        trace->mLastY = 130;
    }
    // Strong 0 and 1, an unknown and a high impedance.
    auto level = [](int32_t inCode) {
        switch (inCode) {
        case Z3AV_LOGIC_1:
            return harness::strengthValue(inCode, 6, 6);
        case Z3AV_LOGIC_X:
            return harness::strengthValue(inCode, -6, 6);
        case Z3AV_LOGIC_Z:
            return harness::strengthValue(inCode, 0, 0);
        default:
            return harness::strengthValue(inCode, -6, -6);
        }
    };
    struct Case {
        double x;
        int32_t a; // the logic trace's signal and the bus's first member
        int32_t b; // the bus's second member
        int16_t force;
        std::vector<std::string> figures; // lines, cells and texts drawn
    } cases[] = {
        {1e-3,
         Z3AV_LOGIC_1,
         Z3AV_LOGIC_0,
         0,
         {"line 010000 50,130 150,130", "line 010000 150,130 150,50",
          "rect 010000 50,48 150,132 fill none", "text 010000 52,130 00"}},
        {1.1e-3, Z3AV_LOGIC_1, Z3AV_LOGIC_0, 0, {}},
        {1.3e-3,
         Z3AV_LOGIC_1,
         Z3AV_LOGIC_1,
         0,
         {"line 010000 150,50 180,50", "rect 010000 150,48 180,132 fill none",
          "text 010000 152,130 10"}},
        {2e-3,
         Z3AV_LOGIC_X,
         Z3AV_LOGIC_1,
         0,
         {"line 010000 180,50 250,50", "line 010000 250,50 250,90",
          "rect 010000 180,48 250,132 fill none", "text 010000 182,130 11"}},
        // Same column: the unknown's colour draws the step to Z; the bus cell stays open.
        {2.001e-3, Z3AV_LOGIC_Z, Z3AV_LOGIC_1, 0, {"line 030000 250,90 250,90"}},
        {4e-3,
         Z3AV_LOGIC_Z,
         Z3AV_LOGIC_1,
         1,
         {"line 020000 250,90 450,90", "rect 020000 250,48 450,132 fill none",
          "text 020000 252,130 Z1"}},
    };
    newCalls();
    for (const Case &c : cases) {
        a->mValue = level(c.a);
        b->mValue = level(c.b);
        viewer_DrawNewPoints(mContext, c.x, c.force);
        std::vector<std::string> figures;
        for (const std::string &call : newCalls())
            if (call.compare(0, 5, "line ") == 0 || call.compare(0, 5, "rect ") == 0 ||
                call.compare(0, 5, "text ") == 0)
                figures.push_back(call);
        EXPECT_EQ(figures, c.figures) << c.x;
    }
    // Samples: the first, then only the changes and the forced end.
    std::vector<double> xs;
    stream_Rewind(&logic.mSamples);
    double x = 0.0;
    int32_t pair[2];
    while (stream_Read(&x, sizeof x, 1, &logic.mSamples) == 1 &&
           stream_Read(pair, sizeof pair, 1, &logic.mSamples) == 1)
        xs.push_back(x);
    EXPECT_EQ(xs, (std::vector<double>{0.0, 1e-3, 2e-3, 2.001e-3, 4e-3}));
    EXPECT_STREQ(bus.mLastText, "Z1");
    for (ViewerTrace *trace : {&logic, &bus})
        stream_Destroy(&trace->mSamples);
    gResultLists.mTraces[kAnalysisTransient] = nullptr;
    gResultLists.mGraphs[kAnalysisTransient] = nullptr;
    gResultLists.mGraphCount[kAnalysisTransient] = 0;
    end(kAnalysisTransient);
    logic_FreeSignalTable();
}

// The time-step marker and the progress tick are overlay figures: each move draws the old
// figure again (which removes it) and then the new one.
TEST_F(RunWindow, MarkerAndTickMoveInXor) {
    gCircuit.mTransient.mHmin = 1e-9;
    gCircuit.mTransient.mHmax = 1e-3;
    gCircuit.mTransient.mHstart = 1e-3;
    begin(kAnalysisTransient);
    ASSERT_NE(mContext, nullptr);
    mContext->mAreaLeft = 50;
    mContext->mAreaRight = 550;
    mContext->mXScale = 1e5;
    mContext->mXOffset = 50.0;
    mContext->mPens[2] = 0x0000FF;
    newCalls();
    viewer_InitTimestepMarker(mContext);
    int32_t top = mContext->mLineHeight * 2;
    std::string marker = "line ff0000 xor 46," + std::to_string(top) + " 55," + std::to_string(top);
    std::string tick =
        "line ff0000 xor 50," + std::to_string(top) + " 50," + std::to_string(top + 3);
    EXPECT_EQ(newCalls(), (std::vector<std::string>{marker, tick}));
    // An unchanged step draws nothing; a smaller one moves the marker down.
    viewer_DrawTimestepMarker(mContext);
    EXPECT_TRUE(newCalls().empty());
    gCircuit.mTransient.mHstart = 1e-6;
    viewer_DrawTimestepMarker(mContext);
    std::vector<std::string> moved = newCalls();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0], marker);
    EXPECT_NE(moved[1], marker);
    // The tick only moves to the right.
    viewer_DrawProgressMarker(mContext, 1e-3, 0);
    std::string moving =
        "line ff0000 xor 150," + std::to_string(top) + " 150," + std::to_string(top + 3);
    EXPECT_EQ(newCalls(), (std::vector<std::string>{tick, moving}));
    viewer_DrawProgressMarker(mContext, 0.5e-3, 0);
    EXPECT_TRUE(newCalls().empty());
    end(kAnalysisTransient);
}

// The View menu's window commands bring up the kind's window, created once.
TEST_F(RunWindow, WindowCommandsShowTheKindsWindow) {
    struct Case {
        int32_t command;
        int16_t kind;
        const char *title;
    } cases[] = {{310, kAnalysisTransient, "Transient"},
                 {312, kAnalysisAc, "Small Signal"},
                 {308, kAnalysisMath, "Math"},
                 {309, 8, "Fast Fourier Transform"},
                 {460, 9, "Eye Diagram"},
                 {307, 10, "Generic"}};
    for (const Case &c : cases) {
        frame_DispatchCommand(c.command, 0);
        void *window = frame_FindAnalysisWindow(c.kind);
        ASSERT_NE(window, nullptr) << c.command;
        EXPECT_EQ(static_cast<RecordedDocument *>(window)->mTitle, c.title);
        EXPECT_EQ(platform_GetActiveDocument(), window);
        frame_DispatchCommand(c.command, 0);
        EXPECT_EQ(frame_FindAnalysisWindow(c.kind), window);
    }
    EXPECT_EQ(mLayer.mDocuments.size(), std::size(cases));
}

// The horizontal bar counts five positions per visible width over the kind's x range.
TEST_F(RunWindow, HorizontalBarFollowsTheVisibleRange) {
    frame_DispatchCommand(310, 0);
    void *window = frame_FindAnalysisWindow(kAnalysisTransient);
    ASSERT_NE(window, nullptr);
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(window));
    struct Case {
        int16_t log;
        double start, end, from, to;
        T_ScrollState bar;
    } cases[] = {
        {0, 0.0, 10.0, 0.0, 10.0, {0, 4, 5, 0}}, {0, 0.0, 10.0, 4.0, 6.0, {0, 24, 5, 10}},
        {1, 10.0, 1e6, 10.0, 1e6, {0, 4, 5, 0}}, {1, 10.0, 1e6, 1e3, 1e4, {0, 24, 5, 10}},
        {0, 0.0, 10.0, 5.0, 5.0, {7, 7, 7, 7}}, // nothing visible: the bar stays
    };
    for (const Case &c : cases) {
        gResultLists.mLogX[kAnalysisTransient] = c.log;
        gResultLists.mXStart[kAnalysisTransient] = c.start;
        gResultLists.mXEnd[kAnalysisTransient] = c.end;
        context->mXFrom = c.from;
        context->mXTo = c.to;
        platform_SetScrollState(window, kScrollHorizontal, T_ScrollState{7, 7, 7, 7});
        viewer_UpdateHorizontalScrollBar(window, context);
        T_ScrollState bar;
        platform_GetScrollState(window, kScrollHorizontal, bar);
        EXPECT_EQ(bar.mMax, c.bar.mMax) << c.from;
        EXPECT_EQ(bar.mPage, c.bar.mPage) << c.from;
        EXPECT_EQ(bar.mPosition, c.bar.mPosition) << c.from;
    }
    gResultLists.mLogX[kAnalysisTransient] = 0;
    gResultLists.mXStart[kAnalysisTransient] = 0.0;
    gResultLists.mXEnd[kAnalysisTransient] = 0.0;
}

std::string sReloadQuestion;
int32_t sReloadAnswer = 0;

int32_t runwindowAnswerReload(int32_t, const char *inText) {
    sReloadQuestion = inText;
    return sReloadAnswer;
}

// A new waveform window asks whether to reload the results that the circuit's file of its kind
// holds; Yes fills the kind's traces from the file, No leaves them alone.
TEST_F(RunWindow, ANewWindowOffersItsKindsResultFile) {
    ScratchDir dir;
    writeFile(dir / "amp.cir", "* amp\n");
    setLoadedCircuit((dir / "amp.cir").c_str());
    ASSERT_EQ(master_OpenFile(kAnalysisDc, (dir / "amp.dmf").c_str(), 0, {{1, "V(OUT)"}}), 1);
    for (double x : {0.0, 1.0, 2.0}) {
        const double value = 3.0 * x;
        ASSERT_EQ(master_AppendRow(kAnalysisDc, x, &value, 1), 1);
    }
    ASSERT_EQ(output_CloseMasterFile(kAnalysisDc), 1);
    ViewerTrace *trace = trace_Allocate(kAnalysisDc, 0, "V(OUT)", TRACE_ANALOG);
    ASSERT_NE(trace, nullptr);
    ASSERT_EQ(viewer_AppendTrace(kAnalysisDc, trace), 1);
    msgbox_SetScript(runwindowAnswerReload);
    for (int32_t answer : {7, 6}) {
        sReloadAnswer = answer;
        sReloadQuestion.clear();
        frame_DispatchCommand(313, 0);
        void *window = frame_FindAnalysisWindow(kAnalysisDc);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(sReloadQuestion, "Reload DC transfer waveforms?");
        std::vector<std::pair<double, double>> samples;
        if (stream_Open(&trace->mSamples, "rb", 0)) {
            double sample[2];
            while (stream_Read(sample, sizeof(double), 2, &trace->mSamples) == 2)
                samples.emplace_back(sample[0], sample[1]);
            stream_Close(&trace->mSamples);
        }
        if (answer == 6)
            EXPECT_EQ(samples, (std::vector<std::pair<double, double>>{{0, 0}, {1, 3}, {2, 6}}));
        else
            EXPECT_TRUE(samples.empty());
        // An open window is only raised: the question comes with a new one.
        sReloadQuestion.clear();
        frame_DispatchCommand(313, 0);
        EXPECT_TRUE(sReloadQuestion.empty());
        platform_DestroyDocument(window);
    }
    msgbox_SetScript(nullptr);
    viewer_FreeTrace(kAnalysisDc, trace);
    setLoadedCircuit(nullptr);
}

} // namespace
