// The transient set-up dialog: duration, print step, transient noise, time steps, the
// integration method with its truncation-error control, accuracies, tolerances and relaxation.
#include "kernel/dialogs/transient.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/netlist/tolerance.h"
#include "korva/messages.h"

namespace {

// The group opened here is not closed in this list: in the transient dialog the noise rows of
// kTransientHead join it, and their kControlEnd closes it. Another dialog that uses this list has
// to supply that end itself.
constexpr T_DialogControl kRunLengthControls[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},   {kControlText, -1, "End time:"},
    {kControlEdit, kTranEndTime, "", kLayoutSameRow, 110},   {kControlText, -1, "Print step:"},
    {kControlEdit, kTranPrintStep, "", kLayoutSameRow, 110},
};

// Both groups are closed within the list, so it can be placed inside any open group or panel.
constexpr T_DialogControl kTimeStepControls[] = {
    {kControlGroup, -1, "Time step"},
    {kControlText, -1, "Min:"},
    {kControlEdit, kTranMinStep, "", kLayoutSameRow, 90},
    {kControlText, -1, "Max:"},
    {kControlEdit, kTranMaxStep, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Logic/analog synchronization"},
    {kControlRadio, kTranBacktrack, "Backtrack"},
    {kControlRadio, kTranLockStep, "Lock step", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
};

} // namespace

// The spans refer to the arrays above without copying them; the arrays have static storage, so the
// spans stay valid for the whole run.
const std::span<const T_DialogControl> kSetupRunLengthControls = kRunLengthControls;
const std::span<const T_DialogControl> kSetupTimeStepControls = kTimeStepControls;

namespace {

// These texts are both the list entries and the keys methodOfEntry compares with, so a reworded
// entry stays in step as long as both sides use the constant.
constexpr const char *kBackwardEuler = "Backward Euler";
constexpr const char *kTrapezoidal = "Trapezoidal";
constexpr const char *kGear2 = "Gear-2";
constexpr const char *kGearBrayton = "Gear-Brayton (adaptive order up to 5)";

// The first kControlEnd closes the basic group begun in kSetupRunLengthControls. Two containers
// are still open at the end: the advanced group, and the panel of the last row, which
// kTransientAccuracy closes.
constexpr T_DialogControl kTransientHead[] = {
    {kControlCheck, kTranNoise, "Transient noise step:"},
    {kControlEdit, kTranNoiseStep, "", kLayoutSameRow, 110},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlCheck, kSetupSuperpose, "Superpose previous results"},
    {kControlCheck, kTranTraceBreak, "Trace/save computed break points", kLayoutSameRow},
    {kControlText, -1, "Trace/save results from time:"},
    {kControlEdit, kTranDisplayStart, "", kLayoutSameRow, 110},
    {kControlGroup, -1, "Integration"},
    {kControlText, -1, "Method:"},
    {kControlDropDown, kTranMethod, "", kLayoutSameRow},
    {kControlCheck, kSetupOpFirst, "Run operating point analysis for initial state"},
    {kControlText, -1, "Truncation error control:"},
    {kControlPanel, -1, nullptr},
    {kControlRadio, kTranLteNone, "None"},
    {kControlRadio, kTranLteVoltages, "Voltages/Quantities", kLayoutSameRow},
    {kControlRadio, kTranLteCurrents, "Currents", kLayoutSameRow},
    {kControlRadio, kTranLteAll, "All", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlCheck, kTranGlobal, "Compute global truncation error"},
    {kControlCheck, kTranScaling, "Scaling"},
    {kControlText, -1, "Voltage:"},
    {kControlEdit, kTranVoltageScale, "", kLayoutSameRow, 70},
    {kControlText, -1, "Current:"},
    {kControlEdit, kTranCurrentScale, "", kLayoutSameRow, 70},
    {kControlText, -1, "Trapezoidal factor:"},
    {kControlEdit, kTranTrapFactor, "", kLayoutSameRow, 70},
    {kControlEnd, -1, nullptr},
    // The time steps, the synchronisation and the accuracies stacked beside the integration.
    {kControlPanel, -1, nullptr, kLayoutSameRow},
};

// The first end closes the accuracy group, the second the panel that kTransientHead left open.
// Moving this list before the time steps would push them out of that panel.
constexpr T_DialogControl kTransientAccuracy[] = {
    {kControlGroup, -1, "Accuracy"},
    {kControlCheck, kTranSwift, "Swift threshold:"},
    {kControlEdit, kTranSwiftThreshold, "", kLayoutSameRow, 90},
    {kControlCheck, kTranRelative, "Relative:"},
    {kControlEdit, kTranRelativeValue, "", kLayoutSameRow, 90},
    {kControlText, -1, "%", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlEnd, -1, nullptr},
};

constexpr T_DialogControl kTransientTail[] = {
    {kControlGroup, -1, "Relaxation", kLayoutSameRow},
    {kControlCheck, kTranDerivatives, "Numerical derivatives with delta-V:"},
    {kControlEdit, kTranDeltaV, "", kLayoutSameRow, 90},
    {kControlCheck, kTranLatency, "Circuit latency threshold:"},
    {kControlEdit, kTranLatencyThreshold, "", kLayoutSameRow, 90},
    {kControlText, -1, "Maximum relaxations per timepoint:"},
    {kControlEdit, kTranMaxRelax, "", kLayoutSameRow, 90},
    {kControlText, -1, "Convergence rate:"},
    {kControlEdit, kTranConvergenceRate, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
};

// The order of the joined lists matters, since groups and panels opened in one are closed in a
// later one.
const T_DialogResource &transientResource() {
    // Built at the first call rather than at start-up, because it reads spans defined in other
    // source files, whose initialisation order is not fixed. Being static, the list also outlives
    // the resource made from it.
    static const std::vector<T_DialogControl> sControls = setup_JoinControls(
        {kSetupRunLengthControls, kTransientHead, kSetupTimeStepControls, kTransientAccuracy,
         kSetupToleranceControls, kTransientTail, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kTransientDialog, "Transient analysis parameters", sControls);
    return sResource;
}

// The members that transientRestore puts back and transientChanged compares, grouped by member
// type: values, flags and, last, integers. A member left out takes part in neither, so a new
// setting of the dialog needs an entry here.
const T_SetupFields<T_TransientSettings> kTransientFields = {
    {&T_TransientSettings::mDuration, &T_TransientSettings::mDisplayStep,
     &T_TransientSettings::mDisplayStart, &T_TransientSettings::mNoiseStep,
     &T_TransientSettings::mHmin, &T_TransientSettings::mHmax, &T_TransientSettings::mVoltageScale,
     &T_TransientSettings::mCurrentScale, &T_TransientSettings::mMethodFactor,
     &T_TransientSettings::mRelativeAccuracy},
    {&T_TransientSettings::mNoiseSpecified, &T_TransientSettings::mTraceBreak,
     &T_TransientSettings::mSync, &T_TransientSettings::mMethod, &T_TransientSettings::mOpFirst,
     &T_TransientSettings::mLteControl, &T_TransientSettings::mMethodCurrents,
     &T_TransientSettings::mMethodVoltages, &T_TransientSettings::mMethodGlobal,
     &T_TransientSettings::mMethodScale},
    {}};

const T_SetupFields<T_RelaxSettings> kRelaxFields = {
    {&T_RelaxSettings::mLatency, &T_RelaxSettings::mNumDiffDv, &T_RelaxSettings::mIcw},
    {&T_RelaxSettings::mUnd},
    {&T_RelaxSettings::mMaxRelax}};

// Two members of the options are listed, so restoring leaves the other options as they are
// although the snapshot holds the whole structure.
const T_SetupFields<T_Options> kSwiftFields = {{&T_Options::mDvlin}, {&T_Options::mSwift}, {}};

// The dialog edits gCircuit directly. The settings held here are the snapshot taken at the
// opening, used to undo those edits and to tell whether anything changed.
struct T_TransientDialog {
    T_SetupPane mPane = {"Viewer\\Transient", 0, -1};
    int16_t mRunEnabled = 1;
    T_TransientSettings mTransient;
    T_RelaxSettings mRelax;
    T_Options mOptions;
    T_ToleranceRows mRows;
};

// One instance serves each opening, so the dialog cannot be nested; transientInit renews the
// snapshots, while mPane carries its state from one opening to the next.
T_TransientDialog sTransient;

bool relaxActive() {
    return gCircuit.mRelax.mEnabled != 0;
}

const char *methodEntry(int16_t inMethod) {
    switch (inMethod) {
    case METHOD_GEAR:
        return kGear2;
    case METHOD_BDF:
        return kGearBrayton;
    case METHOD_BACKWARD_EULER:
        return kBackwardEuler;
    // METHOD_TRAP comes here too, together with any value outside the known methods.
    default:
        return kTrapezoidal;
    }
}

int16_t methodOfEntry(const std::string &inEntry) {
    if (inEntry == kBackwardEuler)
        return METHOD_BACKWARD_EULER;
    if (inEntry == kGear2)
        return METHOD_GEAR;
    if (inEntry == kGearBrayton)
        return METHOD_BDF;
    // Also the result for an empty or unknown text, which mirrors the default of methodEntry.
    return METHOD_TRAP;
}

// The truncation-error controls follow the control, the scaling and the method.
void enableTruncationControls(void *inDialog) {
    // Three levels build on each other: analog nodes and a control other than "None" for the
    // global and scaling boxes, a checked scaling box for the two scales, and the trapezoidal
    // method for the factor. The method comes from gCircuit, not from the list, so a new choice
    // must be stored before this is called.
    bool analog = setup_HasAnalogNodes();
    bool control = !setup_IsChecked(inDialog, kTranLteNone);
    bool scaling = setup_IsChecked(inDialog, kTranScaling);
    setup_Enable(inDialog, kTranGlobal, analog && control);
    setup_Enable(inDialog, kTranScaling, analog && control);
    setup_Enable(inDialog, kTranVoltageScale, analog && control && scaling);
    setup_Enable(inDialog, kTranCurrentScale, analog && control && scaling);
    setup_Enable(inDialog, kTranTrapFactor,
                 analog && control && gCircuit.mTransient.mMethod == METHOD_TRAP);
}

void showTruncationRadio(void *inDialog, const T_TransientSettings &inTransient) {
    // Voltages is also what shows when control is on but neither flag is set. With control on,
    // currents 1 and voltages 0 give "Currents"; both at 1 give "All"; with control off the two
    // flags do not count.
    int32_t checked = kTranLteVoltages;
    if (!inTransient.mLteControl)
        checked = kTranLteNone;
    else if (inTransient.mMethodVoltages && inTransient.mMethodCurrents)
        checked = kTranLteAll;
    else if (inTransient.mMethodCurrents)
        checked = kTranLteCurrents;
    for (int32_t radio : {kTranLteNone, kTranLteVoltages, kTranLteCurrents, kTranLteAll})
        setup_SetCheck(inDialog, radio, radio == checked);
}

// A check box that enables the field beside it.
struct T_CheckedField {
    int32_t mCheck;
    int32_t mField;
};

// The table serves the opening and the commands alike: a pair added here is handled in both
// places.
constexpr T_CheckedField kCheckedFields[] = {{kTranNoise, kTranNoiseStep},
                                             {kTranRelative, kTranRelativeValue},
                                             {kTranSwift, kTranSwiftThreshold},
                                             {kTranLatency, kTranLatencyThreshold},
                                             {kTranDerivatives, kTranDeltaV}};

// A box that is checked but disabled keeps its field disabled, as with the relative accuracy in a
// circuit without analog nodes. The box's own state must therefore be set before this runs.
void enableCheckedField(void *inDialog, const T_CheckedField &inPair) {
    setup_Enable(inDialog, inPair.mField,
                 gSetupUi->mIsEnabled(inDialog, inPair.mCheck) &&
                     setup_IsChecked(inDialog, inPair.mCheck));
}

void showRelaxation(void *inDialog) {
    const T_RelaxSettings &relax = gCircuit.mRelax;
    bool active = relaxActive();
    setup_SetCheck(inDialog, kTranDerivatives, relax.mUnd);
    setup_ShowValue(inDialog, kTranDeltaV, relax.mNumDiffDv, "V");
    // Latency has no flag of its own: a threshold above zero means on, and zero means off.
    setup_SetCheck(inDialog, kTranLatency, relax.mLatency > 0.0);
    setup_ShowValue(inDialog, kTranLatencyThreshold, relax.mLatency, "V");
    setup_ShowInteger(inDialog, kTranMaxRelax, relax.mMaxRelax);
    setup_ShowValue(inDialog, kTranConvergenceRate, relax.mIcw);
    // The delta-V and the latency threshold are missing here because they follow their check boxes
    // through kCheckedFields.
    for (int32_t id : {kTranDerivatives, kTranLatency, kTranMaxRelax, kTranConvergenceRate})
        setup_Enable(inDialog, id, active);
}

int16_t transientInit(void *inDialog) {
    T_TransientDialog &d = sTransient;
    setup_OpenPane(inDialog, d.mPane);
    // The snapshot has to be taken before a command can store anything into gCircuit; taken later,
    // it would preserve edits instead of the settings to return to.
    d.mTransient = gCircuit.mTransient;
    d.mRelax = gCircuit.mRelax;
    d.mOptions = gCircuit.mOptions;
    const T_TransientSettings &t = gCircuit.mTransient;
    bool analog = setup_HasAnalogNodes();
    bool logic = setup_HasLogicPart();
    setup_ShowValue(inDialog, kTranEndTime, t.mDuration, "s");
    setup_ShowValue(inDialog, kTranPrintStep, t.mDisplayStep, "s");
    setup_SetCheck(inDialog, kTranNoise, t.mNoiseSpecified);
    // A noise step is offered when the circuit has at least one white or spectrum noise source.
    setup_Enable(inDialog, kTranNoise,
                 gCircuit.mWhiteNoiseCount > 0 || gCircuit.mSpectrumNoiseCount > 0);
    setup_ShowValue(inDialog, kTranNoiseStep, t.mNoiseStep, "s");
    setup_SetCheck(inDialog, kSetupSuperpose, *gSetupUi->mSuperposeFlag(kAnalysisTransient));
    setup_SetCheck(inDialog, kTranTraceBreak, t.mTraceBreak);
    setup_ShowValue(inDialog, kTranDisplayStart, t.mDisplayStart, "s");
    setup_ShowTimeSteps(inDialog);
    // Relaxation integrates with the one-step methods only.
    if (relaxActive())
        setup_FillList(inDialog, kTranMethod, {kBackwardEuler, kGear2});
    else
        setup_FillList(inDialog, kTranMethod, {kBackwardEuler, kTrapezoidal, kGear2, kGearBrayton});
    setup_SelectEntry(inDialog, kTranMethod, methodEntry(t.mMethod));
    setup_Enable(inDialog, kTranMethod, analog);
    // With a stale operating point or a logic part, the initial analysis is not optional: the box
    // is shown checked and locked. transientRead still reads it, so accepting the dialog stores
    // mOpFirst as 1 even if it was 0 before.
    bool noValidOp = gCircuit.mOperatingPoint.mStale != 0;
    setup_SetCheck(inDialog, kSetupOpFirst, t.mOpFirst || noValidOp || logic);
    setup_Enable(inDialog, kSetupOpFirst, !noValidOp && !logic);
    showTruncationRadio(inDialog, t);
    for (int32_t radio : {kTranLteNone, kTranLteVoltages, kTranLteCurrents, kTranLteAll})
        setup_Enable(inDialog, radio, analog);
    setup_SetCheck(inDialog, kTranGlobal, t.mMethodGlobal);
    setup_SetCheck(inDialog, kTranScaling, t.mMethodScale);
    setup_ShowValue(inDialog, kTranVoltageScale, t.mVoltageScale);
    setup_ShowValue(inDialog, kTranCurrentScale, t.mCurrentScale);
    setup_ShowValue(inDialog, kTranTrapFactor, t.mMethodFactor);
    // Must follow the radios and the scaling box, whose checks it reads back from the dialog.
    enableTruncationControls(inDialog);
    // Without MOS devices the swift box is unchecked and locked, whatever the option says, and
    // transientRead then stores it as off.
    bool mos = mos_GetCount() > 0;
    setup_SetCheck(inDialog, kTranSwift, mos && gCircuit.mOptions.mSwift);
    setup_Enable(inDialog, kTranSwift, mos);
    setup_ShowValue(inDialog, kTranSwiftThreshold, gCircuit.mOptions.mDvlin);
    setup_SetCheck(inDialog, kTranRelative, t.mRelativeCheck);
    setup_Enable(inDialog, kTranRelative, analog);
    char percent[32];
    // The text is rounded to two digits while the exact value is passed beside it: 0.012345 shows
    // as "1.2" for 1.2345 %. transientRead skips an unedited field, so the rounding does not reach
    // the stored accuracy.
    snprintf(percent, sizeof percent, "%.2g", t.mRelativeAccuracy * 100.0);
    setup_ShowNumberText(inDialog, kTranRelativeValue, percent, t.mRelativeAccuracy * 100.0);
    showRelaxation(inDialog);
    // Comes after the boxes have been checked and enabled, including those of showRelaxation,
    // because the fields are derived from both states.
    for (const T_CheckedField &pair : kCheckedFields)
        enableCheckedField(inDialog, pair);
    setup_OpenToleranceRows(inDialog, d.mRows);
    // Run needs the caller's permission and no simulation in progress.
    setup_Enable(inDialog, kSetupRun, d.mRunEnabled && !gRunState.mRunning);
    setup_SelectField(inDialog, kTranEndTime);
    return 1;
}

// A method chosen in the list presets the truncation-error control.
void transientChooseMethod(void *inDialog) {
    T_TransientSettings &t = gCircuit.mTransient;
    // Stored at once, since enableTruncationControls looks at the stored method to decide on the
    // trapezoidal factor.
    t.mMethod = methodOfEntry(setup_Text(inDialog, kTranMethod));
    // The two Gear methods start with control on voltages, the other two with none. The choice is
    // a preset: the radios can still be changed afterwards, and transientRead takes what they show
    // then.
    bool control = t.mMethod == METHOD_GEAR || t.mMethod == METHOD_BDF;
    t.mLteControl = control;
    setup_SetCheck(inDialog, kTranLteNone, !control);
    setup_SetCheck(inDialog, kTranLteVoltages, control);
    setup_SetCheck(inDialog, kTranLteCurrents, false);
    setup_SetCheck(inDialog, kTranLteAll, false);
    enableTruncationControls(inDialog);
}

// The range rules in order; the first broken one names its field, 0 when all hold.
int32_t transientBrokenRule() {
    // The comparisons are written as negated conditions so that a NaN, for which each comparison
    // is false, counts as broken too.
    const T_TransientSettings &t = gCircuit.mTransient;
    const T_RelaxSettings &relax = gCircuit.mRelax;
    if (!(t.mDisplayStep > 0.0))
        return kTranPrintStep;
    if (!(t.mDuration > 0.0))
        return kTranEndTime;
    // The start may be zero but must lie before the end: with an end time of 100 ns, a start of
    // 100 ns is refused and 99 ns passes.
    if (!(t.mDisplayStart >= 0.0) || !(t.mDisplayStart < t.mDuration))
        return kTranDisplayStart;
    if (!(t.mDisplayStep < t.mDuration))
        return kTranPrintStep;
    // Equal minimum and maximum steps are allowed. When the minimum exceeds the maximum, the
    // minimum field is the one named.
    if (!(t.mHmin <= t.mHmax) || !(t.mHmin < t.mDuration))
        return kTranMinStep;
    if (!(t.mHmax < t.mDuration))
        return kTranMaxStep;
    // The noise step may not be finer than the print step or the maximum step. With 1 ns and 2 ns
    // for these, 1.5 ns is refused and 2 ns is accepted; without transient noise the value is not
    // checked.
    if (t.mNoiseSpecified && !(std::max(t.mDisplayStep, t.mHmax) <= t.mNoiseStep))
        return kTranNoiseStep;
    // The relaxation rules apply to an active relaxation alone, as its controls are disabled
    // otherwise and could not be corrected.
    if (relaxActive() && !(relax.mIcw > 0.0 && relax.mIcw <= 1.0))
        return kTranConvergenceRate;
    if (relaxActive() && relax.mMaxRelax <= 0)
        return kTranMaxRelax;
    return 0;
}

// Run and Apply: the controls in order, each value stored as it is read.
bool transientRead(void *inDialog) {
    T_TransientSettings &t = gCircuit.mTransient;
    T_RelaxSettings &relax = gCircuit.mRelax;
    T_Options &options = gCircuit.mOptions;
    // A field that cannot be read ends the whole reading with false. The values before it are
    // already in gCircuit by then, and transientRestore is what can take them back.
    if (!setup_ReadValue(inDialog, kTranEndTime, &t.mDuration) ||
        !setup_ReadValue(inDialog, kTranPrintStep, &t.mDisplayStep) ||
        !setup_ReadValue(inDialog, kTranNoiseStep, &t.mNoiseStep))
        return false;
    t.mNoiseSpecified = setup_IsChecked(inDialog, kTranNoise);
    *gSetupUi->mSuperposeFlag(kAnalysisTransient) = setup_IsChecked(inDialog, kSetupSuperpose);
    t.mTraceBreak = setup_IsChecked(inDialog, kTranTraceBreak);
    if (!setup_ReadValue(inDialog, kTranDisplayStart, &t.mDisplayStart))
        return false;
    t.mMethod = methodOfEntry(setup_Text(inDialog, kTranMethod));
    t.mOpFirst = setup_IsChecked(inDialog, kSetupOpFirst);
    t.mLteControl = !setup_IsChecked(inDialog, kTranLteNone);
    if (!setup_ReadTimeSteps(inDialog))
        return false;
    options.mSwift = setup_IsChecked(inDialog, kTranSwift);
    if (!setup_ReadValue(inDialog, kTranSwiftThreshold, &options.mDvlin))
        return false;
    t.mRelativeCheck = setup_IsChecked(inDialog, kTranRelative);
    double percent = 0.0;
    // The field is left alone when relative accuracy is off or the text was not edited, which
    // keeps the unrounded value. An edited field is in percent: 0.5 is stored as 0.005.
    if (t.mRelativeCheck && !setup_IsUnchanged(inDialog, kTranRelativeValue)) {
        if (!setup_ReadValue(inDialog, kTranRelativeValue, &percent))
            return false;
        t.mRelativeAccuracy = percent * 0.01;
    }
    // With "None" chosen, the flags, scales and factor keep their stored values; setup_MethodLine
    // leaves them out of the line in that case.
    if (t.mLteControl) {
        // "All" has no flag of its own; it is stored as currents and voltages both set, which
        // showTruncationRadio turns back into "All".
        bool all = setup_IsChecked(inDialog, kTranLteAll);
        t.mMethodCurrents = all || setup_IsChecked(inDialog, kTranLteCurrents);
        t.mMethodVoltages = all || setup_IsChecked(inDialog, kTranLteVoltages);
        t.mMethodGlobal = setup_IsChecked(inDialog, kTranGlobal);
        t.mMethodScale = setup_IsChecked(inDialog, kTranScaling);
        // The scales are read when scaling is on and the factor when the method is trapezoidal, so
        // text in a disabled field cannot make the reading fail.
        if (t.mMethodScale && (!setup_ReadValue(inDialog, kTranVoltageScale, &t.mVoltageScale) ||
                               !setup_ReadValue(inDialog, kTranCurrentScale, &t.mCurrentScale)))
            return false;
        if (t.mMethod == METHOD_TRAP &&
            !setup_ReadValue(inDialog, kTranTrapFactor, &t.mMethodFactor))
            return false;
    }
    if (relaxActive()) {
        relax.mUnd = setup_IsChecked(inDialog, kTranDerivatives);
        if (relax.mUnd && !setup_ReadValue(inDialog, kTranDeltaV, &relax.mNumDiffDv))
            return false;
        // Unchecking stores zero, which is the off state of latency, so the former threshold is
        // not kept.
        if (!setup_IsChecked(inDialog, kTranLatency))
            relax.mLatency = 0.0;
        else if (!setup_ReadValue(inDialog, kTranLatencyThreshold, &relax.mLatency))
            return false;
        if (!setup_ReadValue(inDialog, kTranConvergenceRate, &relax.mIcw) ||
            !setup_ReadInteger(inDialog, kTranMaxRelax, &relax.mMaxRelax))
            return false;
    }
    // Read ahead of the range rules, so the choice is taken over even when a rule then refuses the
    // values.
    setup_ReadUpdatePattern(inDialog, sTransient.mPane);
    // The rules compare fields with each other, so they run once everything is stored. The
    // offending field is selected and the false result reports the refusal.
    if (int32_t broken = transientBrokenRule()) {
        setup_SelectField(inDialog, broken);
        return false;
    }
    return true;
}

void transientRestore() {
    T_TransientDialog &d = sTransient;
    // The destination comes first: the circuit receives the snapshot. Swapping the arguments would
    // overwrite the snapshot with the edits and make them look unchanged.
    setup_CopyFields(gCircuit.mTransient, d.mTransient, kTransientFields);
    setup_CopyFields(gCircuit.mRelax, d.mRelax, kRelaxFields);
    setup_CopyFields(gCircuit.mOptions, d.mOptions, kSwiftFields);
    setup_RestoreTolerances(d.mRows);
}

int16_t transientCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    T_TransientDialog &d = sTransient;
    int32_t id = *ioId;
    // The tolerance rows and the common pane controls get the command first; what neither takes is
    // handled by the switch below.
    if (setup_ToleranceCommand(inDialog, id, inCode, d.mRows))
        return 1;
    // A negative answer means the pane did not handle the command. transientRead is passed along
    // for the commands that need the controls stored.
    if (int16_t answer = setup_PaneCommand(inDialog, id, inCode, d.mPane, transientRead);
        answer >= 0)
        return answer;
    switch (id) {
    case kTranMethod:
        // Other notifications of the list are accepted without effect, so merely opening it does
        // not reset the truncation-error control.
        if (inCode == kNotifySelect)
            transientChooseMethod(inDialog);
        return 1;
    case kTranLteNone:
    case kTranLteVoltages:
    case kTranLteCurrents:
    case kTranLteAll:
        // Just the on or off state is stored at once; which quantities are controlled is read from
        // the radios in transientRead.
        gCircuit.mTransient.mLteControl = !setup_IsChecked(inDialog, kTranLteNone);
        enableTruncationControls(inDialog);
        return 1;
    case kTranScaling:
        gCircuit.mTransient.mMethodScale = setup_IsChecked(inDialog, kTranScaling);
        enableTruncationControls(inDialog);
        return 1;
    default:
        // An id outside the table matches no pair and is still answered with 1.
        for (const T_CheckedField &pair : kCheckedFields)
            if (id == pair.mCheck)
                enableCheckedField(inDialog, pair);
        return 1;
    }
}

bool transientChanged() {
    // Compares what was stored in gCircuit with the snapshot, not the controls, so an edit counts
    // once it has been read.
    const T_TransientDialog &d = sTransient;
    return setup_FieldsDiffer(d.mTransient, gCircuit.mTransient, kTransientFields) ||
           setup_FieldsDiffer(d.mRelax, gCircuit.mRelax, kRelaxFields) ||
           setup_FieldsDiffer(d.mOptions, gCircuit.mOptions, kSwiftFields) ||
           setup_TolerancesChanged(d.mRows);
}

std::string relaxLine() {
    const T_RelaxSettings &relax = gCircuit.mRelax;
    // Without relaxation the text is empty, and setup_WriteDirective receives that in place of a
    // line.
    if (!relaxActive())
        return "";
    std::string line = ".Relax";
    // The off states are written out rather than omitted: no latency and no numerical derivatives
    // give ".Relax lat=no und=no", followed by icw and maxrelax. The delta-V appears together with
    // und=yes.
    line += relax.mLatency > 0.0 ? " latency=" + setup_Number(relax.mLatency) : " lat=no";
    line += relax.mUnd ? " und=yes numdiffdv=" + setup_Number(relax.mNumDiffDv) : " und=no";
    line += " icw=" + setup_Number(relax.mIcw);
    line += " maxrelax=" + std::to_string(relax.mMaxRelax);
    return line;
}

void transientClose(void *inDialog, int32_t inId) {
    // A false answer leaves the pattern file untouched. The two callbacks let the common closing
    // code undo the edits and find out whether there is anything to write.
    if (!setup_CloseWrites(inDialog, inId, sTransient.mPane, transientRestore, transientChanged))
        return;
    // The directives are written between begin and end as one update. A new one belongs inside
    // this pair, and no return may skip the end.
    setup_BeginPatternUpdate();
    tolerance_WritePatternLines();
    setup_WriteHLine();
    setup_WriteTranLine();
    setup_WriteDirective(".Method", setup_MethodLine());
    setup_WriteDirective(".Relax", relaxLine());
    setup_EndPatternUpdate();
}

} // namespace

void setup_ShowTimeSteps(void *inDialog) {
    const T_TransientSettings &t = gCircuit.mTransient;
    bool analog = setup_HasAnalogNodes();
    bool logic = setup_HasLogicPart();
    setup_ShowValue(inDialog, kTranMinStep, t.mHmin, "s");
    setup_ShowValue(inDialog, kTranMaxStep, t.mHmax, "s");
    // The step limits need an analog part, while the synchronisation choice needs analog and logic
    // together, as there is nothing to synchronise with just one of them.
    setup_Enable(inDialog, kTranMinStep, analog);
    setup_Enable(inDialog, kTranMaxStep, analog);
    setup_SetCheck(inDialog, kTranBacktrack, t.mSync == 0);
    setup_SetCheck(inDialog, kTranLockStep, t.mSync != 0);
    setup_Enable(inDialog, kTranBacktrack, analog && logic);
    setup_Enable(inDialog, kTranLockStep, analog && logic);
}

bool setup_ReadTimeSteps(void *inDialog) {
    T_TransientSettings &t = gCircuit.mTransient;
    // A failure leaves mSync as it was, though the minimum step may already be stored when the
    // maximum is the one that fails.
    if (!setup_ReadValue(inDialog, kTranMinStep, &t.mHmin) ||
        !setup_ReadValue(inDialog, kTranMaxStep, &t.mHmax))
        return false;
    t.mSync = setup_IsChecked(inDialog, kTranLockStep);
    return true;
}

void setup_WriteHLine() {
    T_TransientSettings &t = gCircuit.mTransient;
    // Writing the line also changes the settings: the steps are marked as given, and the start
    // step is set to the minimum, which therefore fills the first two places of the line.
    t.mHGiven = 1;
    t.mHstart = t.mHmin;
    setup_WriteDirective(".H", ".H " + setup_Number(t.mHmin) + "s " + setup_Number(t.mHmin) + "s " +
                                   setup_Number(t.mHmax) + "s " + setup_Number(t.mBrakingFactor) +
                                   " " + setup_Number(t.mAcceleratorFactor));
}

void setup_WriteTranLine() {
    T_TransientSettings &t = gCircuit.mTransient;
    // Marks the analysis as defined in the circuit, so calling this is more than formatting text.
    t.mDefined = 1;
    setup_WriteDirective(
        ".Tran", ".Tran " + setup_Number(t.mDisplayStep) + "s " + setup_Number(t.mDuration) + "s " +
                     setup_Number(t.mDisplayStart) + "s" + (t.mOpFirst ? "" : " op=no") +
                     " noise=" + (t.mNoiseSpecified ? "yes" : "no") + " noisestep=" +
                     setup_Number(t.mNoiseStep) + "s traceBreak=" + (t.mTraceBreak ? "yes" : "no"));
}

std::string setup_MethodLine() {
    const T_TransientSettings &t = gCircuit.mTransient;
    // Indexed by the method's value, so the words must stay in the order of the METHOD_ constants.
    // A value outside the range from METHOD_TRAP to METHOD_BACKWARD_EULER is replaced by
    // METHOD_TRAP, which keeps the index inside the table.
    static constexpr const char *kMethodWords[] = {"TRAP", "TRAP", "GEAR", "BDF", "BE"};
    int16_t method = t.mMethod >= METHOD_TRAP && t.mMethod <= METHOD_BACKWARD_EULER
                         ? t.mMethod
                         : static_cast<int16_t>(METHOD_TRAP);
    std::string line = std::string(".Method ") + kMethodWords[method];
    if (t.mSync)
        line += " sync=lockstep";
    // What follows belongs to truncation-error control and is omitted without it, even if flags
    // from an earlier choice are still set. Gear-2 with voltage control gives ".Method GEAR
    // voltage=yes", and ".Method GEAR" when control is off.
    if (!t.mLteControl)
        return line;
    if (t.mMethodCurrents)
        line += " current=yes";
    if (t.mMethodVoltages)
        line += " voltage=yes";
    // A zero factor is left out, as are zero scales below. The stored method is tested here, so a
    // value that was replaced above gets the word TRAP but no factor.
    if (t.mMethod == METHOD_TRAP && t.mMethodFactor != 0.0)
        line += " factor=" + setup_Number(t.mMethodFactor);
    if (t.mMethodScale) {
        line += " scale=yes";
        if (t.mVoltageScale != 0.0)
            line += " voltage_scale=" + setup_Number(t.mVoltageScale);
        if (t.mCurrentScale != 0.0)
            line += " current_scale=" + setup_Number(t.mCurrentScale);
    }
    if (t.mMethodGlobal)
        line += " global=yes";
    return line;
}

int16_t setup_RunTransientDialog(int16_t inRunEnabled) {
    // Stored before the dialog runs because transientInit reads it to enable the Run button.
    sTransient.mRunEnabled = inRunEnabled;
    // Ending with Run gives 1; any other way of closing gives 0, including one that accepted the
    // settings.
    return setup_RunDialog(transientResource(), transientInit, transientCommand, transientClose) ==
                   kSetupRun
               ? 1
               : 0;
}
