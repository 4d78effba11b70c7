// The menu rules as a function of the state, and the commands' status help.
#include <gtest/gtest.h>

#include <string>

#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/sweep.h"
#include "kernel/results/traces.h"
#include "kernel/shell/cmdline.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/entry.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/resultwindows.h"
#include "support/recording_canvas.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A loaded analog circuit with a DC sweep, a small-signal source and a noise output.
T_MenuState commandsLoaded() {
    // Value-initialisation gives the fields not named below their defaults. The tests copy this
    // state and change a field or two, so a differing answer between two cases comes from those
    // fields.
    T_MenuState state = {};
    state.mLoaded = true;
    state.mAnalogNodes = true;
    state.mDcSweep = true;
    state.mSmallSignalSource = true;
    state.mNoiseOutput = true;
    return state;
}

// A command, the state its item is judged in, and whether it is enabled there.
struct T_RuleCase {
    // Streamed into the failure message, since the id alone would not tell which state was judged.
    const char *what;
    // A reference, so the states have to outlive the table. The tests declare them as locals ahead
    // of their cases.
    const T_MenuState &state;
    int32_t id;
    bool enabled;
};

// Taking the array by reference lets N be deduced from the table, so rows can be added without
// keeping a count. EXPECT_EQ does not stop the loop, and one run reports all the rows that fail.
template <size_t N> void commandsExpectRules(const T_RuleCase (&inCases)[N]) {
    for (const T_RuleCase &c : inCases)
        EXPECT_EQ(frame_CommandState(c.state, c.id).mEnabled, c.enabled) << c.what;
}

// The states are built by copying and changing one another, so their order matters: a field set on
// idle after paused was copied would not reach paused.
TEST(MenuRules, EachStateEnablesAndGreysItsCommands) {
    T_MenuState idle = commandsLoaded();
    T_MenuState paused = idle;
    // A paused run still counts as running, so both flags are set. With mPaused alone the state
    // would describe a pause without a run.
    paused.mRunning = paused.mPaused = true;
    paused.mRunningKind = kAnalysisTransient;
    T_MenuState running = paused;
    // The copy keeps mRunningKind at transient, so the two states differ in mPaused alone. That
    // flag turns 278 from enabled (continue the run) to grey, and 447 from grey to enabled.
    running.mPaused = false;
    T_MenuState relax = idle;
    relax.mRelax = true;
    T_MenuState logic = idle;
    logic.mLogic = true;
    T_MenuState embedded = idle;
    embedded.mEmbedded = true;
    T_MenuState empty = {};
    // Several ids are judged in more than one state, which pins down the field that decides. 278,
    // for example, is enabled when idle, paused, under mRelax and under mLogic, but grey while
    // running and when embedded.
    const T_RuleCase cases[] = {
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
    commandsExpectRules(cases);
}

TEST(MenuRules, WaveformWindowsNeedTheirResultFileOrGraphsOfTheRunningKind) {
    T_MenuState files = commandsLoaded();
    // Result files without graphs here, and graphs without result files in the running state
    // below, so each source is shown to enable a waveform window without the other.
    files.mResultFile[kAnalysisDc] = files.mResultFile[kAnalysisTransient] = true;
    // Starts from an empty state, not from commandsLoaded(), so mLoaded stays unset. 313 and 310
    // are still enabled during the run, while 309 stays grey although its graphs exist.
    T_MenuState running = {};
    running.mRunning = true;
    running.mKindGraphs[kAnalysisDc] = running.mKindGraphs[kAnalysisTransient] = true;
    // Index 8 holds the graphs that command 309 asks for. The flag is set both here and in the fft
    // state, and the differing answers come from the circuit loaded in the latter.
    running.mKindGraphs[8] = true;
    T_MenuState relaxed = running;
    // The graph flags are left as they were: the DC graphs still exist, yet 313 turns grey, while
    // 310 keeps its transient window.
    relaxed.mRelax = true;
    T_MenuState fft = commandsLoaded();
    fft.mKindGraphs[8] = true;
    T_MenuState embedded = files;
    // Both result files are still present, so the grey 313 comes from mEmbedded, which leaves 310
    // enabled.
    embedded.mEmbedded = true;
    const T_RuleCase cases[] = {
        {"dc file", files, 313, true},
        {"no small-signal file", files, 312, false},
        {"transient file", files, 310, true},
        {"running dc graphs", running, 313, true},
        {"running dc graphs under relaxation", relaxed, 313, false},
        {"running transient under relaxation", relaxed, 310, true},
        {"running without noise graphs", running, 311, false},
        {"fft graphs need a circuit", running, 309, false},
        {"fft graphs", fft, 309, true},
        {"no eye diagram graphs", fft, 460, false},
        {"embedded dc file", embedded, 313, false},
        {"embedded transient file", embedded, 310, true},
    };
    commandsExpectRules(cases);
}

// The waveform window's commands by its kind, its current trace and its annotations.
TEST(MenuRules, WaveformCommandsFollowTheFrontWindowsSelection) {
    T_MenuState logic = commandsLoaded();
    logic.mFrontKind = kAnalysisTransient;
    logic.mCurrentForm = TRACE_LOGIC;
    T_MenuState bus = logic;
    bus.mCurrentForm = TRACE_BUS;
    // The radix serves the check marks tested at the end. The enabled state of 368 is explained by
    // the bus form, as the logic trace without it gets a grey item.
    bus.mCurrentRadix = RADIX_BIN;
    T_MenuState math = logic;
    // The current trace stays a logic trace, so the front window's kind is what takes the jump
    // away.
    math.mFrontKind = kAnalysisMath;
    T_MenuState graph = commandsLoaded();
    graph.mFrontKind = kAnalysisAc;
    graph.mCurrentForm = TRACE_ANALOG;
    graph.mSelectedGraph = true;
    graph.mPositiveX = true;
    T_MenuState single = graph;
    // The graph is still selected here. Single view by itself is enough to grey the delete command
    // 260.
    single.mSingleView = true;
    T_MenuState annotated = single;
    annotated.mSelectedGraph = false;
    annotated.mCosmetics = true;
    // One state serves two cases: mCosmetics enables 362, and the missing mPositiveX greys 348.
    // The graph state has the opposite values and gives the opposite answers.
    annotated.mPositiveX = false;
    T_MenuState sweep = graph;
    sweep.mFrontRunKind = RUNMODE_SWEEP;
    const T_RuleCase cases[] = {
        {"a jump on a logic trace", logic, 337, true},
        {"no jump in a math window", math, 337, false},
        {"no jump on a bus", bus, 336, false},
        {"radix of a bus", bus, 368, true},
        {"no radix without a bus", logic, 368, false},
        {"delete a selected graph", graph, 260, true},
        {"no graph deleted in single view", single, 260, false},
        {"remove annotations", annotated, 362, true},
        {"nothing to remove", graph, 362, false},
        {"logarithmic x over positive ranges", graph, 348, true},
        {"no logarithmic x through zero", annotated, 348, false},
        {"run information of a multi-run", sweep, 376, true},
        {"no run information of a single run", graph, 376, false},
    };
    commandsExpectRules(cases);
    // mChecked is a separate answer from mEnabled. With RADIX_BIN current, the mark sits on 369
    // and not on its neighbour 367.
    EXPECT_TRUE(frame_CommandState(bus, 369).mChecked);
    EXPECT_FALSE(frame_CommandState(bus, 367).mChecked);
}

TEST(MenuRules, StatusHelpComesFromTheCommandTable) {
    // gBatchMode is a global that outlives the test, so its value is put back before the test
    // ends.
    int16_t batch = gBatchMode;
    // With batch mode on, the help text arrives on standard output, where the capture below can
    // read it.
    gBatchMode = 1;
    // Id 0 stands for no command and gets the general prompt. 528 and the unknown 9999 print
    // nothing at all, not even a line end.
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
    // Restored ahead of the ASSERT: a failing ASSERT returns from the test at once and would leave
    // batch mode on for the tests that follow.
    gBatchMode = batch;
    // Stops the test on a null result, because the next line dereferences the entry.
    ASSERT_NE(frame_FindCommand(278), nullptr);
    // The tab separates the item's label from the shortcut shown beside it, and both live in the
    // one string.
    EXPECT_STREQ(frame_FindCommand(278)->mText, "Run\tCtrl+T");
}

TEST(WindowCommands, TheFrontResultWindowIsPrintedCopiedAndClosedAtQuit) {
    RecordingWindowLayer layer;
    // Taken before a window exists. The state is a snapshot, so it has to be asked for again once
    // the window is there.
    T_MenuState none = frame_CurrentMenuState();
    EXPECT_FALSE(none.mFront);
    EXPECT_FALSE(frame_CommandState(none, 254).mEnabled);
    EXPECT_FALSE(frame_CommandState(none, 258).mEnabled);

    // The client area is smaller than the 410 by 320 window created below. The recorded "picture
    // 400,300" shows that the copy takes its size from the client area and not from the outer
    // frame.
    layer.mClientWidth = 400;
    layer.mClientHeight = 300;
    void *window = frame_CreateAnalysisWindow("Transient", 0, 0, 410, 320);
    ASSERT_NE(window, nullptr);
    auto *context = static_cast<ViewerWindowContext *>(platform_GetDocumentData(window));
    // The test fills in the window's kind itself. frame_CurrentMenuState then reports it as
    // mFrontKind.
    context->mKind = kAnalysisTransient;
    // -1 means that no graph is shown alone, which is why mSingleView is expected to be false.
    context->mSingleGraph = -1;
    T_MenuState front = frame_CurrentMenuState();
    EXPECT_TRUE(front.mFront);
    EXPECT_EQ(front.mFrontKind, kAnalysisTransient);
    EXPECT_FALSE(front.mSingleView);
    for (int32_t id : {249, 254, 258, 434, 508})
        EXPECT_TRUE(frame_CommandState(front, id).mEnabled) << id;

    // Goes through the dispatcher by command id, as a menu choice would, so the link from id to
    // action is tested along with the copy.
    frame_DispatchCommand(258, 0);
    EXPECT_EQ(layer.callsOf("picture"), std::vector<std::string>{"picture 400,300"});
    EXPECT_EQ(layer.mPrompt, "Window copied to the clipboard as a picture");
    frame_DispatchCommand(254, 0);
    EXPECT_EQ(layer.callsOf("page"), std::vector<std::string>{"page KORVA 5.5.0"});

    // A window that refuses to close keeps the frame; the quit closes the others.
    layer.mTable.mGetMainWindowPlacement = [](T_Placement *) { return 0; };
    layer.mTable.mEndMessageLoop = []() {};
    T_DocumentEvents stubborn = {};
    // A 0 from this callback refuses the close, and that makes frame_ConfirmQuit return 0.
    stubborn.mConfirmClose = [](void *) { return 0; };
    void *kept = platform_CreateDocument("Kept", {0, 0, 100, 100}, 0, stubborn, nullptr);
    EXPECT_EQ(frame_ConfirmQuit(), 0);
    // With the refusing document gone, the second quit meets no objection. It returns 1 and leaves
    // neither an active document nor the transient window.
    platform_DestroyDocument(kept);
    EXPECT_EQ(frame_ConfirmQuit(), 1);
    EXPECT_EQ(platform_GetActiveDocument(), nullptr);
    EXPECT_EQ(frame_FindAnalysisWindow(kAnalysisTransient), nullptr);
}

TEST(WindowCommands, AWaveformFileOnTheCommandLineOpensTheGenericWindow) {
    RecordingWindowLayer layer;
    // The options are global, so the whole structure is saved and then emptied. Options left from
    // elsewhere would otherwise take part in this command line.
    T_CommandLineOptions saved = gOptions;
    gOptions = {};
    snprintf(gOptions.mFileName, sizeof gOptions.mFileName, "%s", "/tmp/korva_none/rc.TMF");
    // No circuit is loaded by it: the command line reports that as before.
    EXPECT_EQ(session_RunCommandLine(), 1);
    // Has to hold before the first element is used below, hence ASSERT and not EXPECT.
    ASSERT_EQ(layer.mDocuments.size(), 1u);
    EXPECT_EQ(frame_GetAnalysisKind(layer.mDocuments[0]), kTraceGenericKind);
    // Closed while the layer still exists, since the layer is a local of this test.
    platform_DestroyDocument(layer.mDocuments[0]);
    gOptions = saved;
}

} // namespace

namespace {

// What the user's own choice of a command says when nothing would happen: the item is grey
// (Revert without an editor).
TEST(UserCommands, ACommandThatCannotRunSaysSoInThePromptBar) {
    RecordingWindowLayer layer;
    int16_t batch = gBatchMode;
    // Outside batch mode the message goes to the prompt bar, which the layer records in mPrompt.
    gBatchMode = 0;
    frame_RunUserCommand(253);
    EXPECT_EQ(layer.mPrompt, "\"Revert\" is not available now");
    // An id no command has says nothing.
    frame_RunUserCommand(9999);
    // The prompt still holds the text of the call before. Had the unknown id written anything,
    // even an empty text, this would differ.
    EXPECT_EQ(layer.mPrompt, "\"Revert\" is not available now");
    gBatchMode = batch;
}

} // namespace
