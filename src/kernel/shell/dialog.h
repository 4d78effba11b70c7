// The one dialog procedure behind every dialog the kernel builds from its resource table: a
// stack of records, the newest on top, and control operations whose own notifications never
// reach the dialog's logic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// onInit: 0 ends the dialog at once with 0. onCommand may rewrite the id; 0 ends the dialog
// with it, anything else keeps the dialog open.
using T_DialogInit = int16_t (*)(void *inDialog);
using T_DialogCommand = int16_t (*)(void *inDialog, int32_t *ioId, int32_t inCode);
using T_DialogClose = void (*)(void *inDialog, int32_t inId);
using T_DialogDoubleClick = void (*)(void *inDialog, int32_t *ioId);
// A printable key that no edit box took; non-zero when the callback took it.
using T_DialogKey = int16_t (*)(void *inDialog, int32_t inCharacter);

// The dialog's result: the id that ended it, 0 when onInit refused, -1 when it could not be
// created.
int32_t dialog_RunModal(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                        T_DialogClose inClose, int16_t inCentre);
// Null when the dialog could not be created.
void *dialog_RunModeless(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                         T_DialogClose inClose);

// The toolbar customisation dialog and its controls.
constexpr int32_t kCustomizeDialog = 2101;
constexpr int32_t kCustomizeShown = 1101;
constexpr int32_t kCustomizeAvailable = 1102;
constexpr int32_t kCustomizeAdd = 1103;
constexpr int32_t kCustomizeRemove = 1104;
constexpr int32_t kCustomizeReset = 1105;

// The kernel's error dialog: its message, the detail under its label.
constexpr int32_t kErrorDialog = 216;
constexpr int32_t kErrorDetail = 4;
constexpr int32_t kErrorMessage = 5;
constexpr int32_t kErrorDetailLabel = 7;

// Ready-made callbacks: the dialog ends on OK (1) or Cancel (2), or on OK alone.
int16_t dialog_CloseOnOkOrCancel(void *inDialog, int32_t *ioId, int32_t inCode);
int16_t dialog_CloseOnOk(void *inDialog, int32_t *ioId, int32_t inCode);
void dialog_NoClose(void *inDialog, int32_t inId);

// Stored in the top record, only when inDialog is its dialog (called from onInit).
void dialog_SetDoubleClickCallback(void *inDialog, T_DialogDoubleClick inCallback);
void dialog_SetExtraCallback(void *inDialog, T_DialogKey inCallback);

// The dialog procedure's entries: the window layer's notifications, and a script's commands.
void dialog_Command(void *inDialog, int32_t inId, int32_t inCode);
int16_t dialog_Key(void *inDialog, int32_t inCharacter);

// Control operations; the notifications they cause are ignored.
void dialog_SetItemText(void *inDialog, int32_t inId, const char *inText);
void dialog_SetItemTextf(void *inDialog, int32_t inId, const char *inFormat, ...)
    __attribute__((format(printf, 3, 4)));
void dialog_SetItemValue(void *inDialog, int32_t inId, double inValue, const char *inUnit);
void dialog_SetItemIcon(void *inDialog, int32_t inId, int32_t inIcon);
// The text cut to inSize bytes; its length.
int32_t dialog_GetItemText(void *inDialog, int32_t inId, char *outText, int32_t inSize);
void dialog_HideItem(void *inDialog, int32_t inId);
void dialog_ShowItem(void *inDialog, int32_t inId);
void dialog_EnableItem(void *inDialog, int32_t inId, int16_t inEnable);
int16_t dialog_IsChecked(void *inDialog, int32_t inId);
void dialog_SetCheck(void *inDialog, int32_t inId, int16_t inCheck);
void dialog_FocusItem(void *inDialog, int32_t inId);
// A single-selection list: its entries, and the selected one (-1 none).
void dialog_SetListItems(void *inDialog, int32_t inId, const std::vector<std::string> &inItems);
int32_t dialog_ListGetSelection(void *inDialog, int32_t inId);
void dialog_ListSetSelection(void *inDialog, int32_t inId, int32_t inIndex);

// Tests answer dialogs with a script in place of a person: called once the dialog is initialised,
// it drives the dialog through dialog_Command and dialog_Key. A dialog the script leaves open
// ends as its Cancel would. Null restores the real dialogs.
using T_DialogScript = void (*)(int32_t inResource, void *inDialog);
void dialog_SetScript(T_DialogScript inScript);

// Tells the user that the transient step fell below the minimum allowed: an error in batch
// mode, dialog 209 otherwise.
void transient_ShowTimestepProblem();
