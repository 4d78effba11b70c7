// The Directives dialog: the convergence, time-step, temperature, mixed-signal and display
// options of the option directives.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/devices/families.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/dialogs/transient.h"

namespace {

// Shows the circuit's general options in one dialog and writes those that differ from their usual
// values to the pattern file as directives. directivesInit saves the options, the transient
// settings and the rise time in sDirectives, then shows them. directivesRead stores the fields
// directly in gCircuit, and directivesRestore and directivesChanged work against the saved copies
// through the field tables below. An option added to the dialog therefore has to appear in the
// showing, the reading, one of the tables and directivesClose.
constexpr double kKelvinOffset = 273.15;

// Order is layout: a label or check box comes first, and its edit field follows with
// kLayoutSameRow to stand beside it. Each kControlEnd closes the group opened before it. The OK
// button carries the kSetupRun id, shared with the analysis dialogs.
constexpr T_DialogControl kDirectivesControls[] = {
    {kControlGroup, -1, "Directives that control convergence"},
    {kControlText, -1, "Minimum parallel DC conductance (.GMINDC):"},
    {kControlEdit, kDirGmindc, "", kLayoutSameRow, 90},
    {kControlText, -1, "Minimum parallel transient conductance (.GMIN):"},
    {kControlEdit, kDirGmin, "", kLayoutSameRow, 90},
    {kControlCheck, kDirGminjuncOn, "Junction conductance (.GMINJUNC):"},
    {kControlEdit, kDirGminjunc, "", kLayoutSameRow, 90},
    {kControlCheck, kDirGdsmosOn, "Mos source-drain conductance (.GDSMOS):"},
    {kControlEdit, kDirGdsmos, "", kLayoutSameRow, 90},
    {kControlCheck, kDirGbdsmosOn, "Mos bulk-drain/source conductance (.GBDSMOS):"},
    {kControlEdit, kDirGbdsmos, "", kLayoutSameRow, 90},
    {kControlText, -1, "Minimum capacitance on analog nodes (.CAPAMIN):"},
    {kControlEdit, kDirCapamin, "", kLayoutSameRow, 90},
    {kControlText, -1, "Factorization frequency (.LUFREQ):"},
    {kControlEdit, kDirLufreq, "", kLayoutSameRow, 90},
    {kControlText, -1, "Minimum pivot value allowed (.PIVMIN):"},
    {kControlEdit, kDirPivmin, "", kLayoutSameRow, 90},
    {kControlText, -1, "Iteration damping (.FILT):"},
    {kControlEdit, kDirFilt, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Directives that control internal time step variations"},
    {kControlText, -1, "Number of 'fast' time steps before multiplication (.ITERACC):"},
    {kControlEdit, kDirIteracc, "", kLayoutSameRow, 90},
    {kControlText, -1, "Maximum number of iterations before time step reduction (.ITERMAX):"},
    {kControlEdit, kDirItermax, "", kLayoutSameRow, 90},
    {kControlText, -1, "Acceleration factor for integration methods (.H):"},
    {kControlEdit, kDirAccelerator, "", kLayoutSameRow, 90},
    {kControlText, -1, "'Braking' factor for integration methods (.H):"},
    {kControlEdit, kDirBraking, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, ""},
    {kControlText, -1, "Temperature:"},
    {kControlEdit, kDirTemperature, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Miscellaneous directives"},
    {kControlCheck, kDirClip, "Clip graphs on screen."},
    {kControlCheck, kDirViewSpikes, "Display spikes."},
    {kControlCheck, kDirExclusive, "Run in exclusive mode."},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "Directives related to mixed-signal simulations"},
    {kControlText, -1, "Rise/fall time for interface nodes (.LRISEDUAL):"},
    {kControlEdit, kDirRiseDual, "", kLayoutSameRow, 90},
    {kControlText, -1, "Unit of time values for .CLK/.WAVEFORM (.PATTIMESCALE):"},
    {kControlEdit, kDirTimeScale, "", kLayoutSameRow, 90},
    {kControlEnd, -1, nullptr},
    {kControlCheck, kSetupUpdatePattern, "Up&date the pattern file"},
    {kControlButton, kSetupCancel, "&Cancel"},
    {kControlButton, kSetupRun, "&OK"},
};

// The count is computed from the array, so a control added above is included without further
// change.
constexpr T_DialogResource kDirectivesResource = {
    kDirectivesDialog, "Directives", kDirectivesControls,
    static_cast<int32_t>(sizeof kDirectivesControls / sizeof kDirectivesControls[0])};

// An optional conductance: its check box, its field, its "given" flag and its value.
struct T_OptionalConductance {
    int32_t mCheck;
    int32_t mField;
    int16_t T_Options::*mGiven;
    T_ParamValue T_Options::*mValue;
    const char *mDirective;
};

// directivesInit, directivesRead, directivesCommand and directivesClose all walk this table. A new
// row also needs its flag in kOptionFields and its value in kParamSettings, or cancelling would
// not bring them back.
constexpr T_OptionalConductance kOptionalConductances[] = {
    {kDirGminjuncOn, kDirGminjunc, &T_Options::mGminjuncGiven, &T_Options::mGminjunc, ".GMinJunc"},
    {kDirGdsmosOn, kDirGdsmos, &T_Options::mGdsmosGiven, &T_Options::mGdsmos, ".GDSMOS"},
    {kDirGbdsmosOn, kDirGbdsmos, &T_Options::mGbdsmosGiven, &T_Options::mGbdsmos, ".GBDSMOS"},
};

// Members are grouped by type: the values, then the 16-bit flags, then the integers. A member
// missing here is neither restored nor noticed as a change.
const T_SetupFields<T_Options> kOptionFields = {
    {&T_Options::mPivmin, &T_Options::mFilt, &T_Options::mTimeScale},
    {&T_Options::mGminjuncGiven, &T_Options::mGdsmosGiven, &T_Options::mGbdsmosGiven,
     &T_Options::mViewSpikes, &T_Options::mExclusive},
    {&T_Options::mLufreq, &T_Options::mIteracc, &T_Options::mItermax}};
// Only the two factors of the transient settings are edited here, so only they are restored and
// compared; the rest of the structure is left as it stands.
const T_SetupFields<T_TransientSettings> kFactorFields = {
    {&T_TransientSettings::mBrakingFactor, &T_TransientSettings::mAcceleratorFactor}, {}, {}};
// These settings carry a kind and a text beside their number, so they cannot go into the tables
// above; sameParam compares them.
constexpr T_ParamValue T_Options::*kParamSettings[] = {
    &T_Options::mGmindc,  &T_Options::mGmin,    &T_Options::mGminjunc,    &T_Options::mGdsmos,
    &T_Options::mGbdsmos, &T_Options::mCapamin, &T_Options::mTemperature,
};

// The values as they were when the dialog opened, refreshed by each directivesInit. Whole
// structures are saved, but only the members in the tables above are ever copied back.
struct T_DirectivesDialog {
    T_SetupPane mPane = {nullptr, 0, -1};
    T_Options mOptions;
    T_TransientSettings mTransient;
    double mRiseDual;
};

T_DirectivesDialog sDirectives;

// Equal means the same kind, number and text, with a null text counting as empty. A constant 27
// and a formula that evaluates to 27 are different, because their directive lines differ.
bool sameParam(const T_ParamValue &inOld, const T_ParamValue &inNew) {
    const char *oldText = inOld.mText != nullptr ? inOld.mText : "";
    const char *newText = inNew.mText != nullptr ? inNew.mText : "";
    return inOld.mKind == inNew.mKind && !setup_Differs(inOld.mValue, inNew.mValue) &&
           strcmp(oldText, newText) == 0;
}

// The text is cut to three significant digits, 0.123456 giving "0.123", and the full value is
// handed over with it. 32 characters are ample for any double in this format.
void showFactor(void *inDialog, int32_t inId, double inValue) {
    char text[32];
    snprintf(text, sizeof text, "%.3g", inValue);
    setup_ShowNumberText(inDialog, inId, text, inValue);
}

// Used on opening and after each click on the check box. An absent conductance has an empty,
// disabled field, but its value stays in the options, so ticking the box again shows the stored
// value.
void showOptionalConductance(void *inDialog, const T_OptionalConductance &inConductance) {
    const T_Options &options = gCircuit.mOptions;
    bool given = options.*inConductance.mGiven != 0;
    setup_SetCheck(inDialog, inConductance.mCheck, given);
    if (given)
        setup_ShowParam(inDialog, inConductance.mField, options.*inConductance.mValue, "%.3g");
    else
        gSetupUi->mSetText(inDialog, inConductance.mField, "");
    setup_Enable(inDialog, inConductance.mField, given);
}

int16_t directivesInit(void *inDialog) {
    T_DirectivesDialog &d = sDirectives;
    setup_OpenPane(inDialog, d.mPane);
    // The copies come before anything else can alter gCircuit: a click on a conductance box
    // changes the options at once.
    d.mOptions = gCircuit.mOptions;
    d.mTransient = gCircuit.mTransient;
    d.mRiseDual = gCircuit.mInterface.mRiseDual;
    const T_Options &options = gCircuit.mOptions;
    setup_ShowParam(inDialog, kDirGmindc, options.mGmindc, "%.3g");
    setup_ShowParam(inDialog, kDirGmin, options.mGmin, "%.3g");
    for (const T_OptionalConductance &conductance : kOptionalConductances)
        showOptionalConductance(inDialog, conductance);
    setup_ShowParam(inDialog, kDirCapamin, options.mCapamin, nullptr);
    setup_ShowInteger(inDialog, kDirLufreq, options.mLufreq);
    showFactor(inDialog, kDirPivmin, options.mPivmin);
    showFactor(inDialog, kDirFilt, options.mFilt);
    setup_ShowInteger(inDialog, kDirIteracc, options.mIteracc);
    setup_ShowInteger(inDialog, kDirItermax, options.mItermax);
    showFactor(inDialog, kDirAccelerator, gCircuit.mTransient.mAcceleratorFactor);
    showFactor(inDialog, kDirBraking, gCircuit.mTransient.mBrakingFactor);
    setup_ShowParam(inDialog, kDirTemperature, options.mTemperature, nullptr);
    setup_ShowValue(inDialog, kDirRiseDual, gCircuit.mInterface.mRiseDual);
    setup_ShowValue(inDialog, kDirTimeScale, options.mTimeScale);
    // The clip box is hidden, and directivesRead does not look at it.
    gSetupUi->mShow(inDialog, kDirClip, 0);
    setup_SetCheck(inDialog, kDirViewSpikes, options.mViewSpikes);
    setup_SetCheck(inDialog, kDirExclusive, options.mExclusive);
    return 1;
}

// Stores each field as it is read and stops at the first one that fails, leaving the earlier ones
// changed in gCircuit until a later read or directivesRestore. The temperature is applied last,
// after every field has been accepted. It is entered in degrees Celsius, so 27 reaches
// circuit_SetTemperature as 27 + 273.15 = 300.15.
bool directivesRead(void *inDialog) {
    T_Options &options = gCircuit.mOptions;
    T_TransientSettings &t = gCircuit.mTransient;
    if (!setup_ReadParam(inDialog, kDirGmindc, &options.mGmindc) ||
        !setup_ReadParam(inDialog, kDirGmin, &options.mGmin))
        return false;
    // A conductance that is not given has a blank field, which is why its flag is tested before
    // the field is read.
    for (const T_OptionalConductance &conductance : kOptionalConductances)
        if (options.*conductance.mGiven &&
            !setup_ReadParam(inDialog, conductance.mField, &(options.*conductance.mValue)))
            return false;
    if (!setup_ReadParam(inDialog, kDirCapamin, &options.mCapamin) ||
        !setup_ReadInteger(inDialog, kDirLufreq, &options.mLufreq) ||
        !setup_ReadValue(inDialog, kDirPivmin, &options.mPivmin) ||
        !setup_ReadValue(inDialog, kDirFilt, &options.mFilt) ||
        !setup_ReadInteger(inDialog, kDirIteracc, &options.mIteracc) ||
        !setup_ReadInteger(inDialog, kDirItermax, &options.mItermax) ||
        !setup_ReadValue(inDialog, kDirAccelerator, &t.mAcceleratorFactor) ||
        !setup_ReadValue(inDialog, kDirBraking, &t.mBrakingFactor) ||
        !setup_ReadParam(inDialog, kDirTemperature, &options.mTemperature) ||
        !setup_ReadValue(inDialog, kDirRiseDual, &gCircuit.mInterface.mRiseDual) ||
        !setup_ReadValue(inDialog, kDirTimeScale, &options.mTimeScale))
        return false;
    options.mViewSpikes = setup_IsChecked(inDialog, kDirViewSpikes);
    options.mExclusive = setup_IsChecked(inDialog, kDirExclusive);
    setup_ReadUpdatePattern(inDialog, sDirectives.mPane);
    // A new temperature applies at once: every model and instance is brought to it.
    if (!sameParam(sDirectives.mOptions.mTemperature, options.mTemperature))
        circuit_SetTemperature(options.mTemperature.mValue + kKelvinOffset);
    return true;
}

// Goes field by field instead of assigning whole structures, so settings that this dialog does not
// edit keep their current values. The three "given" flags are among the fields because
// directivesCommand changes them without waiting for OK.
void directivesRestore() {
    const T_DirectivesDialog &d = sDirectives;
    setup_CopyFields(gCircuit.mOptions, d.mOptions, kOptionFields);
    setup_CopyFields(gCircuit.mTransient, d.mTransient, kFactorFields);
    for (T_ParamValue T_Options::*setting : kParamSettings)
        gCircuit.mOptions.*setting = d.mOptions.*setting;
    gCircuit.mInterface.mRiseDual = d.mRiseDual;
}

// Covers the same members as directivesRestore, through the same tables, so what counts as a
// change is what can be undone.
bool directivesChanged() {
    const T_DirectivesDialog &d = sDirectives;
    bool changed = setup_FieldsDiffer(d.mOptions, gCircuit.mOptions, kOptionFields) ||
                   setup_FieldsDiffer(d.mTransient, gCircuit.mTransient, kFactorFields) ||
                   setup_Differs(d.mRiseDual, gCircuit.mInterface.mRiseDual);
    // Once a difference is known, the short circuit skips the remaining comparisons.
    for (T_ParamValue T_Options::*setting : kParamSettings)
        changed = changed || !sameParam(d.mOptions.*setting, gCircuit.mOptions.*setting);
    return changed;
}

// The shared buttons are dealt with first, and a negative answer leaves the command to this
// dialog.
int16_t directivesCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    if (int16_t answer =
            setup_PaneCommand(inDialog, *ioId, inCode, sDirectives.mPane, directivesRead);
        answer >= 0)
        return answer;
    for (const T_OptionalConductance &conductance : kOptionalConductances)
        if (*ioId == conductance.mCheck) {
            // The flag goes into the circuit immediately, because both showOptionalConductance and
            // directivesRead go by it and not by the check box.
            gCircuit.mOptions.*conductance.mGiven = setup_IsChecked(inDialog, *ioId);
            showOptionalConductance(inDialog, conductance);
        }
    return 1;
}

// A parameter-value directive: a constant by "%.5g" (or as many digits as it takes), a name or
// a text as written, a formula between ticks; another kind gives an empty line.
std::string paramLine(const char *inDirective, const T_ParamValue &inValue) {
    // A null text is treated as empty, since adding a null pointer to a std::string is not
    // allowed.
    const char *text = inValue.mText != nullptr ? inValue.mText : "";
    switch (inValue.mKind) {
    case PARAM_REAL:
        return std::string(inDirective) + " " + setup_NumberG(inValue.mValue, 5);
    case PARAM_NAME:
    case PARAM_PARAMETER:
    case PARAM_TEXT:
        return std::string(inDirective) + " " + text;
    // Ticks mark a formula: the text a*2 for .Temp gives .Temp 'a*2'. Without them it would be
    // written just like a name.
    case PARAM_FORMULA:
    case PARAM_STATIC_FORMULA:
        return std::string(inDirective) + " '" + text + "'";
    // The same empty line that lineWhen gives for an option not to be written.
    default:
        return "";
    }
}

// Both arguments are computed before the call, so the line is built even when it is then dropped;
// building it must have no side effects.
std::string lineWhen(bool inWritten, const std::string &inLine) {
    return inWritten ? inLine : "";
}

// Each directive goes to setup_WriteDirective in any case, with an empty line when the option has
// its usual value: 20 iterations give an empty line and 50 give ".ITERMAX 50". The numbers
// compared with here have to agree with what a load assumes when the directive is absent, or
// leaving it out would change the circuit on the next load.
void directivesClose(void *inDialog, int32_t inId) {
    if (!setup_CloseWrites(inDialog, inId, sDirectives.mPane, directivesRestore, directivesChanged))
        return;
    const T_Options &o = gCircuit.mOptions;
    setup_BeginPatternUpdate();
    setup_WriteDirective(".GMinDC",
                         lineWhen(o.mGmindc.mValue != 1e-12, paramLine(".GMinDC", o.mGmindc)));
    setup_WriteDirective(".GMin", lineWhen(o.mGmin.mValue != 1e-12, paramLine(".GMin", o.mGmin)));
    // Here the flag decides, not the number: a given conductance is written whatever its value.
    for (const T_OptionalConductance &conductance : kOptionalConductances)
        setup_WriteDirective(conductance.mDirective,
                             lineWhen(o.*conductance.mGiven != 0,
                                      paramLine(conductance.mDirective, o.*conductance.mValue)));
    setup_WriteDirective(".CapaMin",
                         lineWhen(o.mCapamin.mValue != 0.0, paramLine(".CapaMin", o.mCapamin)));
    setup_WriteDirective(".LUFREQ",
                         lineWhen(o.mLufreq != 1, ".LUFREQ " + std::to_string(o.mLufreq)));
    setup_WriteDirective(".PivMin",
                         lineWhen(o.mPivmin != 1e-15, ".PivMin " + setup_NumberG(o.mPivmin, 5)));
    setup_WriteDirective(".FILT", lineWhen(o.mFilt != 0.0, ".FILT " + setup_NumberG(o.mFilt, 5)));
    setup_WriteDirective(".ITERACC",
                         lineWhen(o.mIteracc != 3, ".ITERACC " + std::to_string(o.mIteracc)));
    setup_WriteDirective(".ITERMAX",
                         lineWhen(o.mItermax != 20, ".ITERMAX " + std::to_string(o.mItermax)));
    // The acceleration and braking factors have no setup_WriteDirective call of their own here;
    // the .H line that holds them is left to this function.
    setup_WriteHLine();
    // The temperature is not compared with a usual value, so its line is written even when nobody
    // has changed it.
    setup_WriteDirective(".Temp", paramLine(".Temp", o.mTemperature));
    double riseDual = gCircuit.mInterface.mRiseDual;
    setup_WriteDirective(".LRiseDual",
                         lineWhen(riseDual != 1e-9, ".LRiseDual " + setup_Number(riseDual)));
    setup_WriteDirective(
        ".TimeScale", lineWhen(o.mTimeScale != 1e-9, ".TimeScale " + setup_Number(o.mTimeScale)));
    // This option and the next are directives without a value: their presence alone switches them
    // on.
    setup_WriteDirective(".ViewSpikes", lineWhen(o.mViewSpikes != 0, ".ViewSpikes"));
    setup_WriteDirective(".Exclusive", lineWhen(o.mExclusive != 0, ".Exclusive"));
    setup_EndPatternUpdate();
}

} // namespace

// The result is 0 however the dialog ended, so a caller cannot tell OK from Cancel by it.
int16_t setup_RunDirectivesDialog() {
    setup_RunDialog(kDirectivesResource, directivesInit, directivesCommand, directivesClose);
    return 0;
}
