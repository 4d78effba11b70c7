// Windows, menus, the message loop and message boxes as plain functions. The toolkit behind
// them lives in one library of its own ("korva_gui.so"), loaded at the first interactive entry,
// so that a process that never opens a window needs no display and links no toolkit.
#pragma once

#include <cstdint>
#include <string>

// A colour: red | green << 8 | blue << 16.
using T_Color = uint32_t;

// What the windows tell the kernel. Every call arrives on the kernel's one thread.
struct T_WindowEvents {
    void (*mCommand)(int32_t inId);        // a menu item or an accelerator
    int (*mConfirmClose)();                // the main window asks to close: 1 accepts
    void (*mTick)();                       // every 10 ms while a message loop runs
    void (*mMenuOpening)();                // before a menu of the menu bar opens
    void (*mMenuHighlight)(int32_t inId);  // an item is highlighted (0: none, or a popup)
    void (*mDropFile)(const char *inPath); // a file dropped on the main window (may be null)
};

// One entry of the menu bar, in order: a popup opens with mId -1 and its title, closes with
// mId -2; mId 0 is a separator; any other id is an item with its text ("\t" before the key
// the accelerator table gives it). A popup menu's items carry their state (kMenuItem* bits);
// the menu bar's follow platform_SetMenuItemState.
struct T_MenuEntry {
    int32_t mId;
    const char *mText;
    int32_t mState = 0;
};

constexpr int32_t kMenuItemGrey = 0x1;
constexpr int32_t kMenuItemChecked = 0x2;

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
// The main window's caption.
void platform_SetMainWindowTitle(const char *inTitle);
// Enables or disables the main window with its menus (a splash holds it).
void platform_EnableMainWindow(int inEnabled);
// Appends entries (separators and items, as T_MenuEntry) to the end of the menu bar's popup
// inPopup (0 the first); 0 when there is no such popup.
int platform_AppendMenuEntries(int32_t inPopup, const T_MenuEntry *inEntries, int32_t inCount);

// A toolbar slot: a command and the image of the toolbar bitmap it shows; image -1 is a
// separator. The picture is "art:" and the name of one of the desktop's standard images
// ("open", "save", "print", "cut", "copy", "paste", "delete", "undo", "redo", "find",
// "find-replace", "new", "close", "quit", "help", "tip", "go-back", "go-forward"), shown at
// 16 by 16 pixels, or an SVG document drawn at that size.
// A disabled button shows its picture greyed.
struct T_ToolSlot {
    int32_t mCommand;
    int32_t mImage;
    const char *mPicture = nullptr;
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
// Every message loop, nested ones and modal dialogs included, calls inHandler as soon as the
// descriptor is readable (or closed by its peer), for as long as the watch lasts; a null
// handler ends the watch. A watch set before the toolkit is open starts when it opens. 0 for a
// negative descriptor.
using T_DescriptorHandler = void (*)(int32_t inDescriptor, void *inUser);
int platform_WatchDescriptor(int32_t inDescriptor, T_DescriptorHandler inHandler, void *inUser);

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
constexpr int32_t kPrintNothing = -3;  // the job's preparation gave no document

// The page set-up every print job starts from, as two texts of "name=value" lines: the
// toolkit's print settings of the page and colour mode ("paper-format", "orientation",
// "scale" in percent, "use-color" true or false...) and those naming the printer and its output
// ("printer", "output-uri", "output-file-format"). Unknown names are kept as they are; a page
// printed with "use-color=false" is drawn in shades of grey.
struct T_PageSetup {
    char mModes[1024];
    char mNames[1024];
};

// A print job as the kernel runs it. mPrepare gets a surface for measuring and the page's size
// in screen pixels, and the first and last page to print (1 and 9999), which it may narrow; it
// names the document, or gives null to print nothing. mPage draws one page and answers nonzero
// while more pages follow.
struct T_PrintJob {
    const char *(*mPrepare)(void *inSurface, int32_t inWidth, int32_t inHeight,
                            int32_t *ioFirstPage, int32_t *ioLastPage, void *inData);
    int (*mPage)(void *inSurface, int32_t inWidth, int32_t inHeight, int32_t inPage, void *inData);
    void *mData;
};

// The system's page set-up dialog (margins left out) on ioSetup: 1 with the settings the user
// confirmed, 0 when cancelled.
int platform_RunPageSetup(T_PageSetup &ioSetup);
// The print dialog (no page ranges or selection) started from ioSetup, then the job's pages; a
// kPrint* result. ioSetup holds the settings the dialog returned whenever it returned some.
int32_t platform_Print(T_PageSetup &ioSetup, const T_PrintJob &inJob);
// A picture of inWidth by inHeight screen pixels drawn by inDraw, put on the clipboard in place
// of its contents; 1 when set.
int platform_CopyPicture(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData);
// Text at a point placed by the canvas's alignment, in its text colour, without background.
void platform_DrawText(void *inSurface, int32_t inX, int32_t inY, const char *inText);
void platform_GetTextExtent(void *inSurface, const char *inText, int32_t &outWidth,
                            int32_t &outHeight);
// The outline of the rectangle from (inLeft, inTop) to (inRight, inBottom).
void platform_DrawFrame(void *inSurface, int32_t inLeft, int32_t inTop, int32_t inRight,
                        int32_t inBottom);

// Document windows: the waveform and operating-point windows inside the main window's client
// area. Each keeps an image of its client area; the kernel draws into the image through a
// canvas at any time, and the toolkit shows the image (and the window's overlay figures) at the
// next message it handles.
struct T_Rect {
    int32_t mLeft;
    int32_t mTop;
    int32_t mRight; // exclusive, as the pixel rows and columns of a Win32 rectangle
    int32_t mBottom;
};

// The window's scroll bars (inScrollBars of platform_CreateDocument is a mask of their bits).
constexpr int32_t kScrollHorizontal = 0;
constexpr int32_t kScrollVertical = 1;
constexpr int32_t kScrollBarHorizontal = 0x1;
constexpr int32_t kScrollBarVertical = 0x2;

struct T_ScrollState {
    int32_t mMin;
    int32_t mMax;
    int32_t mPage;
    int32_t mPosition;
};

// Scroll requests, the Win32 SB_* codes.
constexpr int32_t kScrollLineUp = 0;
constexpr int32_t kScrollLineDown = 1;
constexpr int32_t kScrollPageUp = 2;
constexpr int32_t kScrollPageDown = 3;
constexpr int32_t kScrollThumbPosition = 4;
constexpr int32_t kScrollThumbTrack = 5;
constexpr int32_t kScrollTop = 6;
constexpr int32_t kScrollBottom = 7;
constexpr int32_t kScrollEnded = 8;

// Mouse events and the key flags that come with them (the Win32 MK_* bits).
constexpr int32_t kMouseMove = 0;
constexpr int32_t kMouseLeftDown = 1;
constexpr int32_t kMouseLeftUp = 2;
constexpr int32_t kMouseRightDown = 3;
constexpr int32_t kMouseRightUp = 4;
constexpr int32_t kMouseLeftDoubleClick = 5;
constexpr int32_t kMouseFlagLeft = 0x1;
constexpr int32_t kMouseFlagRight = 0x2;
constexpr int32_t kMouseFlagShift = 0x4;
constexpr int32_t kMouseFlagControl = 0x8;

// Mouse cursor shapes.
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorWait = 1;
constexpr int32_t kCursorCross = 2;
constexpr int32_t kCursorZoom = 3;
constexpr int32_t kCursorHand = 4;
constexpr int32_t kCursorSizeHorizontal = 5;
constexpr int32_t kCursorSizeVertical = 6;

// What a document window tells the kernel; the window is an opaque handle.
struct T_DocumentEvents {
    // The image must be drawn again inside inDirty: after creation, a size change or
    // platform_InvalidateDocument. The canvas draws into the image, clipped to inDirty.
    void (*mPaint)(void *inWindow, void *inCanvas, const T_Rect *inDirty);
    void (*mSize)(void *inWindow, int32_t inWidth, int32_t inHeight);
    // A key pressed in the window: a Win32 virtual-key code (letters upper case, 27 escape, 37
    // to 40 the arrows, 46 delete, 112 on F1 ...) and kKey* modifiers; 1 when taken.
    int (*mKey)(void *inWindow, int32_t inVirtualKey, int32_t inModifiers);
    // A kMouse* event at a client point with the kMouseFlag* bits.
    void (*mMouse)(void *inWindow, int32_t inEvent, int32_t inX, int32_t inY, int32_t inFlags);
    // A scroll bar (kScrollHorizontal or kScrollVertical) was used: a kScroll* request, with the
    // thumb's position for the thumb requests.
    void (*mScroll)(void *inWindow, int32_t inBar, int32_t inRequest, int32_t inPosition);
    // The caption's close box, Ctrl+W or the window menu ask to close: 1 lets it close.
    int (*mConfirmClose)(void *inWindow);
    // The window became the active document (1) or stopped being it (0).
    void (*mActivate)(void *inWindow, int inActive);
    // The window is gone: its handle and canvases are no longer valid.
    void (*mDestroyed)(void *inWindow);
    // The mouse wheel turned over the window: the distance (120 a notch, positive away from the
    // user) and the kMouseFlag* bits. Without it a notch is one line of the vertical scroll bar.
    void (*mWheel)(void *inWindow, int32_t inDistance, int32_t inFlags);
};

// A document window at the outer rectangle inRect of the client area, with the kScrollBar* bars;
// inUserData comes back from platform_GetDocumentData. Null when it could not be created.
void *platform_CreateDocument(const char *inTitle, const T_Rect &inRect, int32_t inScrollBars,
                              const T_DocumentEvents &inEvents, void *inUserData);
// Closes the window without asking (mDestroyed follows).
void platform_DestroyDocument(void *inWindow);
void *platform_GetDocumentData(void *inWindow);
void platform_SetDocumentTitle(void *inWindow, const char *inTitle);
// The window's caption, cut to inSize - 1 bytes; empty without one.
void platform_GetDocumentTitle(void *inWindow, char *outTitle, int32_t inSize);
// The client area of the main window that holds the documents, from (0, 0); 0 when there is
// no main window.
int platform_GetDocumentArea(T_Rect &outArea);
// The height of a document window's caption.
int32_t platform_GetCaptionHeight();
// A window's client rectangle, from (0, 0).
void platform_GetDocumentClientRect(void *inWindow, T_Rect &outRect);
// Makes the window the active one, on top of the others.
void platform_RaiseDocument(void *inWindow);
// Fills the whole client area with the window (inZoom 1) or gives it back the place it had
// (0); 1 when it changed.
int platform_ZoomDocument(void *inWindow, int inZoom);
// The window's outer rectangle in the client area (0, and empty, for no window), and moving it
// to another.
int platform_GetDocumentRect(void *inWindow, T_Rect &outRect);
void platform_SetDocumentRect(void *inWindow, const T_Rect &inRect);
// Asks the window to close as its close box does (mConfirmClose may refuse); 1 when it closed.
int platform_CloseDocument(void *inWindow);
// Activates the window behind the active one, which goes to the back (inForward 1), or the
// rearmost window (inForward 0).
void platform_ActivateNextDocument(int inForward);
// Arranges every document window over the client area: overlapping, one above the other, or
// side by side.
constexpr int32_t kArrangeCascade = 0;
constexpr int32_t kArrangeTileHorizontally = 1;
constexpr int32_t kArrangeTileVertically = 2;
void platform_ArrangeDocuments(int32_t inHow);
// The active document window, or null.
void *platform_GetActiveDocument();
// Enables or greys the window's Close item and caption box (the close request is still asked).
void platform_EnableDocumentClose(void *inWindow, int inEnabled);
// Asks for mPaint over the rectangle (null: the whole client area) at the next message.
void platform_InvalidateDocument(void *inWindow, const T_Rect *inRect);
// Moves the image inside inArea by (inDx, inDy) pixels; the part it uncovers is filled with
// inFill (a T_Color value: red | green << 8 | blue << 16) and is not repainted.
void platform_ScrollDocumentImage(void *inWindow, int32_t inDx, int32_t inDy, const T_Rect &inArea,
                                  uint32_t inFill);
// Sets a scroll bar; a bar whose page covers its whole range is disabled (Win32's behaviour).
void platform_SetScrollState(void *inWindow, int32_t inBar, const T_ScrollState &inState);
// 0 (and zeroes) when the window has no such bar.
int platform_GetScrollState(void *inWindow, int32_t inBar, T_ScrollState &outState);
void platform_SetCursorShape(int32_t inShape);
// The mouse position in the window's client coordinates, and whether the left button is down.
void platform_GetMousePosition(void *inWindow, int32_t &outX, int32_t &outY);
int platform_IsLeftButtonDown();
// Waits for one press and release of any mouse button and gives where the pointer was at the
// release, in the window's client coordinates; 0 without a window to wait in.
int platform_WaitForClick(void *inWindow, int32_t &outX, int32_t &outY);
// 1 when Escape was pressed or the right button clicked since the last call (the toolkit
// handles waiting messages for it): long drawings call it to let the user stop them.
int platform_CheckAbort();

// Drawing. A canvas draws into a document's image, a printed page or a clipboard picture (the
// surfaces of T_DrawSurface are canvases). Its state follows a Win32 device context: one pen,
// brush, text colour, font, text alignment, current position and clip. Coordinates beyond
// the surface are clipped in the toolkit as exact lines, whatever their size.
constexpr uint32_t kNoColor = 0xFFFFFFFFu; // a hollow brush, or no pen

// Text alignment, the Win32 TA_* flags.
constexpr int32_t kAlignTop = 0;
constexpr int32_t kAlignUpdatePosition = 1; // drawing text moves the current position
constexpr int32_t kAlignRight = 2;
constexpr int32_t kAlignCenter = 6;
constexpr int32_t kAlignBottom = 8;
constexpr int32_t kAlignBaseline = 24;

// A font by its family (fontconfig names and aliases), pixel height of its cells, weight (400
// normal, 700 bold) and italic flag.
struct T_FontSpec {
    const char *mFamily;
    int32_t mHeight;
    int32_t mWeight;
    int32_t mItalic;
};

struct T_TextMetrics {
    int32_t mAscent;
    int32_t mDescent;
    int32_t mHeight;
    int32_t mAverageWidth;
};

// The canvas of a document's image (taken once per drawing, given back by
// platform_ReleaseCanvas); null for a window that is gone.
void *platform_GetDocumentCanvas(void *inWindow);
void platform_ReleaseCanvas(void *inCanvas);
// Pen of a colour (kNoColor: none) and width; inDotted draws 1-pixel dots 1 pixel apart.
void platform_SetPen(void *inCanvas, uint32_t inColor, int32_t inWidth, int inDotted);
void platform_SetBrush(void *inCanvas, uint32_t inColor);
void platform_SetTextColor(void *inCanvas, uint32_t inColor);
void platform_SetTextAlign(void *inCanvas, int32_t inAlign);
// 1 when the family exists (directly or as an alias); else the canvas keeps its font.
int platform_SetFont(void *inCanvas, const T_FontSpec &inFont);
// 1 when a font of that family can be made.
int platform_FontExists(const char *inFamily);
void platform_GetTextMetrics(void *inCanvas, T_TextMetrics &outMetrics);
// In XOR mode lines and rectangle outlines are overlay figures over the image: drawing the
// same figure again removes it, as drawing twice in XOR does.
void platform_SetXorMode(void *inCanvas, int inOn);
// Limits drawing to the rectangle; null removes the limit.
void platform_SetClip(void *inCanvas, const T_Rect *inRect);
void platform_MoveTo(void *inCanvas, int32_t inX, int32_t inY);
// A line from the current position to the point, which it does not colour (as Win32 LineTo);
// the point becomes the current position.
void platform_LineTo(void *inCanvas, int32_t inX, int32_t inY);
void platform_GetCurrentPosition(void *inCanvas, int32_t &outX, int32_t &outY);
// Outline with the pen, inside filled with the brush (as Win32 Rectangle, right and bottom
// exclusive).
void platform_DrawRectangle(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                            int32_t inBottom);
void platform_DrawEllipse(void *inCanvas, int32_t inLeft, int32_t inTop, int32_t inRight,
                          int32_t inBottom);
// inCount points, as x, y pairs.
void platform_DrawPolygon(void *inCanvas, const int32_t *inPoints, int32_t inCount);
void platform_FillRect(void *inCanvas, const T_Rect &inRect, uint32_t inColor);
// Inverts every pixel of the rectangle within the clip (each colour channel c becomes 255 - c):
// inverting twice gives the pixels back. Selection marks and grips are shown so.
void platform_InvertRect(void *inCanvas, const T_Rect &inRect);
// The pixels of a rectangle of the image, row by row (red | green << 8 | blue << 16), copied out
// and put back: what lies under a figure that is drawn over the image and removed later. 0 when
// the rectangle does not lie wholly inside the image or the surface cannot be read.
int platform_ReadImagePixels(void *inCanvas, const T_Rect &inRect, uint32_t *outPixels);
int platform_WriteImagePixels(void *inCanvas, const T_Rect &inRect, const uint32_t *inPixels);

// Dialogs built from a table of controls. Control ids are the dialog's own: 1 (OK) is the
// affirmative button, 2 (Cancel) the one the escape key and the close box press, whether or not
// the table shows it; an id of -1 names nothing.
//
// Geometry is the toolkit's, from the table alone: controls stand in rows, top to bottom, in
// their order. A control starts a new row unless it carries kLayoutSameRow, which puts it to the
// right of the control before it; the columns of the rows of one group or panel line up, so that
// a label, its field and its unit text read as a form. A control alone in its row spans the
// row's width. An icon shares its row with the control after it. A button of the dialog itself
// (in no group or panel) that starts a row joins the row of buttons at the bottom.
constexpr int32_t kControlText = 0;      // a label
constexpr int32_t kControlEdit = 1;      // a one-line edit field, mText its first text
constexpr int32_t kControlButton = 2;    // a push button labelled mText
constexpr int32_t kControlCheck = 3;     // a check box labelled mText
constexpr int32_t kControlList = 4;      // a list box, at most one entry selected
constexpr int32_t kControlMultiList = 5; // a list box, any entries selected
constexpr int32_t kControlIcon = 6;      // mText is the icon's number, as text (320, 321, 403)
// A framed group titled mText: the controls after it, up to its kControlEnd, lie inside it and
// form rows of their own. Hiding, showing or disabling the group's id acts on all of them; a
// group hidden or shown fits the dialog's height to what it shows (a collapsible pane).
constexpr int32_t kControlGroup = 7;
// The same without frame or title: a child panel, for sets of controls that take turns.
constexpr int32_t kControlPanel = 8;
constexpr int32_t kControlEnd = 9; // closes the innermost group or panel
// A radio button labelled mText; the radio buttons that follow one another in one group or
// panel exclude one another. A click checks it and notifies kNotifyClick.
constexpr int32_t kControlRadio = 10;
// A drop-down list showing its selected entry; choosing another notifies kNotifySelect. Its
// entries and selection are a list's (the list operations below and kStateSelection).
constexpr int32_t kControlDropDown = 11;
// A scroll bar, horizontal unless kControlVertical: the kernel owns its position, which moves
// only by platform_SetControlScroll; every request reaches T_DialogEvents::mScroll.
constexpr int32_t kControlScrollBar = 12;
// A button the kernel paints through T_DialogEvents::mDrawItem (mWidth by mHeight pixels); a
// click, or the space bar while it has the focus, notifies kNotifyClick.
constexpr int32_t kControlOwnerDraw = 13;
// Read-only text of several lines (mText the first), scrolled when it does not fit.
constexpr int32_t kControlNote = 14;
// A link label: mText underlined in the link colour, the hand cursor over it; a click notifies
// kNotifyClick and shows it in the visited colour. The kernel opens the address.
constexpr int32_t kControlLink = 15;
// A picture: mText is an SVG document, drawn mWidth by mHeight pixels.
constexpr int32_t kControlPicture = 16;

// Bits of T_DialogControl::mFlags.
constexpr int32_t kLayoutSameRow = 0x1;   // to the right of the control before it
constexpr int32_t kControlVertical = 0x2; // a vertical scroll bar
// A list or drop-down whose entries stay in order without regard to case: an added entry goes
// where it belongs, and the operation answers that index.
constexpr int32_t kControlSorted = 0x4;
// The field stretches with its row (edit fields, lists, drop-downs and notes do by default
// when alone in their row).
constexpr int32_t kLayoutStretch = 0x8;

struct T_DialogControl {
    int32_t mKind;
    int32_t mId;
    const char *mText;
    int32_t mFlags = 0;
    // The control's size in pixels; 0 takes the toolkit's size for its content.
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// Styles of a whole dialog (T_DialogResource::mStyle).
// A splash: no caption or border, centred on the desktop, above the main window; a press of any
// mouse button anywhere on it notifies control 0 with kNotifyClick.
constexpr int32_t kDialogSplash = 0x1;

struct T_DialogResource {
    int32_t mNumber;
    const char *mCaption;
    const T_DialogControl *mControls;
    int32_t mCount;
    int32_t mStyle = 0;
};

// Notification codes, the Win32 ones the kernel's dialogs test.
constexpr int32_t kNotifyClick = 0;
constexpr int32_t kNotifySelect = 1;
constexpr int32_t kNotifyDoubleClick = 2;
constexpr int32_t kNotifyFocus = 256;
constexpr int32_t kNotifyBlur = 512;
constexpr int32_t kNotifyChange = 768;

// States of an owner-drawn control as mDrawItem receives them.
constexpr int32_t kDrawPressed = 0x1;
constexpr int32_t kDrawFocus = 0x2;
constexpr int32_t kDrawDisabled = 0x4;

// An owner-drawn control to paint: a canvas over it, its size and its kDraw* states.
struct T_DrawItem {
    void *mCanvas;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mState;
};

// What a dialog tells the kernel; the dialog is an opaque handle.
struct T_DialogEvents {
    int (*mInit)(void *inDialog); // 0 ends the dialog with 0
    void (*mCommand)(void *inDialog, int32_t inId, int32_t inCode);
    int (*mKey)(void *inDialog, int32_t inCharacter); // 1 when taken
    void (*mDestroyed)(void *inDialog);
    // A scroll bar's kScroll* request, with the thumb's position for the thumb requests.
    void (*mScroll)(void *inDialog, int32_t inId, int32_t inRequest, int32_t inPosition);
    // An owner-drawn control is painted: inCanvas (a canvas of the drawing functions above)
    // covers it, inWidth by inHeight pixels from (0, 0), in the kDraw* states.
    void (*mDrawItem)(void *inDialog, int32_t inId, void *inCanvas, int32_t inWidth,
                      int32_t inHeight, int32_t inState);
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
// A modeless dialog's outer size; its top-left corner moved to a point of the client area that
// holds the documents; brought to the top.
void platform_GetDialogSize(void *inDialog, int32_t &outWidth, int32_t &outHeight);
void platform_PlaceDialog(void *inDialog, int32_t inLeft, int32_t inTop);
void platform_RaiseDialog(void *inDialog);

// The states of a control that platform_SetControlState and platform_GetControlState reach.
constexpr int32_t kStateEnabled = 0;
constexpr int32_t kStateShown = 1;
constexpr int32_t kStateChecked = 2;   // check boxes and radio buttons
constexpr int32_t kStateFocus = 3;     // set only: gives the control the focus
constexpr int32_t kStateIcon = 4;      // set only: the icon's number
constexpr int32_t kStateSelection = 5; // a single-selection list's or drop-down's entry, -1 none
constexpr int32_t kStateRedraw = 6;    // set only: 0 holds the control's painting, 1 resumes it
constexpr int32_t kStateRepaint = 7;   // set only: erases and paints the control at once

void platform_SetControlText(void *inDialog, int32_t inId, const char *inText);
// The text (cut to inSize - 1 bytes) and its full length; -1 for a missing control.
int32_t platform_GetControlText(void *inDialog, int32_t inId, char *outText, int32_t inSize);
void platform_SetControlState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue);
int32_t platform_GetControlState(void *inDialog, int32_t inId, int32_t inState);
// The label's or field's font.
void platform_SetControlFont(void *inDialog, int32_t inId, const T_FontSpec &inFont);

// Lists and drop-downs. Entries are counted from 0.
// Replaces a list's entries.
void platform_SetListItems(void *inDialog, int32_t inId, const char *const *inItems,
                           int32_t inCount);
// Inserts an entry at inIndex (-1: at the end; a sorted list puts it in its place); the
// entry's index, -1 when the control is no list.
int32_t platform_ListInsert(void *inDialog, int32_t inId, int32_t inIndex, const char *inText);
// 1 when the entry was deleted.
int platform_ListDelete(void *inDialog, int32_t inId, int32_t inIndex);
// The number of entries, -1 when the control is no list.
int32_t platform_ListCount(void *inDialog, int32_t inId);
// The entry's text (cut to inSize - 1 bytes) and its full length; -1 for no such entry.
int32_t platform_ListGetText(void *inDialog, int32_t inId, int32_t inIndex, char *outText,
                             int32_t inSize);
// Selects (inSelect 1) or clears an entry; a single-selection list selects it alone.
void platform_ListSelect(void *inDialog, int32_t inId, int32_t inIndex, int inSelect);
int platform_ListIsSelected(void *inDialog, int32_t inId, int32_t inIndex);

// An edit field's selection, as character offsets (start, end exclusive).
void platform_GetEditSelection(void *inDialog, int32_t inId, int32_t &outStart, int32_t &outEnd);
// Selects from inStart to inEnd (-1: to the end of the text) and gives the field the focus.
void platform_SelectEditText(void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd);

// A dialog's scroll bar: the range, page and position the kernel gives it, and reads back.
void platform_SetControlScroll(void *inDialog, int32_t inId, const T_ScrollState &inState);
// 0 (and zeroes) when the control is no scroll bar.
int platform_GetControlScroll(void *inDialog, int32_t inId, T_ScrollState &outState);

// The system's colour chooser, any colour allowed, on inColor with the 16 custom colours
// ioCustom (which come back as the user left them): 1 with the chosen colour, 0 when cancelled.
// Colours are T_Color values (red | green << 8 | blue << 16).
int platform_ChooseColor(uint32_t inColor, uint32_t *ioCustom, uint32_t &outColor);
// A font as the font chooser edits it.
struct T_FontChoice {
    char mFamily[64];
    int32_t mHeight; // pixels
    int32_t mWeight; // 400 normal, 700 bold
    int32_t mItalic;
};
// The system's font chooser started on the font: 1 with the chosen font, 0 when cancelled.
int platform_ChooseFont(T_FontChoice &ioFont);

// A popup menu of the entries (popups nested as in the menu bar), opened at a client point of
// a document window (null: of the main window's client area) and tracked until the user
// chooses: the chosen id, 0 when dismissed.
int32_t platform_TrackPopupMenu(void *inWindow, const T_MenuEntry *inEntries, int32_t inCount,
                                int32_t inX, int32_t inY);

// Source editors: document windows whose client area holds a text editing control in place of
// the image. The document calls above (title, raise, close, data, client rectangle) serve them
// too. Text crosses as bytes, unconverted: what is set comes back byte for byte. Positions are
// byte offsets and lines count from 0, as the control's own messages count them.
struct T_EditorEvents {
    // The text came back to its saved state (1) or left it (0).
    void (*mSavePoint)(void *inWindow, int inReached);
    // The user tried to change a read-only text.
    void (*mReadOnlyAttempt)(void *inWindow);
    // The caret or the selection moved, or the text changed.
    void (*mUpdate)(void *inWindow);
    // Lines were added or removed.
    void (*mLinesChanged)(void *inWindow);
    // A click on text of a hot-spot style, at that position (after the click has ended).
    void (*mHotSpot)(void *inWindow, int32_t inPosition);
    // The context menu was asked for at a client point.
    void (*mContextMenu)(void *inWindow, int32_t inX, int32_t inY);
    // The classifier of the lexers the kernel provides (kEditorLexerNetlist and the two after
    // it): one style byte per byte of the line, which comes without its line end.
    void (*mStyleLine)(int32_t inLexer, const char *inLine, int32_t inLength,
                       unsigned char *outStyles);
};

// The lexers: the control's own C++, Ada and VHDL lexers, the kernel's three (netlists, logs
// and reports, operating-point listings), and none.
constexpr int32_t kEditorLexerCpp = 3;
constexpr int32_t kEditorLexerAda = 20;
constexpr int32_t kEditorLexerVhdl = 64;
constexpr int32_t kEditorLexerNetlist = 400;
constexpr int32_t kEditorLexerLog = 401;
constexpr int32_t kEditorLexerOperatingPoint = 402;
constexpr int32_t kEditorLexerNone = 1000;

struct T_EditorStyleColor {
    int32_t mStyle;
    uint32_t mColor;  // a T_Color value
    int32_t mHotSpot; // clicks on it report mHotSpot, and it is underlined under the pointer
};

// The whole look of an editor, applied at once: every style takes the font on the system's
// window colours, then the lexer with its keyword list 0 (null: none), the styles' colours,
// and the whole text is coloured.
struct T_EditorStyling {
    T_FontSpec mFont;
    int32_t mLexer;
    const char *mKeywords;
    const T_EditorStyleColor *mColors;
    int32_t mColorCount;
};

// The control's messages that carry numbers, under their own numbers (the control's SCI_*):
// platform_EditorQuery answers those that read, platform_EditorCommand sends those that act.
constexpr int32_t kSciUndo = 2176;
constexpr int32_t kSciRedo = 2011;
constexpr int32_t kSciCut = 2177;
constexpr int32_t kSciCopy = 2178;
constexpr int32_t kSciPaste = 2179;
constexpr int32_t kSciClear = 2180;
constexpr int32_t kSciSelectAll = 2013;
constexpr int32_t kSciCanUndo = 2174;
constexpr int32_t kSciCanRedo = 2016;
constexpr int32_t kSciCanPaste = 2173;
constexpr int32_t kSciGetModify = 2159;
constexpr int32_t kSciSetSavePoint = 2014;
constexpr int32_t kSciGetReadOnly = 2140;
constexpr int32_t kSciSetReadOnly = 2171;
constexpr int32_t kSciGetLength = 2006;
constexpr int32_t kSciGetSelectionStart = 2143;
constexpr int32_t kSciGetSelectionEnd = 2145;
constexpr int32_t kSciGetCurrentPos = 2008;
constexpr int32_t kSciGotoPos = 2025;
constexpr int32_t kSciGotoLine = 2024;
constexpr int32_t kSciGetFirstVisibleLine = 2152;
constexpr int32_t kSciGetLineCount = 2154;
constexpr int32_t kSciLineFromPosition = 2166;
constexpr int32_t kSciPositionFromLine = 2167;
constexpr int32_t kSciGetLineEndPosition = 2136;
constexpr int32_t kSciGetColumn = 2129;
constexpr int32_t kSciLineScroll = 2168;
constexpr int32_t kSciEnsureVisible = 2232;
constexpr int32_t kSciEnsureVisibleEnforcePolicy = 2234;
constexpr int32_t kSciGetViewWs = 2020;
constexpr int32_t kSciSetViewWs = 2021;
constexpr int32_t kSciGetViewEol = 2355;
constexpr int32_t kSciSetViewEol = 2356;
constexpr int32_t kSciGetIndentationGuides = 2133;
constexpr int32_t kSciSetIndentationGuides = 2132;
constexpr int32_t kSciGetMarginWidthN = 2243;
constexpr int32_t kSciSetMarginWidthN = 2242;
constexpr int32_t kSciEmptyUndoBuffer = 2175;
constexpr int32_t kSciSetUndoCollection = 2012;
constexpr int32_t kSciSetMouseDownCaptures = 2384;
constexpr int32_t kSciGrabFocus = 2400;

// A document window with an empty editor at the outer rectangle (null: a place of the
// toolkit's choosing); null when it could not be made.
void *platform_CreateEditor(const char *inTitle, const T_Rect *inRect,
                            const T_DocumentEvents &inDocumentEvents,
                            const T_EditorEvents &inEditorEvents, void *inUserData);
// 0 when the window is no editor.
int32_t platform_EditorQuery(void *inWindow, int32_t inMessage, int32_t inArgument = 0);
void platform_EditorCommand(void *inWindow, int32_t inMessage, int32_t inFirst = 0,
                            int32_t inSecond = 0);
// Replaces the whole text by the bytes (the undo history and save point are left to the
// caller).
void platform_EditorSetText(void *inWindow, const char *inBytes, int32_t inLength);
// The bytes from inStart to inEnd into outBytes (inEnd - inStart + 1 bytes, zero-terminated);
// their count.
int32_t platform_EditorGetText(void *inWindow, int32_t inStart, int32_t inEnd, char *outBytes);
void platform_EditorSetSelection(void *inWindow, int32_t inStart, int32_t inEnd);
void platform_EditorReplaceSelection(void *inWindow, const char *inBytes);
// The first match of the text between inStart and inEnd: its start, and its end in outEnd;
// -1 when there is none.
constexpr int32_t kEditorFindWholeWord = 0x2;
constexpr int32_t kEditorFindMatchCase = 0x4;
int32_t platform_EditorFind(void *inWindow, const char *inText, int32_t inFlags, int32_t inStart,
                            int32_t inEnd, int32_t &outEnd);
void platform_EditorApplyStyle(void *inWindow, const T_EditorStyling &inStyling);
// The width in pixels of the text in the font as an editor shows it; 0 when unknown.
int32_t platform_EditorTextWidth(const T_FontSpec &inFont, const char *inText);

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
    int32_t (*mPrint)(T_PageSetup *, const T_PrintJob *);
    int (*mCopyPicture)(int32_t, int32_t, T_DrawSurface, void *);
    void (*mDrawText)(void *, int32_t, int32_t, const char *);
    void (*mGetTextExtent)(void *, const char *, int32_t *, int32_t *);
    void (*mDrawFrame)(void *, int32_t, int32_t, int32_t, int32_t);
    void *(*mCreateDocument)(const char *, const T_Rect *, int32_t, const T_DocumentEvents *,
                             void *);
    void (*mDestroyDocument)(void *);
    void *(*mGetDocumentData)(void *);
    void (*mSetDocumentTitle)(void *, const char *);
    int (*mGetDocumentArea)(T_Rect *);
    int32_t (*mGetCaptionHeight)();
    void (*mGetDocumentClientRect)(void *, T_Rect *);
    void (*mRaiseDocument)(void *);
    void *(*mGetActiveDocument)();
    void (*mEnableDocumentClose)(void *, int);
    void (*mInvalidateDocument)(void *, const T_Rect *);
    void (*mScrollDocumentImage)(void *, int32_t, int32_t, const T_Rect *, uint32_t);
    void (*mSetScrollState)(void *, int32_t, const T_ScrollState *);
    int (*mGetScrollState)(void *, int32_t, T_ScrollState *);
    void (*mSetCursorShape)(int32_t);
    void (*mGetMousePosition)(void *, int32_t *, int32_t *);
    int (*mIsLeftButtonDown)();
    int (*mCheckAbort)();
    void *(*mGetDocumentCanvas)(void *);
    void (*mReleaseCanvas)(void *);
    void (*mSetPen)(void *, uint32_t, int32_t, int);
    void (*mSetBrush)(void *, uint32_t);
    void (*mSetTextColor)(void *, uint32_t);
    void (*mSetTextAlign)(void *, int32_t);
    int (*mSetFont)(void *, const T_FontSpec *);
    int (*mFontExists)(const char *);
    void (*mGetTextMetrics)(void *, T_TextMetrics *);
    void (*mSetXorMode)(void *, int);
    void (*mSetClip)(void *, const T_Rect *);
    void (*mMoveTo)(void *, int32_t, int32_t);
    void (*mLineTo)(void *, int32_t, int32_t);
    void (*mGetCurrentPosition)(void *, int32_t *, int32_t *);
    void (*mDrawRectangle)(void *, int32_t, int32_t, int32_t, int32_t);
    void (*mDrawEllipse)(void *, int32_t, int32_t, int32_t, int32_t);
    void (*mDrawPolygon)(void *, const int32_t *, int32_t);
    void (*mFillRect)(void *, const T_Rect *, uint32_t);
    int (*mCloseDocument)(void *);
    void (*mActivateNextDocument)(int);
    void (*mArrangeDocuments)(int32_t);
    void (*mGetDocumentTitle)(void *, char *, int32_t);
    void (*mSetMainWindowTitle)(const char *);
    void (*mEnableMainWindow)(int);
    int (*mAppendMenuEntries)(int32_t, const T_MenuEntry *, int32_t);
    void (*mSetControlFont)(void *, int32_t, const T_FontSpec *);
    int32_t (*mListInsert)(void *, int32_t, int32_t, const char *);
    int (*mListDelete)(void *, int32_t, int32_t);
    int32_t (*mListCount)(void *, int32_t);
    int32_t (*mListGetText)(void *, int32_t, int32_t, char *, int32_t);
    void (*mListSelect)(void *, int32_t, int32_t, int);
    int (*mListIsSelected)(void *, int32_t, int32_t);
    void (*mGetEditSelection)(void *, int32_t, int32_t *, int32_t *);
    void (*mSelectEditText)(void *, int32_t, int32_t, int32_t);
    void (*mSetControlScroll)(void *, int32_t, const T_ScrollState *);
    int (*mGetControlScroll)(void *, int32_t, T_ScrollState *);
    int (*mChooseColor)(uint32_t, uint32_t *, uint32_t *);
    int (*mChooseFont)(T_FontChoice *);
    int (*mRunPageSetup)(T_PageSetup *);
    int32_t (*mTrackPopupMenu)(void *, const T_MenuEntry *, int32_t, int32_t, int32_t);
    void *(*mCreateEditor)(const char *, const T_Rect *, const T_DocumentEvents *,
                           const T_EditorEvents *, void *);
    int32_t (*mEditorQuery)(void *, int32_t, int32_t);
    void (*mEditorCommand)(void *, int32_t, int32_t, int32_t);
    void (*mEditorSetText)(void *, const char *, int32_t);
    int32_t (*mEditorGetText)(void *, int32_t, int32_t, char *);
    void (*mEditorSetSelection)(void *, int32_t, int32_t);
    void (*mEditorReplaceSelection)(void *, const char *);
    int32_t (*mEditorFind)(void *, const char *, int32_t, int32_t, int32_t, int32_t *);
    void (*mEditorApplyStyle)(void *, const T_EditorStyling *);
    int32_t (*mEditorTextWidth)(const T_FontSpec *, const char *);
    int (*mZoomDocument)(void *, int);
    void (*mInvertRect)(void *, const T_Rect *);
    int (*mGetDocumentRect)(void *, T_Rect *);
    void (*mSetDocumentRect)(void *, const T_Rect *);
    void (*mGetDialogSize)(void *, int32_t *, int32_t *);
    void (*mPlaceDialog)(void *, int32_t, int32_t);
    void (*mRaiseDialog)(void *);
    // inWrite 0 reads the rectangle's pixels, 1 puts them back.
    int (*mCopyImagePixels)(void *, const T_Rect *, uint32_t *, int);
    int (*mWaitForClick)(void *, int32_t *, int32_t *);
    // A null handler ends the descriptor's watch.
    void (*mWatchDescriptor)(int32_t, T_DescriptorHandler, void *);
};

// GUI_Open: connects to the display; null with a reason of at most inSize bytes on failure.
using T_WindowOpen = const T_WindowBackEnd *(*)(const T_WindowEvents *inEvents, char *outReason,
                                                int32_t inSize);

// Tests put a recording table in place of the toolkit's (null takes it away again); its
// document, drawing, list and chooser entries may be left null, which makes those calls do
// nothing (and answer as for a missing control, or cancelled).
void platform_UseWindowBackEnd(const T_WindowBackEnd *inBackEnd);
