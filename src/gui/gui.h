// What the toolkit library's files share.
#pragma once

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include <functional>

#include "platform/windowing.h"

// The main window, null before it is created and after it is destroyed.
wxFrame *gui_MainFrame();
int32_t gui_MessageBox(int32_t inStyle, const char *inCaption, const char *inText);
void gui_Beep();
int gui_ChooseFile(int32_t inMode, const char *inStart, const char *const *inFilters,
                   int32_t inFilterCount, int32_t *ioFilter, char *outPath, int32_t inSize);
int gui_ChooseFolder(const char *inTitle, int inFilesToo, const char *inExtensions,
                     const char *inStart, char *outPath, int32_t inSize);
int32_t gui_Print(T_PageSetup *ioSetup, const T_PrintJob *inJob);
int gui_RunPageSetup(T_PageSetup *ioSetup);
int gui_CopyPicture(int32_t inWidth, int32_t inHeight, T_DrawSurface inDraw, void *inData);
void gui_DrawText(void *inSurface, int32_t inX, int32_t inY, const char *inText);
void gui_GetTextExtent(void *inSurface, const char *inText, int32_t *outWidth, int32_t *outHeight);
void gui_DrawFrame(void *inSurface, int32_t inLeft, int32_t inTop, int32_t inRight,
                   int32_t inBottom);
// Dialogs from the kernel's control tables.
int32_t gui_RunModalDialog(const T_DialogResource *inResource, const T_DialogEvents *inEvents,
                           int inCentre);
void *gui_CreateModelessDialog(const T_DialogResource *inResource, const T_DialogEvents *inEvents);
void gui_EndDialog(void *inDialog, int32_t inResult);
void gui_SetControlText(void *inDialog, int32_t inId, const char *inText);
int32_t gui_GetControlText(void *inDialog, int32_t inId, char *outText, int32_t inSize);
void gui_SetControlState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue);
int32_t gui_GetControlState(void *inDialog, int32_t inId, int32_t inState);
void gui_SetControlFont(void *inDialog, int32_t inId, const T_FontSpec *inFont);
void gui_SetListItems(void *inDialog, int32_t inId, const char *const *inItems, int32_t inCount);
int32_t gui_ListInsert(void *inDialog, int32_t inId, int32_t inIndex, const char *inText);
int gui_ListDelete(void *inDialog, int32_t inId, int32_t inIndex);
int32_t gui_ListCount(void *inDialog, int32_t inId);
int32_t gui_ListGetText(void *inDialog, int32_t inId, int32_t inIndex, char *outText,
                        int32_t inSize);
void gui_ListSelect(void *inDialog, int32_t inId, int32_t inIndex, int inSelect);
int gui_ListIsSelected(void *inDialog, int32_t inId, int32_t inIndex);
void gui_GetEditSelection(void *inDialog, int32_t inId, int32_t *outStart, int32_t *outEnd);
void gui_SelectEditText(void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd);
void gui_SetControlScroll(void *inDialog, int32_t inId, const T_ScrollState *inState);
int gui_GetControlScroll(void *inDialog, int32_t inId, T_ScrollState *outState);
int gui_ChooseColor(uint32_t inColor, uint32_t *ioCustom, uint32_t *outColor);
int gui_ChooseFont(T_FontChoice *ioFont);
int32_t gui_TrackPopupMenu(void *inWindow, const T_MenuEntry *inEntries, int32_t inCount,
                           int32_t inX, int32_t inY);
// The menu entries appended to a menu (null: to the bar, which gets the popups).
void gui_AppendMenuEntries(wxMenu *inTarget, wxMenuBar *inBar, const T_MenuEntry *inEntries,
                           int32_t inCount);
// Source editors.
void *gui_CreateEditor(const char *inTitle, const T_Rect *inRect,
                       const T_DocumentEvents *inDocumentEvents,
                       const T_EditorEvents *inEditorEvents, void *inUserData);
int32_t gui_EditorQuery(void *inWindow, int32_t inMessage, int32_t inArgument);
void gui_EditorCommand(void *inWindow, int32_t inMessage, int32_t inFirst, int32_t inSecond);
void gui_EditorSetText(void *inWindow, const char *inBytes, int32_t inLength);
int32_t gui_EditorGetText(void *inWindow, int32_t inStart, int32_t inEnd, char *outBytes);
void gui_EditorSetSelection(void *inWindow, int32_t inStart, int32_t inEnd);
void gui_EditorReplaceSelection(void *inWindow, const char *inBytes);
int32_t gui_EditorFind(void *inWindow, const char *inText, int32_t inFlags, int32_t inStart,
                       int32_t inEnd, int32_t *outEnd);
void gui_EditorApplyStyle(void *inWindow, const T_EditorStyling *inStyling);
int32_t gui_EditorTextWidth(const T_FontSpec *inFont, const char *inText);

// The panel of the main window that holds the document windows.
wxWindow *gui_CreateDocumentClient(wxWindow *inParent);
// Lists the document windows at the end of the Windows menu (the eighth of the menu bar).
void gui_ListDocuments();
// Activates the document of an item of that list; 0 when the id is not one of the list's.
int gui_ChooseListedDocument(int32_t inId);
// Runs the kernel's paint of every document that waits for one.
void gui_PaintDocuments();
// Every request of a scroll bar as its kScroll* code and the thumb's position (from 0).
void gui_BindScrollRequests(wxScrollBar *ioBar,
                            const std::function<void(int32_t, int32_t)> &inHandler);
// A scroll bar showing the kernel's range, page and position (the toolkit's bars count from 0).
void gui_SetScrollBar(wxScrollBar *ioBar, const T_ScrollState &inState);
// The client area scrolls over the documents' extent when they reach beyond it.
void gui_UpdateClientExtent();
// A point of the client area that holds the documents, on the screen.
wxPoint gui_ClientToScreen(int32_t inLeft, int32_t inTop);
// Document windows.
void *gui_CreateDocument(const char *inTitle, const T_Rect *inRect, int32_t inScrollBars,
                         const T_DocumentEvents *inEvents, void *inUserData);
// A document whose client area is the window inMakeClient makes (an editor's control), at the
// outer rectangle (null: below and to the right of the last one).
void *gui_CreateClientDocument(const char *inTitle, const T_Rect *inRect,
                               const T_DocumentEvents *inEvents, void *inUserData,
                               const std::function<wxWindow *(wxWindow *)> &inMakeClient);
// That window of a document made so, else null.
wxWindow *gui_DocumentClient(void *inWindow);
// The window that shows a document's client area (its image or its own window), and the area
// that holds the documents.
wxWindow *gui_DocumentView(void *inWindow);
wxWindow *gui_DocumentArea();
void gui_DestroyDocument(void *inWindow);
void *gui_GetDocumentData(void *inWindow);
void gui_SetDocumentTitle(void *inWindow, const char *inTitle);
void gui_GetDocumentTitle(void *inWindow, char *outTitle, int32_t inSize);
int gui_GetDocumentArea(T_Rect *outArea);
int32_t gui_GetCaptionHeight();
void gui_GetDocumentClientRect(void *inWindow, T_Rect *outRect);
void gui_RaiseDocument(void *inWindow);
int gui_CloseDocument(void *inWindow);
int gui_ZoomDocument(void *inWindow, int inZoom);
int gui_GetDocumentRect(void *inWindow, T_Rect *outRect);
void gui_SetDocumentRect(void *inWindow, const T_Rect *inRect);
void gui_GetDialogSize(void *inDialog, int32_t *outWidth, int32_t *outHeight);
void gui_PlaceDialog(void *inDialog, int32_t inLeft, int32_t inTop);
void gui_RaiseDialog(void *inDialog);
void gui_ActivateNextDocument(int inForward);
void gui_ArrangeDocuments(int32_t inHow);
void *gui_GetActiveDocument();
void gui_EnableDocumentClose(void *inWindow, int inEnabled);
void gui_InvalidateDocument(void *inWindow, const T_Rect *inRect);
void gui_ScrollDocumentImage(void *inWindow, int32_t inDx, int32_t inDy, const T_Rect *inArea,
                             uint32_t inFill);
void gui_SetScrollState(void *inWindow, int32_t inBar, const T_ScrollState *inState);
int gui_GetScrollState(void *inWindow, int32_t inBar, T_ScrollState *outState);
void gui_SetCursorShape(int32_t inShape);
void gui_GetMousePosition(void *inWindow, int32_t *outX, int32_t *outY);
int gui_IsLeftButtonDown();
int gui_WaitForClick(void *inWindow, int32_t *outX, int32_t *outY);
void *gui_GetDocumentCanvas(void *inWindow);
void gui_ReleaseCanvas(void *inCanvas);
