/*
 * Puts up the splash window, the tip of the day and the credits dialogs. splash_Show creates the
 * window, handles the waiting messages and returns, so that its caller can work on while it is
 * shown; splash_Close later waits in the message loop for a click or the timer, unless one of them
 * has come already. The static variables carry the state between these calls and the window's
 * events, which allows one splash at a time. Tips and credits run as modal dialogs, and the user
 * registry keeps the tip position and the check box.
 */
#include "kernel/shell/splash.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "kernel/core/release.h"
#include "kernel/core/runmode.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/helpmenu.h"
#include "korva/files.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

// Measured on the steady clock, so setting the system time does not stretch or cut it.
constexpr auto kSplashTime = std::chrono::milliseconds(3000);
constexpr const char *kTipsKey = "Tips";

void *sSplash = nullptr;
bool sSplashTimed = false;
bool sSplashDone = false;
// True only around the loop in splash_Close, so that splash_End does not end a message loop that
// is not the splash's own.
bool sSplashLooping = false;
std::chrono::steady_clock::time_point sSplashShown;

// The loop of splash_Close ends at the first click or when the time is up; one that comes
// before that loop runs makes it return at once.
void splash_End() {
    sSplashDone = true;
    if (sSplashLooping)
        frame_EndMessageLoop();
}

int splash_Init(void *inDialog) {
    char product[64];
    snprintf(product, sizeof product, "%s %d.%d.%d%s", "KORVA", kReleaseMajor, kReleaseMinor,
             kReleaseRevision, kReleaseSuffix);
    platform_SetControlText(inDialog, kSplashProduct, product);
    platform_SetControlFont(inDialog, kSplashProduct, T_FontSpec{"Sans", 28, 700, 0});
    return 1;
}

void splash_Command(void *, int32_t, int32_t inCode) {
    // The control's number is ignored: a click on any control that reports one ends the splash.
    if (inCode == kNotifyClick)
        splash_End();
}

int splash_Key(void *, int32_t) {
    return 0;
}

void splash_Destroyed(void *inDialog) {
    // Forgetting the window here keeps splash_Close from ending one that is already gone.
    if (inDialog == sSplash)
        sSplash = nullptr;
}

// The splash has a procedure of its own, not the dialog framework's.
constexpr T_DialogEvents kSplashEvents = {splash_Init,      splash_Command, splash_Key,
                                          splash_Destroyed, nullptr,        nullptr};

int32_t tips_Read(const char *inName, int32_t inDefault) {
    // Preset, so the default stands even if the registry call leaves the variable alone.
    int32_t value = inDefault;
    KORVA_GetUserRegistryLong(kTipsKey, inName, inDefault, &value);
    return value;
}

int16_t tips_Init(void *inDialog) {
    // Opening the dialog already moves the stored position on by one tip.
    dialog_SetItemText(inDialog, kTipText, tips_NextTip().c_str());
    dialog_SetCheck(inDialog, kTipShow, tips_Read("Show", 1) != 0);
    return 1;
}

int16_t tips_Command(void *inDialog, int32_t *ioId, int32_t) {
    if (*ioId == kTipNext) {
        dialog_SetItemText(inDialog, kTipText, tips_NextTip().c_str());
        return 1;
    }
    return *ioId != 1 && *ioId != 2;
}

// However the dialog ends, the check box is what the user wants next time.
void tips_Close(void *inDialog, int32_t) {
    KORVA_SetUserRegistryLong(kTipsKey, "Show", dialog_IsChecked(inDialog, kTipShow));
}

struct T_Credit {
    int32_t mCommand;
    int32_t mDialog;
    const char *mKey; // of the section "Credits" of etc/web.ini
};

constexpr T_Credit kCredits[] = {
    {452, kCreditsScintillaDialog, "Scintilla"},
    {453, kCreditsTclDialog, "Tcl"},
    {459, kCreditsModelsDialog, "DeviceModels"},
    {539, kCreditsGearDialog, "IntegrationMethod"},
};

// The init function receives only the dialog, so credits_Show leaves the chosen entry here before
// it runs the dialog.
const T_Credit *sCredit = nullptr;

// The link is live only with a browser to open it and an address to open.
int16_t credits_Init(void *inDialog) {
    std::string address = web_Address("Credits", sCredit->mKey);
    frame_MakeHyperlink(inDialog, kCreditsLink, address.c_str());
    dialog_EnableItem(inDialog, kCreditsLink, !address.empty() && KORVA_OpenHTML(nullptr, 0));
    return 1;
}

} // namespace

void splash_Show(int16_t inAutoClose) {
    if (gBatchMode || sSplash != nullptr || !platform_WindowingIsOpen())
        return;
    const T_DialogResource *resource = dialogres_Find(kSplashDialog);
    platform_SetCursorShape(kCursorWait);
    sSplashDone = false;
    sSplash = platform_CreateModelessDialog(*resource, kSplashEvents);
    if (sSplash == nullptr)
        return;
    // Stays disabled until splash_Close, which must therefore follow every splash that was put up.
    platform_EnableMainWindow(0);
    platform_PaintNow();
    while (platform_PumpOneMessage()) {
    }
    // The timer is armed only after the messages are handled, so a slow first paint does not use
    // up the 3 seconds. Without it, only a click ends the splash.
    sSplashTimed = inAutoClose != 0;
    sSplashShown = std::chrono::steady_clock::now();
}

void splash_Tick() {
    if (sSplash != nullptr && sSplashTimed &&
        std::chrono::steady_clock::now() - sSplashShown >= kSplashTime)
        splash_End();
}

void splash_Close() {
    if (sSplash == nullptr)
        return;
    platform_SetCursorShape(kCursorArrow);
    // Catches a time that ran out while no message loop was ticking; the wait below is then
    // skipped.
    splash_Tick();
    if (!sSplashDone) {
        sSplashLooping = true;
        frame_MessageLoop();
        sSplashLooping = false;
    }
    platform_EnableMainWindow(1);
    sSplashTimed = false;
    // Tested again because the window may have been destroyed during the loop.
    if (sSplash != nullptr)
        platform_EndDialog(sSplash, 0);
    sSplash = nullptr;
}

std::string tips_NextTip() {
    std::string path = platform_JoinPath(KORVA_GetEtcDir(), "tips.txt");
    char line[8192];
    FILE *file = fopen(path.c_str(), "r");
    // A missing file gives its message as the tip and leaves the stored position alone.
    if (file == nullptr) {
        snprintf(line, sizeof line, "Tip file '%s' not found.", path.c_str());
        return line;
    }
    int32_t shown = tips_Read("LineNumber", 0);
    int32_t count = 0;
    bool found = false;
    while (!found && fgets(line, sizeof line, file) != nullptr)
        found = ++count > shown;
    fclose(file);
    if (!found) {
        // Past the last line: the first again.
        file = fopen(path.c_str(), "r");
        if (file == nullptr) {
            snprintf(line, sizeof line, "Tip file '%s' not found.", path.c_str());
            return line;
        }
        // An empty file gives an empty tip.
        if (fgets(line, sizeof line, file) == nullptr)
            line[0] = '\0';
        fclose(file);
        count = 1;
    }
    KORVA_SetUserRegistryLong(kTipsKey, "LineNumber", count);
    line[strcspn(line, "\r\n")] = '\0';
    return line;
}

void tips_Show(int16_t inAtStartup) {
    // The check box matters only at start-up; from the menu the dialog comes regardless.
    if (gBatchMode || (inAtStartup && tips_Read("Show", 1) == 0))
        return;
    dialog_RunModal(kTipDialog, tips_Init, tips_Command, tips_Close, 1);
}

void credits_Show(int32_t inCommand) {
    // A command that is not in the table shows nothing.
    for (const T_Credit &credit : kCredits)
        if (credit.mCommand == inCommand) {
            sCredit = &credit;
            dialog_RunModal(credit.mDialog, credits_Init, dialog_CloseOnOkOrCancel, dialog_NoClose,
                            1);
        }
}
