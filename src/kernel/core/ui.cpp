/*
 * Lets the kernel call the user interface through a table of functions, without linking to it.
 * ui_SetServices installs the table, and each other function forwards its arguments to one entry.
 * An entry that is null makes the call do nothing or return a neutral result, so the kernel also
 * runs with no interface or a partial one.
 */
#include "kernel/core/ui.h"

namespace {

// Zero-initialised, so calls made before ui_SetServices find null entries.
T_UiServices sUi = {};
// ui_GetPromptBarText returns a reference, so its fallback must be an object that outlives the
// call.
const std::string kNoPrompt;

} // namespace

// The whole table is replaced: an entry left null in the new one is switched off even if it was
// set before.
void ui_SetServices(const T_UiServices &inServices) {
    sUi = inServices;
}

void ui_PumpOneMessage() {
    if (sUi.mPumpOneMessage != nullptr)
        sUi.mPumpOneMessage();
}

int32_t ui_SetPromptBarText(const char *inText) {
    // The 0 returned without a service cannot be told from a 0 returned by the service itself.
    return sUi.mSetPromptBarText != nullptr ? sUi.mSetPromptBarText(inText) : 0;
}

const std::string &ui_GetPromptBarText() {
    return sUi.mGetPromptBarText != nullptr ? sUi.mGetPromptBarText() : kNoPrompt;
}

void ui_SetProgress(int32_t inRange, int32_t inPosition) {
    if (sUi.mSetProgress != nullptr)
        sUi.mSetProgress(inRange, inPosition);
}

void ui_UpdateMenus() {
    if (sUi.mUpdateMenus != nullptr)
        sUi.mUpdateMenus();
}

int16_t ui_DispatchCommand(int32_t inCommand, int32_t inPosition) {
    return sUi.mDispatchCommand != nullptr ? sUi.mDispatchCommand(inCommand, inPosition) : 0;
}

void *ui_CreateAnalysisWindow(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth,
                              int32_t inHeight) {
    // Callers must be ready for a null window, which is the normal result when no interface is
    // installed.
    return sUi.mCreateAnalysisWindow != nullptr
               ? sUi.mCreateAnalysisWindow(inTitle, inX, inY, inWidth, inHeight)
               : nullptr;
}

void *ui_CreateOperatingPointWindow(const char *inTitle, int32_t inX, int32_t inY, int32_t inWidth,
                                    int32_t inHeight) {
    return sUi.mCreateOperatingPointWindow != nullptr
               ? sUi.mCreateOperatingPointWindow(inTitle, inX, inY, inWidth, inHeight)
               : nullptr;
}

int16_t ui_IsAnalysisWindow(void *inWindow) {
    return sUi.mIsAnalysisWindow != nullptr ? sUi.mIsAnalysisWindow(inWindow) : 0;
}

void *ui_FindAnalysisWindow(int32_t inKind) {
    // Without a service no window is ever found, in line with the creation functions returning
    // null.
    return sUi.mFindAnalysisWindow != nullptr ? sUi.mFindAnalysisWindow(inKind) : nullptr;
}

void ui_ShowResultWindow(int32_t inCommand) {
    if (sUi.mShowResultWindow != nullptr)
        sUi.mShowResultWindow(inCommand);
}

void ui_InvalidateAnalysisWindows() {
    if (sUi.mInvalidateAnalysisWindows != nullptr)
        sUi.mInvalidateAnalysisWindows();
}

void ui_SelectFontIntoAnalysisWindows() {
    if (sUi.mSelectFontIntoAnalysisWindows != nullptr)
        sUi.mSelectFontIntoAnalysisWindows();
}

void ui_ShowTimestepProblem() {
    if (sUi.mShowTimestepProblem != nullptr)
        sUi.mShowTimestepProblem();
}

void ui_RunHook(int16_t inPoint) {
    // The point number is passed on unchanged; nothing here checks or interprets it.
    if (sUi.mRunHook != nullptr)
        sUi.mRunHook(inPoint);
}

int16_t ui_LoadCircuit(const char *inPath) {
    return sUi.mLoadCircuit != nullptr ? sUi.mLoadCircuit(inPath) : 0;
}

int16_t ui_AskTextString(const char *inInitial, char *outText, int32_t inSize) {
    // The service gets the buffer and its size as they are, so keeping within the size is its
    // duty.
    if (sUi.mAskTextString != nullptr)
        return sUi.mAskTextString(inInitial, outText, inSize);
    // Without a service the output becomes an empty string, so the caller does not read an
    // uninitialised buffer. A size of zero or less leaves it untouched.
    if (inSize > 0)
        outText[0] = '\0';
    return 0;
}

int16_t ui_IsMouseButtonHeld() {
    // A loop that waits for the button to be released ends at once when there is no interface.
    return sUi.mIsMouseButtonHeld != nullptr ? sUi.mIsMouseButtonHeld() : 0;
}

void ui_ShowAnalogSignalMenu(void *inWindow, int32_t inX, int32_t inY) {
    if (sUi.mShowAnalogSignalMenu != nullptr)
        sUi.mShowAnalogSignalMenu(inWindow, inX, inY);
}

void ui_ShowAnalogGraphMenu(void *inWindow, int32_t inX, int32_t inY) {
    if (sUi.mShowAnalogGraphMenu != nullptr)
        sUi.mShowAnalogGraphMenu(inWindow, inX, inY);
}

void ui_ShowLogicGraphMenu(void *inWindow, int32_t inX, int32_t inY) {
    if (sUi.mShowLogicGraphMenu != nullptr)
        sUi.mShowLogicGraphMenu(inWindow, inX, inY);
}
