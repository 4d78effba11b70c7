// The small-signal and noise dialogs: the question without a small-signal source, the lines
// they write, and their rules.
#include <gtest/gtest.h>

#include <string>

#include "kernel/solver/analyses.h"
#include "setup_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

using SmallSignalDialogs = SetupDialogs;

// Plays scripted users in the small-signal and noise dialogs, then checks the run call's result,
// the directive lines in the pattern file and the settings in gCircuit. A DialogScript must exist
// before the dialog is run, because its callback does the typing and clicking while the run call
// waits. A result of 1 means Run was accepted; 0 means the dialog was cancelled, left open by the
// script or not opened at all. This divider has an AC source, so the dialogs open without asking
// for one.
constexpr const char *kDivider = "* divider with a small-signal source\n"
                                 "V1 IN 0 DC 5 AC 1\n"
                                 "R1 IN OUT 1k\n"
                                 "R2 OUT 0 3k\n"
                                 ".END\n";

TEST_F(SmallSignalDialogs, WithoutASourceTheQuestionComesAndNoOpensNothing) {
    load("* nothing to excite\n.AC DEC 5 10 1G\n.END\n");
    bool opened = false;
    // The flag is needed because a cancelled dialog returns 0 too.
    DialogScript script([&](int32_t, void *) { opened = true; });
    sAnswers = {kAnswerNo};
    EXPECT_EQ(setup_RunSmallSignalDialog(1), 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(sBoxes, std::vector<std::string>{"No small signal source (AC) is defined. Would you "
                                               "like to define one now?"});
}

TEST_F(SmallSignalDialogs, TheLinesTheyWriteReloadAsTheSettingsTheyStored) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load(kDivider);
    // A valid operating point lets the dialogs leave it out.
    ASSERT_EQ(quietly([] { return analysis_RunOp(1, 1); }), 1);
    DialogScript smallSignal([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kSmallSignalDialog);
        EXPECT_EQ(gSetupUi->mIsEnabled(inDialog, kSetupOpFirst), 1);
        type(inDialog, kAcStart, "1");
        type(inDialog, kAcStop, "1MEG");
        type(inDialog, kAcPoints, "10");
        toggle(inDialog, kAcLogarithmic, true);
        // Sets the box without the click that toggle() sends, so no notification tells the dialog
        // about it.
        dialog_SetCheck(inDialog, kSetupOpFirst, 0);
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunSmallSignalDialog(1), 1);
    // The line puts the points before the range: 10, then 1 to 1MEG, though the script typed them
    // last.
    EXPECT_EQ(linesOf(".AC"), std::vector<std::string>{".AC dec 10 1 1MEG op=no"});
    EXPECT_EQ(gCircuit.mLogAxis[ANALYSIS_NOISE], 1) << "the noise window follows the scale";
    // Called once before the reload and once after it, so it must read gCircuit afresh each time.
    expectReloadsAs([] {
        const T_AcSettings &ac = gCircuit.mAc;
        return exact(ac.mFstart) + " " + exact(ac.mFstop) + " " + exact(ac.mPoints) + " " +
               std::to_string(ac.mOpFirst) + " " + std::to_string(ac.mSensitivities) + " " +
               std::to_string(gCircuit.mLogAxis[ANALYSIS_AC]);
    });

    DialogScript noise([&](int32_t inResource, void *inDialog) {
        EXPECT_EQ(inResource, kNoiseDialog);
        EXPECT_EQ(text(inDialog, kNoiseOutput), "") << "no output defined yet";
        // A single node is measured against node 0.
        type(inDialog, kNoiseOutput, "V(OUT)");
        type(inDialog, kNoiseSource, "V1");
        type(inDialog, kNoiseInterval, "10");
        click(inDialog, kSetupRun);
    });
    EXPECT_EQ(setup_RunNoiseDialog(1), 1);
    EXPECT_EQ(linesOf(".Noise"), std::vector<std::string>{".Noise V(OUT,0) V1 10"});
    // Nodes and source are compared as indices: the names in the .Noise line must lead back to the
    // same entries.
    expectReloadsAs([] {
        const T_NoiseSettings &n = gCircuit.mNoise;
        return std::to_string(n.mOutPlus) + " " + std::to_string(n.mOutMinus) + " " +
               std::to_string(n.mInputKind) + " " + std::to_string(n.mInputIndex) + " " +
               std::to_string(n.mPoints) + " " + std::to_string(n.mOpFirst);
    });
    // The circuit was reloaded since the last script, so these texts come from the written .Noise
    // line and not from what was typed.
    DialogScript shown([&](int32_t, void *inDialog) {
        EXPECT_EQ(text(inDialog, kNoiseOutput), "V(OUT,0)");
        EXPECT_EQ(text(inDialog, kNoiseSource), "V1");
        EXPECT_EQ(text(inDialog, kNoiseInterval), "10");
    });
    setup_RunNoiseDialog(1);
}

TEST_F(SmallSignalDialogs, RangesAndNamesThatDoNotHoldSelectTheirField) {
    if (!pluginsCanLoad())
        GTEST_SKIP() << "plug-ins beside the static kernel";
    load(kDivider);
    // A refused field is left with its text selected. Both ends start at -1, so a field without a
    // selection gives false.
    auto selectedAfterRun = [](void *inDialog, int32_t inField) {
        click(inDialog, kSetupRun);
        int32_t from = -1, to = -1;
        dialog_GetEditSelection(inDialog, inField, &from, &to);
        return to > from;
    };
    DialogScript smallSignal([&](int32_t, void *inDialog) {
        type(inDialog, kAcStart, "10k");
        type(inDialog, kAcStop, "1k");
        EXPECT_TRUE(selectedAfterRun(inDialog, kAcStart)) << "stop below start";
        type(inDialog, kAcStop, "100k");
        // The stop of 100k keeps the range itself in order, and -1 is typed under the linear
        // scale. Only the change to logarithmic leaves Run a reason to refuse the start.
        toggle(inDialog, kAcLinear, true);
        type(inDialog, kAcStart, "-1");
        toggle(inDialog, kAcLogarithmic, true);
        EXPECT_TRUE(selectedAfterRun(inDialog, kAcStart)) << "logarithmic from -1";
        EXPECT_EQ(gCircuit.mAc.mFstart, -1.0) << "stored meanwhile";
    });
    EXPECT_EQ(setup_RunSmallSignalDialog(1), 0);
    // The divider has no .AC line, so 10 is what the start held before the dialog opened.
    EXPECT_EQ(gCircuit.mAc.mFstart, 10.0) << "Cancel restored the reset value";
    DialogScript noise([&](int32_t, void *inDialog) {
        type(inDialog, kNoiseOutput, "V(NOWHERE)");
        EXPECT_TRUE(selectedAfterRun(inDialog, kNoiseOutput));
        type(inDialog, kNoiseOutput, "OUT");
        type(inDialog, kNoiseSource, "V1");
        // One interval is a number out of range, the other no number; output and source are valid
        // by now.
        for (const char *interval : {"0", "abc"}) {
            type(inDialog, kNoiseInterval, interval);
            EXPECT_TRUE(selectedAfterRun(inDialog, kNoiseInterval)) << interval;
        }
    });
    EXPECT_EQ(setup_RunNoiseDialog(1), 0);
    EXPECT_EQ(gCircuit.mNoise.mOutPlus, -1);
}

} // namespace
