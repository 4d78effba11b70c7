// The tip of the day: the lines of etc/tips.txt in turn, the user's choice to see them at
// start-up, and the credits' links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/helpmenu.h"
#include "kernel/shell/splash.h"
#include "korva/settings.h"

namespace {

using TipOfTheDay = ShellDialogs;

int32_t tipLine() {
    int32_t line = -1;
    KORVA_GetUserRegistryLong("Tips", "LineNumber", -1, &line);
    return line;
}

TEST_F(TipOfTheDay, TheLinesComeInTurnAndTheFirstAfterTheLast) {
    writeEtc("tips.txt", "first\nsecond\r\nthird\n");
    std::vector<std::string> shown;
    for (int i = 0; i < 5; i++)
        shown.push_back(tips_NextTip());
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third", "first", "second"}));
    EXPECT_EQ(tipLine(), 2);
    // A file that lost lines starts again at its first.
    KORVA_SetUserRegistryLong("Tips", "LineNumber", 7);
    EXPECT_EQ(tips_NextTip(), "first");
    EXPECT_EQ(tipLine(), 1);
    std::string path = std::string(KORVA_GetEtcDir()) + "/tips.txt";
    remove(path.c_str());
    EXPECT_EQ(tips_NextTip(), "Tip file '" + path + "' not found.");
}

TEST_F(TipOfTheDay, UncheckingShowKeepsTheTipAwayAtTheNextStartUp) {
    writeEtc("tips.txt", "first\nsecond\n");
    int dialogs = 0;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        dialogs++;
        EXPECT_EQ(inResource, kTipDialog);
        EXPECT_EQ(text(inDialog, kTipText), "first");
        // The box shows what the user chose last.
        EXPECT_EQ(dialog_IsChecked(inDialog, kTipShow), dialogs == 1 ? 1 : 0);
        click(inDialog, kTipNext);
        EXPECT_EQ(text(inDialog, kTipText), "second");
        dialog_SetCheck(inDialog, kTipShow, 0);
        click(inDialog, 1);
    });
    tips_Show(1);
    int32_t show = -1;
    KORVA_GetUserRegistryLong("Tips", "Show", -1, &show);
    EXPECT_EQ(show, 0);
    tips_Show(1);
    EXPECT_EQ(dialogs, 1) << "no tip at start-up once unchecked";
    tips_Show(0);
    EXPECT_EQ(dialogs, 2) << "the Help menu still shows it";
}

using Credits = ShellDialogs;

TEST_F(Credits, ALinkWithoutAnAddressIsGrey) {
    writeEtc("web.ini", "[Credits]\nTcl=https://www.tcl-lang.org/\nScintilla=\n");
    EXPECT_EQ(web_Address("Credits", "Tcl"), "https://www.tcl-lang.org/");
    std::vector<int32_t> resources;
    std::vector<int16_t> enabled;
    DialogScript script([&](int32_t inResource, void *inDialog) {
        resources.push_back(inResource);
        enabled.push_back(dialog_IsItemEnabled(inDialog, kCreditsLink));
        click(inDialog, 1);
    });
    credits_Show(452);
    credits_Show(453);
    EXPECT_EQ(resources, (std::vector<int32_t>{kCreditsScintillaDialog, kCreditsTclDialog}));
    EXPECT_EQ(enabled[0], 0);
}

} // namespace

namespace {

// The splash through a window layer that records it: its product line, the main window held
// while it shows, and the click that ends the loop that waits for it.
struct T_SplashSeen {
    const T_DialogEvents *mEvents = nullptr;
    std::string mProduct;
    std::vector<int> mMainEnabled;
    int mLoops = 0;
    bool mEnded = false;
};
T_SplashSeen sSplash;
int sSplashWindow = 0;

TEST(Splash, ShowsTheProductLineOverTheHeldMainWindowUntilAClick) {
    sSplash = {};
    T_WindowBackEnd layer = {};
    layer.mCreateModelessDialog = [](const T_DialogResource *inResource,
                                     const T_DialogEvents *inEvents) -> void * {
        EXPECT_EQ(inResource->mStyle & kDialogSplash, kDialogSplash);
        sSplash.mEvents = inEvents;
        return inEvents->mInit(&sSplashWindow) ? &sSplashWindow : nullptr;
    };
    layer.mSetControlText = [](void *, int32_t inId, const char *inText) {
        if (inId == kSplashProduct)
            sSplash.mProduct = inText;
    };
    layer.mEnableMainWindow = [](int inEnabled) { sSplash.mMainEnabled.push_back(inEnabled); };
    layer.mPaintNow = [] {};
    layer.mPumpOneMessage = [] { return 0; };
    // The loop that waits for the splash: the user clicks it.
    layer.mRunMessageLoop = [] {
        sSplash.mLoops++;
        sSplash.mEvents->mCommand(&sSplashWindow, 0, kNotifyClick);
    };
    layer.mEndMessageLoop = [] {};
    layer.mEndDialog = [](void *inDialog, int32_t) {
        sSplash.mEnded = true;
        sSplash.mEvents->mDestroyed(inDialog);
    };
    platform_UseWindowBackEnd(&layer);
    splash_Show(0);
    EXPECT_EQ(sSplash.mProduct, "KORVA 5.5.0");
    EXPECT_EQ(sSplash.mMainEnabled, std::vector<int>{0});
    splash_Close();
    EXPECT_EQ(sSplash.mLoops, 1);
    EXPECT_TRUE(sSplash.mEnded);
    EXPECT_EQ(sSplash.mMainEnabled, (std::vector<int>{0, 1}));
    // Closed, a second close does nothing.
    splash_Close();
    EXPECT_EQ(sSplash.mLoops, 1);
    platform_UseWindowBackEnd(nullptr);
}

} // namespace
