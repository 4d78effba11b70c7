/*
 * Opens the window library, creates the main frame at its stored placement, runs its message loop
 * and takes it down again. The library gets a table of callbacks first, and user commands, ticks,
 * dropped files and close requests come back through that table to the shell's other modules. The
 * windows must therefore be opened before the frame is created. During an analysis the run polls
 * for messages itself, and two shared time stamps limit how often it does so and how often Tcl
 * events are handled. Quitting goes through one function that closes the circuit and documents
 * before it saves the placement and ends the loop.
 */
#include "kernel/shell/frame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kernel/core/file.h"
#include "kernel/core/release.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/design.h"
#include "kernel/results/traces.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/crossprobe.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/extensions.h"
#include "kernel/shell/helpmenu.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/shell/splash.h"
#include "kernel/shell/tcl.h"
#include "kernel/shell/toolbar.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/preferences.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/paths.h"
#include "platform/windowing.h"

namespace {

constexpr const char *kPlacementKey = "Viewer\\Environment\\Window";

// Negative until cross-probing is opened; the tick polls the socket only from then on.
int sCrossProbeSocket = -1;
// What the prompt bar shows.
std::string sPromptText;
// Set by the tick and by the pump alike, so the pump handles Tcl events only when no tick has done
// so lately.
std::chrono::steady_clock::time_point sLastDrain;
std::chrono::steady_clock::time_point sLastPump;

void frame_DrainTcl() {
    // Stamped before the events run: a pump reached from inside one of them sees a fresh time and
    // does not start another drain at once.
    sLastDrain = std::chrono::steady_clock::now();
    tcl_DrainEvents();
}

void frame_OnTick() {
    splash_Tick();
    frame_DrainTcl();
    if (sCrossProbeSocket >= 0)
        crossprobe_ReceiveOne(sCrossProbeSocket);
}

// The menus are refreshed after the command, since it may have changed what is available, for
// example by loading a circuit.
void frame_OnCommand(int32_t inId) {
    frame_RunUserCommand(inId);
    frame_UpdateMenus();
}

int frame_OnConfirmClose() {
    return frame_ConfirmQuit();
}

// The model items of the Help menu get their plug-ins' versions when a menu first opens, not
// at start-up: that loads every plug-in once.
void frame_OnMenuOpening() {
    frame_UpdateMenus();
    help_UpdateModelItems();
}

// A dropped file: the circuit when none is loaded and it is one, else a waveform file or a
// history in the generic window, else an editor.
void frame_OnDropFile(const char *inPath) {
    std::string path;
    // The length must stay below the path size so that the terminating null still fits.
    if (!platform_MakeAbsolute(inPath, path) || path.size() >= KORVA_PATH_SIZE)
        return;
    // With a circuit already loaded a netlist skips this branch, so it is tried as a waveform file
    // and then opened in an editor.
    if (!gSession.mLoaded && (file_IsNetlist(path.c_str()) || file_IsPatternFile(path.c_str())))
        KORVA_LoadCircuit(path.c_str());
    else if (!frame_OpenWaveformFile(path.c_str()))
        editor_OpenFile(1, path.c_str());
}

// Filled by position: the order here must follow the order of the fields in T_WindowEvents.
constexpr T_WindowEvents kFrameEvents = {frame_OnCommand,       frame_OnConfirmClose,
                                         frame_OnTick,          frame_OnMenuOpening,
                                         frame_ShowCommandHelp, frame_OnDropFile};

int32_t frame_ReadPlacementValue(const char *inName, int32_t inDefault) {
    // Starts as the default, which is therefore returned if the call leaves the value alone.
    int32_t value = inDefault;
    KORVA_GetUserRegistryLong(kPlacementKey, inName, inDefault, &value);
    return value;
}

} // namespace

int16_t frame_OpenWindows() {
    const char *display = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    // Either variable is enough, and one that is set but empty counts as not set.
    if ((display == nullptr || display[0] == '\0') && (wayland == nullptr || wayland[0] == '\0')) {
        fprintf(stderr, "ERROR: no display: DISPLAY is not set (use -b to run in batch mode)\n");
        return 0;
    }
    std::string error;
    std::string library = platform_JoinPath(KORVA_GetLibDir(), "korva_gui.so");
    if (!platform_OpenWindowing(library.c_str(), kFrameEvents, error)) {
        fprintf(stderr, "ERROR: %s: check DISPLAY (use -b to run in batch mode)\n", error.c_str());
        return 0;
    }
    return 1;
}

int16_t frame_CreatePlacedMainWindow() {
    char title[64];
    snprintf(title, sizeof title, "%s %d.%d.%d%s", "KORVA", kReleaseMajor, kReleaseMinor,
             kReleaseRevision, kReleaseSuffix);
    // A fallback of 800 by 600 in case the work area is not filled in; the default right and
    // bottom edges would then be 780 and 580.
    T_Placement area = {0, 0, 800, 600, 0};
    platform_GetWorkArea(area);
    T_Placement placement;
    placement.mMaximized = frame_ReadPlacementValue("Maximized", 1);
    placement.mLeft = frame_ReadPlacementValue("Left", 10);
    placement.mTop = frame_ReadPlacementValue("Top", 10);
    placement.mRight = frame_ReadPlacementValue("Right", area.mRight - 20);
    placement.mBottom = frame_ReadPlacementValue("Bottom", area.mBottom - 20);
    std::vector<T_MenuEntry> menu = frame_MenuBarEntries();
    // The model entries go in before the window is created, because creation takes the finished
    // list and its size.
    help_BuildModelsMenu(menu, platform_JoinPath(KORVA_GetEtcDir(), "levels.ini").c_str());
    int32_t acceleratorCount = 0;
    const T_Accelerator *accelerators = frame_Accelerators(acceleratorCount);
    if (!platform_CreateMainWindow(title, placement, menu.data(), static_cast<int32_t>(menu.size()),
                                   accelerators, acceleratorCount))
        return 0;
    // Toolbars and menu states need an existing window, so they come after its creation.
    toolbar_ShowAll();
    frame_UpdateMenus();
    return 1;
}

int16_t frame_SavePlacement() {
    T_Placement placement;
    // Leaves before the first write, so an unreadable placement keeps the stored values as they
    // were.
    if (!platform_GetMainWindowPlacement(placement))
        return 0;
    KORVA_SetUserRegistryLong(kPlacementKey, "Maximized", placement.mMaximized);
    KORVA_SetUserRegistryLong(kPlacementKey, "Left", placement.mLeft);
    KORVA_SetUserRegistryLong(kPlacementKey, "Right", placement.mRight);
    KORVA_SetUserRegistryLong(kPlacementKey, "Top", placement.mTop);
    KORVA_SetUserRegistryLong(kPlacementKey, "Bottom", placement.mBottom);
    return 1;
}

// The checks that can refuse without changing anything come first: a running analysis, an open
// wizard, the user's answer. Only then is the circuit closed. A document that refuses to close
// still keeps the frame, but by then the circuit is gone.
int16_t frame_ConfirmQuit() {
    if (gRunState.mRunning)
        return 0;
    if (wizard_IsOpen()) {
        KORVA_SetMessageInPromptBar("Circuit Wizard must be closed first...");
        return 0;
    }
    if (KORVA_GetViewerConfirmQuit(0) &&
        KORVA_MessageBox(KORVA_BOX_YES_NO | KORVA_BOX_WARNING, "Are you sure you want to quit?") ==
            KORVA_BOX_ANSWER_NO)
        return 0;
    session_LeaveCircuit();
    if (gSession.mLoaded)
        session_CloseCircuit();
    // A window that stays open (an editor whose "Save changes" was cancelled) keeps the frame.
    if (!frame_CloseAllChildren())
        return 0;
    // Saved while the window still exists to be asked, and before the loop ends.
    frame_SavePlacement();
    help_FreeModelItems();
    extension_FreeAll();
    frame_EndMessageLoop();
    return 1;
}

void frame_MessageLoop() {
    sLastDrain = std::chrono::steady_clock::now();
    platform_RunMessageLoop();
}

void frame_EndMessageLoop() {
    platform_EndMessageLoop();
}

void frame_OpenCrossProbing() {
    // Does nothing when a socket is open, so repeated calls keep the first one; while the value is
    // negative a later call tries again.
    if (sCrossProbeSocket < 0)
        sCrossProbeSocket = crossprobe_OpenSocket();
}

int32_t frame_SetPromptBarText(const char *inText) {
    // Kept as a copy so the text can be read back without asking the window.
    sPromptText = inText;
    platform_SetStatusText(0, inText);
    return 0;
}

const std::string &frame_GetPromptBarText() {
    return sPromptText;
}

void frame_ShowCircuitTitle() {
    char title[KORVA_PATH_SIZE + 64];
    int length = snprintf(title, sizeof title, "%s %d.%d.%d%s", "KORVA", kReleaseMajor,
                          kReleaseMinor, kReleaseRevision, kReleaseSuffix);
    if (gSession.mLoaded && length > 0) {
        const char *slash = strrchr(gSession.mNetlist, '/');
        // Written over the terminating null of the first part. A netlist "/work/amp.cir" adds " -
        // amp.cir"; a name without a slash is used whole.
        snprintf(title + length, sizeof title - static_cast<size_t>(length), " - %s",
                 slash != nullptr ? slash + 1 : gSession.mNetlist);
    }
    platform_SetMainWindowTitle(title);
}

void frame_PumpPaintMessages() {
    platform_PaintNow();
}

void frame_PumpOneMessage() {
    if (!platform_WindowingIsOpen())
        return;
    // Asking the display for input costs system calls, far more than a time point of a small
    // circuit: a run looks at most every millisecond, which a user cannot tell apart.
    auto now = std::chrono::steady_clock::now();
    // With calls every 0.4 ms, the ones 0.4 and 0.8 ms after a poll return here and the one at 1.2
    // ms polls again.
    if (now - sLastPump < std::chrono::milliseconds(1))
        return;
    sLastPump = now;
    // Normally the tick keeps this stamp fresh; after 10 ms without one the pump handles the Tcl
    // events itself.
    if (now - sLastDrain >= std::chrono::milliseconds(10))
        frame_DrainTcl();
    platform_PumpOneMessage();
}

int16_t frame_CheckAbort() {
    return platform_CheckAbort() ? 1 : 0;
}

int16_t frame_CloseAllChildren() {
    // Relies on a closed document no longer being the active one: each success brings up the next,
    // and null ends the loop.
    while (void *window = platform_GetActiveDocument())
        if (!platform_CloseDocument(window))
            return 0;
    return 1;
}

void frame_ArrangeWindows(int32_t inCommand) {
    // 304, 305 and 306 become kArrangeCascade plus 0, 1 and 2, so the arrange constants must stay
    // consecutive in that order. Other commands are ignored.
    if (inCommand >= 304 && inCommand <= 306)
        platform_ArrangeDocuments(kArrangeCascade + (inCommand - 304));
}
