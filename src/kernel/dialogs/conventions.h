// What the set-up dialogs share: the collapsible pane and its registry value, the "Update the
// pattern file" state, numbers read from fields and written into directive lines, the
// tolerance rows, the snapshot's change test and the pattern update sequence.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "kernel/dialogs/controls.h"
#include "korva/plugin.h"

// Controls every set-up dialog numbers alike.
constexpr int32_t kSetupRun = 1; // OK in the dialogs without Run
constexpr int32_t kSetupCancel = 2;
constexpr int32_t kSetupApply = 3;
constexpr int32_t kSetupPaneToggle = 11;
constexpr int32_t kSetupShowPane = 31;
constexpr int32_t kSetupSuperpose = 1347;
constexpr int32_t kSetupOpFirst = 1498;
constexpr int32_t kSetupUpdatePattern = 1195;
constexpr int32_t kSetupBasicGroup = 1362;
constexpr int32_t kSetupAdvancedGroup = 1363;
constexpr int32_t kSetupToleranceBar = 1410;
constexpr int32_t kSetupToleranceRows = 4;
constexpr int32_t kSetupToleranceLabels[kSetupToleranceRows] = {1411, 1412, 1413, 1414};
constexpr int32_t kSetupToleranceFields[kSetupToleranceRows] = {1415, 1416, 1417, 1418};
constexpr int32_t kSetupToleranceUnits[kSetupToleranceRows] = {1429, 1430, 1431, 1432};

// What a dialog keeps between its openings, for the life of the process.
struct T_SetupPane {
    const char *mSubKey;    // of its "AdvancedParameters" value; null without a pane
    int16_t mShown;         // the advanced pane is shown
    int16_t mUpdatePattern; // the last state of "Update the pattern file", -1 before any
};

// A dialog's table of controls put together from pieces, for the dialogs that share some.
std::vector<T_DialogControl>
setup_JoinControls(std::initializer_list<std::span<const T_DialogControl>> inPieces);
// Four tolerance rows (label, field, unit) in a group over their scroll bar.
extern const std::span<const T_DialogControl> kSetupToleranceControls;
// The end of every collapsible dialog: check boxes 31 and 1195 closing the advanced pane, then
// the buttons 11, Cancel, Apply and Run.
extern const std::span<const T_DialogControl> kSetupPaneEnd;
// The range of a DC transfer or a parameter sweep, which both dialogs number alike: start,
// stop, the step or the points per decade with its label, linear or logarithmic.
extern const std::span<const T_DialogControl> kSetupRangeControls;
// The label of the range's third field: "Points:" per decade, "Step:" otherwise.
void setup_ShowStepLabel(void *inDialog);
// A dialog's table, made once from its pieces and kept for the process.
T_DialogResource setup_Resource(int32_t inNumber, const char *inCaption,
                                const std::vector<T_DialogControl> &inControls);

// Runs the dialog centred over the main window; 0 when the shell has no framework to run it.
// Cancel, Escape and the close box end a dialog with Cancel (2): its close callback then puts
// the settings stored meanwhile back as they were.
int32_t setup_RunDialog(const T_DialogResource &inResource, int16_t (*inInit)(void *),
                        int16_t (*inCommand)(void *, int32_t *, int32_t),
                        void (*inClose)(void *, int32_t));

// At the opening: the pane shown or hidden as the registry says, check box 31 alike, "Update
// the pattern file" from the state (the user's UpdatePattern preference at the first opening),
// and no field remembered from an earlier dialog.
void setup_OpenPane(void *inDialog, T_SetupPane &ioPane);
// The toggle button (11): the pane flag alone changes; the registry waits for Run or Apply.
void setup_TogglePane(void *inDialog, T_SetupPane &ioPane);
// The update-pattern state from its check box, as Run and Apply read it.
void setup_ReadUpdatePattern(void *inDialog, T_SetupPane &ioPane);
// The controls a collapsible dialog answers alike: Run and Apply end it when its read (the
// values read, stored and checked) holds, Cancel ends it, the toggle shows or hides the pane.
// The command's answer, or -1 for another control.
int16_t setup_PaneCommand(void *inDialog, int32_t inId, int32_t inCode, T_SetupPane &ioPane,
                          bool (*inRead)(void *));
// After Run and Apply (OK): check box 31 into the registry. True when the pattern file is to be
// rewritten (the update-pattern state is set).
bool setup_ClosePane(void *inDialog, const T_SetupPane &inPane);
// The start of a close callback: Cancel puts the settings back; Run and Apply store check box
// 31 into the registry. True when the pattern file is to be written: after Run or Apply, with
// the update-pattern state set and a setting changed.
bool setup_CloseWrites(void *inDialog, int32_t inId, const T_SetupPane &inPane, void (*inRestore)(),
                       bool (*inChanged)());

// A field that shows a value. The text shown is remembered with the value: a field whose text
// the user leaves as it is reads back as that value, whatever digits its text shows.
void setup_ShowValue(void *inDialog, int32_t inId, double inValue, const char *inUnit = "");
void setup_ShowNumberText(void *inDialog, int32_t inId, const char *inText, double inValue);
void setup_ShowInteger(void *inDialog, int32_t inId, int32_t inValue);
// A number with a scale suffix, a .PARAM name or a formula in ticks; false after selecting the
// field and showing "Value '%s' is not numerical (%s)" in the prompt bar.
bool setup_ReadValue(void *inDialog, int32_t inId, double *outValue);
// The field still shows the text it was given.
bool setup_IsUnchanged(void *inDialog, int32_t inId);
// The same, truncated toward zero.
bool setup_ReadInteger(void *inDialog, int32_t inId, int32_t *outValue);
// A parameter value: a number, a .PARAM name or a formula. An unchanged field keeps the value
// it showed; false after the framework said why.
void setup_ShowParam(void *inDialog, int32_t inId, const T_ParamValue &inValue,
                     const char *inFormat);
bool setup_ReadParam(void *inDialog, int32_t inId, T_ParamValue *ioValue);
// Selects a field's whole text and gives it the focus, as a broken rule does.
void setup_SelectField(void *inDialog, int32_t inId);
std::string setup_Text(void *inDialog, int32_t inId);
void setup_Enable(void *inDialog, int32_t inId, bool inEnable);
bool setup_IsChecked(void *inDialog, int32_t inId);
void setup_SetCheck(void *inDialog, int32_t inId, bool inCheck);
// A drop-down's or list's entries replaced, and the entry of a text selected (none when absent).
void setup_FillList(void *inDialog, int32_t inId, const std::vector<std::string> &inEntries);
void setup_SelectEntry(void *inDialog, int32_t inId, const char *inText);
// A list's entries, in list order.
std::vector<std::string> setup_ListEntries(void *inDialog, int32_t inId);

// Numbers written into directive lines: KORVA_ConvertE3toK's text or printf's %g with the
// precision, with more digits when those would not reload to the same value.
std::string setup_Number(double inValue);
std::string setup_NumberG(double inValue, int inPrecision = 6);

// A double counts as changed when the two compare less or greater.
inline bool setup_Differs(double inOld, double inNew) {
    return inOld < inNew || inOld > inNew;
}

// The settings of a record that a dialog snapshots, compares and restores.
template <typename T> struct T_SetupFields {
    std::vector<double T::*> mDoubles;
    std::vector<int16_t T::*> mShorts;
    std::vector<int32_t T::*> mInts;
};

template <typename T>
bool setup_FieldsDiffer(const T &inOld, const T &inNew, const T_SetupFields<T> &inFields) {
    for (double T::*member : inFields.mDoubles)
        if (setup_Differs(inOld.*member, inNew.*member))
            return true;
    for (int16_t T::*member : inFields.mShorts)
        if (inOld.*member != inNew.*member)
            return true;
    for (int32_t T::*member : inFields.mInts)
        if (inOld.*member != inNew.*member)
            return true;
    return false;
}

template <typename T>
void setup_CopyFields(T &outTo, const T &inFrom, const T_SetupFields<T> &inFields) {
    for (double T::*member : inFields.mDoubles)
        outTo.*member = inFrom.*member;
    for (int16_t T::*member : inFields.mShorts)
        outTo.*member = inFrom.*member;
    for (int32_t T::*member : inFields.mInts)
        outTo.*member = inFrom.*member;
}

// The four tolerance rows of the operating-point, transient and power-up dialogs and the
// values of every tolerance group when the dialog opened.
struct T_ToleranceRows {
    int32_t mFirst;
    std::vector<double> mSnapshot;
};

void setup_OpenToleranceRows(void *inDialog, T_ToleranceRows &outRows);
// The scroll bar and the rows' fields: a valid value is stored at once. True when the command
// was one of theirs.
bool setup_ToleranceCommand(void *inDialog, int32_t inId, int32_t inCode, T_ToleranceRows &ioRows);
void setup_RestoreTolerances(const T_ToleranceRows &inRows);
bool setup_TolerancesChanged(const T_ToleranceRows &inRows);

// The pattern update sequence: an editor of the pattern file saved, the directive lines (an
// empty line removes the directive), the editor reloaded.
void setup_BeginPatternUpdate();
void setup_WriteDirective(const char *inPrefix, const std::string &inLine);
void setup_EndPatternUpdate();

// Facts of the loaded circuit that decide which controls a dialog offers.
bool setup_HasAnalogNodes();
bool setup_HasLogicPart();
