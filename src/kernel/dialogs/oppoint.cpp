// The operating-point set-up dialog: the heuristics, the Newton limits and voltage bounds,
// parameter stepping, the initial state, the bias-point report and the tolerance groups.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/netlist/tolerance.h"
#include "kernel/solver/heuristics.h"
#include "korva/files.h"

namespace {

// Runs the operating-point set-up pane and turns what the user leaves in it into directive lines.
// operatingPointInit snapshots gCircuit.mOperatingPoint into the one static sOperatingPoint and
// fills the controls. operatingPointCommand then writes some choices straight into the live
// settings so that dependent controls can follow, and operatingPointRead takes over the full set.
// On closing, operatingPointClose either stops, with operatingPointRestore at hand to put the
// snapshot back, or writes .OP, .UseOP, .OpHelp and the tolerance lines. Because that static state
// is shared by these callbacks, one such dialog can be open at a time.
constexpr T_DialogControl kOperatingPointHead[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},
    {kControlCheck, kOpTryAll, "Try default heuristics first, then try alternate heuristics"},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlGroup, -1, "Heuristics"},
    {kControlDropDown, kOpHeuristics, ""},
    {kControlText, -1, "Maximum delta-v"},
    {kControlEdit, kOpDeltaV, "", kLayoutSameRow, 90},
    {kControlCheck, kOpMonitor, "Monitor iterations"},
    {kControlText, -1, "Maximum number of iterations"},
    {kControlEdit, kOpMaxIterations, "", kLayoutSameRow, 90},
    {kControlCheck, kOpBounded, "Limit search domain"},
    {kControlText, -1, "Minimum"},
    {kControlEdit, kOpMinimum, "", kLayoutSameRow, 90},
    {kControlText, -1, "Maximum", kLayoutSameRow},
    {kControlEdit, kOpMaximum, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Stepping"},
    {kControlCheck, kOpStepping, "Parameter"},
    {kControlDropDown, kOpSteppedParameter, "", kLayoutSameRow | kControlSorted},
    {kControlText, -1, "Start"},
    {kControlEdit, kOpStepStart, "", kLayoutSameRow, 70},
    {kControlText, -1, "Stop", kLayoutSameRow},
    {kControlEdit, kOpStepStop, "", kLayoutSameRow, 70},
    {kControlText, -1, "Factor", kLayoutSameRow},
    {kControlEdit, kOpStepFactor, "", kLayoutSameRow, 70},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Bias Point"},
    {kControlText, -1, "Initial state"},
    {kControlDropDown, kOpInitialState, "", kLayoutSameRow},
    {kControlEdit, kOpBiasFile, "", 0, 260},
    {kControlButton, kOpBrowse, "...", kLayoutSameRow},
    {kControlText, -1, "Information"},
    {kControlDropDown, kOpInformation, "", kLayoutSameRow},
    {kControlCheck, kOpModelInfo, "Model parameters"},
    {kControlEnd, -1, nullptr},
};

// Both statics are built on the first call, sControls first because sResource is made from it, and
// they live until the program ends, so the returned reference stays valid. The head table opens
// the advanced group without ending it; the parts joined after it go inside that group, so the
// joining order matters.
const T_DialogResource &operatingPointResource() {
    static const std::vector<T_DialogControl> sControls =
        setup_JoinControls({kOperatingPointHead, kSetupToleranceControls, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kOperatingPointDialog, "Operating point analysis parameters", sControls);
    return sResource;
}

// These texts are both the list entries and the keys: operatingPointInit fills the list with them,
// and showInitialState and operatingPointRead compare the chosen text against them. Use the
// constants in every place, or a choice stops being recognised.
constexpr const char *kLoadSaved = "Load saved bias point";
constexpr const char *kLoadSpecific = "Load specific bias point";
constexpr const char *kResetEverything = "Reset everything";
constexpr const char *kUseCurrent = "Use current state";

// The .OP line's code of each row of the heuristics table.
constexpr int16_t kHeuristicsCodes[kHeuristicsCount] = {-4, -1, 0, -2, 1};
// The order is shared by position with the selection in operatingPointInit and the tests in
// operatingPointRead, which use indexes 0 to 3, so a new row belongs at the end.
constexpr const char *kInformation[] = {"None", "Default", "Short", "Long"};

// The settings the stepping can drive, by their .OPHELP word.
struct T_SteppedSetting {
    const char *mWord;
    // A pointer to member rather than an address; it becomes a real location only when applied to
    // gCircuit.mOptions in operatingPointRead.
    T_ParamValue T_Options::*mSetting;
};
// Row 0, GMINDC, is the fallback in operatingPointRead when the entry matches no word, and
// operatingPointInit starts from the same word. Keep the two in step if the rows are reordered.
constexpr T_SteppedSetting kSteppedSettings[] = {{"GMINDC", &T_Options::mGmindc},
                                                 {"GDSMOS", &T_Options::mGdsmos},
                                                 {"GBDSMOS", &T_Options::mGbdsmos},
                                                 {"GMINJUNC", &T_Options::mGminjunc}};

// One table drives both the copying back in operatingPointRestore and the comparison in
// operatingPointChanged. A setting missing here must be handled by hand in both functions, as the
// stepping values, their name and the bias file are; otherwise its edits would be neither undone
// nor noticed.
const T_SetupFields<T_OperatingPointSettings> kOperatingPointFields = {
    {&T_OperatingPointSettings::mDeltaV, &T_OperatingPointSettings::mVmin,
     &T_OperatingPointSettings::mVmax},
    {&T_OperatingPointSettings::mTryAll, &T_OperatingPointSettings::mHeuristics,
     &T_OperatingPointSettings::mMonitorOp, &T_OperatingPointSettings::mBounded,
     &T_OperatingPointSettings::mHelpGiven, &T_OperatingPointSettings::mUseLastOp,
     &T_OperatingPointSettings::mUseBiasFile, &T_OperatingPointSettings::mResetState,
     &T_OperatingPointSettings::mBiasInfo, &T_OperatingPointSettings::mModelInfo},
    {&T_OperatingPointSettings::mMaxIter}};

struct T_OperatingPointDialog {
    T_SetupPane mPane = {"Viewer\\OperatingPoint", 0, -1};
    // Set by setup_RunOperatingPointDialog before the dialog runs, since operatingPointInit reads
    // it to enable the run button.
    int16_t mRunEnabled = 1;
    // The settings as they were when the pane opened; nothing changes this copy while the dialog
    // is up.
    T_OperatingPointSettings mSettings;
    T_ToleranceRows mRows;
};

T_OperatingPointDialog sOperatingPoint;

std::string opFilePath() {
    char path[KORVA_PATH_SIZE] = "";
    file_BuildCircuitFileName(path, ".op");
    return path;
}

// Keeps the trailing slash: "/a/b/x.op" gives "/a/b/", while a bare "x.op" gives an empty string.
std::string directoryOf(const std::string &inPath) {
    size_t slash = inPath.rfind('/');
    return slash == std::string::npos ? "" : inPath.substr(0, slash + 1);
}

// The field and "..." of the bias-point file follow the initial state's entry.
void showInitialState(void *inDialog, const std::string &inEntry) {
    bool specific = inEntry == kLoadSpecific;
    if (inEntry == kLoadSaved) {
        std::string path = opFilePath();
        // If the path has no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // is shown.
        gSetupUi->mSetText(inDialog, kOpBiasFile, path.substr(path.rfind('/') + 1).c_str());
    } else if (specific) {
        gSetupUi->mSetText(inDialog, kOpBiasFile, gCircuit.mOperatingPoint.mBiasFile);
    } else {
        gSetupUi->mSetText(inDialog, kOpBiasFile, "");
    }
    // Only a specific file can be typed or browsed for; for the other entries the field just
    // displays a name or stays blank.
    setup_Enable(inDialog, kOpBiasFile, specific);
    setup_Enable(inDialog, kOpBrowse, specific);
}

// The heuristics list gives way to the try-all box; delta-V serves delta-V damping.
void enableHeuristics(void *inDialog) {
    // Works from the live settings, not from the controls, so a handler must store the new choice
    // in gCircuit.mOperatingPoint before calling this.
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    setup_Enable(inDialog, kOpHeuristics, !op.mTryAll);
    // Trying all heuristics may include delta-V damping, so the limit stays editable then whatever
    // row is selected.
    setup_Enable(inDialog, kOpDeltaV, op.mTryAll || op.mHeuristics == HEURISTICS_DELTA_V);
}

// Unlike enableHeuristics, this reads the check box itself, so the box must already be set when it
// is called.
void enableStepping(void *inDialog) {
    bool stepping = setup_IsChecked(inDialog, kOpStepping);
    for (int32_t id : {kOpSteppedParameter, kOpStepStart, kOpStepStop, kOpStepFactor})
        setup_Enable(inDialog, id, stepping);
}

// Finds the row by its description. The row number is at once the value kept in mHeuristics, the
// position in the list and the index into kHeuristicsCodes; a text that matches no row counts as
// HEURISTICS_LOG.
int16_t heuristicsOfEntry(const std::string &inEntry) {
    for (int16_t row = 0; row < kHeuristicsCount; row++)
        if (inEntry == heuristics_GetDescription(row))
            return row;
    return HEURISTICS_LOG;
}

// The text is rounded to three significant digits, so 0.0012345 appears as 0.00123, while the
// unrounded value is handed on beside it.
void showStepValue(void *inDialog, int32_t inId, double inValue) {
    char text[32];
    snprintf(text, sizeof text, "%.3g", inValue);
    setup_ShowNumberText(inDialog, inId, text, inValue);
}

int16_t operatingPointInit(void *inDialog) {
    T_OperatingPointDialog &d = sOperatingPoint;
    setup_OpenPane(inDialog, d.mPane);
    // The snapshot has to be taken before any command can alter the live settings, as it is what
    // gets restored and compared later.
    d.mSettings = gCircuit.mOperatingPoint;
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    setup_SetCheck(inDialog, kOpTryAll, op.mTryAll);
    // Must come before the descriptions are fetched for the list.
    heuristics_Bind();
    std::vector<std::string> descriptions;
    for (int16_t row = 0; row < kHeuristicsCount; row++)
        descriptions.push_back(heuristics_GetDescription(row));
    setup_FillList(inDialog, kOpHeuristics, descriptions);
    // Selecting by index works because the list was filled in row order and its control lacks the
    // sorted flag; adding that flag would break the match.
    gSetupUi->mListSetSelection(inDialog, kOpHeuristics, op.mHeuristics, 1);
    setup_ShowValue(inDialog, kOpDeltaV, op.mDeltaV, "V");
    setup_SetCheck(inDialog, kOpMonitor, op.mMonitorOp);
    setup_ShowInteger(inDialog, kOpMaxIterations, op.mMaxIter);
    setup_SetCheck(inDialog, kOpBounded, op.mBounded);
    setup_ShowValue(inDialog, kOpMinimum, op.mVmin, "V");
    setup_ShowValue(inDialog, kOpMaximum, op.mVmax, "V");
    setup_Enable(inDialog, kOpMinimum, op.mBounded);
    setup_Enable(inDialog, kOpMaximum, op.mBounded);
    setup_SetCheck(inDialog, kOpStepping, op.mHelpGiven);
    setup_FillList(inDialog, kOpSteppedParameter, {"GBDSMOS", "GDSMOS", "GMINDC", "GMINJUNC"});
    const char *stepped = "GMINDC";
    // With no stepped name stored, or an unknown one, GMINDC stays selected.
    for (const T_SteppedSetting &setting : kSteppedSettings)
        if (op.mHelpName != nullptr && strcmp(op.mHelpName, setting.mWord) == 0)
            stepped = setting.mWord;
    setup_SelectEntry(inDialog, kOpSteppedParameter, stepped);
    showStepValue(inDialog, kOpStepStart, op.mHelpValues[0]);
    showStepValue(inDialog, kOpStepStop, op.mHelpValues[1]);
    showStepValue(inDialog, kOpStepFactor, op.mHelpValues[2]);
    enableStepping(inDialog);
    setup_FillList(inDialog, kOpInitialState,
                   {kLoadSaved, kLoadSpecific, kResetEverything, kUseCurrent});
    // The flags are tested in a fixed order, so if several were set the saved bias point wins,
    // then the specific file, then the reset. With none set the entry is the current state.
    const char *state = op.mUseLastOp     ? kLoadSaved
                        : op.mUseBiasFile ? kLoadSpecific
                        : op.mResetState  ? kResetEverything
                                          : kUseCurrent;
    setup_SelectEntry(inDialog, kOpInitialState, state);
    showInitialState(inDialog, state);
    setup_FillList(inDialog, kOpInformation, {std::begin(kInformation), std::end(kInformation)});
    // Any value other than none, short or long is shown as "Default".
    setup_SelectEntry(inDialog, kOpInformation,
                      op.mBiasInfo == BIASINFO_NONE    ? kInformation[0]
                      : op.mBiasInfo == BIASINFO_SHORT ? kInformation[2]
                      : op.mBiasInfo == BIASINFO_LONG  ? kInformation[3]
                                                       : kInformation[1]);
    setup_SetCheck(inDialog, kOpModelInfo, op.mModelInfo);
    // Done after the settings are shown; the list and the delta-V field take their state from op.
    enableHeuristics(inDialog);
    setup_OpenToleranceRows(inDialog, d.mRows);
    setup_Enable(inDialog, kSetupRun, d.mRunEnabled);
    return 1;
}

// "...": a bias-point file, named from the .op file's folder when it lies there.
void chooseBiasFile(void *inDialog) {
    // The buffer goes in holding the file pattern and is read back as the chosen path.
    char path[KORVA_PATH_SIZE] = "*.op";
    if (!gSetupUi->mChooseOpenFile(path, 3))
        return;
    std::string chosen = path;
    std::string folder = directoryOf(opFilePath());
    // The folder ends in a slash, so only whole folder names match: with "/a/b/", "/a/b/c/x.op"
    // becomes "c/x.op", but "/a/bc/x.op" is kept in full. An empty folder also leaves the path
    // alone.
    if (!folder.empty() && chosen.compare(0, folder.size(), folder) == 0)
        chosen = chosen.substr(folder.size());
    gSetupUi->mSetText(inDialog, kOpBiasFile, chosen.c_str());
}

// Moves the controls into the live settings one after another and returns false at the first field
// that fails. Fields read before that point keep their new values, so a failure does not undo
// anything; operatingPointRestore does that from the snapshot.
bool operatingPointRead(void *inDialog) {
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    if (!setup_ReadValue(inDialog, kOpMaximum, &op.mVmax) ||
        !setup_ReadValue(inDialog, kOpMinimum, &op.mVmin) ||
        !setup_ReadValue(inDialog, kOpDeltaV, &op.mDeltaV) ||
        !setup_ReadInteger(inDialog, kOpMaxIterations, &op.mMaxIter))
        return false;
    op.mMonitorOp = setup_IsChecked(inDialog, kOpMonitor);
    op.mBounded = setup_IsChecked(inDialog, kOpBounded);
    op.mTryAll = setup_IsChecked(inDialog, kOpTryAll);
    op.mHeuristics = heuristicsOfEntry(setup_Text(inDialog, kOpHeuristics));
    op.mHelpGiven = setup_IsChecked(inDialog, kOpStepping);
    std::string stepped = setup_Text(inDialog, kOpSteppedParameter);
    const T_SteppedSetting *setting = &kSteppedSettings[0];
    for (const T_SteppedSetting &candidate : kSteppedSettings)
        if (stepped == candidate.mWord)
            setting = &candidate;
    // The name points at a literal in kSteppedSettings, so it needs no freeing and outlives the
    // dialog.
    op.mHelpName = setting->mWord;
    // Name and target come from the same row and must change together. The target is an address
    // inside gCircuit.mOptions, so stepping works on that very option.
    op.mHelpTarget = &(gCircuit.mOptions.*setting->mSetting);
    // Relies on the start, stop and factor ids being consecutive, in the order of mHelpValues. The
    // three are read even when stepping is off, so a bad number there still fails.
    for (int i = 0; i < 3; i++)
        if (!setup_ReadValue(inDialog, kOpStepStart + i, &op.mHelpValues[i]))
            return false;
    std::string state = setup_Text(inDialog, kOpInitialState);
    // At most one of these three flags ends up true; "Use current state" is expressed by all three
    // being false.
    op.mUseLastOp = state == kLoadSaved;
    op.mUseBiasFile = state == kLoadSpecific;
    op.mResetState = state == kResetEverything;
    if (op.mUseBiasFile) {
        std::string path = setup_Text(inDialog, kOpBiasFile);
        // A path as long as the array is refused because the terminator would not fit, so the copy
        // below cannot cut a name short. The check applies to the specific file alone; for other
        // states the stored name is left as it was.
        if (path.size() >= sizeof op.mBiasFile || !file_Exists(path.c_str())) {
            setup_SelectField(inDialog, kOpBiasFile);
            return false;
        }
        snprintf(op.mBiasFile, sizeof op.mBiasFile, "%s", path.c_str());
    }
    std::string information = setup_Text(inDialog, kOpInformation);
    op.mBiasInfo = information == kInformation[0]   ? BIASINFO_NONE
                   : information == kInformation[2] ? BIASINFO_SHORT
                   : information == kInformation[3] ? BIASINFO_LONG
                                                    : BIASINFO_DEFAULT;
    op.mModelInfo = setup_IsChecked(inDialog, kOpModelInfo);
    setup_ReadUpdatePattern(inDialog, sOperatingPoint.mPane);
    return true;
}

void operatingPointRestore() {
    const T_OperatingPointSettings &saved = sOperatingPoint.mSettings;
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    // The destination comes first here: the snapshot is copied over the live settings.
    setup_CopyFields(op, saved, kOperatingPointFields);
    for (int i = 0; i < 3; i++)
        op.mHelpValues[i] = saved.mHelpValues[i];
    // Copying the two pointers is enough, as neither owns what it points to.
    op.mHelpName = saved.mHelpName;
    op.mHelpTarget = saved.mHelpTarget;
    memcpy(op.mBiasFile, saved.mBiasFile, sizeof op.mBiasFile);
    setup_RestoreTolerances(sOperatingPoint.mRows);
}

// The target address is not compared, because it follows from the stepped name. Tolerances count
// as changes too.
bool operatingPointChanged() {
    const T_OperatingPointSettings &saved = sOperatingPoint.mSettings;
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    bool changed = setup_FieldsDiffer(saved, op, kOperatingPointFields) ||
                   strcmp(saved.mBiasFile, op.mBiasFile) != 0 ||
                   strcmp(saved.mHelpName != nullptr ? saved.mHelpName : "",
                          op.mHelpName != nullptr ? op.mHelpName : "") != 0 ||
                   setup_TolerancesChanged(sOperatingPoint.mRows);
    for (int i = 0; i < 3; i++)
        changed = changed || setup_Differs(saved.mHelpValues[i], op.mHelpValues[i]);
    return changed;
}

// Offers each command to the tolerance rows, then to the shared pane handling, and only then to
// this dialog's own controls.
int16_t operatingPointCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    T_OperatingPointDialog &d = sOperatingPoint;
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    if (setup_ToleranceCommand(inDialog, *ioId, inCode, d.mRows))
        return 1;
    // A negative answer means the pane did not deal with the command; zero or more is final and is
    // passed on.
    if (int16_t answer = setup_PaneCommand(inDialog, *ioId, inCode, d.mPane, operatingPointRead);
        answer >= 0)
        return answer;
    switch (*ioId) {
    case kOpTryAll:
        // Stored at once, since enableHeuristics looks at the live setting.
        op.mTryAll = setup_IsChecked(inDialog, kOpTryAll);
        enableHeuristics(inDialog);
        return 1;
    case kOpHeuristics:
        // Other notifications from the list leave the setting alone; only a selection carries a
        // new choice.
        if (inCode == kNotifySelect) {
            op.mHeuristics = heuristicsOfEntry(setup_Text(inDialog, kOpHeuristics));
            enableHeuristics(inDialog);
        }
        return 1;
    case kOpBounded:
        op.mBounded = setup_IsChecked(inDialog, kOpBounded);
        setup_Enable(inDialog, kOpMinimum, op.mBounded);
        setup_Enable(inDialog, kOpMaximum, op.mBounded);
        return 1;
    case kOpStepping:
        op.mHelpGiven = setup_IsChecked(inDialog, kOpStepping);
        enableStepping(inDialog);
        return 1;
    case kOpInitialState:
        if (inCode == kNotifySelect)
            showInitialState(inDialog, setup_Text(inDialog, kOpInitialState));
        return 1;
    case kOpBrowse:
        if (inCode == kNotifyClick)
            chooseBiasFile(inDialog);
        return 1;
    default:
        return 1;
    }
}

std::string opLine() {
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    static constexpr const char *kInformationWords[] = {"BIASINFO=NONE", "", "BIASINFO=SHORT",
                                                        "BIASINFO=LONG"};
    // A value outside the table falls back to HEURISTICS_LOG, which keeps the index into
    // kHeuristicsCodes in range. The line carries the code, not the row: row 0 is written as
    // heuristics=-4 and row 3 as heuristics=-2.
    int16_t heuristics = op.mHeuristics >= 0 && op.mHeuristics < kHeuristicsCount
                             ? op.mHeuristics
                             : static_cast<int16_t>(HEURISTICS_LOG);
    // The same guard for kInformationWords, whose order must follow the BIASINFO_ values. The
    // default adds no word to the line.
    int16_t information = op.mBiasInfo >= BIASINFO_NONE && op.mBiasInfo <= BIASINFO_LONG
                              ? op.mBiasInfo
                              : static_cast<int16_t>(BIASINFO_DEFAULT);
    std::string line =
        ".OP vmin=" + setup_Number(op.mVmin) + " vmax=" + setup_Number(op.mVmax) +
        " deltav=" + setup_Number(op.mDeltaV) + " maxiter=" + std::to_string(op.mMaxIter) +
        " heuristics=" + std::to_string(kHeuristicsCodes[heuristics]) +
        " bounded=" + (op.mBounded ? "yes" : "no") + " tryall=" + (op.mTryAll ? "yes" : "no") +
        " " + kInformationWords[information];
    // These two words appear only when switched on; their absence stands for off.
    if (op.mModelInfo)
        line += " MODELINFO=YES";
    if (op.mMonitorOp)
        line += " MONITOROP=YES";
    return line;
}

// Nothing is written unless setup_CloseWrites says so; it is given the restore and changed
// functions to work with. The directives are then built from the live settings, not from the
// controls.
void operatingPointClose(void *inDialog, int32_t inId) {
    if (!setup_CloseWrites(inDialog, inId, sOperatingPoint.mPane, operatingPointRestore,
                           operatingPointChanged))
        return;
    const T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    // All the directive and tolerance writes belong between this call and setup_EndPatternUpdate.
    setup_BeginPatternUpdate();
    setup_WriteDirective(".OP", opLine());
    // The saved bias point is tested first, as in operatingPointInit. Its directive has no file
    // name, a specific file adds its name in quotes, and the remaining states pass an empty text.
    setup_WriteDirective(".UseOP", op.mUseLastOp ? ".UseOP"
                                   : op.mUseBiasFile
                                       ? ".UseOP \"" + std::string(op.mBiasFile) + "\""
                                       : "");
    // The name becomes a std::string only when stepping is on, and must then be non-null;
    // operatingPointRead sees to that by always choosing a row. The numbers follow as start, stop
    // and factor.
    setup_WriteDirective(".OpHelp", op.mHelpGiven ? ".OpHelp " + std::string(op.mHelpName) + " " +
                                                        setup_NumberG(op.mHelpValues[0]) + " " +
                                                        setup_NumberG(op.mHelpValues[1]) + " " +
                                                        setup_NumberG(op.mHelpValues[2])
                                                  : "");
    tolerance_WritePatternLines();
    setup_EndPatternUpdate();
}

} // namespace

// Returns 1 only when the dialog was ended with the run button, and 0 for every other way of
// closing it.
int16_t setup_RunOperatingPointDialog(int16_t inRunEnabled) {
    sOperatingPoint.mRunEnabled = inRunEnabled;
    return setup_RunDialog(operatingPointResource(), operatingPointInit, operatingPointCommand,
                           operatingPointClose) == kSetupRun
               ? 1
               : 0;
}
