// The one dialog procedure behind every dialog the kernel builds from its resource table: a
// stack of records, the newest on top, and control operations whose own notifications never
// reach the dialog's logic. Controls are named by their dialog and id; the kinds of control and
// their geometry are the window layer's (platform/windowing.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korva/plugin.h"
#include "platform/windowing.h"

// onInit: 0 ends the dialog at once with 0. onCommand may rewrite the id; 0 ends the dialog
// with it, anything else keeps the dialog open. Scroll bars reach onCommand too, with their
// kScroll* request as the code.
using T_DialogInit = int16_t (*)(void *inDialog);
using T_DialogCommand = int16_t (*)(void *inDialog, int32_t *ioId, int32_t inCode);
using T_DialogClose = void (*)(void *inDialog, int32_t inId);
using T_DialogDoubleClick = void (*)(void *inDialog, int32_t *ioId);
// A printable key that no edit box took; non-zero when the callback took it.
using T_DialogKey = int16_t (*)(void *inDialog, int32_t inCharacter);
using T_DialogDrawItem = int16_t (*)(void *inDialog, int32_t inId, const T_DrawItem &inItem);

// The dialog's result: the id that ended it, 0 when onInit refused, -1 when it could not be
// created.
int32_t dialog_RunModal(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                        T_DialogClose inClose, int16_t inCentre);
// The same on a table of controls made elsewhere than the resources (at run time).
int32_t dialog_RunModalTable(const T_DialogResource &inResource, T_DialogInit inInit,
                             T_DialogCommand inCommand, T_DialogClose inClose, int16_t inCentre);
// Null when the dialog could not be created.
void *dialog_RunModeless(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                         T_DialogClose inClose);
void *dialog_RunModelessTable(const T_DialogResource &inResource, T_DialogInit inInit,
                              T_DialogCommand inCommand, T_DialogClose inClose);

// Ready-made callbacks: the dialog ends on OK (1) or Cancel (2), or on OK alone.
int16_t dialog_CloseOnOkOrCancel(void *inDialog, int32_t *ioId, int32_t inCode);
int16_t dialog_CloseOnOk(void *inDialog, int32_t *ioId, int32_t inCode);
void dialog_NoClose(void *inDialog, int32_t inId);

// Stored in the top record, only when inDialog is its dialog (called from onInit).
void dialog_SetDoubleClickCallback(void *inDialog, T_DialogDoubleClick inCallback);
void dialog_SetExtraCallback(void *inDialog, T_DialogKey inCallback);
void dialog_SetDrawItemCallback(void *inDialog, T_DialogDrawItem inCallback);

// The dialog procedure's entries: the window layer's notifications, and a script's commands
// and scroll requests.
void dialog_Command(void *inDialog, int32_t inId, int32_t inCode);
int16_t dialog_Key(void *inDialog, int32_t inCharacter);
void dialog_Scroll(void *inDialog, int32_t inId, int32_t inRequest, int32_t inPosition);

// Control operations; the notifications they cause are ignored.
void dialog_SetItemText(void *inDialog, int32_t inId, const char *inText);
void dialog_SetItemTextf(void *inDialog, int32_t inId, const char *inFormat, ...)
    __attribute__((format(printf, 3, 4)));
// A number with its scale suffix (KORVA_ConvertE3toK) and the unit.
void dialog_SetItemValue(void *inDialog, int32_t inId, double inValue, const char *inUnit);
void dialog_SetItemIcon(void *inDialog, int32_t inId, int32_t inIcon);
void dialog_SetItemFont(void *inDialog, int32_t inId, const T_FontSpec &inFont);
// The text cut to inSize bytes; its length.
int32_t dialog_GetItemText(void *inDialog, int32_t inId, char *outText, int32_t inSize);
// An edit field's selection (start, end exclusive), and selecting a range of it (-1: to the
// end), which gives it the focus.
void dialog_GetEditSelection(void *inDialog, int32_t inId, int32_t *outStart, int32_t *outEnd);
void dialog_SelectEditText(void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd);
void dialog_HideItem(void *inDialog, int32_t inId);
void dialog_ShowItem(void *inDialog, int32_t inId);
void dialog_EnableItem(void *inDialog, int32_t inId, int16_t inEnable);
int16_t dialog_IsItemEnabled(void *inDialog, int32_t inId);
int16_t dialog_IsChecked(void *inDialog, int32_t inId);
void dialog_SetCheck(void *inDialog, int32_t inId, int16_t inCheck);
void dialog_FocusItem(void *inDialog, int32_t inId);
// Holds (0) or resumes (1) a control's painting, around many changes to it.
void dialog_SetRedraw(void *inDialog, int32_t inId, int16_t inRedraw);
// Erases and paints a control at once (an owner-drawn one through its callback).
void dialog_RepaintItem(void *inDialog, int32_t inId);
// A parameter value: a number as engineering text with its scale suffix, or through the printf
// format (applied to the double) when one is given; a parameter, name, text or formula as its
// text. 0 (and nothing written) for other kinds.
int16_t dialog_SetItemParamValue(void *inDialog, int32_t inId, const T_ParamValue &inValue,
                                 const char *inFormat);
// Reads the control as a value, parameter or formula; 0 after selecting its text and saying in
// the prompt bar why it is none.
int16_t dialog_GetItemParamValue(void *inDialog, int32_t inId, T_ParamValue *outValue);

// Link labels (kControlLink): a click opens the address in the web browser, or the label's own
// text when the address is empty. 0 when the control is no link of the top dialog (or, for
// frame_MakeHyperlink, already one).
int16_t frame_MakeHyperlink(void *inDialog, int32_t inId, const char *inAddress);
int16_t frame_SetHyperlink(void *inDialog, int32_t inId, const char *inAddress);

// Lists and drop-downs. Up to five lists per dialog are registered (a sixth is refused with 0);
// only registered ones answer the selection walk.
int16_t dialog_RegisterListBox(void *inDialog, int32_t inId);
// Replaces the entries.
void dialog_SetListItems(void *inDialog, int32_t inId, const std::vector<std::string> &inItems);
// The new entry's index (a sorted list's place for it), -1 on error.
int32_t dialog_ListAddString(void *inDialog, int32_t inId, const char *inText);
int32_t dialog_ListInsertString(void *inDialog, int32_t inId, int32_t inIndex, const char *inText);
int16_t dialog_ListDeleteString(void *inDialog, int32_t inId, int32_t inIndex);
int32_t dialog_ListGetCount(void *inDialog, int32_t inId);
// 1 with the entry when it fits in inSize bytes with its terminator, else 0.
int16_t dialog_ListGetString(void *inDialog, int32_t inId, int32_t inIndex, char *outText,
                             int32_t inSize);
// Deletes entry n and, when that worked, inserts the text at n; its index or -1.
int32_t dialog_ListReplaceString(void *inDialog, int32_t inId, int32_t inIndex, const char *inText);
// The selection walk: a single-selection list's selected entry (next: -1); a multiple-selection
// list's first selected entry, then each next one, -1 at the end. -1 for unregistered lists.
int32_t dialog_ListGetSelection(void *inDialog, int32_t inId);
int32_t dialog_ListGetNextSelection(void *inDialog, int32_t inId);
// Selects (inSelect nonzero) or clears entry n; a single-selection list with inSelect 0 is left
// with nothing selected.
void dialog_ListSetSelection(void *inDialog, int32_t inId, int32_t inIndex, int16_t inSelect = 1);

// A scroll bar's range, page and position, as the dialog set them.
void dialog_SetScrollState(void *inDialog, int32_t inId, const T_ScrollState &inState);
T_ScrollState dialog_GetScrollState(void *inDialog, int32_t inId);

// Tests answer dialogs with a script in place of a person: called once the dialog is initialised,
// it drives the dialog through dialog_Command, dialog_Scroll and dialog_Key, and reads and sets
// its controls with the operations above. A dialog the script leaves open ends as its Cancel
// would. Null restores the real dialogs.
using T_DialogScript = void (*)(int32_t inResource, void *inDialog);
void dialog_SetScript(T_DialogScript inScript);
// Tells the user that the transient step fell below the minimum allowed: an error in batch
// mode, dialog 209 otherwise.
void transient_ShowTimestepProblem();
