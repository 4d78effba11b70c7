// The window functions forward to the toolkit library once it is loaded; before that (and in
// every batch run) they do nothing.
#include "platform/windowing.h"

#include "platform/library.h"

namespace {

const T_WindowBackEnd *sBackEnd = nullptr;

} // namespace

int platform_OpenWindowing(const char *inLibraryPath, const T_WindowEvents &inEvents,
                           std::string &outError) {
    if (sBackEnd != nullptr)
        return 1;
    void *library = platform_LoadLibrary(inLibraryPath);
    if (library == nullptr) {
        outError = platform_GetLibraryError();
        return 0;
    }
    auto open = reinterpret_cast<T_WindowOpen>(platform_FindSymbol(library, "GUI_Open"));
    if (open == nullptr) {
        outError = std::string(inLibraryPath) + " has no GUI_Open";
        platform_FreeLibrary(library);
        return 0;
    }
    char reason[512] = "";
    sBackEnd = open(&inEvents, reason, sizeof reason);
    if (sBackEnd == nullptr) {
        outError = reason;
        // The toolkit may have registered handlers with the display libraries: it stays loaded.
        return 0;
    }
    return 1;
}

int platform_WindowingIsOpen() {
    return sBackEnd != nullptr;
}

int platform_CreateMainWindow(const char *inTitle, const T_Placement &inPlacement,
                              const T_MenuEntry *inMenu, int32_t inMenuCount,
                              const T_Accelerator *inAccelerators, int32_t inAcceleratorCount) {
    return sBackEnd != nullptr &&
           sBackEnd->mCreateMainWindow(inTitle, &inPlacement, inMenu, inMenuCount, inAccelerators,
                                       inAcceleratorCount);
}

int platform_GetMainWindowPlacement(T_Placement &outPlacement) {
    return sBackEnd != nullptr && sBackEnd->mGetMainWindowPlacement(&outPlacement);
}

void platform_CloseMainWindow() {
    if (sBackEnd != nullptr)
        sBackEnd->mCloseMainWindow();
}

void platform_RaiseMainWindow() {
    if (sBackEnd != nullptr)
        sBackEnd->mRaiseMainWindow();
}

int platform_GetWorkArea(T_Placement &outArea) {
    return sBackEnd != nullptr && sBackEnd->mGetWorkArea(&outArea);
}

void platform_PaintNow() {
    if (sBackEnd != nullptr)
        sBackEnd->mPaintNow();
}

void platform_SetMenuItemState(int32_t inId, int inEnabled, int inChecked) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetMenuItemState(inId, inEnabled, inChecked);
}

void platform_SetMenuItemText(int32_t inId, const char *inText) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetMenuItemText(inId, inText);
}

void platform_SetStatusText(int32_t inPart, const char *inText) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetStatusText(inPart, inText);
}

void platform_SetListItems(void *inDialog, int32_t inId, const char *const *inItems,
                           int32_t inCount) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetListItems(inDialog, inId, inItems, inCount);
}

void platform_SetToolbar(int32_t inWhich, const T_ToolSlot *inSlots, int32_t inCount) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetToolbar(inWhich, inSlots, inCount);
}

void platform_SetProgress(int32_t inRange, int32_t inPosition) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetProgress(inRange, inPosition);
}

void platform_RunMessageLoop() {
    if (sBackEnd != nullptr)
        sBackEnd->mRunMessageLoop();
}

void platform_EndMessageLoop() {
    if (sBackEnd != nullptr)
        sBackEnd->mEndMessageLoop();
}

int platform_PumpOneMessage() {
    return sBackEnd != nullptr && sBackEnd->mPumpOneMessage();
}

int32_t platform_MessageBox(int32_t inStyle, const char *inCaption, const char *inText) {
    return sBackEnd != nullptr ? sBackEnd->mMessageBox(inStyle, inCaption, inText) : kAnswerCancel;
}

void platform_Beep() {
    if (sBackEnd != nullptr)
        sBackEnd->mBeep();
}

int32_t platform_PrintPage(const char *inDocument, T_DrawSurface inDraw, void *inData) {
    return sBackEnd != nullptr ? sBackEnd->mPrintPage(inDocument, inDraw, inData) : kPrintNoDevice;
}

int platform_CopyPicture(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData) {
    return sBackEnd != nullptr && sBackEnd->mCopyPicture(inWidth, inHeight, inDraw, inData);
}

void platform_DrawText(void *inSurface, int32_t inX, int32_t inY, const char *inText) {
    if (sBackEnd != nullptr)
        sBackEnd->mDrawText(inSurface, inX, inY, inText);
}

void platform_GetTextExtent(void *inSurface, const char *inText, int32_t &outWidth,
                            int32_t &outHeight) {
    outWidth = 0;
    outHeight = 0;
    if (sBackEnd != nullptr)
        sBackEnd->mGetTextExtent(inSurface, inText, &outWidth, &outHeight);
}

void platform_DrawFrame(void *inSurface, int32_t inLeft, int32_t inTop, int32_t inRight,
                        int32_t inBottom) {
    if (sBackEnd != nullptr)
        sBackEnd->mDrawFrame(inSurface, inLeft, inTop, inRight, inBottom);
}

int platform_ChooseFile(int32_t inMode, const char *inStart, const char *const *inFilters,
                        int32_t inFilterCount, int32_t &ioFilter, char *outPath, int32_t inSize) {
    return sBackEnd != nullptr ? sBackEnd->mChooseFile(inMode, inStart, inFilters, inFilterCount,
                                                       &ioFilter, outPath, inSize)
                               : 0;
}

int platform_ChooseFolder(const char *inTitle, int inFilesToo, const char *inExtensions,
                          const char *inStart, char *outPath, int32_t inSize) {
    return sBackEnd != nullptr ? sBackEnd->mChooseFolder(inTitle, inFilesToo, inExtensions, inStart,
                                                         outPath, inSize)
                               : 0;
}

int32_t platform_RunModalDialog(const T_DialogResource &inResource, const T_DialogEvents &inEvents,
                                int inCentre) {
    return sBackEnd != nullptr ? sBackEnd->mRunModalDialog(&inResource, &inEvents, inCentre) : -1;
}

void *platform_CreateModelessDialog(const T_DialogResource &inResource,
                                    const T_DialogEvents &inEvents) {
    return sBackEnd != nullptr ? sBackEnd->mCreateModelessDialog(&inResource, &inEvents) : nullptr;
}

void platform_EndDialog(void *inDialog, int32_t inResult) {
    if (sBackEnd != nullptr)
        sBackEnd->mEndDialog(inDialog, inResult);
}

void platform_SetControlText(void *inDialog, int32_t inId, const char *inText) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetControlText(inDialog, inId, inText);
}

int32_t platform_GetControlText(void *inDialog, int32_t inId, char *outText, int32_t inSize) {
    return sBackEnd != nullptr ? sBackEnd->mGetControlText(inDialog, inId, outText, inSize) : -1;
}

void platform_SetControlState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetControlState(inDialog, inId, inState, inValue);
}

int32_t platform_GetControlState(void *inDialog, int32_t inId, int32_t inState) {
    return sBackEnd != nullptr ? sBackEnd->mGetControlState(inDialog, inId, inState) : 0;
}

void platform_UseWindowBackEnd(const T_WindowBackEnd *inBackEnd) {
    sBackEnd = inBackEnd;
}
