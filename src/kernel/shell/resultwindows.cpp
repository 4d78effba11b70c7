// The result windows: their registry, their event handling and the View menu's window commands.
#include "kernel/shell/resultwindows.h"

#include <algorithm>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/windowexports.h"
#include "kernel/solver/opwindow.h"
#include "kernel/viewer/graphcmd.h"
#include "kernel/viewer/input.h"
#include "kernel/viewer/layout.h"
#include "kernel/viewer/magnetize.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/rundisplay.h"
#include "kernel/viewer/wavefiles.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

// An entry exists from the creation of a window in resultCreate until resultDestroyed removes it.
// Other functions use the registry to tell result windows from other documents.
struct T_ResultWindow {
    void *mWindow;
    bool mAnalysis; // a waveform window, else the operating-point window
};

std::vector<T_ResultWindow> sResultWindows;
// A button is held in a waveform window: pressed there and not yet released.
bool sMouseHeld = false;

// The document data is the context that resultCreate attached, so this holds only for result
// windows. The cast is unchecked.
ViewerWindowContext *resultContext(void *inWindow) {
    return static_cast<ViewerWindowContext *>(platform_GetDocumentData(inWindow));
}

// The scroll bar's new position for a request, as the result windows move it.
int32_t resultScrollPosition(const T_ScrollState &inState, int32_t inRequest, int32_t inTrack,
                             int32_t inPage) {
    // The last position at which a full page still fits: with a maximum of 99 and a page of 20 it
    // is 80, which shows 80 to 99.
    int32_t last = inState.mMax - inState.mPage + 1;
    switch (inRequest) {
    case kScrollLineUp:
        return std::max(inState.mPosition - 1, inState.mMin);
    case kScrollLineDown:
        return std::min(inState.mPosition + 1, last);
    case kScrollPageUp:
        return std::max(inState.mPosition - inPage, inState.mMin);
    case kScrollPageDown:
        return std::min(inState.mPosition + inPage, last);
    case kScrollThumbPosition:
    case kScrollThumbTrack:
        // The tracked position is passed on as it came, without the limits applied to the line and
        // page steps.
        return inTrack;
    case kScrollTop:
        return inState.mMin;
    case kScrollBottom:
        return last;
    default:
        return inState.mPosition;
    }
}

// The new position of a bar, stored; the change of position (0: nothing to move).
int32_t resultScroll(void *inWindow, int32_t inBar, int32_t inRequest, int32_t inTrack,
                     int32_t inPage) {
    // A bar whose state cannot be read counts as not moved. Otherwise the result is signed: from
    // 10 to 15 gives 5, from 10 to 7 gives -3, and the bar is written only when it moves.
    T_ScrollState state;
    if (!platform_GetScrollState(inWindow, inBar, state))
        return 0;
    int32_t position = resultScrollPosition(state, inRequest, inTrack, inPage);
    int32_t change = position - state.mPosition;
    if (change != 0) {
        state.mPosition = position;
        platform_SetScrollState(inWindow, inBar, state);
    }
    return change;
}

// A window of a running analysis is drawn into by the run: it must outlive the run.
int resultConfirmClose(void *inWindow) {
    return viewer_IsRunWindow(inWindow) ? 0 : 1;
}

// Only the window that becomes active refreshes the menus, so a switch between two windows does
// not do it twice.
void resultActivate(void *, int inActive) {
    if (inActive)
        frame_UpdateMenus();
}

// The context belongs to the window and is freed here. The registry entry must go in the same
// step, because frame_FindAnalysisWindow reads the context of the entries it visits.
void resultDestroyed(void *inWindow) {
    frame_ForgetWindow(inWindow);
    viewer_FreeWindowContext(resultContext(inWindow));
    std::erase_if(sResultWindows,
                  [inWindow](const T_ResultWindow &entry) { return entry.mWindow == inWindow; });
}

int analysisKey(void *inWindow, int32_t inKey, int32_t inModifiers) {
    // Keys with Ctrl or Alt are the menus' accelerators.
    if ((inModifiers & (kKeyControl | kKeyAlt)) != 0)
        return 0;
    // The result of viewer_HandleKey says whether the key was used; the 0 above leaves the key to
    // the menus.
    return viewer_HandleKey(inWindow, inKey);
}

void analysisMouse(void *inWindow, int32_t inEvent, int32_t inX, int32_t inY, int32_t inFlags) {
    T_Point point = {inX, inY};
    switch (inEvent) {
    case kMouseLeftDown:
        // Set before the command runs, so that code called from it gets a true answer from
        // frame_IsMouseButtonHeld. The right button does the same.
        sMouseHeld = true;
        viewer_GraphCommand(inWindow, &point, inFlags);
        break;
    case kMouseRightDown:
        sMouseHeld = true;
        viewer_HandleRightClick(inWindow, &point);
        break;
    case kMouseLeftUp:
    case kMouseRightUp:
        // One flag serves both buttons, so the release of either one clears it.
        sMouseHeld = false;
        break;
    case kMouseLeftDoubleClick:
        viewer_HandleDoubleClick(inWindow, &point, inFlags);
        break;
    case kMouseMove:
        // The canvas is taken only while there is a cursor to move.
        if (viewer_IsMagnetized())
            if (ViewerWindowContext *context = viewer_GetWindowContext(inWindow, 1)) {
                viewer_TrackSnapCursor(context, &point, 0, 0);
                // A context that was obtained must be given back here; a null one needs no
                // release.
                viewer_ReleaseWindowContext(context, inWindow);
            }
        viewer_SetCommandCursor(inWindow);
        break;
    default:
        break;
    }
}

void analysisScroll(void *inWindow, int32_t inBar, int32_t inRequest, int32_t inPosition) {
    // A page step is 5 positions. The change goes to viewer_ScrollStep as the vertical or the
    // horizontal argument, with 0 for the other direction.
    int32_t change = resultScroll(inWindow, inBar, inRequest, inPosition, 5);
    if (change == 0)
        return;
    if (inBar == kScrollVertical)
        viewer_ScrollStep(inWindow, 0, change);
    else
        viewer_ScrollStep(inWindow, change, 0);
}

void operatingPointPaint(void *inWindow, void *, const T_Rect *) {
    opwindow_Paint(inWindow, resultContext(inWindow));
}

// The whole window is painted again at any size, since nothing here works out which part is new.
void operatingPointSize(void *inWindow, int32_t, int32_t) {
    platform_InvalidateDocument(inWindow, nullptr);
}

void operatingPointScroll(void *inWindow, int32_t inBar, int32_t inRequest, int32_t inPosition) {
    if (inBar == kScrollVertical &&
        resultScroll(inWindow, inBar, inRequest, inPosition, opwindow_GetVisibleRows() - 1) != 0)
        platform_InvalidateDocument(inWindow, nullptr);
}

// The handlers are given by position: paint, size, key, mouse, scroll, confirm close, activate,
// destroyed. The operating-point table leaves key and mouse null.
constexpr T_DocumentEvents kAnalysisEvents = {
    viewer_PaintWindow, viewer_SizeWindow, analysisKey,     analysisMouse, analysisScroll,
    resultConfirmClose, resultActivate,    resultDestroyed, nullptr};

constexpr T_DocumentEvents kOperatingPointEvents = {
    operatingPointPaint, operatingPointSize, nullptr,         nullptr, operatingPointScroll,
    resultConfirmClose,  resultActivate,     resultDestroyed, nullptr};

// The context is made first because the window is created with it. If the window fails, the
// context is freed here; after success resultDestroyed frees it. The caller gets null in both
// failures, and nothing is registered.
void *resultCreate(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight,
                   bool inAnalysis) {
    ViewerWindowContext *context = viewer_NewWindowContext();
    if (context == nullptr)
        return nullptr;
    // Position and size become corners: 10, 20 with 300 by 200 gives 10, 20, 310, 220.
    T_Rect rect = {inX, inY, inX + inWidth, inY + inHeight};
    void *window = platform_CreateDocument(
        inTitle, rect, inAnalysis ? kScrollBarHorizontal | kScrollBarVertical : kScrollBarVertical,
        inAnalysis ? kAnalysisEvents : kOperatingPointEvents, context);
    if (window == nullptr) {
        viewer_FreeWindowContext(context);
        return nullptr;
    }
    sResultWindows.push_back({window, inAnalysis});
    return window;
}

// Result kinds of the commands 307-314 and 460, with the word of the reload question (null: no
// question).
struct T_ResultCommand {
    int32_t mCommand;
    int16_t mKind;
    const char *mWord;
};

constexpr T_ResultCommand kResultCommands[] = {{313, kAnalysisDc, "DC transfer"},
                                               {314, kAnalysisPowerup, "power-up"},
                                               {310, kAnalysisTransient, "transient"},
                                               {312, kAnalysisAc, "small-signal"},
                                               {311, kAnalysisNoise, "noise"},
                                               {308, kAnalysisMath, nullptr},
                                               {309, 8, nullptr},
                                               {460, 9, nullptr},
                                               {kCommandGenericWindow, kTraceGenericKind, nullptr}};

} // namespace

void *frame_CreateAnalysisWindow(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth,
                                 int32_t inHeight) {
    return resultCreate(inTitle, inX, inY, inWidth, inHeight, true);
}

void *frame_CreateOperatingPointWindow(const char *inTitle, int32_t inX, int32_t inY,
                                       int32_t inWidth, int32_t inHeight) {
    return resultCreate(inTitle, inX, inY, inWidth, inHeight, false);
}

// A null or unknown window gives 0, and so does the operating-point window, although it is
// registered.
int16_t frame_IsAnalysisWindow(void *inWindow) {
    return std::any_of(sResultWindows.begin(), sResultWindows.end(),
                       [inWindow](const T_ResultWindow &entry) {
                           return entry.mWindow == inWindow && entry.mAnalysis;
                       })
               ? 1
               : 0;
}

// The registry is searched before the context is read, so the data of a foreign window is never
// taken for a context. An unregistered window gives 0.
int16_t frame_GetAnalysisKind(void *inWindow) {
    for (const T_ResultWindow &entry : sResultWindows)
        if (entry.mWindow == inWindow)
            return static_cast<int16_t>(resultContext(inWindow)->mKind);
    return 0;
}

void *frame_FindAnalysisWindow(int32_t inKind) {
    // The operating-point window is recognised by its flag alone, without reading its context;
    // other kinds must match the kind in the context. The oldest matching window wins.
    for (const T_ResultWindow &entry : sResultWindows)
        if (entry.mAnalysis == (inKind != kAnalysisOperatingPoint) &&
            (inKind == kAnalysisOperatingPoint || resultContext(entry.mWindow)->mKind == inKind))
            return entry.mWindow;
    return nullptr;
}

int16_t frame_AnyAnalysisWindow() {
    return std::any_of(sResultWindows.begin(), sResultWindows.end(),
                       [](const T_ResultWindow &entry) { return entry.mAnalysis; })
               ? 1
               : 0;
}

void frame_ShowResultWindow(int32_t inCommand) {
    const T_ResultCommand *row = nullptr;
    for (const T_ResultCommand &candidate : kResultCommands)
        if (candidate.mCommand == inCommand)
            row = &candidate;
    // A command that is not in the table does nothing.
    if (row == nullptr)
        return;
    // A window that is already open is only raised. The reload question is asked just for a window
    // opened by this call.
    void *window = frame_FindAnalysisWindow(row->mKind);
    if (window == nullptr) {
        platform_SetCursorShape(kCursorWait);
        window = viewer_OpenKindWindow(row->mKind);
        platform_SetCursorShape(kCursorArrow);
        if (window == nullptr)
            return;
        char path[KORVA_PATH_SIZE];
        // The tests run from left to right: the user is asked only if the kind has a word and a
        // circuit file was found for it, and the waveforms are extracted only on Yes.
        if (row->mWord != nullptr && result_FindCircuitFile(row->mKind, path) &&
            KORVA_MessageBox(kBoxYesNo | kBoxIconQuestion, "Reload %s waveforms?", row->mWord) ==
                kAnswerYes) {
            trace_ExtractAfterAnalysis(row->mKind, nullptr);
            viewer_RunGraphCommand(window, 315);
        }
    }
    platform_RaiseDocument(window);
}

int16_t frame_OpenWaveformFile(const char *inPath) {
    // The result chooses what follows: 0 means the path is not taken and the caller gets 0, 1
    // leads to the analog dialog, and any other value to the logic dialog.
    int32_t dialog = viewer_DroppedFileDialog(inPath);
    if (dialog == 0)
        return 0;
    frame_ShowResultWindow(kCommandGenericWindow);
    // The window was opened under kTraceGenericKind and is looked up as kAnalysisGeneric, so the
    // two must be equal. If no window is found the result is still 1, since the file was
    // recognised.
    void *window = frame_FindAnalysisWindow(kAnalysisGeneric);
    if (window == nullptr)
        return 1;
    if (dialog == 1)
        viewer_RunAddAnalogTraceDialog(window, inPath);
    else
        viewer_RunAddLogicTraceDialog(window, inPath);
    return 1;
}

void frame_ChangeGraphHeight(int32_t inCommand) {
    void *window = platform_GetActiveDocument();
    // The command applies to the active document only; with none active, or one that is not a
    // waveform window, nothing happens.
    if (!frame_IsAnalysisWindow(window))
        return;
    ViewerWindowContext *context = viewer_GetWindowContext(window, 1);
    if (context == nullptr)
        return;
    if (viewer_ChangeGraphHeight(context, inCommand))
        platform_InvalidateDocument(window, nullptr);
    // Reached whether or not the height changed, so each context taken is released.
    viewer_ReleaseWindowContext(context, window);
}

// A context takes the colours and the graphic font whenever it is taken afresh: a repaint of
// every result window shows new ones.
void frame_InvalidateAnalysisWindows() {
    for (const T_ResultWindow &entry : sResultWindows)
        platform_InvalidateDocument(entry.mWindow, nullptr);
}

// No font is passed on here; the repaint is what makes the windows take the new one.
void frame_SelectFontIntoAnalysisWindows() {
    frame_InvalidateAnalysisWindows();
}

int16_t frame_IsMouseButtonHeld() {
    // Without a button held, no messages are pumped, so the call is cheap and has no side effects.
    if (!sMouseHeld)
        return 0;
    // The waiting messages are handled: a release among them clears the flag.
    while (platform_PumpOneMessage()) {
    }
    return sMouseHeld ? 1 : 0;
}
