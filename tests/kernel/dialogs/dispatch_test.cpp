// The commands that open the set-up dialogs: outside batch mode the dialog comes first and the
// analysis follows only its Run; batch runs go straight to the analysis.
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/runstate.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/dispatch.h"
#include "setup_fixture.h"

namespace {

// The interactive kernel without its windows: an analysis it starts has no window to run in,
// but the attempt shows as a kind of the last analysis (its operating point's, or its own).
class SetupCommands : public SetupDialogs {
protected:
    void SetUp() override {
        SetupDialogs::SetUp();
        load("* commands\n.TRAN 1u 1m\n.END\n");
        gBatchMode = 0;
    }
    void TearDown() override {
        gBatchMode = 1;
        SetupDialogs::TearDown();
    }
    static void command(int32_t inCommand) {
        quietly([inCommand] { return frame_DispatchCommand(inCommand, 0); });
    }
};

TEST_F(SetupCommands, AParametersItemRunsItsAnalysisOnlyAfterRun) {
    int32_t opened = 0;
    {
        DialogScript cancel([&](int32_t inResource, void *) { opened = inResource; });
        command(279);
    }
    EXPECT_EQ(opened, kTransientDialog);
    EXPECT_EQ(gRunState.mLastAnalysisKind, 0) << "Cancel runs nothing";
    {
        DialogScript run([&](int32_t, void *inDialog) { click(inDialog, kSetupRun); });
        command(279);
    }
    EXPECT_NE(gRunState.mLastAnalysisKind, 0);
    // The power-up's one item asks its dialog too.
    gRunState.mLastAnalysisKind = 0;
    opened = 0;
    {
        DialogScript cancel([&](int32_t inResource, void *) { opened = inResource; });
        command(kCommandPowerup);
    }
    EXPECT_EQ(opened, kPowerUpDialog);
    EXPECT_EQ(gRunState.mLastAnalysisKind, 0);
}

TEST_F(SetupCommands, SmallSignalWithoutASourceAsksAndNoRunsNothing) {
    bool opened = false;
    DialogScript script([&](int32_t, void *) { opened = true; });
    sAnswers = {kAnswerNo};
    command(284);
    EXPECT_EQ(sBoxes.size(), 1u);
    EXPECT_FALSE(opened);
    EXPECT_EQ(gRunState.mLastAnalysisKind, 0);
}

TEST_F(SetupCommands, ANewTemperatureOutdatesTheOperatingPoint) {
    EXPECT_TRUE(frame_CommandState(frame_CurrentMenuState(), 317).mEnabled);
    DialogScript script([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kDirectivesDialog);
        type(inDialog, kDirTemperature, "50");
        click(inDialog, kSetupRun);
    });
    command(298);
    EXPECT_EQ(linesOf(".Temp"), std::vector<std::string>{".Temp 50"});
    EXPECT_EQ(gCircuit.mOperatingPoint.mStale, 1);
    EXPECT_FALSE(frame_CommandState(frame_CurrentMenuState(), 317).mEnabled)
        << "the operating point's text window is grey";
}

TEST_F(SetupCommands, BatchRunsHaveNoDialogs) {
    gBatchMode = 1;
    bool opened = false;
    DialogScript script([&](int32_t, void *) { opened = true; });
    for (int32_t item : {298, 525, 527})
        command(item);
    EXPECT_FALSE(opened);
    command(279);
    EXPECT_FALSE(opened);
    EXPECT_NE(gRunState.mLastAnalysisKind, 0) << "straight to the analysis";
}

} // namespace
