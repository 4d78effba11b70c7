// Windows, menus, the message loop and message boxes as plain functions. The toolkit behind
// them lives in one library of its own ("korva_gui.so"), loaded at the first interactive entry,
// so that a process that never opens a window needs no display and links no toolkit.
#pragma once

#include <cstdint>
#include <string>

// What the windows tell the kernel. Every call arrives on the kernel's one thread.
struct T_WindowEvents {
    void (*mCommand)(int32_t inId);       // a menu item or an accelerator
    int (*mConfirmClose)();               // the main window asks to close: 1 accepts
    void (*mTick)();                      // every 10 ms while a message loop runs
    void (*mMenuOpening)();               // before a menu of the menu bar opens
    void (*mMenuHighlight)(int32_t inId); // an item is highlighted (0: none, or a popup)
};

// One entry of the menu bar, in order: a popup opens with mId -1 and its title, closes with
// mId -2; mId 0 is a separator; any other id is an item with its text ("\t" before the key
// the accelerator table gives it).
struct T_MenuEntry {
    int32_t mId;
    const char *mText;
};

constexpr int32_t kMenuPopup = -1;
constexpr int32_t kMenuPopupEnd = -2;

// Accelerator modifiers and the keys that are not characters.
constexpr int32_t kKeyControl = 1;
constexpr int32_t kKeyAlt = 2;
constexpr int32_t kKeyShift = 4;
constexpr int32_t kKeyDelete = 0x100;
constexpr int32_t kKeyPause = 0x101;
constexpr int32_t kKeyBreak = 0x102;
constexpr int32_t kKeyF1 = 0x111;
constexpr int32_t kKeyF3 = 0x113;

struct T_Accelerator {
    int32_t mModifiers;
    int32_t mKey; // a printable character (upper case for letters) or a kKey code
    int32_t mId;
};

// A top-level window's normal (not maximised) rectangle and whether it is maximised.
struct T_Placement {
    int32_t mLeft;
    int32_t mTop;
    int32_t mRight;
    int32_t mBottom;
    int32_t mMaximized;
};

// Message box styles and answers: the Win32 MB_* flags and ID* results.
constexpr int32_t kBoxOk = 0x0;
constexpr int32_t kBoxOkCancel = 0x1;
constexpr int32_t kBoxAbortRetryIgnore = 0x2;
constexpr int32_t kBoxYesNoCancel = 0x3;
constexpr int32_t kBoxYesNo = 0x4;
constexpr int32_t kBoxRetryCancel = 0x5;
constexpr int32_t kBoxButtons = 0xF;
constexpr int32_t kBoxIconError = 0x10;
constexpr int32_t kBoxIconQuestion = 0x20;
constexpr int32_t kBoxIconWarning = 0x30;
constexpr int32_t kBoxIconInformation = 0x40;
constexpr int32_t kBoxIcons = 0xF0;
constexpr int32_t kBoxDefaultButton2 = 0x100;
constexpr int32_t kBoxDefaultButton3 = 0x200;

constexpr int32_t kAnswerOk = 1;
constexpr int32_t kAnswerCancel = 2;
constexpr int32_t kAnswerAbort = 3;
constexpr int32_t kAnswerRetry = 4;
constexpr int32_t kAnswerIgnore = 5;
constexpr int32_t kAnswerYes = 6;
constexpr int32_t kAnswerNo = 7;

// Loads the toolkit library and connects it to a display. 0 with the reason in outError when
// the library cannot be loaded or no display can be opened; 1 when open (also when it already
// was).
int platform_OpenWindowing(const char *inLibraryPath, const T_WindowEvents &inEvents,
                           std::string &outError);
// 1 once platform_OpenWindowing succeeded.
int platform_WindowingIsOpen();

// The main window with its menu bar, accelerators, status bar and an empty client area, shown
// at the placement. 0 when it could not be created.
int platform_CreateMainWindow(const char *inTitle, const T_Placement &inPlacement,
                              const T_MenuEntry *inMenu, int32_t inMenuCount,
                              const T_Accelerator *inAccelerators, int32_t inAcceleratorCount);
// 0 when there is no main window.
int platform_GetMainWindowPlacement(T_Placement &outPlacement);
// Asks the main window to close, as its close box does (the kernel may refuse).
void platform_CloseMainWindow();
void platform_RaiseMainWindow();
// The desktop's area for windows (without panels); 0 when unknown.
int platform_GetWorkArea(T_Placement &outArea);
// Repaints at once every window that waits to be painted.
void platform_PaintNow();
void platform_SetMenuItemState(int32_t inId, int inEnabled, int inChecked);
void platform_SetMenuItemText(int32_t inId, const char *inText);
// Text of one part of the main window's status bar (0 the prompt bar).
void platform_SetStatusText(int32_t inPart, const char *inText);

// A toolbar slot: a command and the image of the toolbar bitmap it shows; image -1 is a
// separator.
struct T_ToolSlot {
    int32_t mCommand;
    int32_t mImage;
};
// The main window's toolbar (0 "General", 1 "Graphic") shows these slots; its buttons follow the
// state platform_SetMenuItemState gives their commands.
void platform_SetToolbar(int32_t inWhich, const T_ToolSlot *inSlots, int32_t inCount);
// The status bar's progress bar: position out of range, or hidden with a negative position.
void platform_SetProgress(int32_t inRange, int32_t inPosition);

// Runs a message loop until platform_EndMessageLoop ends it; loops nest, and the end ends the
// innermost one.
void platform_RunMessageLoop();
void platform_EndMessageLoop();
// Handles one waiting message without waiting; 1 when one was handled.
int platform_PumpOneMessage();

// A modal message box with the kBox* style; its kAnswer*.
int32_t platform_MessageBox(int32_t inStyle, const char *inCaption, const char *inText);
void platform_Beep();

// File choosers, modal and centred on the main window. The filters alternate texts and
// ";"-separated patterns, ioFilter is the index shown first and then the one chosen. The chosen
// path goes to outPath; 1 when chosen, 0 when cancelled, -1 when it does not fit in inSize.
constexpr int32_t kChooseOpen = 0;
constexpr int32_t kChooseSave = 1;
int platform_ChooseFile(int32_t inMode, const char *inStart, const char *const *inFilters,
                        int32_t inFilterCount, int32_t &ioFilter, char *outPath, int32_t inSize);
// A folder, or with inFilesToo a folder or a file whose extension is one of inExtensions
// (";"-separated, with their dots); the same results.
int platform_ChooseFolder(const char *inTitle, int inFilesToo, const char *inExtensions,
                          const char *inStart, char *outPath, int32_t inSize);

// Printed pages and clipboard pictures: the kernel draws them through an opaque surface whose
// units are screen pixels, so that a page looks like the window it shows.
using T_DrawSurface = void (*)(void *inSurface, int32_t inWidth, int32_t inHeight, void *inData);
constexpr int32_t kPrintDone = 1;
constexpr int32_t kPrintCancelled = 0;
constexpr int32_t kPrintNoDevice = -1; // no printer could be reached
constexpr int32_t kPrintFailed = -2;   // the job could not be started or finished
// The print dialog, then one page of the document inDocument drawn by inDraw, the page's size
// given in screen pixels; a kPrint* result.
int32_t platform_PrintPage(const char *inDocument, T_DrawSurface inDraw, void *inData);
// A picture of inWidth by inHeight screen pixels drawn by inDraw, put on the clipboard in place
// of its contents; 1 when set.
int platform_CopyPicture(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData);
void platform_DrawText(void *inSurface, int32_t inX, int32_t inY, const char *inText);
void platform_GetTextExtent(void *inSurface, const char *inText, int32_t &outWidth,
                            int32_t &outHeight);
// The outline of the rectangle from (inLeft, inTop) to (inRight, inBottom).
void platform_DrawFrame(void *inSurface, int32_t inLeft, int32_t inTop, int32_t inRight,
                        int32_t inBottom);

// Dialogs built from a table of controls. The controls stand in their order, top to bottom; an
// icon shares its line with the control after it, and the buttons form one row at the bottom.
// Control ids are the dialog's own: 1 (OK) is the affirmative button, 2 (Cancel) the one the
// escape key and the close box press.
constexpr int32_t kControlText = 0;
constexpr int32_t kControlEdit = 1;
constexpr int32_t kControlButton = 2;
constexpr int32_t kControlCheck = 3;
constexpr int32_t kControlList = 4;
constexpr int32_t kControlMultiList = 5;
constexpr int32_t kControlIcon = 6; // mText is the icon's number, as text

struct T_DialogControl {
    int32_t mKind;
    int32_t mId;
    const char *mText;
};

struct T_DialogResource {
    int32_t mNumber;
    const char *mCaption;
    const T_DialogControl *mControls;
    int32_t mCount;
};

// Notification codes, the Win32 ones the kernel's dialogs test.
constexpr int32_t kNotifyClick = 0;
constexpr int32_t kNotifySelect = 1;
constexpr int32_t kNotifyDoubleClick = 2;
constexpr int32_t kNotifyFocus = 256;
constexpr int32_t kNotifyBlur = 512;
constexpr int32_t kNotifyChange = 768;

// What a dialog tells the kernel; the dialog is an opaque handle.
struct T_DialogEvents {
    int (*mInit)(void *inDialog); // 0 ends the dialog with 0
    void (*mCommand)(void *inDialog, int32_t inId, int32_t inCode);
    int (*mKey)(void *inDialog, int32_t inCharacter); // 1 when taken
    void (*mDestroyed)(void *inDialog);
};

// A modal dialog centred (inCentre) on the main window: the result given to
// platform_EndDialog, -1 when it could not be created.
int32_t platform_RunModalDialog(const T_DialogResource &inResource, const T_DialogEvents &inEvents,
                                int inCentre);
// A modeless dialog, shown; null when it could not be created.
void *platform_CreateModelessDialog(const T_DialogResource &inResource,
                                    const T_DialogEvents &inEvents);
// Hides the dialog and ends it with the result (a modeless one is destroyed).
void platform_EndDialog(void *inDialog, int32_t inResult);

// The states of a control that platform_SetControlState and platform_GetControlState reach.
constexpr int32_t kStateEnabled = 0;
constexpr int32_t kStateShown = 1;
constexpr int32_t kStateChecked = 2;
constexpr int32_t kStateFocus = 3;     // set only: gives the control the focus
constexpr int32_t kStateIcon = 4;      // set only: the icon's number
constexpr int32_t kStateSelection = 5; // a single-selection list's entry, -1 for none

void platform_SetControlText(void *inDialog, int32_t inId, const char *inText);
// The text (cut to inSize - 1 bytes) and its full length; -1 for a missing control.
int32_t platform_GetControlText(void *inDialog, int32_t inId, char *outText, int32_t inSize);
void platform_SetControlState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue);
int32_t platform_GetControlState(void *inDialog, int32_t inId, int32_t inState);
// Replaces a list's entries.
void platform_SetListItems(void *inDialog, int32_t inId, const char *const *inItems,
                           int32_t inCount);

// The table the toolkit library hands back from its one export, GUI_Open; it is also what the
// functions above forward to.
struct T_WindowBackEnd {
    int (*mCreateMainWindow)(const char *, const T_Placement *, const T_MenuEntry *, int32_t,
                             const T_Accelerator *, int32_t);
    int (*mGetMainWindowPlacement)(T_Placement *);
    void (*mCloseMainWindow)();
    void (*mRaiseMainWindow)();
    int (*mGetWorkArea)(T_Placement *);
    void (*mPaintNow)();
    void (*mSetMenuItemState)(int32_t, int, int);
    void (*mSetMenuItemText)(int32_t, const char *);
    void (*mSetStatusText)(int32_t, const char *);
    void (*mRunMessageLoop)();
    void (*mEndMessageLoop)();
    int (*mPumpOneMessage)();
    int32_t (*mMessageBox)(int32_t, const char *, const char *);
    void (*mBeep)();
    int (*mChooseFile)(int32_t, const char *, const char *const *, int32_t, int32_t *, char *,
                       int32_t);
    int (*mChooseFolder)(const char *, int, const char *, const char *, char *, int32_t);
    int32_t (*mRunModalDialog)(const T_DialogResource *, const T_DialogEvents *, int);
    void *(*mCreateModelessDialog)(const T_DialogResource *, const T_DialogEvents *);
    void (*mEndDialog)(void *, int32_t);
    void (*mSetControlText)(void *, int32_t, const char *);
    int32_t (*mGetControlText)(void *, int32_t, char *, int32_t);
    void (*mSetControlState)(void *, int32_t, int32_t, int32_t);
    int32_t (*mGetControlState)(void *, int32_t, int32_t);
    void (*mSetToolbar)(int32_t, const T_ToolSlot *, int32_t);
    void (*mSetProgress)(int32_t, int32_t);
    void (*mSetListItems)(void *, int32_t, const char *const *, int32_t);
    int32_t (*mPrintPage)(const char *, T_DrawSurface, void *);
    int (*mCopyPicture)(int32_t, int32_t, T_DrawSurface, void *);
    void (*mDrawText)(void *, int32_t, int32_t, const char *);
    void (*mGetTextExtent)(void *, const char *, int32_t *, int32_t *);
    void (*mDrawFrame)(void *, int32_t, int32_t, int32_t, int32_t);
};

// GUI_Open: connects to the display; null with a reason of at most inSize bytes on failure.
using T_WindowOpen = const T_WindowBackEnd *(*)(const T_WindowEvents *inEvents, char *outReason,
                                                int32_t inSize);

// Tests put a recording table in place of the toolkit's (null takes it away again).
void platform_UseWindowBackEnd(const T_WindowBackEnd *inBackEnd);
