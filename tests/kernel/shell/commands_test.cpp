// The menu rules as a function of the state, and the commands' status help.
#include <gtest/gtest.h>

#include <string>

#include "kernel/shell/commands.h"
#include "kernel/shell/runmode.h"
#include "kernel/solver/runstate.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A loaded analog circuit with a DC sweep, a small-signal source and a noise output.
T_MenuState commandsLoaded() {
    T_MenuState state = {};
    state.mLoaded = true;
    state.mAnalogNodes = true;
    state.mDcSweep = true;
    state.mSmallSignalSource = true;
    state.mNoiseOutput = true;
    return state;
}

TEST(MenuRules, EachStateEnablesAndGreysItsCommands) {
    T_MenuState idle = commandsLoaded();
    T_MenuState paused = idle;
    paused.mRunning = paused.mPaused = true;
    paused.mRunningKind = kAnalysisTransient;
    T_MenuState running = paused;
    running.mPaused = false;
    T_MenuState relax = idle;
    relax.mRelax = true;
    T_MenuState logic = idle;
    logic.mLogic = true;
    T_MenuState embedded = idle;
    embedded.mEmbedded = true;
    T_MenuState empty = {};
    struct {
        const char *what;
        const T_MenuState &state;
        int32_t id;
        bool enabled;
    } cases[] = {
        {"idle transient", idle, 278, true},
        {"idle dc", idle, 291, true},
        {"paused transient continues", paused, 278, true},
        {"paused transient greys dc", paused, 291, false},
        {"paused run offers continue", paused, 515, true},
        {"running transient greys itself", running, 278, false},
        {"running pauses", running, 447, true},
        {"paused does not pause again", paused, 447, false},
        {"running aborts", running, 296, true},
        {"idle cannot abort", idle, 296, false},
        {"relax small signal", relax, 283, false},
        {"relax small-signal parameters", relax, 284, false},
        {"relax noise", relax, 287, false},
        {"relax noise parameters", relax, 288, false},
        {"relax operating-point parameters", relax, 518, false},
        {"relax transient", relax, 278, true},
        {"logic power-up", logic, 277, false},
        {"logic noise", logic, 287, false},
        {"logic transient", logic, 278, true},
        {"embedded transient", embedded, 278, false},
        {"nothing loaded", empty, 520, false},
        {"nothing loaded: kernel preferences", empty, 433, true},
        {"loaded: kernel preferences", idle, 433, false},
        {"close circuit", idle, 244, true},
        {"close circuit while running", running, 244, false},
        {"log ordinate stays grey", idle, 517, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(frame_CommandState(c.state, c.id).mEnabled, c.enabled) << c.what;
}

TEST(MenuRules, StatusHelpComesFromTheCommandTable) {
    int16_t batch = gBatchMode;
    gBatchMode = 1;
    struct {
        int32_t id;
        const char *shown;
    } cases[] = {
        {0, "Select a command...\n"},
        {447, "Pauses currently running analysis\n"},
        {278, "Runs transient analysis with current parameters\n"},
        {528, ""},
        {9999, ""},
    };
    for (const auto &c : cases) {
        CaptureStdout();
        frame_ShowCommandHelp(c.id);
        EXPECT_EQ(GetCapturedStdout(), c.shown) << c.id;
    }
    gBatchMode = batch;
    ASSERT_NE(frame_FindCommand(278), nullptr);
    EXPECT_STREQ(frame_FindCommand(278)->mText, "Run\tCtrl+T");
}

} // namespace
