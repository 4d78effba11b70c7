// The dialog procedure all resource dialogs share. The window layer reports commands, scroll
// requests, paints and keys; only the top record's dialog is served, so a dialog below the top
// ignores commands until the one above it has gone. A dialog a test's script answers has no
// window: its controls live in its record, behind the same operations.
#include "kernel/shell/dialog.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/controls.h"
#include "kernel/netlist/sources.h"
#include "kernel/shell/choosers.h"
#include "kernel/shell/dialogres.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// Size of the two list arrays in a dialog's record; dialog_RegisterListBox refuses a sixth list.
constexpr int32_t kDialogListMax = 5;

// The controls of a scripted dialog.
struct T_ScriptedControls {
    // The maps are keyed by control id, and a control that was not written yet reads as empty
    // text.
    std::map<int32_t, std::string> mTexts;
    // States that were not set have no entry; scripted_GetState supplies their defaults.
    std::map<std::pair<int32_t, int32_t>, int32_t> mStates; // by id and kState*
    std::map<int32_t, std::vector<std::string>> mLists;
    // Entry indexes, kept in step with mLists when entries are inserted or deleted. The set is
    // ordered, so its first member is the topmost selected entry.
    std::map<int32_t, std::set<int32_t>> mSelected;
    std::map<int32_t, std::pair<int32_t, int32_t>> mEditSelections;
    std::map<int32_t, T_ScrollState> mScrolls;
};

// One open dialog. Records form a stack through mPrevious with sTop as its head; dialog_Push
// creates them and dialog_Pop deletes them.
struct T_DialogRecord {
    // The window's handle, or the record's own address for a scripted dialog.
    void *mDialog;
    const T_DialogResource *mResource;
    // The control of the last command passed on, -1 before the first; dialog_Pass uses it to drop
    // a repeated focus notification.
    int32_t mLastControl;
    T_DialogInit mOnInit;
    T_DialogCommand mOnCommand;
    T_DialogClose mOnClose;
    T_DialogDoubleClick mOnDoubleClick;
    T_DialogKey mOnKey;
    T_DialogDrawItem mOnDrawItem;
    int32_t mListCount;
    int32_t mListIds[kDialogListMax];
    // For each registered list, the entry at which dialog_ListGetNextSelection goes on searching.
    int32_t mListCursors[kDialogListMax];
    std::map<int32_t, std::string> mLinks; // link labels and their addresses
    T_DialogRecord *mPrevious;
    bool mScripted;
    // Set as soon as the dialog is told to end, while its record still exists, so that it is not
    // ended a second time.
    bool mEnded;
    // The id the dialog ended with; dialog_RunScripted reads it before the record goes.
    int32_t mResult;
    T_ScriptedControls mControls;
};

T_DialogRecord *sTop = nullptr;
// The parameters of the dialog being opened, taken over by its record at initialisation.
const T_DialogResource *sOpeningResource = nullptr;
T_DialogInit sOpeningInit = nullptr;
T_DialogCommand sOpeningCommand = nullptr;
T_DialogClose sOpeningClose = nullptr;
// True while the program itself changes a control, so the notifications this causes do not come
// back as user commands.
bool sSuppress = false;
// True from the end of a dialog until the caller has its result or another dialog opens; commands,
// scrolls and keys are dropped meanwhile.
bool sEnding = false;
// When set, newly opened dialogs are answered by this function and get no window.
T_DialogScript sScript = nullptr;

// Searches from the top down; null when the dialog is not open.
T_DialogRecord *dialog_Record(void *inDialog) {
    for (T_DialogRecord *record = sTop; record != nullptr; record = record->mPrevious)
        if (record->mDialog == inDialog)
            return record;
    return nullptr;
}

// Null both for a dialog with a window and for one that is not open.
T_DialogRecord *dialog_Scripted(void *inDialog) {
    T_DialogRecord *record = dialog_Record(inDialog);
    return record != nullptr && record->mScripted ? record : nullptr;
}

const T_DialogControl *dialog_FindControl(const T_DialogResource *inResource, int32_t inId) {
    if (inResource == nullptr)
        return nullptr;
    for (int32_t i = 0; i < inResource->mCount; i++)
        if (inResource->mControls[i].mId == inId)
            return &inResource->mControls[i];
    return nullptr;
}

// -1 when the dialog is not open, has no resource or lacks the control, so the result can be
// compared with a kind without a further check.
int32_t dialog_ControlKind(void *inDialog, int32_t inId) {
    T_DialogRecord *record = dialog_Record(inDialog);
    const T_DialogControl *control =
        dialog_FindControl(record != nullptr ? record->mResource : nullptr, inId);
    return control != nullptr ? control->mKind : -1;
}

bool dialog_IsListKind(int32_t inKind) {
    return inKind == kControlList || inKind == kControlMultiList || inKind == kControlDropDown;
}

// What a control operation reaches: the window layer, or a scripted dialog's record.
struct T_ControlOps {
    void (*mSetText)(void *, int32_t, const char *);
    void (*mGetText)(void *, int32_t, char *, int32_t);
    void (*mSetState)(void *, int32_t, int32_t, int32_t);
    int32_t (*mGetState)(void *, int32_t, int32_t);
    void (*mSetFont)(void *, int32_t, const T_FontSpec &);
    int32_t (*mListInsert)(void *, int32_t, int32_t, const char *);
    int (*mListDelete)(void *, int32_t, int32_t);
    int32_t (*mListCount)(void *, int32_t);
    int32_t (*mListGetText)(void *, int32_t, int32_t, char *, int32_t);
    void (*mListSelect)(void *, int32_t, int32_t, int);
    int (*mListIsSelected)(void *, int32_t, int32_t);
    void (*mGetEditSelection)(void *, int32_t, int32_t &, int32_t &);
    void (*mSelectEditText)(void *, int32_t, int32_t, int32_t);
    void (*mSetScroll)(void *, int32_t, const T_ScrollState &);
    int (*mGetScroll)(void *, int32_t, T_ScrollState &);
};

// Filled by position, like kScriptedOps: the entries of both tables must follow the order of
// T_ControlOps.
const T_ControlOps kPlatformOps = {
    platform_SetControlText,
    [](void *inDialog, int32_t inId, char *outText, int32_t inSize) {
        // Makes the buffer a valid empty string first, since dialog_GetItemText measures it
        // afterwards even if nothing was written.
        outText[0] = '\0';
        platform_GetControlText(inDialog, inId, outText, inSize);
    },
    platform_SetControlState,
    platform_GetControlState,
    platform_SetControlFont,
    platform_ListInsert,
    platform_ListDelete,
    platform_ListCount,
    platform_ListGetText,
    platform_ListSelect,
    platform_ListIsSelected,
    platform_GetEditSelection,
    platform_SelectEditText,
    platform_SetControlScroll,
    platform_GetControlScroll,
};

// To be called for scripted dialogs alone, as the record is used without a null check. dialog_Ops
// ensures this by choosing kScriptedOps for no others.
T_ScriptedControls &scripted(void *inDialog) {
    return dialog_Scripted(inDialog)->mControls;
}

// The radio buttons that exclude one another with inId: its run in the table.
std::vector<int32_t> dialog_RadioRun(void *inDialog, int32_t inId) {
    const T_DialogRecord *record = dialog_Record(inDialog);
    const T_DialogResource *resource = record->mResource;
    std::vector<int32_t> run;
    // A run is a row of neighbouring radio buttons in the table. With radios 10 and 11, a label,
    // then radio 12, asking for 11 gives 10 and 11, and asking for 12 gives 12 alone.
    for (int32_t i = 0; resource != nullptr && i < resource->mCount; i++) {
        if (resource->mControls[i].mKind != kControlRadio) {
            // The run just finished is checked before it is cleared; if it holds the button, the
            // search stops and keeps it.
            if (std::find(run.begin(), run.end(), inId) != run.end())
                break;
            run.clear();
            continue;
        }
        run.push_back(resource->mControls[i].mId);
    }
    // Also covers a run that reaches the table's end. The result is empty when inId is not a radio
    // button of the table.
    return std::find(run.begin(), run.end(), inId) != run.end() ? run : std::vector<int32_t>{};
}

void scripted_SetState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue) {
    T_ScriptedControls &controls = scripted(inDialog);
    // The selection is kept in mSelected, not in mStates. The new entry replaces the old
    // selection, and an index outside the list, such as -1, leaves nothing selected.
    if (inState == kStateSelection) {
        controls.mSelected[inId].clear();
        if (inValue >= 0 && inValue < static_cast<int32_t>(controls.mLists[inId].size()))
            controls.mSelected[inId].insert(inValue);
        return;
    }
    // Checking a radio button first clears its whole run, itself included; the line after the loop
    // then sets it. Unchecking one leaves the others alone.
    if (inState == kStateChecked && inValue != 0 &&
        dialog_ControlKind(inDialog, inId) == kControlRadio)
        for (int32_t other : dialog_RadioRun(inDialog, inId))
            controls.mStates[{other, kStateChecked}] = 0;
    controls.mStates[{inId, inState}] = inValue;
}

int32_t scripted_GetState(void *inDialog, int32_t inId, int32_t inState) {
    T_ScriptedControls &controls = scripted(inDialog);
    if (inState == kStateSelection) {
        const std::set<int32_t> &selected = controls.mSelected[inId];
        // With several entries selected this is the lowest index.
        return selected.empty() ? -1 : *selected.begin();
    }
    auto found = controls.mStates.find({inId, inState});
    if (found != controls.mStates.end())
        return found->second;
    // A control nobody touched is enabled and shown; its other states are 0.
    return inState == kStateEnabled || inState == kStateShown ? 1 : 0;
}

int32_t scripted_ListInsert(void *inDialog, int32_t inId, int32_t inIndex, const char *inText) {
    // Past this check the control is known to be in the resource, so the lookup below cannot give
    // null.
    if (!dialog_IsListKind(dialog_ControlKind(inDialog, inId)))
        return -1;
    T_ScriptedControls &controls = scripted(inDialog);
    std::vector<std::string> &entries = controls.mLists[inId];
    int32_t count = static_cast<int32_t>(entries.size());
    // An index outside the list, such as the -1 of dialog_ListAddString, appends.
    int32_t at = inIndex >= 0 && inIndex <= count ? inIndex : count;
    const T_DialogControl *control = dialog_FindControl(dialog_Record(inDialog)->mResource, inId);
    // A sorted list ignores the index asked for. The text goes after entries that are smaller or
    // equal without regard to case: "b" into "a", "C" passes "a", stops at "C" and gets index 1.
    if ((control->mFlags & kControlSorted) != 0)
        for (at = 0;
             at < count && strcasecmp(entries[static_cast<size_t>(at)].c_str(), inText) <= 0;)
            at++;
    entries.insert(entries.begin() + at, inText);
    std::set<int32_t> moved;
    // Selected entries at or behind the new one move down by one: with entry 2 selected, an
    // insertion at 1 makes it 3. A second set collects them because a set's members cannot be
    // changed in place.
    for (int32_t selected : controls.mSelected[inId])
        moved.insert(selected >= at ? selected + 1 : selected);
    controls.mSelected[inId] = moved;
    return at;
}

// Returns 0 and changes nothing for an index outside the list.
int scripted_ListDelete(void *inDialog, int32_t inId, int32_t inIndex) {
    T_ScriptedControls &controls = scripted(inDialog);
    std::vector<std::string> &entries = controls.mLists[inId];
    if (inIndex < 0 || inIndex >= static_cast<int32_t>(entries.size()))
        return 0;
    entries.erase(entries.begin() + inIndex);
    std::set<int32_t> moved;
    // The deleted entry leaves the selection and those behind it move up: with 1 and 3 selected,
    // deleting 1 leaves 2.
    for (int32_t selected : controls.mSelected[inId])
        if (selected != inIndex)
            moved.insert(selected > inIndex ? selected - 1 : selected);
    controls.mSelected[inId] = moved;
    return 1;
}

// These work on the record's maps and raise no notifications; a script sends its commands itself.
const T_ControlOps kScriptedOps = {
    [](void *inDialog, int32_t inId, const char *inText) {
        scripted(inDialog).mTexts[inId] = inText;
    },
    [](void *inDialog, int32_t inId, char *outText, int32_t inSize) {
        T_ScriptedControls &controls = scripted(inDialog);
        std::string text = controls.mTexts[inId];
        // A drop-down's text is its selected entry's.
        if (dialog_ControlKind(inDialog, inId) == kControlDropDown) {
            int32_t selected = scripted_GetState(inDialog, inId, kStateSelection);
            // The index fits the list because selecting checks the range and inserting or deleting
            // shifts the selection along.
            text = selected >= 0 ? controls.mLists[inId][static_cast<size_t>(selected)] : "";
        }
        // Cuts the text to the buffer and terminates it.
        snprintf(outText, static_cast<size_t>(inSize), "%s", text.c_str());
    },
    scripted_SetState,
    scripted_GetState,
    [](void *, int32_t, const T_FontSpec &) {},
    scripted_ListInsert,
    scripted_ListDelete,
    [](void *inDialog, int32_t inId) {
        // -1 tells a control that is no list from an empty list; dialog_ListGetCount turns it into
        // 0.
        return dialog_IsListKind(dialog_ControlKind(inDialog, inId))
                   ? static_cast<int32_t>(scripted(inDialog).mLists[inId].size())
                   : -1;
    },
    [](void *inDialog, int32_t inId, int32_t inIndex, char *outText, int32_t inSize) {
        const std::vector<std::string> &entries = scripted(inDialog).mLists[inId];
        if (inIndex < 0 || inIndex >= static_cast<int32_t>(entries.size()))
            return -1;
        const std::string &entry = entries[static_cast<size_t>(inIndex)];
        snprintf(outText, static_cast<size_t>(inSize), "%s", entry.c_str());
        // The entry's full length, also when the copy was cut, so that dialog_ListGetString can
        // tell that the buffer was too small.
        return static_cast<int32_t>(entry.size());
    },
    [](void *inDialog, int32_t inId, int32_t inIndex, int inSelect) {
        T_ScriptedControls &controls = scripted(inDialog);
        if (inIndex < 0 || inIndex >= static_cast<int32_t>(controls.mLists[inId].size()))
            return;
        std::set<int32_t> &selected = controls.mSelected[inId];
        // A list that allows one selection loses the old one before the new one is set; a
        // multiple-selection list keeps its other entries.
        if (dialog_ControlKind(inDialog, inId) != kControlMultiList && inSelect)
            selected.clear();
        if (inSelect)
            selected.insert(inIndex);
        else
            selected.erase(inIndex);
    },
    [](void *inDialog, int32_t inId, int32_t inIndex) {
        return static_cast<int>(scripted(inDialog).mSelected[inId].count(inIndex));
    },
    [](void *inDialog, int32_t inId, int32_t &outStart, int32_t &outEnd) {
        // An edit box whose selection was not set gives 0 and 0.
        std::tie(outStart, outEnd) = scripted(inDialog).mEditSelections[inId];
    },
    [](void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd) {
        T_ScriptedControls &controls = scripted(inDialog);
        int32_t length = static_cast<int32_t>(controls.mTexts[inId].size());
        // A negative end stands for the end of the text: 0 and -1 on "abc" select from 0 to 3.
        controls.mEditSelections[inId] = {inStart, inEnd < 0 ? length : inEnd};
    },
    [](void *inDialog, int32_t inId, const T_ScrollState &inState) {
        scripted(inDialog).mScrolls[inId] = inState;
    },
    [](void *inDialog, int32_t inId, T_ScrollState &outState) {
        T_ScriptedControls &controls = scripted(inDialog);
        auto found = controls.mScrolls.find(inId);
        // Without a stored state the caller gets zeros and the return value 0.
        outState = found != controls.mScrolls.end() ? found->second : T_ScrollState{};
        return static_cast<int>(found != controls.mScrolls.end());
    },
};

// Chosen by how the dialog was opened, not by whether a script is set now, so a dialog with a
// window keeps using it.
const T_ControlOps &dialog_Ops(void *inDialog) {
    return dialog_Scripted(inDialog) != nullptr ? kScriptedOps : kPlatformOps;
}

// Runs a control operation with its notifications ignored.
template <typename T_Operation> auto dialog_Quietly(T_Operation inOperation) {
    // The old value is restored instead of false, so a quiet call inside another does not switch
    // notifications on too early. The operation must return a value, which is why the callers'
    // lambdas end with "return 0".
    bool suppressed = sSuppress;
    sSuppress = true;
    auto result = inOperation();
    sSuppress = suppressed;
    return result;
}

// Ends a dialog but leaves its record on the stack; dialog_Pop removes it later.
void dialog_End(T_DialogRecord *ioRecord, int32_t inId) {
    // Called first, while the controls can still be read.
    if (ioRecord->mOnClose != nullptr)
        ioRecord->mOnClose(ioRecord->mDialog, inId);
    sEnding = true;
    ioRecord->mEnded = true;
    ioRecord->mResult = inId;
    // A scripted dialog has no window to end; its result is taken from the record.
    if (!ioRecord->mScripted)
        platform_EndDialog(ioRecord->mDialog, inId);
}

T_DialogRecord *dialog_Push(void *inDialog, bool inScripted) {
    auto *record = new T_DialogRecord{};
    // The record's address serves as the handle of a scripted dialog: it is not null and is unique
    // among the open ones.
    record->mDialog = inDialog != nullptr ? inDialog : record;
    // Taken from the opening variables, so dialog_SetOpening must have run for this dialog and no
    // other since. The callbacks not copied here start as null and are set while the dialog is
    // open.
    record->mResource = sOpeningResource;
    record->mLastControl = -1;
    record->mOnInit = sOpeningInit;
    record->mOnCommand = sOpeningCommand;
    record->mOnClose = sOpeningClose;
    record->mScripted = inScripted;
    record->mPrevious = sTop;
    sTop = record;
    return record;
}

// Removes the dialog only when it is on top; another handle changes nothing, which keeps the chain
// of records whole.
void dialog_Pop(void *inDialog) {
    if (sTop == nullptr || sTop->mDialog != inDialog)
        return;
    T_DialogRecord *record = sTop;
    sTop = record->mPrevious;
    delete record;
}

// Initialisation: 0 when onInit refused (the dialog then ends with 0, onClose not called).
int dialog_Initialise(T_DialogRecord *ioRecord) {
    // A dialog without onInit counts as accepted.
    if (ioRecord->mOnInit == nullptr || ioRecord->mOnInit(ioRecord->mDialog) != 0)
        return 1;
    // Marks the end without dialog_End, because that would call onClose. The 0 returned tells the
    // window layer that the dialog was refused.
    sEnding = true;
    ioRecord->mEnded = true;
    ioRecord->mResult = 0;
    return 0;
}

int dialog_WindowInit(void *inDialog) {
    return dialog_Initialise(dialog_Push(inDialog, false));
}

void dialog_WindowCommand(void *inDialog, int32_t inId, int32_t inCode) {
    dialog_Command(inDialog, inId, inCode);
}

int dialog_WindowKey(void *inDialog, int32_t inCharacter) {
    // The window layer wants an int, so the callback's answer is reduced to 0 or 1.
    return dialog_Key(inDialog, inCharacter) != 0;
}

// Any dialog of the stack paints its own controls, also below the top.
void dialog_WindowDrawItem(void *inDialog, int32_t inId, void *inCanvas, int32_t inWidth,
                           int32_t inHeight, int32_t inState) {
    T_DialogRecord *record = dialog_Record(inDialog);
    if (record != nullptr && record->mOnDrawItem != nullptr)
        record->mOnDrawItem(inDialog, inId, T_DrawItem{inCanvas, inWidth, inHeight, inState});
}

constexpr T_DialogEvents kDialogEvents = {dialog_WindowInit, dialog_WindowCommand,
                                          dialog_WindowKey,  dialog_Pop,
                                          dialog_Scroll,     dialog_WindowDrawItem};

// Stores what dialog_Push will take over and lets the new dialog listen, even when it is opened
// while an earlier one is ending.
void dialog_SetOpening(const T_DialogResource *inResource, T_DialogInit inInit,
                       T_DialogCommand inCommand, T_DialogClose inClose) {
    sOpeningResource = inResource;
    sOpeningInit = inInit;
    sOpeningCommand = inCommand;
    sOpeningClose = inClose;
    sEnding = false;
}

int32_t dialog_RunScripted(int32_t inResource) {
    T_DialogRecord *record = dialog_Push(nullptr, true);
    void *dialog = record->mDialog;
    // The script runs only for an accepted dialog and acts on it through the handle while the
    // record is on top.
    if (dialog_Initialise(record))
        sScript(inResource, dialog);
    // A script that returned without ending the dialog leaves it as if it had been closed with id
    // 2. A refused dialog is already marked as ended and keeps its result 0.
    if (!record->mEnded)
        dialog_End(record, 2);
    // Copied first, because dialog_Pop deletes the record.
    int32_t result = record->mResult;
    dialog_Pop(dialog);
    return result;
}

// The top record when it is the dialog's and the dialog is listening.
T_DialogRecord *dialog_Serving(void *inDialog) {
    // Null while a control is being changed by the program, while a dialog is ending and for a
    // dialog that is not on top.
    if (sSuppress || sEnding || sTop == nullptr || sTop->mDialog != inDialog)
        return nullptr;
    return sTop;
}

// Passes a command to onCommand (ending the dialog when it answers 0); without onCommand every
// command ends the dialog. With inFiltered only clicks, selections and the edit notifications
// reach onCommand.
void dialog_Pass(T_DialogRecord *ioRecord, int32_t inId, int32_t inCode, bool inFiltered) {
    // A copy that onCommand may change through its pointer; the changed id is what the dialog then
    // ends with.
    int32_t id = inId;
    if (ioRecord->mOnCommand == nullptr) {
        dialog_End(ioRecord, id);
        return;
    }
    // Tabbing into the same edit box twice in a row tells the dialog once.
    if (inCode == kNotifyFocus && id == ioRecord->mLastControl)
        return;
    // Noted before the filter below, so a notification that onCommand does not see still counts as
    // the control's last one.
    ioRecord->mLastControl = id;
    if (inFiltered && inCode != kNotifyClick && inCode != kNotifySelect && inCode != kNotifyFocus &&
        inCode != kNotifyBlur && inCode != kNotifyChange)
        return;
    // The low 16 bits of the answer decide; 0 there ends the dialog.
    if ((ioRecord->mOnCommand(ioRecord->mDialog, &id, inCode) & 0xFFFF) == 0)
        dialog_End(ioRecord, id);
}

// The list's cursor, or null when the dialog is not open or the list was not registered. The
// pointer leads into the record and is good until the dialog is popped.
int32_t *dialog_ListSlot(T_DialogRecord *inRecord, int32_t inId) {
    for (int32_t i = 0; inRecord != nullptr && i < inRecord->mListCount; i++)
        if (inRecord->mListIds[i] == inId)
            return &inRecord->mListCursors[i];
    return nullptr;
}

// The first selected entry of a multiple-selection list from inFrom on, -1 when none.
int32_t dialog_NextSelected(void *inDialog, int32_t inId, int32_t inFrom) {
    const T_ControlOps &ops = dialog_Ops(inDialog);
    // A control that is no list counts -1 entries in a scripted dialog, so the loop does not run.
    int32_t count = ops.mListCount(inDialog, inId);
    for (int32_t entry = std::max(inFrom, 0); entry < count; entry++)
        if (ops.mListIsSelected(inDialog, inId, entry))
            return entry;
    return -1;
}

} // namespace

int32_t dialog_RunModal(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                        T_DialogClose inClose, int16_t inCentre) {
    const T_DialogResource *resource = dialogres_Find(inResource);
    // A number without a table gives -1 and opens nothing.
    if (resource == nullptr)
        return -1;
    return dialog_RunModalTable(*resource, inInit, inCommand, inClose, inCentre);
}

int32_t dialog_RunModalTable(const T_DialogResource &inResource, T_DialogInit inInit,
                             T_DialogCommand inCommand, T_DialogClose inClose, int16_t inCentre) {
    // Must come before the dialog is created, since its initialisation reads these values.
    dialog_SetOpening(&inResource, inInit, inCommand, inClose);
    int32_t result = sScript != nullptr
                         ? dialog_RunScripted(inResource.mNumber)
                         : platform_RunModalDialog(inResource, kDialogEvents, inCentre);
    // When this dialog was opened from another one, that one is on top again; with the flag left
    // set it would ignore its commands.
    sEnding = false;
    return result;
}

void *dialog_RunModeless(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                         T_DialogClose inClose) {
    const T_DialogResource *resource = dialogres_Find(inResource);
    return resource != nullptr ? dialog_RunModelessTable(*resource, inInit, inCommand, inClose)
                               : nullptr;
}

// A script answers a modeless dialog as it does a modal one: the dialog is gone when the
// script returns, so the caller gets no window.
void *dialog_RunModelessTable(const T_DialogResource &inResource, T_DialogInit inInit,
                              T_DialogCommand inCommand, T_DialogClose inClose) {
    dialog_SetOpening(&inResource, inInit, inCommand, inClose);
    if (sScript != nullptr) {
        dialog_RunScripted(inResource.mNumber);
        // Cleared as after a modal dialog, for the sake of a dialog below that goes on.
        sEnding = false;
        return nullptr;
    }
    return platform_CreateModelessDialog(inResource, kDialogEvents);
}

// An onCommand for dialogs that close on control 1 or 2: the comparison gives 0 for these ids,
// which ends the dialog, and 1 for others.
int16_t dialog_CloseOnOkOrCancel(void *, int32_t *ioId, int32_t) {
    return *ioId != 1 && *ioId != 2;
}

// The same with control 1 alone; id 2 leaves the dialog open.
int16_t dialog_CloseOnOk(void *, int32_t *ioId, int32_t) {
    return *ioId != 1;
}

void dialog_NoClose(void *, int32_t) {}

// Like the two setters after it, this works on the top dialog and ignores another handle. The
// record exists when onInit runs, so it can be called from there.
void dialog_SetDoubleClickCallback(void *inDialog, T_DialogDoubleClick inCallback) {
    if (sTop != nullptr && sTop->mDialog == inDialog)
        sTop->mOnDoubleClick = inCallback;
}

void dialog_SetExtraCallback(void *inDialog, T_DialogKey inCallback) {
    if (sTop != nullptr && sTop->mDialog == inDialog)
        sTop->mOnKey = inCallback;
}

void dialog_SetDrawItemCallback(void *inDialog, T_DialogDrawItem inCallback) {
    if (sTop != nullptr && sTop->mDialog == inDialog)
        sTop->mOnDrawItem = inCallback;
}

void dialog_Command(void *inDialog, int32_t inId, int32_t inCode) {
    T_DialogRecord *record = dialog_Serving(inDialog);
    if (record == nullptr)
        return;
    int32_t id = inId;
    if (inCode == kNotifyDoubleClick) {
        // The double-click callback goes first and may change the id. The event then continues as
        // a click on that id, so onCommand sees it too.
        if (record->mOnDoubleClick != nullptr)
            record->mOnDoubleClick(inDialog, &id);
        inCode = kNotifyClick;
    }
    if (inCode == kNotifyClick) {
        auto link = record->mLinks.find(id);
        if (link != record->mLinks.end()) {
            char text[1024];
            dialog_GetItemText(inDialog, id, text, sizeof text);
            // A link without an address opens its own label text. onCommand still gets the click
            // afterwards.
            KORVA_OpenHTML(link->second.empty() ? text : link->second.c_str(), 1);
        }
    }
    dialog_Pass(record, id, inCode, true);
}

void dialog_Scroll(void *inDialog, int32_t inId, int32_t inRequest, int32_t inPosition) {
    T_DialogRecord *record = dialog_Serving(inDialog);
    // The end of a scroll carries no movement, so neither the control nor onCommand hears of it.
    if (record == nullptr || inRequest == kScrollEnded)
        return;
    T_ScrollState state = dialog_GetScrollState(inDialog, inId);
    // The last position that still shows a full page: a range of 0 to 99 with a page of 10 gives
    // 90. A page of 0 counts as 1 and gives 99; a page larger than the range gives the minimum.
    int32_t upper = std::max(state.mMax - std::max(state.mPage, 1) + 1, state.mMin);
    int32_t position = state.mPosition;
    switch (inRequest) {
    case kScrollLineUp:
    // A page request moves by one position, just as a line request does.
    case kScrollPageUp:
        position = std::max(position - 1, state.mMin);
        break;
    case kScrollLineDown:
    case kScrollPageDown:
        position = std::min(position + 1, upper);
        break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
        // Taken as reported; the limits are applied to the line and page steps.
        position = inPosition;
        break;
    case kScrollTop:
        position = state.mMin;
        break;
    case kScrollBottom:
        position = upper;
        break;
    default:
        break;
    }
    // The control is written only when the position changed, but onCommand is told either way.
    if (position != state.mPosition) {
        state.mPosition = position;
        dialog_SetScrollState(inDialog, inId, state);
    }
    // The request is passed as the command's code, without the filter that would drop it. The null
    // check is needed because dialog_Pass ends a dialog that has no onCommand, and scrolling must
    // not close one.
    if (record->mOnCommand != nullptr)
        dialog_Pass(record, inId, inRequest, false);
}

// 0 means the key was not handled, also when the dialog is not listening or has no key callback.
int16_t dialog_Key(void *inDialog, int32_t inCharacter) {
    T_DialogRecord *record = dialog_Serving(inDialog);
    if (record == nullptr || record->mOnKey == nullptr)
        return 0;
    return record->mOnKey(inDialog, inCharacter);
}

void dialog_SetItemText(void *inDialog, int32_t inId, const char *inText) {
    dialog_Quietly([&] {
        // Null is written as an empty text.
        dialog_Ops(inDialog).mSetText(inDialog, inId, inText != nullptr ? inText : "");
        return 0;
    });
}

void dialog_SetItemTextf(void *inDialog, int32_t inId, const char *inFormat, ...) {
    // The formatted text is cut to 1023 characters; a null format clears the control.
    char text[1024] = "";
    if (inFormat != nullptr) {
        va_list arguments;
        va_start(arguments, inFormat);
        vsnprintf(text, sizeof text, inFormat, arguments);
        va_end(arguments);
    }
    dialog_SetItemText(inDialog, inId, text);
}

void dialog_SetItemValue(void *inDialog, int32_t inId, double inValue, const char *inUnit) {
    char number[64];
    // Number and unit are joined without a blank; a null unit adds nothing.
    dialog_SetItemTextf(inDialog, inId, "%s%s", KORVA_ConvertE3toK(inValue, number, -1),
                        inUnit != nullptr ? inUnit : "");
}

int32_t dialog_GetItemText(void *inDialog, int32_t inId, char *outText, int32_t inSize) {
    // With no room even for a terminator the buffer is left untouched.
    if (inSize <= 0)
        return 0;
    dialog_Ops(inDialog).mGetText(inDialog, inId, outText, inSize);
    // The length of what is in the buffer, which can be less than the control's text when it was
    // cut.
    return static_cast<int32_t>(strlen(outText));
}

// Either output may be null when the caller does not need it.
void dialog_GetEditSelection(void *inDialog, int32_t inId, int32_t *outStart, int32_t *outEnd) {
    int32_t start = 0;
    int32_t end = 0;
    dialog_Ops(inDialog).mGetEditSelection(inDialog, inId, start, end);
    if (outStart != nullptr)
        *outStart = start;
    if (outEnd != nullptr)
        *outEnd = end;
}

void dialog_SelectEditText(void *inDialog, int32_t inId, int32_t inStart, int32_t inEnd) {
    dialog_Quietly([&] {
        dialog_Ops(inDialog).mSelectEditText(inDialog, inId, inStart, inEnd);
        return 0;
    });
}

namespace {

// The shared way of setting a state: notifications are ignored, so a program that checks a box
// does not receive its own change as a command.
void dialog_SetState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue) {
    dialog_Quietly([&] {
        dialog_Ops(inDialog).mSetState(inDialog, inId, inState, inValue);
        return 0;
    });
}

} // namespace

void dialog_SetItemIcon(void *inDialog, int32_t inId, int32_t inIcon) {
    dialog_SetState(inDialog, inId, kStateIcon, inIcon);
}

void dialog_SetItemFont(void *inDialog, int32_t inId, const T_FontSpec &inFont) {
    dialog_Quietly([&] {
        dialog_Ops(inDialog).mSetFont(inDialog, inId, inFont);
        return 0;
    });
}

void dialog_HideItem(void *inDialog, int32_t inId) {
    dialog_SetState(inDialog, inId, kStateShown, 0);
}

void dialog_ShowItem(void *inDialog, int32_t inId) {
    dialog_SetState(inDialog, inId, kStateShown, 1);
}

void dialog_EnableItem(void *inDialog, int32_t inId, int16_t inEnable) {
    // The flag is reduced to 0 or 1 before it reaches the control, as in the check and redraw
    // setters.
    dialog_SetState(inDialog, inId, kStateEnabled, inEnable != 0);
}

void dialog_SetCheck(void *inDialog, int32_t inId, int16_t inCheck) {
    dialog_SetState(inDialog, inId, kStateChecked, inCheck != 0);
}

void dialog_FocusItem(void *inDialog, int32_t inId) {
    // Because the change is quiet, onCommand is not told of a focus the dialog gave itself.
    dialog_SetState(inDialog, inId, kStateFocus, 1);
}

void dialog_SetRedraw(void *inDialog, int32_t inId, int16_t inRedraw) {
    dialog_SetState(inDialog, inId, kStateRedraw, inRedraw != 0);
}

void dialog_RepaintItem(void *inDialog, int32_t inId) {
    dialog_SetState(inDialog, inId, kStateRepaint, 1);
}

int16_t dialog_IsItemEnabled(void *inDialog, int32_t inId) {
    return dialog_Ops(inDialog).mGetState(inDialog, inId, kStateEnabled) != 0;
}

int16_t dialog_IsChecked(void *inDialog, int32_t inId) {
    return dialog_Ops(inDialog).mGetState(inDialog, inId, kStateChecked) != 0;
}

// Writes a value in the form the user could have typed. A kind that is neither a number nor held
// as text gives 0 and leaves the control as it was.
int16_t dialog_SetItemParamValue(void *inDialog, int32_t inId, const T_ParamValue &inValue,
                                 const char *inFormat) {
    char text[1024];
    if (inValue.mKind == PARAM_REAL) {
        if (inFormat != nullptr) {
            // The format is one of the dialogs' own number formats, never text from outside.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            number_Format(text, sizeof text, inFormat, inValue.mValue);
#pragma GCC diagnostic pop
        } else
            KORVA_ConvertE3toK(inValue.mValue, text, -1);
    } else if (inValue.mKind >= PARAM_CONSUMED && inValue.mKind <= PARAM_STATIC_FORMULA) {
        // Reached for the kinds from PARAM_CONSUMED to PARAM_STATIC_FORMULA; the range test
        // depends on the order of that enumeration. A missing text is shown as empty.
        snprintf(text, sizeof text, "%s", inValue.mText != nullptr ? inValue.mText : "");
    } else {
        return 0;
    }
    dialog_SetItemText(inDialog, inId, text);
    return 1;
}

int16_t dialog_GetItemParamValue(void *inDialog, int32_t inId, T_ParamValue *outValue) {
    char text[1024];
    dialog_GetItemText(inDialog, inId, text, sizeof text);
    char reason[256] = "";
    if (paramvalue_ParseText(nullptr, outValue, text, reason, sizeof reason))
        return 1;
    // On a text that cannot be read, the whole entry is selected so that typing replaces it, and
    // the prompt bar gives the reason. The 0 lets the caller keep the dialog open.
    dialog_SelectEditText(inDialog, inId, 0, -1);
    KORVA_SetMessageInPromptBar("Value '%s' should be value, parameter or formula (%s)", text,
                                reason);
    return 0;
}

// Turns a link control into a live link once; a second call for the same control returns 0 and
// keeps the address. dialog_Command opens it on a click.
int16_t frame_MakeHyperlink(void *inDialog, int32_t inId, const char *inAddress) {
    T_DialogRecord *record = dialog_Record(inDialog);
    if (record == nullptr || dialog_ControlKind(inDialog, inId) != kControlLink ||
        record->mLinks.count(inId) != 0)
        return 0;
    record->mLinks[inId] = inAddress != nullptr ? inAddress : "";
    return 1;
}

// Changes the address of a link made by frame_MakeHyperlink; for a control without one it returns
// 0.
int16_t frame_SetHyperlink(void *inDialog, int32_t inId, const char *inAddress) {
    T_DialogRecord *record = dialog_Record(inDialog);
    if (record == nullptr || record->mLinks.count(inId) == 0)
        return 0;
    record->mLinks[inId] = inAddress != nullptr ? inAddress : "";
    return 1;
}

// Needed before the selection of a list can be read or set: those functions treat an unregistered
// list as having none.
int16_t dialog_RegisterListBox(void *inDialog, int32_t inId) {
    T_DialogRecord *record = dialog_Record(inDialog);
    // Registering twice succeeds and keeps the cursor where it is; a dialog that is not open gives
    // 0.
    if (record == nullptr || dialog_ListSlot(record, inId) != nullptr)
        return record != nullptr;
    if (record->mListCount >= kDialogListMax)
        return 0;
    record->mListIds[record->mListCount] = inId;
    record->mListCursors[record->mListCount] = 0;
    record->mListCount++;
    return 1;
}

void dialog_SetListItems(void *inDialog, int32_t inId, const std::vector<std::string> &inItems) {
    dialog_Quietly([&] {
        const T_ControlOps &ops = dialog_Ops(inDialog);
        // Deletes from the last entry to the first, so the indexes still to be deleted do not
        // shift. A count of 0 or below deletes nothing.
        for (int32_t count = ops.mListCount(inDialog, inId); count > 0; count--)
            ops.mListDelete(inDialog, inId, count - 1);
        // -1 appends, which keeps the order of inItems unless the list sorts itself.
        for (const std::string &item : inItems)
            ops.mListInsert(inDialog, inId, -1, item.c_str());
        return 0;
    });
}

int32_t dialog_ListAddString(void *inDialog, int32_t inId, const char *inText) {
    return dialog_ListInsertString(inDialog, inId, -1, inText);
}

int32_t dialog_ListInsertString(void *inDialog, int32_t inId, int32_t inIndex, const char *inText) {
    return dialog_Quietly(
        [&] { return dialog_Ops(inDialog).mListInsert(inDialog, inId, inIndex, inText); });
}

int16_t dialog_ListDeleteString(void *inDialog, int32_t inId, int32_t inIndex) {
    return static_cast<int16_t>(
        dialog_Quietly([&] { return dialog_Ops(inDialog).mListDelete(inDialog, inId, inIndex); }));
}

int32_t dialog_ListGetCount(void *inDialog, int32_t inId) {
    // Callers can use the count as a loop limit without checking for the -1 of a control that is
    // no list.
    return std::max(dialog_Ops(inDialog).mListCount(inDialog, inId), 0);
}

int16_t dialog_ListGetString(void *inDialog, int32_t inId, int32_t inIndex, char *outText,
                             int32_t inSize) {
    if (inSize <= 0)
        return 0;
    // The text is fetched into a buffer of its own, so outText stays untouched when the entry is
    // missing or too long.
    std::vector<char> text(static_cast<size_t>(inSize));
    int32_t length =
        dialog_Ops(inDialog).mListGetText(inDialog, inId, inIndex, text.data(), inSize);
    // The terminator needs room too: an entry of 7 characters fits a size of 8, not of 7. A cut
    // text counts as a failure.
    if (length < 0 || length >= inSize)
        return 0;
    memcpy(outText, text.data(), static_cast<size_t>(length) + 1);
    return 1;
}

// Deletes and inserts anew, and returns the new index or -1 when there was no such entry. In a
// scripted dialog a selected entry is no longer selected afterwards, and a sorted list may put the
// new text elsewhere.
int32_t dialog_ListReplaceString(void *inDialog, int32_t inId, int32_t inIndex,
                                 const char *inText) {
    if (!dialog_ListDeleteString(inDialog, inId, inIndex))
        return -1;
    return dialog_ListInsertString(inDialog, inId, inIndex, inText);
}

int32_t dialog_ListGetSelection(void *inDialog, int32_t inId) {
    int32_t *cursor = dialog_ListSlot(dialog_Record(inDialog), inId);
    if (cursor == nullptr)
        return -1;
    // A list with one selection needs no cursor and reports its selected entry directly.
    if (dialog_ControlKind(inDialog, inId) != kControlMultiList)
        return dialog_Ops(inDialog).mGetState(inDialog, inId, kStateSelection);
    // Starts a walk over a multiple-selection list. With 2 and 5 selected it returns 2 and sets
    // the cursor to 3; dialog_ListGetNextSelection then returns 5, and after that -1.
    int32_t entry = dialog_NextSelected(inDialog, inId, 0);
    *cursor = entry + 1;
    return entry;
}

int32_t dialog_ListGetNextSelection(void *inDialog, int32_t inId) {
    int32_t *cursor = dialog_ListSlot(dialog_Record(inDialog), inId);
    if (cursor == nullptr || dialog_ControlKind(inDialog, inId) != kControlMultiList)
        return -1;
    // When no selected entry is left, the cursor is moved to the list's end, so further calls also
    // give -1 until dialog_ListGetSelection starts again.
    int32_t entry = dialog_NextSelected(inDialog, inId, *cursor);
    *cursor = entry >= 0 ? entry + 1 : dialog_ListGetCount(inDialog, inId);
    return entry;
}

void dialog_ListSetSelection(void *inDialog, int32_t inId, int32_t inIndex, int16_t inSelect) {
    if (dialog_ListSlot(dialog_Record(inDialog), inId) == nullptr)
        return;
    dialog_Quietly([&] {
        const T_ControlOps &ops = dialog_Ops(inDialog);
        // In a multiple-selection list just the given entry changes. In other lists selecting
        // replaces the selection, and deselecting clears it whatever the index is.
        if (dialog_ControlKind(inDialog, inId) == kControlMultiList)
            ops.mListSelect(inDialog, inId, inIndex, inSelect != 0);
        else
            ops.mSetState(inDialog, inId, kStateSelection, inSelect ? inIndex : -1);
        return 0;
    });
}

void dialog_SetScrollState(void *inDialog, int32_t inId, const T_ScrollState &inState) {
    dialog_Quietly([&] {
        dialog_Ops(inDialog).mSetScroll(inDialog, inId, inState);
        return 0;
    });
}

T_ScrollState dialog_GetScrollState(void *inDialog, int32_t inId) {
    // Zeros are what the caller gets if the control has no scroll state to fill in.
    T_ScrollState state = {};
    dialog_Ops(inDialog).mGetScroll(inDialog, inId, state);
    return state;
}

// Null brings the windows back for dialogs opened afterwards; those already open keep their kind.
void dialog_SetScript(T_DialogScript inScript) {
    sScript = inScript;
}

namespace {

// The set-up dialogs live below the shell: they reach this framework through the table handed
// to them when the kernel is loaded.
int16_t *dialog_SuperposeFlag(int16_t inKind) {
    // The caller gets a pointer into the session's settings, so writing through it changes them at
    // once. Kinds without a case of their own share the transient flag.
    T_SuperposeSettings &superpose = gSession.mSuperpose;
    switch (inKind) {
    case kAnalysisDc:
        return &superpose.mDc;
    case kAnalysisPowerup:
        return &superpose.mPowerup;
    case kAnalysisAc:
        return &superpose.mAc;
    case kAnalysisNoise:
        return &superpose.mNoise;
    default:
        return &superpose.mTransient;
    }
}

// Filled by position, so the entries must keep the order of T_SetupFramework. The lambdas adapt
// functions whose parameters differ from what the table asks for.
const T_SetupFramework kSetupFramework = {
    dialog_RunModalTable,
    dialog_SetItemText,
    dialog_GetItemText,
    dialog_SelectEditText,
    dialog_EnableItem,
    dialog_IsItemEnabled,
    [](void *inDialog, int32_t inId, int16_t inShow) {
        if (inShow)
            dialog_ShowItem(inDialog, inId);
        else
            dialog_HideItem(inDialog, inId);
    },
    dialog_IsChecked,
    dialog_SetCheck,
    dialog_RegisterListBox,
    [](void *inDialog, int32_t inId) { dialog_SetListItems(inDialog, inId, {}); },
    dialog_ListAddString,
    dialog_ListGetCount,
    dialog_ListGetString,
    dialog_ListGetSelection,
    dialog_ListSetSelection,
    dialog_SetScrollState,
    dialog_GetScrollState,
    dialog_SetItemParamValue,
    dialog_GetItemParamValue,
    frame_ChooseOpenFile,
    dialog_SuperposeFlag,
    dialog_SetDoubleClickCallback,
    dialog_SetDrawItemCallback,
    dialog_RepaintItem,
    dialog_ListInsertString,
    dialog_ListDeleteString,
    frame_ChooseFolder,
    dialog_RunModelessTable,
    [](void *inDialog, int32_t inResult) {
        // Ends an open dialog at the program's request. The mEnded test keeps onClose from being
        // called twice.
        if (T_DialogRecord *record = dialog_Record(inDialog); record != nullptr && !record->mEnded)
            dialog_End(record, inResult);
    },
    frame_FindAnalysisWindow,
    dialog_ListGetNextSelection,
    frame_ChooseSaveFile,
    [](const char *inPath) { editor_OpenFile(1, inPath); },
    dialog_SetExtraCallback,
    dialog_GetEditSelection,
};

// The variable exists for its initialiser, which hands the table over during static
// initialisation. It has to stand after the table, because objects in one source file are
// initialised in their order.
[[maybe_unused]] const bool sSetupFrameworkHandedOver = setup_UseFramework(&kSetupFramework);

} // namespace

namespace {

// Icons of the time-step message's suggestion lines.
constexpr int32_t kIconTry = 320;
// Marks a likely reason for the problem, where kIconTry marks something left to try and
// kIconSatisfied a condition already met.
constexpr int32_t kIconCause = 321;
constexpr int32_t kIconSatisfied = 403;

// A suggestion line's icon and text, shown and enabled or hidden and disabled.
void dialog_ShowSuggestion(void *inDialog, int32_t inIcon, int32_t inText, bool inShown) {
    if (inShown)
        dialog_ShowItem(inDialog, inIcon);
    else
        dialog_HideItem(inDialog, inIcon);
    dialog_EnableItem(inDialog, inText, inShown);
}

int16_t dialog_InitTimestep(void *inDialog) {
    const T_TransientSettings &transient = gCircuit.mTransient;
    dialog_SetItemIcon(inDialog, 1384,
                       gCircuit.mOperatingPoint.mConverged ? kIconSatisfied : kIconCause);
    // Would the step have reached the next edge of a source?
    double earliest = transient.mEndTime;
    int16_t flag = 0;
    double after = transient.mTime - transient.mHstart;
    vsource_GetNextBreakTime(after, &earliest, &flag);
    isource_GetNextBreakTime(after, &earliest, &flag);
    dialog_ShowSuggestion(inDialog, 1068, 109, true);
    // Compares the time one starting step ahead with that edge: at time 10 with a step of 1, an
    // edge at 12 gives the satisfied icon and one at 11 gives kIconTry.
    dialog_SetItemIcon(inDialog, 1068,
                       transient.mTime + transient.mHstart < earliest ? kIconSatisfied : kIconTry);
    // Lowering the minimum step is suggested while it is above 1e-15; otherwise the line is
    // hidden.
    bool lowerable = transient.mHmin > 1e-15;
    dialog_ShowSuggestion(inDialog, 1069, 107, lowerable);
    if (lowerable)
        dialog_SetItemIcon(inDialog, 1069, kIconTry);
    dialog_SetItemIcon(inDialog, 1070,
                       gCircuit.mOptions.mCapamin.mValue != 0.0 ? kIconSatisfied : kIconTry);
    // The line about the method appears for methods 2 and 3 and is hidden for the others.
    bool otherMethod = transient.mMethod == 2 || transient.mMethod == 3;
    dialog_ShowSuggestion(inDialog, 1072, 105, otherMethod);
    if (otherMethod)
        dialog_SetItemIcon(inDialog, 1072, kIconTry);
    // Not 0, as dialog_Initialise would otherwise end the dialog before it is seen.
    return 1;
}

} // namespace

void transient_ShowTimestepProblem() {
    // Without windows, or in a batch run, a modal dialog would have nobody to answer it, so the
    // problem goes out as an error message.
    if (gBatchMode || !platform_WindowingIsOpen()) {
        KORVA_Error("the internal time-step went smaller than the minimum value you allowed.\n");
        return;
    }
    dialog_RunModal(kTimestepDialog, dialog_InitTimestep, dialog_CloseOnOk, dialog_NoClose, 1);
}
