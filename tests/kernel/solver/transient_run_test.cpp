// The end of a transient run in a window: the user may make it longer, and the run then goes on
// to the new end time in a window that shows the whole of it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/logic/harness.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/shell/msgbox.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/settings.h"
#include "kernel/solver/transient.h"
#include "kernel/viewer/rundisplay.h"
#include "support/recording_canvas.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

// The answers the boxes get in turn (No when they run out), and the boxes shown.
std::vector<int32_t> sAnswers;
std::vector<std::pair<int32_t, std::string>> sBoxes;

int32_t transientRunAnswer(int32_t inStyle, const char *inText) {
    sBoxes.emplace_back(inStyle, inText);
    if (sBoxes.size() > sAnswers.size())
        return kAnswerNo;
    return sAnswers[sBoxes.size() - 1];
}

// A logic-only run of 1 ns in the transient window of the recording layer.
class TransientExtension : public harness::LogicCircuit {
protected:
    void SetUp() override {
        harness::LogicCircuit::SetUp();
        gBatchMode = 0;
        gRunMode = RUNMODE_PLAIN;
        writeFile(mDir.path() + "/gate.cir", "* logic only\n");
        setLoadedCircuit((mDir.path() + "/gate.cir").c_str());
        gCircuit.mTransient.mDuration = 1e-9;
        sAnswers.clear();
        sBoxes.clear();
        msgbox_SetScript(transientRunAnswer);
    }
    void TearDown() override {
        msgbox_SetScript(nullptr);
        viewer_SetRunWindow(nullptr);
        for (RecordedDocument *document : mLayer.mDocuments)
            platform_DestroyDocument(document);
        setLoadedCircuit(nullptr);
        harness::LogicCircuit::TearDown();
    }
    void preferences(const char *inText) { writeFile(mConfig.path() + "/korva.ini", inText); }
    static const ViewerWindowContext *window() {
        void *window = frame_FindAnalysisWindow(kAnalysisTransient);
        return window != nullptr
                   ? static_cast<ViewerWindowContext *>(platform_GetDocumentData(window))
                   : nullptr;
    }

    RecordingWindowLayer mLayer;
    ScratchDir mDir;
    ScratchDir mConfig;
    ScopedEnv mConfigEnv{"KORVA_CONFIG_DIR", mConfig.path()};
};

// Each Yes makes the run half as long again, and it goes on to the new end; the first No ends
// it. The window shows the run's whole time.
TEST_F(TransientExtension, EachYesMakesTheRunLongerUntilNo) {
    struct Case {
        std::vector<int32_t> mAnswers;
        double mEnd;
    };
    const Case cases[] = {{{kAnswerNo}, 1e-9},
                          {{kAnswerYes, kAnswerNo}, 1.5e-9},
                          {{kAnswerYes, kAnswerYes, kAnswerNo}, 2.25e-9}};
    preferences("[Transient]\nask_if_continue=yes\n");
    for (const Case &c : cases) {
        sAnswers = c.mAnswers;
        sBoxes.clear();
        ASSERT_EQ(transient_Run(0), 1);
        ASSERT_EQ(sBoxes.size(), c.mAnswers.size());
        for (const auto &[style, text] : sBoxes) {
            EXPECT_EQ(style, kBoxYesNo | kBoxIconInformation);
            EXPECT_EQ(text, "Do you want to extend simulation time?");
        }
        EXPECT_DOUBLE_EQ(gCircuit.mTransient.mEndTime, c.mEnd);
        EXPECT_DOUBLE_EQ(gLogicEngine.mLogicTime, c.mEnd);
        EXPECT_DOUBLE_EQ(gResultLists.mXEnd[kAnalysisTransient], c.mEnd);
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->mXFrom, 0.0);
        EXPECT_DOUBLE_EQ(window()->mXTo, c.mEnd);
    }
}

// Nobody is asked without the preference, nor in console mode.
TEST_F(TransientExtension, NobodyIsAskedUnlessThePreferenceSaysSo) {
    sAnswers = {kAnswerYes};
    preferences("[Transient]\nwrite_break_upon_end=no\n");
    ASSERT_EQ(transient_Run(0), 1);
    preferences("[Transient]\nask_if_continue=yes\n");
    gBatchMode = 1;
    ASSERT_EQ(transient_Run(0), 1);
    EXPECT_TRUE(sBoxes.empty());
    EXPECT_DOUBLE_EQ(gCircuit.mTransient.mEndTime, 1e-9);
}

// The settings reset of a load forgets every kind's range and axis of the circuit before.
TEST_F(TransientExtension, TheSettingsResetForgetsTheKindsRangesAndAxes) {
    gCircuit.mTransient.mDuration = 4e-9;
    ASSERT_EQ(transient_Run(0), 1);
    EXPECT_DOUBLE_EQ(gResultLists.mXEnd[kAnalysisTransient], 4e-9);
    gResultLists.mLogX[kAnalysisAc] = 1;
    settings_Reset(0);
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++) {
        EXPECT_EQ(gResultLists.mXStart[kind], 0.0) << kind;
        EXPECT_EQ(gResultLists.mXEnd[kind], 1.0) << kind;
        EXPECT_EQ(gResultLists.mLogX[kind], 0) << kind;
    }
}

// A reload of a circuit whose .TRAN stop changed: the window the first run left shows the new
// range in the next run.
TEST(TransientReload, TheReusedWindowShowsTheNewStop) {
    ASSERT_EQ(tcl_CreateInterpreter(), 1);
    RecordingWindowLayer layer;
    ScratchDir dir;
    ScratchDir config;
    ScopedEnv configDir{"KORVA_CONFIG_DIR", config.path()};
    std::string netlist = dir.path() + "/stop.cir";
    const void *first = nullptr;
    const std::pair<const char *, double> stops[] = {{"4n", 4e-9}, {"2n", 2e-9}};
    for (const auto &[text, stop] : stops) {
        writeFile(netlist, std::string("* nothing but a stop\n.TRAN 1n ") + text + "\n.END\n");
        testing::internal::CaptureStdout();
        ASSERT_EQ(session_LoadCircuit(netlist.c_str()), 1)
            << testing::internal::GetCapturedStdout();
        ASSERT_EQ(transient_Run(0), 1) << testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStdout();
        void *window = frame_FindAnalysisWindow(kAnalysisTransient);
        ASSERT_NE(window, nullptr);
        if (first == nullptr)
            first = window;
        EXPECT_EQ(window, first);
        auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(window));
        EXPECT_DOUBLE_EQ(context->mXTo, stop);
    }
    session_CloseCircuit();
    viewer_SetRunWindow(nullptr);
    for (RecordedDocument *document : layer.mDocuments)
        platform_DestroyDocument(document);
    tcl_DeleteInterpreter();
}

} // namespace
