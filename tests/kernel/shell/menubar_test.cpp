// The menu bar and accelerator tables handed to the window layer, and message boxes answered
// by a script.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/msgbox.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/windowing.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

TEST(MenuBar, NineMenusWhoseItemsAllHaveTextsAndBalancedPopups) {
    std::vector<T_MenuEntry> entries = frame_MenuBarEntries();
    std::vector<std::string> titles;
    std::set<int32_t> items;
    int depth = 0;
    for (const T_MenuEntry &entry : entries) {
        if (entry.mId == kMenuPopup) {
            if (depth == 0)
                titles.push_back(entry.mText);
            depth++;
        } else if (entry.mId == kMenuPopupEnd) {
            depth--;
            ASSERT_GE(depth, 0);
        } else if (entry.mId != 0) {
            ASSERT_NE(entry.mText, nullptr) << entry.mId;
            // A checked item's text carries the toolkit's mark first.
            std::string text = entry.mText[0] == '\v' ? entry.mText + 1 : entry.mText;
            EXPECT_FALSE(text.empty()) << entry.mId;
            items.insert(entry.mId);
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "&Design", "&Simulate",
                                                "&Waveforms", "Tools", "W&indows", "&Help"}));
    // Every accelerator reaches an item of the menus, each key once.
    int32_t count = 0;
    const T_Accelerator *accelerators = frame_Accelerators(count);
    ASSERT_GT(count, 0);
    std::set<std::pair<int32_t, int32_t>> keys;
    for (int32_t i = 0; i < count; i++) {
        EXPECT_EQ(items.count(accelerators[i].mId), 1u) << accelerators[i].mId;
        EXPECT_TRUE(keys.insert({accelerators[i].mModifiers, accelerators[i].mKey}).second)
            << accelerators[i].mId;
    }
}

int32_t menubarAnswerNo(int32_t inStyle, const char *inText) {
    EXPECT_EQ(inStyle, 0x34);
    EXPECT_STREQ(inText, "Replace 3 files?");
    return 7;
}

TEST(MessageBox, AScriptAnswersInPlaceOfTheUserAndBatchPrintsTheBox) {
    msgbox_SetScript(menubarAnswerNo);
    EXPECT_EQ(KORVA_MessageBox(0x34, "Replace %d files?", 3), 7);
    msgbox_SetScript(nullptr);

    int16_t batch = gBatchMode;
    gBatchMode = 1;
    CaptureStdout();
    EXPECT_EQ(KORVA_MessageBox(0x34, "Replace %d files?", 3), 1);
    EXPECT_EQ(GetCapturedStdout(), "Message (KORVA): Replace 3 files?\n");
    gBatchMode = batch;
}

int sPauseLoops = 0;
int sPauseEnds = 0;
int16_t sPausedInside = 0;

void menubarNoMenuState(int32_t, int, int) {}
void menubarEndLoop() {
    sPauseEnds++;
}
// The user presses Continue while the pause's loop runs; a second Pause meanwhile is refused.
void menubarPauseLoop() {
    sPauseLoops++;
    sPausedInside = KORVA_SimulationIsPaused();
    EXPECT_EQ(KORVA_SimulationPause(), 1);
    EXPECT_EQ(KORVA_SimulationContinue(), 0);
}

TEST(SimulationPause, WaitsInANestedLoopUntilContinueEndsIt) {
    T_WindowBackEnd layer = {};
    layer.mSetMenuItemState = menubarNoMenuState;
    layer.mRunMessageLoop = menubarPauseLoop;
    layer.mEndMessageLoop = menubarEndLoop;
    platform_UseWindowBackEnd(&layer);
    // Without a run nothing could continue either (a command word can ask while none runs).
    EXPECT_EQ(KORVA_SimulationPause(), 0);
    EXPECT_EQ(sPauseLoops, 0);
    gRunState.mRunning = 1;
    EXPECT_EQ(KORVA_SimulationContinue(), 1);
    EXPECT_EQ(KORVA_SimulationPause(), 0);
    EXPECT_EQ(sPauseLoops, 1);
    EXPECT_EQ(sPauseEnds, 1);
    EXPECT_EQ(sPausedInside, 1);
    EXPECT_EQ(KORVA_SimulationIsPaused(), 0);
    platform_UseWindowBackEnd(nullptr);
    // Without windows nobody could continue: nothing pauses.
    EXPECT_EQ(KORVA_SimulationPause(), 0);
    EXPECT_EQ(KORVA_SimulationIsPaused(), 0);
    EXPECT_EQ(sPauseLoops, 1);
    gRunState.mRunning = 0;
}

} // namespace
