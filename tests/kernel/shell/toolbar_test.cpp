// Toolbar layouts as each user keeps them, the progress display's scaling and the texts the
// customisation list shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/toolbar.h"
#include "korva/settings.h"

namespace {

// Points KORVA_CONFIG_DIR at a scratch directory for each test, so layouts are stored there
// instead of among the user's own settings, and a test starts with nothing stored by the one
// before.
class Toolbar : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's settings.
        mDir =
            std::filesystem::temp_directory_path() / ("korva_toolbar_" + std::to_string(getpid()));
        std::filesystem::create_directories(mDir);
        const char *old = getenv("KORVA_CONFIG_DIR");
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        // mHadOld separately records whether the variable existed, since an empty value and an
        // absent one are restored differently.
        mOld = old != nullptr ? old : "";
        mHadOld = old != nullptr;
        setenv("KORVA_CONFIG_DIR", mDir.c_str(), 1);
    }
    void TearDown() override {
        if (mHadOld)
            setenv("KORVA_CONFIG_DIR", mOld.c_str(), 1);
        else
            unsetenv("KORVA_CONFIG_DIR");
        std::filesystem::remove_all(mDir);
    }
    std::filesystem::path mDir;
    std::string mOld;
    bool mHadOld = false;
};

// Reduces a layout to a list that is easy to compare: a slot with a negative image counts as 0,
// whatever its command field holds.
std::vector<int32_t> toolbarCommands(const std::vector<T_ToolSlot> &inSlots) {
    std::vector<int32_t> commands;
    for (const T_ToolSlot &slot : inSlots)
        commands.push_back(slot.mImage < 0 ? 0 : slot.mCommand);
    return commands;
}

TEST_F(Toolbar, DefaultsUntilAStoredLayoutWhichSurvivesARestart) {
    std::vector<T_ToolSlot> general = toolbar_LoadButtons("General");
    EXPECT_EQ(toolbarCommands(general), (std::vector<int32_t>{384, 0, 247, 0, 248, 250, 254, 0, 257,
                                                              258, 259, 260, 0, 256, 448, 0, 300}));
    EXPECT_EQ(general[0].mImage, 83);
    EXPECT_EQ(toolbar_LoadButtons("Graphic").size(), 32u);
    // The user removes the first button.
    general.erase(general.begin());
    toolbar_SaveButtons("General", general);
    int32_t count = 0;
    // The default of 0 passed here makes a count that was never stored show up as a failure, not
    // as 16.
    KORVA_GetUserRegistryLong("Viewer\\Toolbar\\General", "ButtonCount", 0, &count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(toolbarCommands(toolbar_LoadButtons("General")), toolbarCommands(general));
    // A command the table does not know is an empty button; a damaged count reads as absent.
    KORVA_SetUserRegistryLong("Viewer\\Toolbar\\General", "Button000", 9999);
    EXPECT_EQ(toolbar_LoadButtons("General")[0].mCommand, 0);
    EXPECT_EQ(toolbar_LoadButtons("General")[0].mImage, 0);
    // Sixteen slots are stored at this point, so a size of 17 proves that the default layout was
    // used. Both a negative and an overly large count lead there.
    for (int32_t damaged : {-2, 1025}) {
        KORVA_SetUserRegistryLong("Viewer\\Toolbar\\General", "ButtonCount", damaged);
        EXPECT_EQ(toolbar_LoadButtons("General").size(), 17u) << damaged;
    }
}

// The user removes the first button, then presses Close; or removes it and presses Reset.
void toolbarRemoveFirst(int32_t inResource, void *inDialog) {
    EXPECT_EQ(inResource, kCustomizeDialog);
    // Remove acts on the selected entry, so the selection has to be made first.
    dialog_ListSetSelection(inDialog, kCustomizeShown, 0);
    dialog_Command(inDialog, kCustomizeRemove, kNotifyClick);
    dialog_Command(inDialog, 2, kNotifyClick);
}
// Works within a single dialog: the removal is undone by Reset before anything is kept, so the
// stored layout should end up as it was when the dialog opened.
void toolbarRemoveAndReset(int32_t, void *inDialog) {
    dialog_ListSetSelection(inDialog, kCustomizeShown, 0);
    dialog_Command(inDialog, kCustomizeRemove, kNotifyClick);
    dialog_Command(inDialog, kCustomizeReset, kNotifyClick);
}

TEST_F(Toolbar, ARemovedButtonStaysRemovedAndResetBringsBackWhatTheDialogOpenedWith) {
    // The script must be installed before toolbar_Customize, which runs it against the dialog it
    // opens.
    dialog_SetScript(toolbarRemoveAndReset);
    toolbar_Customize(0);
    EXPECT_EQ(toolbar_LoadButtons("General").size(), 17u);
    dialog_SetScript(toolbarRemoveFirst);
    toolbar_Customize(0);
    std::vector<T_ToolSlot> general = toolbar_LoadButtons("General");
    ASSERT_EQ(general.size(), 16u);
    // The default layout's second slot has no button, so with the first one gone it leads the list
    // with image -1.
    EXPECT_EQ(general[0].mImage, -1);
    // The next session's dialog resets to the layout it opened with, not the default.
    dialog_SetScript(toolbarRemoveAndReset);
    toolbar_Customize(0);
    // The dialog opens with 16 slots, drops to 15 and returns to 16. A reset to the defaults would
    // give 17.
    EXPECT_EQ(toolbar_LoadButtons("General").size(), 16u);
    // Cleared so that a dialog opened by a later test is not driven by this script.
    dialog_SetScript(nullptr);
}

// The callback below captures nothing, so it leaves the values it receives in these two statics.
int32_t sRange = 0;
int32_t sPosition = 0;

TEST(ToolbarProgress, LargeRangesAreScaledByAPowerOfTwoAndANegativePositionHides) {
    T_WindowBackEnd layer = {};
    layer.mSetProgress = [](int32_t inRange, int32_t inPosition) {
        sRange = inRange;
        sPosition = inPosition;
    };
    platform_UseWindowBackEnd(&layer);
    // Ranges up to 32767 pass unchanged. Larger ones are halved until they fit, and the position
    // is divided alike: 100000 becomes 50000, then 25000, so position 50000 is shown as 12500. A
    // position of -1 sends -1 for both.
    const struct {
        int32_t mRange, mPosition, mShownRange, mShownPosition;
    } cases[] = {{100, 40, 100, 40},
                 {32767, 5, 32767, 5},
                 {32768, 100, 16384, 50},
                 {100000, 50000, 25000, 12500},
                 {100, -1, -1, -1}};
    for (const auto &progressCase : cases) {
        frame_SetProgress(progressCase.mRange, progressCase.mPosition);
        EXPECT_EQ(sRange, progressCase.mShownRange) << progressCase.mRange;
        EXPECT_EQ(sPosition, progressCase.mShownPosition) << progressCase.mRange;
    }
    // The back end is a local of this test, so it must be unhooked before it goes out of scope.
    platform_UseWindowBackEnd(nullptr);
}

TEST(ToolbarText, TheCustomisationListShowsMenuTextsWithoutMarksAndKeys) {
    // A single "&" is dropped, "&&" becomes one "&", and everything from the tab on is cut off.
    EXPECT_EQ(menu_StripText("&Open...\tCtrl+O"), "Open...");
    EXPECT_EQ(menu_StripText("Save && &Run"), "Save & Run");
    EXPECT_EQ(menu_StripText(""), "");
}

} // namespace

namespace {

// Every image has a picture of its own: one of the desktop's standard images the window layer
// knows, or an SVG glyph; no two alike, and none for the image no command offers.
TEST(ToolbarPictures, EveryCommandHasAPictureOfItsOwn) {
    const std::set<std::string> kArt = {
        "art:open",   "art:save", "art:print", "art:cut",  "art:copy",         "art:paste",
        "art:delete", "art:undo", "art:redo",  "art:find", "art:find-replace", "art:new",
        "art:close",  "art:quit", "art:help",  "art:tip",  "art:go-back",      "art:go-forward"};
    std::set<std::string> seen;
    for (int32_t image = 0; image < kToolbarImageCount; image++) {
        const char *picture = toolbar_ImagePicture(image);
        // An image without a command must have no picture, and it takes no part in the check for
        // repeats.
        if (toolbar_ImageCommand(image) == 0) {
            EXPECT_EQ(picture, nullptr) << image;
            continue;
        }
        ASSERT_NE(picture, nullptr) << image;
        std::string text = picture;
        EXPECT_TRUE(kArt.count(text) != 0 || text.rfind("<svg ", 0) == 0) << image << ": " << text;
        // insert reports false in second when the text is already in the set, which is how two
        // images sharing a picture are caught.
        EXPECT_TRUE(seen.insert(text).second) << "image " << image << " repeats another";
    }
    for (const T_ToolSlot &slot : toolbar_LoadButtons("Graphic"))
        EXPECT_TRUE(slot.mImage < 0 || slot.mPicture == toolbar_ImagePicture(slot.mImage));
}

} // namespace
