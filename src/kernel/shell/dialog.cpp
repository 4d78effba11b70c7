// The dialog procedure all resource dialogs share. The window layer reports commands and keys
// through dialog_Command and dialog_Key; only the top record's dialog is served, so a dialog
// below the top ignores commands until the one above it has gone.
#include "kernel/shell/dialog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/netlist/sources.h"
#include "kernel/shell/runmode.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "platform/windowing.h"

namespace {

// Icons of the time-step message's suggestion lines.
constexpr int32_t kIconTry = 320;
constexpr int32_t kIconCause = 321;
constexpr int32_t kIconSatisfied = 403;

constexpr T_DialogControl kTimestepControls[] = {
    {kControlText, -1, "The internal time-step went smaller than the minimum value you allowed."},
    {kControlIcon, 1384, "320"},
    {kControlText, -1, "Make sure that the operating point analysis has converged."},
    {kControlIcon, 1068, "320"},
    {kControlText, 109, "Try to avoid sharp edges in the stimuli (PULSE or PWL sources)."},
    {kControlIcon, 1069, "320"},
    {kControlText, 107,
     "Try to lower the minimum timestep value (the recommended minimum is 1fs)."},
    {kControlIcon, 1070, "320"},
    {kControlText, -1,
     "Try to add a minimum capacitance for all nodes (in the directives dialog)."},
    {kControlIcon, 1072, "320"},
    {kControlText, 105, "Try a different integration method (in the transient parameters dialog)."},
    {kControlButton, 1, "OK"},
};

constexpr T_DialogControl kCustomizeControls[] = {
    {kControlText, -1, "Toolbar buttons:"},      {kControlList, kCustomizeShown, ""},
    {kControlText, -1, "Available buttons:"},    {kControlList, kCustomizeAvailable, ""},
    {kControlButton, kCustomizeAdd, "&Add"},     {kControlButton, kCustomizeRemove, "&Remove"},
    {kControlButton, kCustomizeReset, "R&eset"}, {kControlButton, 2, "Close"},
};

// The application's icon beside the error's message.
constexpr T_DialogControl kErrorControls[] = {
    {kControlIcon, -1, "32512"},
    {kControlText, kErrorMessage, ""},
    {kControlText, kErrorDetailLabel, "in line:"},
    {kControlText, kErrorDetail, ""},
    {kControlButton, 1, "OK"},
};

// STANDIN: the set-up, viewer, preference and credits dialogs join this table with the issues
// that build them.
constexpr T_DialogResource kDialogResources[] = {
    {209, "", kTimestepControls, std::size(kTimestepControls)},
    {kCustomizeDialog, "Customize Toolbar", kCustomizeControls, std::size(kCustomizeControls)},
    {kErrorDialog, "KORVA Error", kErrorControls, std::size(kErrorControls)},
};

struct T_DialogRecord {
    void *mDialog;
    int32_t mLastControl;
    T_DialogInit mOnInit;
    T_DialogCommand mOnCommand;
    T_DialogClose mOnClose;
    T_DialogDoubleClick mOnDoubleClick;
    T_DialogKey mOnKey;
    T_DialogRecord *mPrevious;
    // A scripted dialog has no window: its controls' texts and checks live here.
    bool mScripted;
    bool mEnded;
    int32_t mResult;
    std::map<int32_t, std::string> mTexts;
    std::map<std::pair<int32_t, int32_t>, int32_t> mStates; // by id and kState*
};

T_DialogRecord *sTop = nullptr;
// The parameters of the dialog being opened, taken over by its record at initialisation.
T_DialogInit sOpeningInit = nullptr;
T_DialogCommand sOpeningCommand = nullptr;
T_DialogClose sOpeningClose = nullptr;
bool sSuppress = false;
bool sEnding = false;
T_DialogScript sScript = nullptr;

const T_DialogResource *dialog_FindResource(int32_t inResource) {
    for (const T_DialogResource &resource : kDialogResources)
        if (resource.mNumber == inResource)
            return &resource;
    return nullptr;
}

T_DialogRecord *dialog_Scripted(void *inDialog) {
    for (T_DialogRecord *record = sTop; record != nullptr; record = record->mPrevious)
        if (record->mDialog == inDialog)
            return record->mScripted ? record : nullptr;
    return nullptr;
}

void dialog_End(T_DialogRecord *ioRecord, int32_t inId) {
    if (ioRecord->mOnClose != nullptr)
        ioRecord->mOnClose(ioRecord->mDialog, inId);
    sEnding = true;
    ioRecord->mEnded = true;
    ioRecord->mResult = inId;
    if (!ioRecord->mScripted)
        platform_EndDialog(ioRecord->mDialog, inId);
}

T_DialogRecord *dialog_Push(void *inDialog, bool inScripted) {
    auto *record = new T_DialogRecord{};
    record->mDialog = inDialog != nullptr ? inDialog : record;
    record->mLastControl = -1;
    record->mOnInit = sOpeningInit;
    record->mOnCommand = sOpeningCommand;
    record->mOnClose = sOpeningClose;
    record->mScripted = inScripted;
    record->mPrevious = sTop;
    sTop = record;
    return record;
}

void dialog_Pop(void *inDialog) {
    if (sTop == nullptr || sTop->mDialog != inDialog)
        return;
    T_DialogRecord *record = sTop;
    sTop = record->mPrevious;
    delete record;
}

// Initialisation: 0 when onInit refused (the dialog then ends with 0, onClose not called).
int dialog_Initialise(T_DialogRecord *ioRecord) {
    if (ioRecord->mOnInit == nullptr || ioRecord->mOnInit(ioRecord->mDialog) != 0)
        return 1;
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
    return dialog_Key(inDialog, inCharacter) != 0;
}

constexpr T_DialogEvents kDialogEvents = {dialog_WindowInit, dialog_WindowCommand, dialog_WindowKey,
                                          dialog_Pop};

void dialog_SetOpening(T_DialogInit inInit, T_DialogCommand inCommand, T_DialogClose inClose) {
    sOpeningInit = inInit;
    sOpeningCommand = inCommand;
    sOpeningClose = inClose;
    sEnding = false;
}

int32_t dialog_RunScripted(int32_t inResource) {
    T_DialogRecord *record = dialog_Push(nullptr, true);
    void *dialog = record->mDialog;
    if (dialog_Initialise(record))
        sScript(inResource, dialog);
    if (!record->mEnded)
        dialog_End(record, 2);
    int32_t result = record->mResult;
    dialog_Pop(dialog);
    return result;
}

} // namespace

int32_t dialog_RunModal(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                        T_DialogClose inClose, int16_t inCentre) {
    const T_DialogResource *resource = dialog_FindResource(inResource);
    if (resource == nullptr)
        return -1;
    dialog_SetOpening(inInit, inCommand, inClose);
    int32_t result = sScript != nullptr
                         ? dialog_RunScripted(inResource)
                         : platform_RunModalDialog(*resource, kDialogEvents, inCentre);
    sEnding = false;
    return result;
}

void *dialog_RunModeless(int32_t inResource, T_DialogInit inInit, T_DialogCommand inCommand,
                         T_DialogClose inClose) {
    const T_DialogResource *resource = dialog_FindResource(inResource);
    if (resource == nullptr)
        return nullptr;
    dialog_SetOpening(inInit, inCommand, inClose);
    return platform_CreateModelessDialog(*resource, kDialogEvents);
}

int16_t dialog_CloseOnOkOrCancel(void *, int32_t *ioId, int32_t) {
    return *ioId != 1 && *ioId != 2;
}

int16_t dialog_CloseOnOk(void *, int32_t *ioId, int32_t) {
    return *ioId != 1;
}

void dialog_NoClose(void *, int32_t) {}

void dialog_SetDoubleClickCallback(void *inDialog, T_DialogDoubleClick inCallback) {
    if (sTop != nullptr && sTop->mDialog == inDialog)
        sTop->mOnDoubleClick = inCallback;
}

void dialog_SetExtraCallback(void *inDialog, T_DialogKey inCallback) {
    if (sTop != nullptr && sTop->mDialog == inDialog)
        sTop->mOnKey = inCallback;
}

void dialog_Command(void *inDialog, int32_t inId, int32_t inCode) {
    if (sSuppress || sEnding || sTop == nullptr || sTop->mDialog != inDialog)
        return;
    T_DialogRecord *record = sTop;
    int32_t id = inId;
    if (inCode == kNotifyDoubleClick) {
        if (record->mOnDoubleClick != nullptr)
            record->mOnDoubleClick(inDialog, &id);
        inCode = kNotifyClick;
    }
    if (record->mOnCommand == nullptr) {
        dialog_End(record, id);
        return;
    }
    // Tabbing into the same edit box twice in a row tells the dialog once.
    if (inCode == kNotifyFocus && id == record->mLastControl)
        return;
    record->mLastControl = id;
    if (inCode != kNotifyClick && inCode != kNotifySelect && inCode != kNotifyFocus &&
        inCode != kNotifyBlur && inCode != kNotifyChange)
        return;
    if ((record->mOnCommand(inDialog, &id, inCode) & 0xFFFF) == 0)
        dialog_End(record, id);
}

int16_t dialog_Key(void *inDialog, int32_t inCharacter) {
    if (sSuppress || sEnding || sTop == nullptr || sTop->mDialog != inDialog ||
        sTop->mOnKey == nullptr)
        return 0;
    return sTop->mOnKey(inDialog, inCharacter);
}

void dialog_SetItemText(void *inDialog, int32_t inId, const char *inText) {
    if (T_DialogRecord *record = dialog_Scripted(inDialog)) {
        record->mTexts[inId] = inText;
        return;
    }
    sSuppress = true;
    platform_SetControlText(inDialog, inId, inText);
    sSuppress = false;
}

void dialog_SetItemTextf(void *inDialog, int32_t inId, const char *inFormat, ...) {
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
    dialog_SetItemTextf(inDialog, inId, "%s%s", KORVA_ConvertE3toK(inValue, number, -1),
                        inUnit != nullptr ? inUnit : "");
}

int32_t dialog_GetItemText(void *inDialog, int32_t inId, char *outText, int32_t inSize) {
    if (inSize <= 0)
        return 0;
    if (T_DialogRecord *record = dialog_Scripted(inDialog)) {
        snprintf(outText, static_cast<size_t>(inSize), "%s", record->mTexts[inId].c_str());
        return static_cast<int32_t>(strlen(outText));
    }
    outText[0] = '\0';
    platform_GetControlText(inDialog, inId, outText, inSize);
    return static_cast<int32_t>(strlen(outText));
}

namespace {

void dialog_SetState(void *inDialog, int32_t inId, int32_t inState, int32_t inValue) {
    if (T_DialogRecord *record = dialog_Scripted(inDialog)) {
        record->mStates[{inId, inState}] = inValue;
        return;
    }
    sSuppress = true;
    platform_SetControlState(inDialog, inId, inState, inValue);
    sSuppress = false;
}

} // namespace

void dialog_SetItemIcon(void *inDialog, int32_t inId, int32_t inIcon) {
    dialog_SetState(inDialog, inId, kStateIcon, inIcon);
}

void dialog_HideItem(void *inDialog, int32_t inId) {
    dialog_SetState(inDialog, inId, kStateShown, 0);
}

void dialog_ShowItem(void *inDialog, int32_t inId) {
    dialog_SetState(inDialog, inId, kStateShown, 1);
}

void dialog_EnableItem(void *inDialog, int32_t inId, int16_t inEnable) {
    dialog_SetState(inDialog, inId, kStateEnabled, inEnable != 0);
}

void dialog_SetCheck(void *inDialog, int32_t inId, int16_t inCheck) {
    dialog_SetState(inDialog, inId, kStateChecked, inCheck != 0);
}

void dialog_FocusItem(void *inDialog, int32_t inId) {
    dialog_SetState(inDialog, inId, kStateFocus, 1);
}

int16_t dialog_IsChecked(void *inDialog, int32_t inId) {
    if (T_DialogRecord *record = dialog_Scripted(inDialog))
        return record->mStates[{inId, kStateChecked}] != 0;
    return platform_GetControlState(inDialog, inId, kStateChecked) != 0;
}

void dialog_SetListItems(void *inDialog, int32_t inId, const std::vector<std::string> &inItems) {
    if (T_DialogRecord *record = dialog_Scripted(inDialog)) {
        record->mStates[{inId, kStateSelection}] = -1;
        return;
    }
    std::vector<const char *> items;
    for (const std::string &item : inItems)
        items.push_back(item.c_str());
    sSuppress = true;
    platform_SetListItems(inDialog, inId, items.data(), static_cast<int32_t>(items.size()));
    sSuppress = false;
}

int32_t dialog_ListGetSelection(void *inDialog, int32_t inId) {
    if (T_DialogRecord *record = dialog_Scripted(inDialog)) {
        auto found = record->mStates.find({inId, kStateSelection});
        return found != record->mStates.end() ? found->second : -1;
    }
    return platform_GetControlState(inDialog, inId, kStateSelection);
}

void dialog_ListSetSelection(void *inDialog, int32_t inId, int32_t inIndex) {
    dialog_SetState(inDialog, inId, kStateSelection, inIndex);
}

void dialog_SetScript(T_DialogScript inScript) {
    sScript = inScript;
}

namespace {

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
    dialog_SetItemIcon(inDialog, 1068,
                       transient.mTime + transient.mHstart < earliest ? kIconSatisfied : kIconTry);
    bool lowerable = transient.mHmin > 1e-15;
    dialog_ShowSuggestion(inDialog, 1069, 107, lowerable);
    if (lowerable)
        dialog_SetItemIcon(inDialog, 1069, kIconTry);
    dialog_SetItemIcon(inDialog, 1070,
                       gCircuit.mOptions.mCapamin.mValue != 0.0 ? kIconSatisfied : kIconTry);
    bool otherMethod = transient.mMethod == 2 || transient.mMethod == 3;
    dialog_ShowSuggestion(inDialog, 1072, 105, otherMethod);
    if (otherMethod)
        dialog_SetItemIcon(inDialog, 1072, kIconTry);
    return 1;
}

} // namespace

void transient_ShowTimestepProblem() {
    if (gBatchMode || !platform_WindowingIsOpen()) {
        KORVA_Error("the internal time-step went smaller than the minimum value you allowed.\n");
        return;
    }
    dialog_RunModal(209, dialog_InitTimestep, dialog_CloseOnOk, dialog_NoClose, 1);
}
