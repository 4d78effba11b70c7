// The exported window and editor operations: each forwards to the frame, the choosers or the
// editors and adds the API's conventions (window numbers, 16-bit results).
#include "kernel/shell/windowexports.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "kernel/shell/editor.h"
#include "kernel/shell/frame.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// Number to window. The table does not own the windows, and the main window has no entry in it.
std::map<int32_t, void *> sWindows;
// Grows with each new entry and is not lowered when one is removed. The first two documents get 2
// and 3; if 2 is forgotten, the next one gets 4.
int32_t sNextHandle = kMainWindowHandle + 1;

// The result of the editor exports that make a window: the window's number, 1 when none.
int16_t handOut(void *inWindow, int32_t *outWindow) {
    if (outWindow != nullptr)
        *outWindow = frame_WindowHandle(inWindow);
    return inWindow == nullptr ? 1 : 0;
}

} // namespace

// Asking again for a known window returns the number it already has. The table is keyed by number,
// so finding a window means walking through it.
int32_t frame_WindowHandle(void *inWindow) {
    if (inWindow == nullptr)
        return 0;
    for (const auto &[handle, window] : sWindows)
        if (window == inWindow)
            return handle;
    sWindows[sNextHandle] = inWindow;
    return sNextHandle++;
}

// The main window's number finds nothing here because document numbers start above it; callers
// that accept it must test for it before this lookup.
void *frame_WindowOf(int32_t inHandle) {
    auto found = sWindows.find(inHandle);
    return found != sWindows.end() ? found->second : nullptr;
}

// Must be called when a window goes away. If its entry stayed, a later window at the same address
// would be given the old number.
void frame_ForgetWindow(void *inWindow) {
    std::erase_if(sWindows, [inWindow](const auto &inEntry) { return inEntry.second == inWindow; });
}

// Returns 1 when the window is gone or there was none to close, 0 when the number is unknown or
// the window stays open. The table entry is not removed here; that is left to frame_ForgetWindow.
int16_t KORVA_DestroyWindow(int32_t inWindow) {
    if (inWindow == 0)
        return 1;
    if (inWindow == kMainWindowHandle) {
        // Quitting may leave the main window open, so the result comes from looking for it
        // afterwards. The placement itself is not used.
        KORVA_Quit();
        T_Placement placement;
        return platform_GetMainWindowPlacement(placement) ? 0 : 1;
    }
    void *window = frame_WindowOf(inWindow);
    return window != nullptr && platform_CloseDocument(window) ? 1 : 0;
}

// An unknown number gives 0; otherwise the platform's own result is passed on.
int16_t KORVA_ZoomWindow(int32_t inWindow, int16_t inZoom) {
    void *window = frame_WindowOf(inWindow);
    return window != nullptr ? static_cast<int16_t>(platform_ZoomDocument(window, inZoom != 0)) : 0;
}

int16_t KORVA_SetWindowTitle(int32_t inWindow, const char *inTitle) {
    if (inTitle == nullptr)
        return 0;
    // Tested before the lookup, which would return null for the main window and make the call
    // fail.
    if (inWindow == kMainWindowHandle) {
        platform_SetMainWindowTitle(inTitle);
        return 1;
    }
    void *window = frame_WindowOf(inWindow);
    if (window == nullptr)
        return 0;
    platform_SetDocumentTitle(window, inTitle);
    return 1;
}

// Gives the active document a number if it has none yet, so a mere query can add to the table. The
// result is 0 whether or not a document is active.
int16_t KORVA_GetFrontWindow(int32_t *outWindow) {
    if (outWindow != nullptr)
        *outWindow = frame_WindowHandle(platform_GetActiveDocument());
    return 0;
}

// Returns 0 when the main window exists and 1 when it does not, with the number set to match.
int16_t KORVA_GetViewerWindow(int32_t *outWindow) {
    T_Placement placement;
    bool exists = platform_GetMainWindowPlacement(placement) != 0;
    if (outWindow != nullptr)
        *outWindow = exists ? kMainWindowHandle : 0;
    return exists ? 0 : 1;
}

void KORVA_WaitCursor(void) {
    platform_SetCursorShape(kCursorWait);
}

void KORVA_ArrowCursor(void) {
    platform_SetCursorShape(kCursorArrow);
}

void KORVA_UpdateWindows(void) {
    frame_PumpPaintMessages();
}

int16_t KORVA_IsEditor(int32_t inWindow) {
    // An unknown number reaches the editor functions as a null window, here and in the exports
    // below; they decide what to answer for it.
    return editor_Record(frame_WindowOf(inWindow)) != nullptr ? 1 : 0;
}

int16_t KORVA_IsEditorModified(int32_t inWindow) {
    return editor_IsModified(frame_WindowOf(inWindow));
}

// Uses the same test as KORVA_IsEditorModified: an editor can be reverted exactly when it is
// modified.
int16_t KORVA_CanRevertEditor(int32_t inWindow) {
    return editor_IsModified(frame_WindowOf(inWindow));
}

int16_t KORVA_GetEditorFile(int32_t inWindow, char *outPathName) {
    return editor_GetPath(frame_WindowOf(inWindow), outPathName);
}

// Returns 0 with the number of the editor found for the path, or 1 with the number 0.
int16_t KORVA_GetNamedEditor(const char *inPathName, int32_t *outWindow) {
    return handOut(editor_FindByPath(inPathName), outWindow);
}

// Shares the special cases of KORVA_DestroyWindow: number 0 counts as closed, and the main
// window's number asks the program to quit.
int16_t KORVA_EditorClose(int32_t inWindow) {
    return KORVA_DestroyWindow(inWindow);
}

int16_t KORVA_EditorSave(int32_t inWindow) {
    return editor_Save(frame_WindowOf(inWindow));
}

int16_t KORVA_EditorSaveAs(int32_t inWindow) {
    return editor_SaveAs(frame_WindowOf(inWindow));
}

int16_t KORVA_EditorSaveCopy(int32_t inWindow) {
    return editor_SaveCopyAs(frame_WindowOf(inWindow));
}

int16_t KORVA_EditorRevert(int32_t inWindow, int16_t inAsk) {
    return editor_Revert(frame_WindowOf(inWindow), inAsk);
}

int16_t KORVA_SaveAllEditors(void) {
    return editor_SaveAllModified();
}

int16_t KORVA_NewEditorAuto(int16_t inBindToFile, int32_t *outWindow) {
    return handOut(editor_OpenNew(inBindToFile != 0), outWindow);
}

int16_t KORVA_NewEditorWhich(int16_t inBindToFile, const char *inPathName, int32_t *outWindow) {
    return handOut(editor_OpenFile(inBindToFile != 0, inPathName), outWindow);
}

int16_t KORVA_NewEditorWhichWhere(int16_t inBindToFile, const char *inPathName, int32_t inLeft,
                                  int32_t inTop, int32_t inWidth, int32_t inHeight,
                                  int32_t *outWindow) {
    // The last two are the right and bottom edges, as the rectangle's.
    return handOut(
        editor_OpenFileAt(inBindToFile != 0, inPathName, inLeft, inTop, inWidth, inHeight),
        outWindow);
}

int16_t KORVA_GetSelectionInEditor(int32_t inWindow, char *outSelection, int32_t inSize) {
    if (outSelection == nullptr)
        return 0;
    return editor_GetSelectedText(frame_WindowOf(inWindow), outSelection, inSize);
}

int32_t KORVA_GetFirstVisibleEditorLine(int32_t inWindow) {
    return editor_GetFirstVisibleLine(frame_WindowOf(inWindow));
}
