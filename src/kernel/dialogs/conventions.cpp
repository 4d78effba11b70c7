/*
 * Carries values between the set-up dialogs' controls and the settings behind them, reaching the
 * controls through the function table in gSetupUi. A dialog's initialisation starts with
 * setup_OpenPane, which drops the field texts remembered under the same dialog pointer; the show
 * functions then fill sShownFields again, and the read functions consult it before they parse
 * anything. Tolerances differ from the other settings in that they are stored while the dialog is
 * still open, so a snapshot taken at the opening serves both the undo on Cancel and the test for
 * changes. After Run or Apply the closing functions decide whether directive lines are to be
 * written, which happens between a begin and an end call.
 */
#include "kernel/dialogs/conventions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "kernel/core/circuit.h"
#include "kernel/core/number.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/pattern.h"
#include "kernel/netlist/tolerance.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/preferences.h"
#include "korva/settings.h"

// Constant initialised, so a shell that hands its framework over from a static initialiser in
// another file cannot have the pointer reset to null afterwards. Only setup_RunDialog tests it;
// the other functions here call straight through it and so belong inside a running dialog.
const T_SetupFramework *gSetupUi = nullptr;

// Keeps the pointer and makes no copy, so the table must stay alive for as long as dialogs can
// open.
bool setup_UseFramework(const T_SetupFramework *inFramework) {
    gSetupUi = inFramework;
    return true;
}

namespace {

constexpr int32_t kFieldTextSize = 1024;
constexpr int32_t kNumberTextSize = 64;

// The text each field of the open dialogs showed, with the value it stands for.
struct T_ShownField {
    std::string mText;
    double mValue;
};

// Keyed by dialog pointer and control id. A new dialog may get the address of one that has closed,
// which is why the entries are dropped at the opening and not trusted across dialogs.
std::map<std::pair<void *, int32_t>, T_ShownField> sShownFields;

void conventions_ForgetFields(void *inDialog) {
    // erase returns the entry after the removed one, so the loop never steps from an iterator that
    // is no longer valid.
    for (auto entry = sShownFields.begin(); entry != sShownFields.end();)
        entry = entry->first.first == inDialog ? sShownFields.erase(entry) : std::next(entry);
}

// The remembered field whose text is still the one shown, or null.
const T_ShownField *conventions_Unchanged(void *inDialog, int32_t inId, const std::string &inText) {
    // The comparison is exact, including letter case and any unit, so callers must pass the text
    // as the field gave it, before any upper-casing. The pointer returned leads into the map and
    // holds until that entry is erased.
    auto found = sShownFields.find({inDialog, inId});
    return found != sShownFields.end() && found->second.mText == inText ? &found->second : nullptr;
}

// The button's caption names what the next press will do, so it has to change together with the
// group's visibility.
void conventions_ApplyPane(void *inDialog, const T_SetupPane &inPane) {
    gSetupUi->mShow(inDialog, kSetupAdvancedGroup, inPane.mShown);
    gSetupUi->mSetText(inDialog, kSetupPaneToggle,
                       inPane.mShown ? "Hide parameters..." : "Advanced parameters...");
}

// Called back for each row by conventions_FillToleranceRows. An empty name marks a row without a
// tolerance: its label and field are blanked and the field is disabled, so nothing can be typed
// there.
void conventions_ShowToleranceRow(void *ioDialog, int32_t inRow, const char *inName,
                                  const char *inUnit, double inValue) {
    bool present = inName[0] != '\0';
    // The two extra characters are for the colon and the terminating zero.
    char label[kToleranceTextSize + 2];
    snprintf(label, sizeof label, "%s%s", inName, present ? ":" : "");
    gSetupUi->mSetText(ioDialog, kSetupToleranceLabels[inRow], label);
    gSetupUi->mSetText(ioDialog, kSetupToleranceUnits[inRow], inUnit);
    if (present)
        setup_ShowValue(ioDialog, kSetupToleranceFields[inRow], inValue);
    else
        gSetupUi->mSetText(ioDialog, kSetupToleranceFields[inRow], "");
    gSetupUi->mEnable(ioDialog, kSetupToleranceFields[inRow], present);
}

// The rows sit in a panel of their own inside the group. The first kControlEnd closes that panel,
// which puts the scroll bar beside it in the group and not among the rows.
constexpr T_DialogControl kToleranceControls[] = {
    {kControlGroup, -1, "Tolerances"},
    {kControlPanel, -1, nullptr},
    {kControlText, kSetupToleranceLabels[0], "Tolerance 1:"},
    {kControlEdit, kSetupToleranceFields[0], "", kLayoutSameRow, 90},
    {kControlText, kSetupToleranceUnits[0], "Unit 1", kLayoutSameRow},
    {kControlText, kSetupToleranceLabels[1], "Tolerance 2:"},
    {kControlEdit, kSetupToleranceFields[1], "", kLayoutSameRow, 90},
    {kControlText, kSetupToleranceUnits[1], "Unit 2", kLayoutSameRow},
    {kControlText, kSetupToleranceLabels[2], "Tolerance 3:"},
    {kControlEdit, kSetupToleranceFields[2], "", kLayoutSameRow, 90},
    {kControlText, kSetupToleranceUnits[2], "Unit 3", kLayoutSameRow},
    {kControlText, kSetupToleranceLabels[3], "Tolerance 4:"},
    {kControlEdit, kSetupToleranceFields[3], "", kLayoutSameRow, 90},
    {kControlText, kSetupToleranceUnits[3], "Unit 4", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlScrollBar, kSetupToleranceBar, ""},
    {kControlEnd, -1, nullptr},
};

// The kControlEnd here has no opening entry in this table: it closes a group that an earlier piece
// must have left open, so this piece cannot stand alone.
constexpr T_DialogControl kPaneEnd[] = {
    {kControlCheck, kSetupShowPane, "Show this pane initially"},
    {kControlCheck, kSetupUpdatePattern, "Update the pattern file", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlButton, kSetupPaneToggle, "Advanced parameters..."},
    {kControlButton, kSetupCancel, "Cancel"},
    {kControlButton, kSetupApply, "Apply"},
    {kControlButton, kSetupRun, "Run"},
};

// Only the step label has an id among the labels, because setup_ShowStepLabel rewrites its text.
constexpr T_DialogControl kRangeControls[] = {
    {kControlText, -1, "Start:"},
    {kControlEdit, kDcStart, "", kLayoutSameRow, 90},
    {kControlText, -1, "Stop:", kLayoutSameRow},
    {kControlEdit, kDcStop, "", kLayoutSameRow, 90},
    {kControlText, kDcStepLabel, "Step:"},
    {kControlEdit, kDcStep, "", kLayoutSameRow, 90},
    {kControlRadio, kDcLinear, "Linear", kLayoutSameRow},
    {kControlRadio, kDcLogarithmic, "Logarithmic", kLayoutSameRow},
};

// Shows as many groups as there are rows, starting at inFirst: with inFirst 2, the four rows show
// groups 2 to 5.
void conventions_FillToleranceRows(void *inDialog, int32_t inFirst) {
    tolerance_ForEach(inDialog, conventions_ShowToleranceRow, inFirst,
                      inFirst + kSetupToleranceRows);
}

} // namespace

// These spans are constant initialised over static arrays, so a static initialiser in another file
// can already join them into a dialog's table.
const std::span<const T_DialogControl> kSetupToleranceControls = kToleranceControls;
const std::span<const T_DialogControl> kSetupPaneEnd = kPaneEnd;
const std::span<const T_DialogControl> kSetupRangeControls = kRangeControls;

// Takes its answer from the radio button itself, so it must run after the button has been set and
// again whenever the choice changes.
void setup_ShowStepLabel(void *inDialog) {
    gSetupUi->mSetText(inDialog, kDcStepLabel,
                       setup_IsChecked(inDialog, kDcLogarithmic) ? "Points:" : "Step:");
}

T_DialogResource setup_Resource(int32_t inNumber, const char *inCaption,
                                const std::vector<T_DialogControl> &inControls) {
    // The resource points into the vector's storage. The vector must outlive every use of the
    // resource and must not grow meanwhile, since growing may move the controls.
    return {inNumber, inCaption, inControls.data(), static_cast<int32_t>(inControls.size())};
}

std::vector<T_DialogControl>
setup_JoinControls(std::initializer_list<std::span<const T_DialogControl>> inPieces) {
    std::vector<T_DialogControl> controls;
    // The order of the pieces matters: groups open and close by position, so a piece that ends a
    // group must come after the one that starts it.
    for (std::span<const T_DialogControl> piece : inPieces)
        controls.insert(controls.end(), piece.begin(), piece.end());
    return controls;
}

int32_t setup_RunDialog(const T_DialogResource &inResource, int16_t (*inInit)(void *),
                        int16_t (*inCommand)(void *, int32_t *, int32_t),
                        void (*inClose)(void *, int32_t)) {
    // 0 is none of the ids of Run, Cancel and Apply, so a caller can tell that no dialog ran.
    if (gSetupUi == nullptr)
        return 0;
    return gSetupUi->mRunModal(inResource, inInit, inCommand, inClose, 1);
}

// Call this before any field is shown. Clearing the memory later would lose the values just shown,
// and unchanged fields would then be parsed from their text, with only the digits it displays.
void setup_OpenPane(void *inDialog, T_SetupPane &ioPane) {
    conventions_ForgetFields(inDialog);
    if (ioPane.mSubKey != nullptr) {
        int32_t shown = 0;
        KORVA_GetUserRegistryLong(ioPane.mSubKey, "AdvancedParameters", 0, &shown);
        ioPane.mShown = shown != 0;
        setup_SetCheck(inDialog, kSetupShowPane, ioPane.mShown);
        conventions_ApplyPane(inDialog, ioPane);
    }
    // The preference is asked for only while the state is still -1. From then on it is 0 or 1, and
    // later openings show the last state read from the check box.
    if (ioPane.mUpdatePattern < 0)
        ioPane.mUpdatePattern = KORVA_GetViewerUpdatePattern(0) != 0;
    setup_SetCheck(inDialog, kSetupUpdatePattern, ioPane.mUpdatePattern);
}

void setup_TogglePane(void *inDialog, T_SetupPane &ioPane) {
    ioPane.mShown = !ioPane.mShown;
    conventions_ApplyPane(inDialog, ioPane);
}

// Neither setup_PaneCommand nor setup_ClosePane reads this check box, so a dialog has to call this
// before it closes; otherwise the earlier state decides about the pattern file.
void setup_ReadUpdatePattern(void *inDialog, T_SetupPane &ioPane) {
    ioPane.mUpdatePattern = setup_IsChecked(inDialog, kSetupUpdatePattern);
}

int16_t setup_PaneCommand(void *inDialog, int32_t inId, int32_t inCode, T_SetupPane &ioPane,
                          bool (*inRead)(void *)) {
    switch (inId) {
    case kSetupRun:
    case kSetupApply:
        // 0 ends the dialog and 1 keeps it open. inRead runs only on a click, so other
        // notifications of these buttons store nothing, and a failed read leaves the dialog open
        // for correction.
        return inCode == kNotifyClick && inRead(inDialog) ? 0 : 1;
    case kSetupCancel:
        return 0;
    case kSetupPaneToggle:
        setup_TogglePane(inDialog, ioPane);
        return 1;
    default:
        return -1;
    }
}

// What is saved is the check box, not mShown: opening the pane with the toggle alone does not make
// it appear at the next opening. The box is read from the dialog, so the controls must still
// exist.
bool setup_ClosePane(void *inDialog, const T_SetupPane &inPane) {
    if (inPane.mSubKey != nullptr)
        KORVA_SetUserRegistryLong(inPane.mSubKey, "AdvancedParameters",
                                  setup_IsChecked(inDialog, kSetupShowPane));
    return inPane.mUpdatePattern != 0;
}

bool setup_CloseWrites(void *inDialog, int32_t inId, const T_SetupPane &inPane, void (*inRestore)(),
                       bool (*inChanged)()) {
    if (inId == kSetupCancel)
        inRestore();
    // setup_ClosePane stands before inChanged on purpose: the check box reaches the registry even
    // when no setting changed. After Cancel the first test fails, so nothing is saved and the
    // answer is false.
    return (inId == kSetupRun || inId == kSetupApply) && setup_ClosePane(inDialog, inPane) &&
           inChanged();
}

void setup_ShowNumberText(void *inDialog, int32_t inId, const char *inText, double inValue) {
    gSetupUi->mSetText(inDialog, inId, inText);
    sShownFields[{inDialog, inId}] = {inText, inValue};
}

void setup_ShowValue(void *inDialog, int32_t inId, double inValue, const char *inUnit) {
    char number[kNumberTextSize];
    // The unit becomes part of the remembered text, so an untouched field with a unit gives its
    // value back without the unit being parsed.
    setup_ShowNumberText(inDialog, inId,
                         (std::string(KORVA_ConvertE3toK(inValue, number, -1)) + inUnit).c_str(),
                         inValue);
}

void setup_ShowInteger(void *inDialog, int32_t inId, int32_t inValue) {
    setup_ShowNumberText(inDialog, inId, std::to_string(inValue).c_str(), inValue);
}

bool setup_ReadValue(void *inDialog, int32_t inId, double *outValue) {
    char text[kFieldTextSize] = "";
    gSetupUi->mGetText(inDialog, inId, text, sizeof text);
    // The comparison comes before the upper-casing below, which would make a shown text with
    // lower-case letters look edited.
    if (const T_ShownField *shown = conventions_Unchanged(inDialog, inId, text)) {
        *outValue = shown->mValue;
        return true;
    }
    KORVA_str_to_upper(text);
    char reason[kFieldTextSize] = "";
    if (KORVA_ExtractValue(nullptr, text, outValue, reason, sizeof reason))
        return true;
    setup_SelectField(inDialog, inId);
    KORVA_SetMessageInPromptBar("Value '%s' is not numerical (%s)", text, reason);
    return false;
}

bool setup_IsUnchanged(void *inDialog, int32_t inId) {
    return conventions_Unchanged(inDialog, inId, setup_Text(inDialog, inId)) != nullptr;
}

bool setup_ReadInteger(void *inDialog, int32_t inId, int32_t *outValue) {
    double value = 0.0;
    // On failure *outValue is left as it was. The limits are tested before the cast because
    // converting an out-of-range double to an integer is undefined: 3e9 gives 2147483647, while
    // 2.9 gives 2 and -2.9 gives -2.
    if (!setup_ReadValue(inDialog, inId, &value))
        return false;
    *outValue = value >= INT32_MAX   ? INT32_MAX
                : value <= INT32_MIN ? INT32_MIN
                                     : static_cast<int32_t>(value);
    return true;
}

void setup_ShowParam(void *inDialog, int32_t inId, const T_ParamValue &inValue,
                     const char *inFormat) {
    // The framework does the formatting, so the text to remember has to be read back from the
    // field after it was set.
    if (gSetupUi->mSetParamValue(inDialog, inId, inValue, inFormat))
        sShownFields[{inDialog, inId}] = {setup_Text(inDialog, inId), inValue.mValue};
}

// For an unchanged field *ioValue is not written at all, so the caller must pass in the value that
// was shown. The memory holds just a number, which could not bring back a .PARAM name or a
// formula.
bool setup_ReadParam(void *inDialog, int32_t inId, T_ParamValue *ioValue) {
    if (conventions_Unchanged(inDialog, inId, setup_Text(inDialog, inId)) != nullptr)
        return true;
    return gSetupUi->mGetParamValue(inDialog, inId, ioValue) != 0;
}

void setup_SelectField(void *inDialog, int32_t inId) {
    gSetupUi->mSelectText(inDialog, inId, 0, -1);
}

std::string setup_Text(void *inDialog, int32_t inId) {
    // Starts out empty, so the result is an empty string if the framework writes nothing.
    char text[kFieldTextSize] = "";
    gSetupUi->mGetText(inDialog, inId, text, sizeof text);
    return text;
}

void setup_Enable(void *inDialog, int32_t inId, bool inEnable) {
    gSetupUi->mEnable(inDialog, inId, inEnable);
}

bool setup_IsChecked(void *inDialog, int32_t inId) {
    return gSetupUi->mIsChecked(inDialog, inId) != 0;
}

void setup_SetCheck(void *inDialog, int32_t inId, bool inCheck) {
    gSetupUi->mSetCheck(inDialog, inId, inCheck);
}

// Clearing first means that a second fill replaces the entries and does not append to them.
void setup_FillList(void *inDialog, int32_t inId, const std::vector<std::string> &inEntries) {
    gSetupUi->mRegisterList(inDialog, inId);
    gSetupUi->mClearList(inDialog, inId);
    for (const std::string &entry : inEntries)
        gSetupUi->mListAdd(inDialog, inId, entry.c_str());
}

std::vector<std::string> setup_ListEntries(void *inDialog, int32_t inId) {
    std::vector<std::string> entries;
    char entry[KORVA_PATH_SIZE];
    // An entry the framework cannot return is skipped, so from there on positions in the result no
    // longer match the list's own indexes.
    for (int32_t i = 0; i < gSetupUi->mListCount(inDialog, inId); i++)
        if (gSetupUi->mListGetString(inDialog, inId, i, entry, sizeof entry))
            entries.push_back(entry);
    return entries;
}

// Takes the first entry that matches exactly, letter case included. When there is none, index -1
// removes the selection, so an earlier choice does not stay selected.
void setup_SelectEntry(void *inDialog, int32_t inId, const char *inText) {
    char entry[kFieldTextSize];
    int32_t count = gSetupUi->mListCount(inDialog, inId);
    for (int32_t i = 0; i < count; i++)
        if (gSetupUi->mListGetString(inDialog, inId, i, entry, sizeof entry) &&
            strcmp(entry, inText) == 0) {
            gSetupUi->mListSetSelection(inDialog, inId, i, 1);
            return;
        }
    gSetupUi->mListSetSelection(inDialog, inId, -1, 0);
}

std::string setup_Number(double inValue) {
    char number[kNumberTextSize];
    return number_FormatExact(inValue, number);
}

std::string setup_NumberG(double inValue, int inPrecision) {
    char number[kNumberTextSize];
    number_FormatExactG(number, sizeof number, inPrecision, inValue);
    return number;
}

void setup_OpenToleranceRows(void *inDialog, T_ToleranceRows &outRows) {
    outRows.mFirst = 0;
    outRows.mSnapshot.clear();
    // The snapshot takes in every group, not just the four visible ones, because scrolling lets
    // the user edit the others too. It is complete before any row is shown.
    for (int32_t i = 0; i < tolerance_GetCount(); i++)
        outRows.mSnapshot.push_back(tolerance_GetValue(i));
    // The furthest first group that still fills all rows: 6 groups give 2, so the last position
    // shows groups 2 to 5; 3 groups give 0, and the bar is disabled.
    int32_t range = std::max(tolerance_GetCount() - kSetupToleranceRows, 0);
    gSetupUi->mSetScroll(inDialog, kSetupToleranceBar, T_ScrollState{0, range, 1, 0});
    setup_Enable(inDialog, kSetupToleranceBar, range > 0);
    conventions_FillToleranceRows(inDialog, 0);
}

bool setup_ToleranceCommand(void *inDialog, int32_t inId, int32_t inCode, T_ToleranceRows &ioRows) {
    if (inId == kSetupToleranceBar) {
        int32_t position = gSetupUi->mGetScroll(inDialog, kSetupToleranceBar).mPosition;
        if (position != ioRows.mFirst) {
            // Set before the refill, so that a field command handled during it already counts from
            // the new first group.
            ioRows.mFirst = position;
            conventions_FillToleranceRows(inDialog, position);
        }
        return true;
    }
    for (int32_t row = 0; row < kSetupToleranceRows; row++) {
        if (inId != kSetupToleranceFields[row])
            continue;
        // A field's id gives only its row; the scroll position turns it into a group. With mFirst
        // 2, the second field (row 1) edits group 3.
        int32_t group = ioRows.mFirst + row;
        std::string text = setup_Text(inDialog, inId);
        if (group >= tolerance_GetCount() || conventions_Unchanged(inDialog, inId, text))
            return true;
        // While the user types, a value is stored as soon as it reads; leaving a field that
        // does not read says why.
        double value = 0.0;
        KORVA_str_to_upper(text.data());
        if (inCode == kNotifyChange &&
            KORVA_ExtractValue(nullptr, text.c_str(), &value, nullptr, 0))
            tolerance_SetValue(group, value);
        else if (inCode == kNotifyBlur && setup_ReadValue(inDialog, inId, &value))
            tolerance_SetValue(group, value);
        return true;
    }
    return false;
}

// Works by index, so it relies on the tolerance groups having the same order and number as at the
// opening.
void setup_RestoreTolerances(const T_ToleranceRows &inRows) {
    for (size_t i = 0; i < inRows.mSnapshot.size(); i++)
        tolerance_SetValue(static_cast<int32_t>(i), inRows.mSnapshot[i]);
}

// Compares against the values stored now, so a tolerance that was changed and then stored again at
// its old value does not count as a change.
bool setup_TolerancesChanged(const T_ToleranceRows &inRows) {
    for (size_t i = 0; i < inRows.mSnapshot.size(); i++)
        if (setup_Differs(inRows.mSnapshot[i], tolerance_GetValue(static_cast<int32_t>(i))))
            return true;
    return false;
}

// The three pattern functions share one call, whose last three arguments select the step: begin,
// write a line, end. Directives are written between the begin and end calls.
void setup_BeginPatternUpdate() {
    pattern_UpdateDirectiveLine(nullptr, nullptr, 1, 0, 0);
}

void setup_WriteDirective(const char *inPrefix, const std::string &inLine) {
    pattern_UpdateDirectiveLine(inPrefix, inLine.c_str(), 0, 1, 0);
}

void setup_EndPatternUpdate() {
    pattern_UpdateDirectiveLine(nullptr, nullptr, 0, 0, 1);
}

bool setup_HasAnalogNodes() {
    return gCircuit.mNodeCount > 0;
}

bool setup_HasLogicPart() {
    return logic_HasLogicPart();
}
