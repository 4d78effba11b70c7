// The window functions forward to the toolkit library once it is loaded; before that (and in
// every batch run) they do nothing.
#include "platform/windowing.h"

#include <cfenv>
#include <map>

#include "platform/library.h"

namespace {

// The toolkit's table of functions, null until platform_OpenWindowing succeeds or
// platform_UseWindowBackEnd sets one. Functions that call through it directly test only this
// pointer, so a table must fill those entries; the ones that go through entry() also accept a
// table that leaves the entry null.
const T_WindowBackEnd *sBackEnd = nullptr;

// What the toolkit needs to serve one descriptor: the handler and the caller's pointer, which is
// passed along untouched. The descriptor itself is the key of sWatches, so there is one watch per
// descriptor.
struct T_DescriptorWatch {
    T_DescriptorHandler mHandler;
    void *mUser;
};
// The watches asked for, kept so that those asked before the toolkit opened start with it.
std::map<int32_t, T_DescriptorWatch> sWatches;

// Hands the remembered watches to the current table, in ascending order of descriptor. It runs
// each time a table is set; without a table, or with one that cannot watch descriptors, the
// watches just stay in the map.
void startWatches() {
    if (sBackEnd == nullptr || sBackEnd->mWatchDescriptor == nullptr)
        return;
    for (const auto &[descriptor, watch] : sWatches)
        sBackEnd->mWatchDescriptor(descriptor, watch.mHandler, watch.mUser);
}

// A document or drawing entry of the table, null when there is none.
template <typename T_Entry> T_Entry entry(T_Entry T_WindowBackEnd::*inMember) {
    // The member pointer picks the entry and T_Entry takes its exact function type, so callers get
    // a typed function pointer. Null covers both cases, no table and an empty entry, which lets
    // callers make a single test.
    return sBackEnd != nullptr ? sBackEnd->*inMember : nullptr;
}

// Handles the toolkit's messages with the floating-point exceptions masked: a running analysis
// traps them, and one raised in the toolkit's own code (a paint, a click during a pause) would
// jump out through its frames. The caller's environment comes back with no flag raised.
template <typename T_Call> auto windowingMasked(T_Call inCall) {
    // The result of the call is held in a variable, so the callable must return something:
    // wrappers of void entries return a 0 that nobody reads. Handlers that the toolkit calls back
    // during the call start out with the exceptions masked too.
    fenv_t saved;
    fegetenv(&saved);
    fedisableexcept(FE_ALL_EXCEPT);
    auto result = inCall();
    // Flags raised by the toolkit are dropped while the traps are still off, before the saved
    // environment turns them on again.
    feclearexcept(FE_ALL_EXCEPT);
    fesetenv(&saved);
    // The saved environment brings back the flags that were raised before the call, so they are
    // cleared a second time.
    feclearexcept(FE_ALL_EXCEPT);
    return result;
}

} // namespace

int platform_OpenWindowing(const char *inLibraryPath, const T_WindowEvents &inEvents,
                           std::string &outError) {
    // A second call succeeds without looking at its arguments: the library path and the events of
    // the first successful call stay in force.
    if (sBackEnd != nullptr)
        return 1;
    void *library = platform_LoadLibrary(inLibraryPath);
    if (library == nullptr) {
        outError = platform_GetLibraryError();
        return 0;
    }
    // The library is known only by this one exported name; everything else is reached through the
    // table that GUI_Open returns.
    auto open = reinterpret_cast<T_WindowOpen>(platform_FindSymbol(library, "GUI_Open"));
    if (open == nullptr) {
        // The message is complete before the library is freed, and freeing is fine here because
        // none of its code has been called through this symbol yet.
        outError = std::string(inLibraryPath) + " has no GUI_Open";
        platform_FreeLibrary(library);
        return 0;
    }
    // Starts empty, so outError becomes an empty text rather than stray bytes when the toolkit
    // fails without giving a reason.
    char reason[512] = "";
    // sBackEnd is set only once open returns. A platform function called from inside GUI_Open
    // therefore still finds no toolkit and takes its batch answer.
    sBackEnd = open(&inEvents, reason, sizeof reason);
    if (sBackEnd == nullptr) {
        outError = reason;
        // The toolkit may have registered handlers with the display libraries: it stays loaded.
        return 0;
    }
    // Has to follow the assignment of sBackEnd, through which the watches are handed over.
    startWatches();
    return 1;
}

int platform_WindowingIsOpen() {
    return sBackEnd != nullptr;
}

// The && makes the answer exactly 0 or 1, whatever nonzero value the toolkit returns. The other
// functions here written with && do the same, while those with a conditional expression pass the
// toolkit's value through unchanged.
int platform_CreateMainWindow(const char *inTitle, const T_Placement &inPlacement,
                              const T_MenuEntry *inMenu, int32_t inMenuCount,
                              const T_Accelerator *inAccelerators, int32_t inAcceleratorCount) {
    return sBackEnd != nullptr &&
           sBackEnd->mCreateMainWindow(inTitle, &inPlacement, inMenu, inMenuCount, inAccelerators,
                                       inAcceleratorCount);
}

// Without a toolkit the answer is 0 and outPlacement keeps what the caller had in it, so the
// result must be tested before the placement is used. platform_GetWorkArea behaves alike.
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
    // The lambda needs no capture because sBackEnd has static storage; it exists to give the void
    // entry a return value for windowingMasked.
    if (sBackEnd != nullptr)
        windowingMasked([] {
            sBackEnd->mPaintNow();
            return 0;
        });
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

void platform_SetToolbar(int32_t inWhich, const T_ToolSlot *inSlots, int32_t inCount) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetToolbar(inWhich, inSlots, inCount);
}

void platform_SetProgress(int32_t inRange, int32_t inPosition) {
    if (sBackEnd != nullptr)
        sBackEnd->mSetProgress(inRange, inPosition);
}

// The exceptions stay masked for as long as the loop runs and the caller's environment returns
// only when the loop ends. Code that needs the traps while it is called from the loop has to turn
// them on itself. Without a toolkit this returns at once.
void platform_RunMessageLoop() {
    if (sBackEnd != nullptr)
        windowingMasked([] {
            sBackEnd->mRunMessageLoop();
            return 0;
        });
}

void platform_EndMessageLoop() {
    if (sBackEnd != nullptr)
        sBackEnd->mEndMessageLoop();
}

// 0 without a toolkit, so a caller that pumps until the answer is 0 stops at once in a batch run.
// The masking is set up and undone for each message, which lets a calculation pump between its
// steps and keep its own traps.
int platform_PumpOneMessage() {
    return sBackEnd != nullptr && windowingMasked([] { return sBackEnd->mPumpOneMessage(); });
}

// Records the wish first and then tells the toolkit, if there is one. The answer 1 means that the
// request was accepted, also when no toolkit is open or its table cannot watch; 0 is returned only
// for a negative descriptor.
int platform_WatchDescriptor(int32_t inDescriptor, T_DescriptorHandler inHandler, void *inUser) {
    if (inDescriptor < 0)
        return 0;
    // Asking again for the same descriptor replaces its handler and user pointer; a null handler
    // ends the watch. Ending one that was not asked for changes nothing and still gives 1.
    if (inHandler != nullptr)
        sWatches[inDescriptor] = {inHandler, inUser};
    else
        sWatches.erase(inDescriptor);
    // The null handler is passed on as well, since it is how the toolkit learns that a watch has
    // ended.
    if (sBackEnd != nullptr && sBackEnd->mWatchDescriptor != nullptr)
        sBackEnd->mWatchDescriptor(inDescriptor, inHandler, inUser);
    return 1;
}

// With nobody to answer, the box counts as cancelled. A batch run therefore takes the cancel
// branch of its caller, whatever buttons inStyle asks for, and the text is not shown or written
// elsewhere here.
int32_t platform_MessageBox(int32_t inStyle, const char *inCaption, const char *inText) {
    auto box = entry(&T_WindowBackEnd::mMessageBox);
    return box != nullptr ? box(inStyle, inCaption, inText) : kAnswerCancel;
}

void platform_Beep() {
    if (sBackEnd != nullptr)
        sBackEnd->mBeep();
}

// The setup is passed by address, so the toolkit can change it during the call. kPrintNoDevice
// without a print entry lets the caller treat a batch run like a machine that has no printer; the
// setup is then unchanged.
int32_t platform_Print(T_PageSetup &ioSetup, const T_PrintJob &inJob) {
    auto print = entry(&T_WindowBackEnd::mPrint);
    return print != nullptr ? windowingMasked([&] { return print(&ioSetup, &inJob); })
                            : kPrintNoDevice;
}

int platform_RunPageSetup(T_PageSetup &ioSetup) {
    auto run = entry(&T_WindowBackEnd::mRunPageSetup);
    return run != nullptr && windowingMasked([&] { return run(&ioSetup); });
}

int platform_CopyPicture(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData) {
    return sBackEnd != nullptr && sBackEnd->mCopyPicture(inWidth, inHeight, inDraw, inData);
}

void platform_DrawText(void *inSurface, int32_t inX, int32_t inY, const char *inText) {
    if (sBackEnd != nullptr)
        sBackEnd->mDrawText(inSurface, inX, inY, inText);
}

// The sizes are zeroed first, so a layout computed without a toolkit works with 0 by 0 instead of
// uninitialised numbers. Code that divides by an extent must allow for that.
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

// 0 without a toolkit, and then neither outPath nor ioFilter is touched. The caller should read
// the path only after a nonzero answer, or empty the buffer beforehand. platform_ChooseFolder
// leaves its buffer alone in the same way.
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

// Runs the dialog with the exceptions masked until it closes, including the handlers it calls.
// Without a toolkit the result is -1, so callers have to treat -1 as "no dialog was run" and not
// as a choice of the user.
int32_t platform_RunModalDialog(const T_DialogResource &inResource, const T_DialogEvents &inEvents,
                                int inCentre) {
    auto run = entry(&T_WindowBackEnd::mRunModalDialog);
    if (run == nullptr)
        return -1;
    return windowingMasked([&] { return run(&inResource, &inEvents, inCentre); });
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

// -1 without a toolkit, with outText left as it was; platform_ListGetText differs in that it
// empties its buffer first.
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

// Gives null when no document can be created. Of the document functions, those for zooming and for
// the outer rectangle skip a null window themselves; many others pass the handle on as it is, so
// the caller should test it.
void *platform_CreateDocument(const char *inTitle, const T_Rect &inRect, int32_t inScrollBars,
                              const T_DocumentEvents &inEvents, void *inUserData) {
    auto create = entry(&T_WindowBackEnd::mCreateDocument);
    return create != nullptr ? create(inTitle, &inRect, inScrollBars, &inEvents, inUserData)
                             : nullptr;
}

void platform_DestroyDocument(void *inWindow) {
    if (auto destroy = entry(&T_WindowBackEnd::mDestroyDocument))
        destroy(inWindow);
}

void *platform_GetDocumentData(void *inWindow) {
    auto data = entry(&T_WindowBackEnd::mGetDocumentData);
    return data != nullptr ? data(inWindow) : nullptr;
}

void platform_SetDocumentTitle(void *inWindow, const char *inTitle) {
    if (auto set = entry(&T_WindowBackEnd::mSetDocumentTitle))
        set(inWindow, inTitle);
}

void platform_GetDocumentTitle(void *inWindow, char *outTitle, int32_t inSize) {
    // This test comes before the terminator is written, because a buffer of size 0 has no room
    // even for that one byte.
    if (inSize <= 0)
        return;
    outTitle[0] = '\0';
    if (auto get = entry(&T_WindowBackEnd::mGetDocumentTitle))
        get(inWindow, outTitle, inSize);
}

// The area is cleared before the toolkit is asked, so it reads as an empty rectangle in a batch
// run. The return value tells that case from an area that was filled in.
int platform_GetDocumentArea(T_Rect &outArea) {
    outArea = {};
    auto area = entry(&T_WindowBackEnd::mGetDocumentArea);
    return area != nullptr && area(&outArea);
}

int32_t platform_GetCaptionHeight() {
    auto height = entry(&T_WindowBackEnd::mGetCaptionHeight);
    return height != nullptr ? height() : 0;
}

void platform_GetDocumentClientRect(void *inWindow, T_Rect &outRect) {
    outRect = {};
    if (auto rect = entry(&T_WindowBackEnd::mGetDocumentClientRect))
        rect(inWindow, &outRect);
}

void platform_RaiseDocument(void *inWindow) {
    if (auto raise = entry(&T_WindowBackEnd::mRaiseDocument))
        raise(inWindow);
}

// Unlike platform_CloseDocument, this checks the window as well, so a null handle gives 0 without
// reaching the toolkit.
int platform_ZoomDocument(void *inWindow, int inZoom) {
    auto zoom = entry(&T_WindowBackEnd::mZoomDocument);
    return zoom != nullptr && inWindow != nullptr && zoom(inWindow, inZoom);
}

int platform_GetDocumentRect(void *inWindow, T_Rect &outRect) {
    // Cleared ahead of the tests, so the rectangle is defined for a null window too.
    outRect = {};
    auto rect = entry(&T_WindowBackEnd::mGetDocumentRect);
    return rect != nullptr && inWindow != nullptr && rect(inWindow, &outRect);
}

void platform_SetDocumentRect(void *inWindow, const T_Rect &inRect) {
    if (auto rect = entry(&T_WindowBackEnd::mSetDocumentRect); rect != nullptr && inWindow)
        rect(inWindow, &inRect);
}

// Both sizes are 0 when there is no toolkit or no dialog. A caller that centres a dialog with them
// still gets numbers it can use, and platform_PlaceDialog skips the same null handle.
void platform_GetDialogSize(void *inDialog, int32_t &outWidth, int32_t &outHeight) {
    outWidth = outHeight = 0;
    if (auto size = entry(&T_WindowBackEnd::mGetDialogSize); size != nullptr && inDialog)
        size(inDialog, &outWidth, &outHeight);
}

void platform_PlaceDialog(void *inDialog, int32_t inLeft, int32_t inTop) {
    if (auto place = entry(&T_WindowBackEnd::mPlaceDialog); place != nullptr && inDialog)
        place(inDialog, inLeft, inTop);
}

void platform_RaiseDialog(void *inDialog) {
    if (auto raise = entry(&T_WindowBackEnd::mRaiseDialog); raise != nullptr && inDialog)
        raise(inDialog);
}

int platform_CloseDocument(void *inWindow) {
    auto close = entry(&T_WindowBackEnd::mCloseDocument);
    return close != nullptr ? close(inWindow) : 0;
}

void platform_ActivateNextDocument(int inForward) {
    if (auto next = entry(&T_WindowBackEnd::mActivateNextDocument))
        next(inForward);
}

void platform_ArrangeDocuments(int32_t inHow) {
    if (auto arrange = entry(&T_WindowBackEnd::mArrangeDocuments))
        arrange(inHow);
}

void *platform_GetActiveDocument() {
    auto active = entry(&T_WindowBackEnd::mGetActiveDocument);
    return active != nullptr ? active() : nullptr;
}

void platform_EnableDocumentClose(void *inWindow, int inEnabled) {
    if (auto enable = entry(&T_WindowBackEnd::mEnableDocumentClose))
        enable(inWindow, inEnabled);
}

// inRect goes through as a pointer, null included, so what a null rectangle means is up to the
// toolkit. platform_SetClip works the same way, while functions that take a T_Rect reference need
// a real one.
void platform_InvalidateDocument(void *inWindow, const T_Rect *inRect) {
    if (auto invalidate = entry(&T_WindowBackEnd::mInvalidateDocument))
        invalidate(inWindow, inRect);
}

void platform_ScrollDocumentImage(void *inWindow, int32_t inDx, int32_t inDy, const T_Rect &inArea,
                                  uint32_t inFill) {
    if (auto scroll = entry(&T_WindowBackEnd::mScrollDocumentImage))
        scroll(inWindow, inDx, inDy, &inArea, inFill);
}

void platform_SetScrollState(void *inWindow, int32_t inBar, const T_ScrollState &inState) {
    if (auto set = entry(&T_WindowBackEnd::mSetScrollState))
        set(inWindow, inBar, &inState);
}

int platform_GetScrollState(void *inWindow, int32_t inBar, T_ScrollState &outState) {
    outState = {};
    auto get = entry(&T_WindowBackEnd::mGetScrollState);
    return get != nullptr && get(inWindow, inBar, &outState);
}

void platform_SetCursorShape(int32_t inShape) {
    if (auto set = entry(&T_WindowBackEnd::mSetCursorShape))
        set(inShape);
}

void platform_GetMousePosition(void *inWindow, int32_t &outX, int32_t &outY) {
    outX = 0;
    outY = 0;
    if (auto get = entry(&T_WindowBackEnd::mGetMousePosition))
        get(inWindow, &outX, &outY);
}

int platform_IsLeftButtonDown() {
    auto down = entry(&T_WindowBackEnd::mIsLeftButtonDown);
    return down != nullptr && down();
}

// The coordinates are not preset here, in contrast to platform_GetMousePosition, so they may be
// read only after a nonzero answer. The exceptions are masked for the whole wait, during which the
// toolkit handles messages.
int platform_WaitForClick(void *inWindow, int32_t &outX, int32_t &outY) {
    auto wait = entry(&T_WindowBackEnd::mWaitForClick);
    return wait != nullptr && windowingMasked([&] { return wait(inWindow, &outX, &outY); });
}

int platform_CheckAbort() {
    auto check = entry(&T_WindowBackEnd::mCheckAbort);
    // The entry takes no arguments, so the function pointer itself serves as the callable and no
    // lambda is needed.
    return check != nullptr && windowingMasked(check);
}

// Null without a toolkit. The drawing functions below do nothing in that state, so a drawing
// routine can run through with the null canvas, but the values it reads back, such as metrics and
// positions, are then zero.
void *platform_GetDocumentCanvas(void *inWindow) {
    auto canvas = entry(&T_WindowBackEnd::mGetDocumentCanvas);
    return canvas != nullptr ? canvas(inWindow) : nullptr;
}

void platform_ReleaseCanvas(void *inCanvas) {
    if (auto release = entry(&T_WindowBackEnd::mReleaseCanvas))
        release(inCanvas);
}

void platform_SetPen(void *inCanvas, uint32_t inColor, int32_t inWidth, int inDotted) {
    if (auto set = entry(&T_WindowBackEnd::mSetPen))
        set(inCanvas, inColor, inWidth, inDotted);
}

void platform_SetBrush(void *inCanvas, uint32_t inColor) {
    if (auto set = entry(&T_WindowBackEnd::mSetBrush))
        set(inCanvas, inColor);
}

void platform_SetTextColor(void *inCanvas, uint32_t inColor) {
    if (auto set = entry(&T_WindowBackEnd::mSetTextColor))
        set(inCanvas, inColor);
}

void platform_SetTextAlign(void *inCanvas, int32_t inAlign) {
    if (auto set = entry(&T_WindowBackEnd::mSetTextAlign))
        set(inCanvas, inAlign);
}

int platform_SetFont(void *inCanvas, const T_FontSpec &inFont) {
    auto set = entry(&T_WindowBackEnd::mSetFont);
    return set != nullptr && set(inCanvas, &inFont);
}

int platform_FontExists(const char *inFamily) {
    auto exists = entry(&T_WindowBackEnd::mFontExists);
    return exists != nullptr && exists(inFamily);
}

// The metrics are all zero when there is no toolkit. Line counts worked out by dividing by a text
// height have to guard against that zero.
void platform_GetTextMetrics(void *inCanvas, T_TextMetrics &outMetrics) {
    outMetrics = {};
    if (auto get = entry(&T_WindowBackEnd::mGetTextMetrics))
        get(inCanvas, &outMetrics);
}

void platform_SetXorMode(void *inCanvas, int inOn) {
    if (auto set = entry(&T_WindowBackEnd::mSetXorMode))
        set(inCanvas, inOn);
}

void platform_SetClip(void *inCanvas, const T_Rect *inRect) {
    if (auto set = entry(&T_WindowBackEnd::mSetClip))
        set(inCanvas, inRect);
}

void platform_MoveTo(void *inCanvas, int32_t inX, int32_t inY) {
    if (auto move = entry(&T_WindowBackEnd::mMoveTo))
        move(inCanvas, inX, inY);
}

void platform_LineTo(void *inCanvas, int32_t inX, int32_t inY) {
    if (auto line = entry(&T_WindowBackEnd::mLineTo))
        line(inCanvas, inX, inY);
}

void platform_GetCurrentPosition(void *inCanvas, int32_t &outX, int32_t &outY) {
    outX = 0;
    outY = 0;
    if (auto get = entry(&T_WindowBackEnd::mGetCurrentPosition))
        get(inCanvas, &outX, &outY);
}

void platform_DrawRectangle(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                            int32_t inBottom) {
    if (auto draw = entry(&T_WindowBackEnd::mDrawRectangle))
        draw(inCanvas, inLeft, inTop, inRight, inBottom);
}

void platform_DrawEllipse(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                          int32_t inBottom) {
    if (auto draw = entry(&T_WindowBackEnd::mDrawEllipse))
        draw(inCanvas, inLeft, inTop, inRight, inBottom);
}

void platform_DrawPolygon(void *inCanvas, const int32_t *inPoints, int32_t inCount) {
    if (auto draw = entry(&T_WindowBackEnd::mDrawPolygon))
        draw(inCanvas, inPoints, inCount);
}

void platform_FillRect(void *inCanvas, const T_Rect &inRect, uint32_t inColor) {
    if (auto fill = entry(&T_WindowBackEnd::mFillRect))
        fill(inCanvas, &inRect, inColor);
}

void platform_InvertRect(void *inCanvas, const T_Rect &inRect) {
    if (auto invert = entry(&T_WindowBackEnd::mInvertRect))
        invert(inCanvas, &inRect);
}

// Reading and writing share one entry of the table, and its last argument gives the direction: 0
// copies from the image into outPixels, 1 copies from the buffer into the image.
int platform_ReadImagePixels(void *inCanvas, const T_Rect &inRect, uint32_t *outPixels) {
    auto copy = entry(&T_WindowBackEnd::mCopyImagePixels);
    return copy != nullptr ? copy(inCanvas, &inRect, outPixels, 0) : 0;
}

int platform_WriteImagePixels(void *inCanvas, const T_Rect &inRect, const uint32_t *inPixels) {
    auto copy = entry(&T_WindowBackEnd::mCopyImagePixels);
    // The cast is there only because the shared entry takes a writable pointer for both
    // directions; with the direction 1 the buffer is the source and must not be written by the
    // toolkit.
    return copy != nullptr ? copy(inCanvas, &inRect, const_cast<uint32_t *>(inPixels), 1) : 0;
}

void platform_SetMainWindowTitle(const char *inTitle) {
    if (auto set = entry(&T_WindowBackEnd::mSetMainWindowTitle))
        set(inTitle);
}

void platform_EnableMainWindow(int inEnabled) {
    if (auto enable = entry(&T_WindowBackEnd::mEnableMainWindow))
        enable(inEnabled);
}

int platform_AppendMenuEntries(int32_t inPopup, const T_MenuEntry *inEntries, int32_t inCount) {
    auto append = entry(&T_WindowBackEnd::mAppendMenuEntries);
    return append != nullptr && append(inPopup, inEntries, inCount);
}

void platform_SetControlFont(void *inDialog, int32_t inId, const T_FontSpec &inFont) {
    if (auto set = entry(&T_WindowBackEnd::mSetControlFont))
        set(inDialog, inId, &inFont);
}

void platform_SetListItems(void *inDialog, int32_t inId, const char *const *inItems,
                           int32_t inCount) {
    if (auto set = entry(&T_WindowBackEnd::mSetListItems))
        set(inDialog, inId, inItems, inCount);
}

// -1 when nothing could be inserted, because 0 would be a valid index.
int32_t platform_ListInsert(void *inDialog, int32_t inId, int32_t inIndex, const char *inText) {
    auto insert = entry(&T_WindowBackEnd::mListInsert);
    return insert != nullptr ? insert(inDialog, inId, inIndex, inText) : -1;
}

int platform_ListDelete(void *inDialog, int32_t inId, int32_t inIndex) {
    auto remove = entry(&T_WindowBackEnd::mListDelete);
    return remove != nullptr && remove(inDialog, inId, inIndex);
}

// -1 rather than 0 without a toolkit, so that a missing list is not mistaken for an empty one. A
// loop that counts up to this value runs zero times either way.
int32_t platform_ListCount(void *inDialog, int32_t inId) {
    auto count = entry(&T_WindowBackEnd::mListCount);
    return count != nullptr ? count(inDialog, inId) : -1;
}

int32_t platform_ListGetText(void *inDialog, int32_t inId, int32_t inIndex, char *outText,
                             int32_t inSize) {
    // Empties the buffer only when it has room for the terminator. The toolkit is asked in any
    // case, also with a size of 0, and gets that size to respect.
    if (inSize > 0)
        outText[0] = '\0';
    auto get = entry(&T_WindowBackEnd::mListGetText);
    return get != nullptr ? get(inDialog, inId, inIndex, outText, inSize) : -1;
}

void platform_ListSelect(void *inDialog, int32_t inId, int32_t inIndex, int inSelect) {
    if (auto select = entry(&T_WindowBackEnd::mListSelect))
        select(inDialog, inId, inIndex, inSelect);
}

int platform_ListIsSelected(void *inDialog, int32_t inId, int32_t inIndex) {
    auto selected = entry(&T_WindowBackEnd::mListIsSelected);
    return selected != nullptr && selected(inDialog, inId, inIndex);
}

void platform_GetEditSelection(void *inDialog, int32_t inId, int32_t &outStart, int32_t &outEnd) {
    outStart = 0;
    outEnd = 0;
    if (auto get = entry(&T_WindowBackEnd::mGetEditSelection))
        get(inDialog, inId, &outStart, &outEnd);
}

void platform_SelectEditText(void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd) {
    if (auto select = entry(&T_WindowBackEnd::mSelectEditText))
        select(inDialog, inId, inStart, inEnd);
}

void platform_SetControlScroll(void *inDialog, int32_t inId, const T_ScrollState &inState) {
    if (auto set = entry(&T_WindowBackEnd::mSetControlScroll))
        set(inDialog, inId, &inState);
}

int platform_GetControlScroll(void *inDialog, int32_t inId, T_ScrollState &outState) {
    outState = {};
    auto get = entry(&T_WindowBackEnd::mGetControlScroll);
    return get != nullptr && get(inDialog, inId, &outState);
}

int platform_ChooseColor(uint32_t inColor, uint32_t *ioCustom, uint32_t &outColor) {
    // Preset to the starting colour, so without a toolkit outColor holds the colour the caller
    // came with, and the answer 0 tells that nothing was chosen.
    outColor = inColor;
    auto choose = entry(&T_WindowBackEnd::mChooseColor);
    return choose != nullptr && choose(inColor, ioCustom, &outColor);
}

int platform_ChooseFont(T_FontChoice &ioFont) {
    auto choose = entry(&T_WindowBackEnd::mChooseFont);
    return choose != nullptr && choose(&ioFont);
}

// The exceptions are masked while the menu is open. Without a toolkit the answer is 0, so no entry
// of the menu should use 0 as its id.
int32_t platform_TrackPopupMenu(void *inWindow, const T_MenuEntry *inEntries, int32_t inCount,
                                int32_t inX, int32_t inY) {
    auto track = entry(&T_WindowBackEnd::mTrackPopupMenu);
    return track != nullptr
               ? windowingMasked([&] { return track(inWindow, inEntries, inCount, inX, inY); })
               : 0;
}

void *platform_CreateEditor(const char *inTitle, const T_Rect *inRect,
                            const T_DocumentEvents &inDocumentEvents,
                            const T_EditorEvents &inEditorEvents, void *inUserData) {
    auto create = entry(&T_WindowBackEnd::mCreateEditor);
    // Creation itself is masked here, in contrast to platform_CreateDocument, so handlers called
    // while the editor is being set up run without traps as well.
    return create != nullptr ? windowingMasked([&] {
        return create(inTitle, inRect, &inDocumentEvents, &inEditorEvents, inUserData);
    })
                             : nullptr;
}

// 0 stands both for a missing editor and for a query whose answer is zero, so it cannot be used to
// find out whether the editor exists.
int32_t platform_EditorQuery(void *inWindow, int32_t inMessage, int32_t inArgument) {
    auto query = entry(&T_WindowBackEnd::mEditorQuery);
    return query != nullptr && inWindow != nullptr ? query(inWindow, inMessage, inArgument) : 0;
}

void platform_EditorCommand(void *inWindow, int32_t inMessage, int32_t inFirst, int32_t inSecond) {
    auto command = entry(&T_WindowBackEnd::mEditorCommand);
    if (command != nullptr && inWindow != nullptr)
        windowingMasked([&] {
            command(inWindow, inMessage, inFirst, inSecond);
            return 0;
        });
}

void platform_EditorSetText(void *inWindow, const char *inBytes, int32_t inLength) {
    auto set = entry(&T_WindowBackEnd::mEditorSetText);
    if (set != nullptr && inWindow != nullptr)
        windowingMasked([&] {
            set(inWindow, inBytes, inLength);
            return 0;
        });
}

// There is no size argument: outBytes must have room for the text of the range and a terminator,
// and for at least one byte even when the range is empty.
int32_t platform_EditorGetText(void *inWindow, int32_t inStart, int32_t inEnd, char *outBytes) {
    outBytes[0] = '\0';
    auto get = entry(&T_WindowBackEnd::mEditorGetText);
    // An empty or reversed range is answered here without the toolkit: start 5 and end 5 give 0
    // and an empty text.
    return get != nullptr && inWindow != nullptr && inEnd > inStart
               ? get(inWindow, inStart, inEnd, outBytes)
               : 0;
}

void platform_EditorSetSelection(void *inWindow, int32_t inStart, int32_t inEnd) {
    if (auto select = entry(&T_WindowBackEnd::mEditorSetSelection); select && inWindow)
        select(inWindow, inStart, inEnd);
}

void platform_EditorReplaceSelection(void *inWindow, const char *inBytes) {
    auto replace = entry(&T_WindowBackEnd::mEditorReplaceSelection);
    if (replace != nullptr && inWindow != nullptr)
        windowingMasked([&] {
            replace(inWindow, inBytes);
            return 0;
        });
}

// The return value and outEnd are both -1 without a toolkit or a window. Position 0 is a valid
// place for a match, so callers must compare with -1 and not test for zero.
int32_t platform_EditorFind(void *inWindow, const char *inText, int32_t inFlags, int32_t inStart,
                            int32_t inEnd, int32_t &outEnd) {
    outEnd = -1;
    auto find = entry(&T_WindowBackEnd::mEditorFind);
    return find != nullptr && inWindow != nullptr
               ? find(inWindow, inText, inFlags, inStart, inEnd, &outEnd)
               : -1;
}

// Masked like the other editor functions that change the text or its look, while the query, find
// and get functions call the toolkit directly.
void platform_EditorApplyStyle(void *inWindow, const T_EditorStyling &inStyling) {
    auto apply = entry(&T_WindowBackEnd::mEditorApplyStyle);
    if (apply != nullptr && inWindow != nullptr)
        windowingMasked([&] {
            apply(inWindow, &inStyling);
            return 0;
        });
}

int32_t platform_EditorTextWidth(const T_FontSpec &inFont, const char *inText) {
    auto width = entry(&T_WindowBackEnd::mEditorTextWidth);
    return width != nullptr ? width(&inFont, inText) : 0;
}

// Sets a table without loading a library. Only the pointer is kept, so the table must live as long
// as it is in use. A later platform_OpenWindowing then returns 1 at once, and null puts every
// function back to its batch answer. The recorded watches go to the new table; the previous one is
// not told to drop them.
void platform_UseWindowBackEnd(const T_WindowBackEnd *inBackEnd) {
    sBackEnd = inBackEnd;
    startWatches();
}
