// The small-signal and noise set-up dialogs, and the question that offers to define a missing
// small-signal source.
#include <cstdio>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/sources.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/netlist/lookups.h"
#include "kernel/solver/analyses.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// ---- Small signal ----

constexpr T_DialogControl kSmallSignalHead[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},
    {kControlText, -1, "Start:"},
    {kControlEdit, kAcStart, "", kLayoutSameRow, 90},
    {kControlText, -1, "Hz", kLayoutSameRow},
    {kControlText, -1, "Stop:"},
    {kControlEdit, kAcStop, "", kLayoutSameRow, 90},
    {kControlText, -1, "Hz", kLayoutSameRow},
    {kControlText, -1, "Points:"},
    {kControlEdit, kAcPoints, "", kLayoutSameRow, 90},
    {kControlText, kAcPerDecade, "per decade", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlRadio, kAcLinear, "Linear"},
    {kControlRadio, kAcLogarithmic, "Logarithmic", kLayoutSameRow},
    {kControlCheck, kSetupSuperpose, "Superpose previous results"},
    {kControlCheck, kSetupOpFirst, "Run operating point analysis for initial state"},
    {kControlCheck, kAcSensitivities, "Compute small signal sensitivities"},
};

// Both statics are built on the first call and kept for later openings. The vector is declared
// first so that it exists when setup_Resource receives it; statics are destroyed in reverse order,
// so it also outlasts the resource.
const T_DialogResource &smallSignalResource() {
    static const std::vector<T_DialogControl> sControls =
        setup_JoinControls({kSmallSignalHead, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kSmallSignalDialog, "Small signal analysis parameters", sControls);
    return sResource;
}

// The members smallSignalChanged compares, grouped by type: doubles, flags, and integers, of which
// there are none here. A setting added to the dialog needs an entry, or a change to it alone goes
// unnoticed when the dialog closes.
const T_SetupFields<T_AcSettings> kAcFields = {
    {&T_AcSettings::mPoints, &T_AcSettings::mFstart, &T_AcSettings::mFstop},
    {&T_AcSettings::mOpFirst, &T_AcSettings::mSensitivities},
    {}};

// mSettings and mLogAxis keep the values from before the user's edits. smallSignalRead writes
// straight into gCircuit, so smallSignalRestore needs these copies to go back and
// smallSignalChanged needs them to compare.
struct T_SmallSignalDialog {
    T_SetupPane mPane = {"Viewer\\SmallSignal", 0, -1};
    int16_t mRunEnabled = 1;
    T_AcSettings mSettings;
    int16_t mLogAxis[2]; // small signal, noise
};

// The callbacks receive the dialog handle but no context of their own, so they share this one
// instance, and one small-signal dialog can be open at a time.
T_SmallSignalDialog sSmallSignal;

// "Run operating point analysis for initial state" is forced on without a valid operating point.
void showOpFirst(void *inDialog, int16_t inOpFirst) {
    // With mStale 1 and a stored mOpFirst of 0, the box appears checked and greyed.
    // smallSignalRead then reads it back as set, so mOpFirst becomes 1 and the settings count as
    // changed although the user touched nothing.
    bool noValidOp = gCircuit.mOperatingPoint.mStale != 0;
    setup_SetCheck(inDialog, kSetupOpFirst, inOpFirst || noValidOp);
    setup_Enable(inDialog, kSetupOpFirst, !noValidOp);
}

// The point count is per decade on the logarithmic scale alone, so the label is hidden for a
// linear one. It reads the radio buttons, which therefore have to be set before the call.
void showScale(void *inDialog) {
    gSetupUi->mShow(inDialog, kAcPerDecade, setup_IsChecked(inDialog, kAcLogarithmic));
}

// Takes the copies for a later restore before anything can be edited, then fills the controls from
// the circuit.
int16_t smallSignalInit(void *inDialog) {
    T_SmallSignalDialog &d = sSmallSignal;
    setup_OpenPane(inDialog, d.mPane);
    d.mSettings = gCircuit.mAc;
    d.mLogAxis[0] = gCircuit.mLogAxis[ANALYSIS_AC];
    d.mLogAxis[1] = gCircuit.mLogAxis[ANALYSIS_NOISE];
    const T_AcSettings &ac = gCircuit.mAc;
    setup_ShowValue(inDialog, kAcStart, ac.mFstart);
    setup_ShowValue(inDialog, kAcStop, ac.mFstop);
    setup_ShowValue(inDialog, kAcPoints, ac.mPoints);
    // The superpose flag is reached through a pointer and lies outside T_AcSettings, so it is not
    // part of the copy taken above nor of the comparison in smallSignalChanged.
    setup_SetCheck(inDialog, kSetupSuperpose, *gSetupUi->mSuperposeFlag(kAnalysisAc));
    bool logarithmic = gCircuit.mLogAxis[ANALYSIS_AC] != 0;
    setup_SetCheck(inDialog, kAcLogarithmic, logarithmic);
    setup_SetCheck(inDialog, kAcLinear, !logarithmic);
    showScale(inDialog);
    showOpFirst(inDialog, ac.mOpFirst);
    setup_SetCheck(inDialog, kAcSensitivities, ac.mSensitivities);
    setup_Enable(inDialog, kSetupRun, d.mRunEnabled);
    setup_SelectField(inDialog, kAcStart);
    return 1;
}

// Stores each value in gCircuit.mAc as it is read. A false result can therefore leave some new
// values behind; the copies in sSmallSignal are what brings the old ones back.
bool smallSignalRead(void *inDialog) {
    T_AcSettings &ac = gCircuit.mAc;
    if (!setup_ReadValue(inDialog, kAcStart, &ac.mFstart) ||
        !setup_ReadValue(inDialog, kAcStop, &ac.mFstop) ||
        !setup_ReadValue(inDialog, kAcPoints, &ac.mPoints))
        return false;
    // At least one point is required, and the range may not run backwards: start 100 with stop 10
    // is refused, while start equal to stop passes.
    if (ac.mPoints < 1.0 || ac.mFstop < ac.mFstart) {
        setup_SelectField(inDialog, kAcStart);
        return false;
    }
    bool logarithmic = setup_IsChecked(inDialog, kAcLogarithmic);
    if (logarithmic && ac.mFstart < 0.0) {
        setup_SelectField(inDialog, kAcStart);
        return false;
    }
    // The noise window shares the small-signal frequency scale.
    gCircuit.mLogAxis[ANALYSIS_AC] = logarithmic;
    gCircuit.mLogAxis[ANALYSIS_NOISE] = logarithmic;
    ac.mOpFirst = setup_IsChecked(inDialog, kSetupOpFirst);
    ac.mSensitivities = setup_IsChecked(inDialog, kAcSensitivities);
    *gSetupUi->mSuperposeFlag(kAnalysisAc) = setup_IsChecked(inDialog, kSetupSuperpose);
    setup_ReadUpdatePattern(inDialog, sSmallSignal.mPane);
    // Reached after every check above has passed, so the refusal mark is dropped only for settings
    // that were accepted.
    gCircuit.mRefused[ANALYSIS_AC] = 0;
    return true;
}

// The handler shared by the set-up dialogs goes first and gets smallSignalRead to call when the
// values are needed. An answer of 0 or more is final; a negative one means the control is left to
// this dialog, where a change of scale updates the label.
int16_t smallSignalCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    if (int16_t answer =
            setup_PaneCommand(inDialog, *ioId, inCode, sSmallSignal.mPane, smallSignalRead);
        answer >= 0)
        return answer;
    if (*ioId == kAcLinear || *ioId == kAcLogarithmic)
        showScale(inDialog);
    return 1;
}

// Both axes go back, not just the small-signal one, because smallSignalRead overwrites both.
void smallSignalRestore() {
    const T_SmallSignalDialog &d = sSmallSignal;
    gCircuit.mAc = d.mSettings;
    gCircuit.mLogAxis[ANALYSIS_AC] = d.mLogAxis[0];
    gCircuit.mLogAxis[ANALYSIS_NOISE] = d.mLogAxis[1];
}

// The noise axis is left out of the comparison: it does not appear in the .AC line, whereas the
// small-signal axis picks between dec and lin there.
bool smallSignalChanged() {
    const T_SmallSignalDialog &d = sSmallSignal;
    return setup_FieldsDiffer(d.mSettings, gCircuit.mAc, kAcFields) ||
           d.mLogAxis[0] != gCircuit.mLogAxis[ANALYSIS_AC];
}

// setup_CloseWrites receives the restore and compare callbacks and decides whether the directive
// is to be written. The line is built from gCircuit, which by then holds the accepted values.
void smallSignalClose(void *inDialog, int32_t inId) {
    if (!setup_CloseWrites(inDialog, inId, sSmallSignal.mPane, smallSignalRestore,
                           smallSignalChanged))
        return;
    const T_AcSettings &ac = gCircuit.mAc;
    bool logarithmic = gCircuit.mLogAxis[ANALYSIS_AC] != 0;
    setup_BeginPatternUpdate();
    // The options are written for one state only: op=no when the operating point is not run first,
    // sens=yes when sensitivities are wanted. A logarithmic sweep with both boxes off gives .AC
    // dec, the points, start, stop and op=no.
    setup_WriteDirective(".AC", std::string(".AC ") + (logarithmic ? "dec " : "lin ") +
                                    setup_NumberG(ac.mPoints) + " " + setup_Number(ac.mFstart) +
                                    " " + setup_Number(ac.mFstop) + (ac.mOpFirst ? "" : " op=no") +
                                    (ac.mSensitivities ? " sens=yes" : ""));
    setup_EndPatternUpdate();
}

// ---- Noise ----

constexpr T_DialogControl kNoiseHead[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},
    {kControlText, -1, "Output voltage:"},
    {kControlEdit, kNoiseOutput, "", kLayoutSameRow, 160},
    {kControlText, -1, "Print interval for contribution tables:"},
    {kControlEdit, kNoiseInterval, "", kLayoutSameRow, 160},
    {kControlText, -1, "Input reference source:"},
    {kControlEdit, kNoiseSource, "", kLayoutSameRow, 160},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlCheck, kSetupSuperpose, "Superpose previous results"},
    {kControlCheck, kNoiseSaveWaveforms, "Save waveforms"},
    {kControlCheck, kSetupOpFirst, "Run operating point analysis for initial state"},
};

const T_DialogResource &noiseResource() {
    static const std::vector<T_DialogControl> sControls =
        setup_JoinControls({kNoiseHead, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kNoiseDialog, "Noise analysis parameters", sControls);
    return sResource;
}

// Here mPoints is an integer, so it stands in the last list with the node and source indices,
// unlike the small-signal mPoints, which is a double.
const T_SetupFields<T_NoiseSettings> kNoiseFields = {
    {},
    {&T_NoiseSettings::mOpFirst},
    {&T_NoiseSettings::mOutPlus, &T_NoiseSettings::mOutMinus, &T_NoiseSettings::mInputKind,
     &T_NoiseSettings::mInputIndex, &T_NoiseSettings::mPoints}};

// No axis copy is needed as in T_SmallSignalDialog, because noiseRead leaves the axis scales
// alone.
struct T_NoiseDialog {
    T_SetupPane mPane = {"Viewer\\Noise", 0, -1};
    int16_t mRunEnabled = 1;
    T_NoiseSettings mSettings;
};

T_NoiseDialog sNoise;

// An index without a record gives an empty text instead of null, since the callers pass the result
// to %s and to string concatenation, and both need a real string.
const char *nodeName(int32_t inNode) {
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inNode);
    return node != nullptr ? node->mName : "";
}

// E and H are controlled sources with a voltage output, so they share the name lookup of V in
// sourceName; F and G likewise go with I.
bool isVoltageKind(int32_t inKind) {
    return inKind == DEVICE_V || inKind == DEVICE_E || inKind == DEVICE_H;
}

bool isCurrentKind(int32_t inKind) {
    return inKind == DEVICE_I || inKind == DEVICE_F || inKind == DEVICE_G;
}

// The input source's name, null for a kind that is no source.
const char *sourceName(int32_t inKind, int32_t inIndex) {
    if (isVoltageKind(inKind))
        return vsource_GetName(inIndex);
    if (isCurrentKind(inKind))
        return isource_GetName(inIndex);
    return nullptr;
}

int16_t noiseInit(void *inDialog) {
    T_NoiseDialog &d = sNoise;
    setup_OpenPane(inDialog, d.mPane);
    d.mSettings = gCircuit.mNoise;
    const T_NoiseSettings &noise = gCircuit.mNoise;
    // A negative plus node means no output is set. The three text fields are then left as they
    // are, and the selection at the end is skipped too.
    if (noise.mOutPlus >= 0) {
        char output[512];
        // Nodes named out and 0 are shown as V(out,0), the form noiseRead parses back. Longer
        // texts are cut to the buffer.
        snprintf(output, sizeof output, "V(%s,%s)", nodeName(noise.mOutPlus),
                 nodeName(noise.mOutMinus));
        gSetupUi->mSetText(inDialog, kNoiseOutput, output);
        const char *source = sourceName(noise.mInputKind, noise.mInputIndex);
        gSetupUi->mSetText(inDialog, kNoiseSource, source != nullptr ? source : "");
        setup_ShowInteger(inDialog, kNoiseInterval, noise.mPoints);
    }
    setup_SetCheck(inDialog, kSetupSuperpose, *gSetupUi->mSuperposeFlag(kAnalysisNoise));
    gSetupUi->mShow(inDialog, kNoiseSaveWaveforms, 0);
    showOpFirst(inDialog, noise.mOpFirst);
    setup_Enable(inDialog, kSetupRun, d.mRunEnabled);
    if (noise.mOutPlus >= 0)
        setup_SelectField(inDialog, kNoiseOutput);
    return 1;
}

// Checks output, source and interval in that order and stops at the first one that fails, with
// that field selected. Fields accepted before it are already stored in gCircuit.mNoise.
bool noiseRead(void *inDialog) {
    T_NoiseSettings &noise = gCircuit.mNoise;
    int32_t plus = -1, minus = -1;
    // Both nodes start at -1, so a lookup that succeeds but leaves one of them unset is refused as
    // well. The locals keep the stored nodes intact until the text has been accepted.
    if (!output_FindNodeOrVoltage(setup_Text(inDialog, kNoiseOutput).c_str(), &plus, &minus) ||
        plus < 0 || minus < 0) {
        setup_SelectField(inDialog, kNoiseOutput);
        return false;
    }
    noise.mOutPlus = plus;
    noise.mOutMinus = minus;
    int32_t kind = 0, index = -1;
    if (!device_KindFromName(setup_Text(inDialog, kNoiseSource).c_str(), &kind, &index)) {
        setup_SelectField(inDialog, kNoiseSource);
        return false;
    }
    noise.mInputKind = kind;
    noise.mInputIndex = index;
    double interval = 0.0;
    // The negated comparison also refuses a NaN, for which every ordered comparison is false. An
    // interval of 0.5 is refused, 1 passes.
    if (!KORVA_ConvertKtoE3(setup_Text(inDialog, kNoiseInterval).c_str(), &interval) ||
        !(interval >= 1.0)) {
        setup_SelectField(inDialog, kNoiseInterval);
        return false;
    }
    // Converting a double beyond the integer range is undefined, hence the cap: 3e9 becomes
    // 2147483647. A fraction is dropped, so 2.7 becomes 2.
    noise.mPoints = interval >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(interval);
    *gSetupUi->mSuperposeFlag(kAnalysisNoise) = setup_IsChecked(inDialog, kSetupSuperpose);
    noise.mOpFirst = setup_IsChecked(inDialog, kSetupOpFirst);
    setup_ReadUpdatePattern(inDialog, sNoise.mPane);
    gCircuit.mRefused[ANALYSIS_NOISE] = 0;
    return true;
}

// A negative answer from the shared handler means nothing is left to do here, and 1 keeps the
// dialog open.
int16_t noiseCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    int16_t answer = setup_PaneCommand(inDialog, *ioId, inCode, sNoise.mPane, noiseRead);
    return answer >= 0 ? answer : 1;
}

void noiseRestore() {
    gCircuit.mNoise = sNoise.mSettings;
}

bool noiseChanged() {
    return setup_FieldsDiffer(sNoise.mSettings, gCircuit.mNoise, kNoiseFields);
}

void noiseClose(void *inDialog, int32_t inId) {
    if (!setup_CloseWrites(inDialog, inId, sNoise.mPane, noiseRestore, noiseChanged))
        return;
    const T_NoiseSettings &noise = gCircuit.mNoise;
    const char *source = sourceName(noise.mInputKind, noise.mInputIndex);
    std::string line;
    if (source != nullptr)
        line = std::string(".Noise V(") + nodeName(noise.mOutPlus) + "," +
               nodeName(noise.mOutMinus) + ") " + source + " " + std::to_string(noise.mPoints) +
               (noise.mOpFirst ? "" : " op=no");
    setup_BeginPatternUpdate();
    setup_WriteDirective(".Noise", line);
    setup_EndPatternUpdate();
}

} // namespace

// An existing source skips the question. After the source dialog the circuit is asked again,
// because that dialog's result does not tell whether a source now has an AC value.
int16_t setup_AskForSmallSignalSource() {
    if (ac_HasSource())
        return 1;
    if (KORVA_MessageBox(KORVA_BOX_WARNING | KORVA_BOX_YES_NO,
                         "No small signal source (AC) is defined. Would you like to define one "
                         "now?") == KORVA_BOX_ANSWER_NO)
        return 0;
    // The sources are shown to choose from; a source without an AC value stays without one
    // while the source dialog only shows waveforms.
    setup_RunAnalogSourcesDialog();
    return ac_HasSource() ? 1 : 0;
}

int16_t setup_RunSmallSignalDialog(int16_t inRunEnabled) {
    if (!setup_AskForSmallSignalSource())
        return 0;
    // Must be set before setup_RunDialog, since smallSignalInit reads it to enable or grey the Run
    // button.
    sSmallSignal.mRunEnabled = inRunEnabled;
    return setup_RunDialog(smallSignalResource(), smallSignalInit, smallSignalCommand,
                           smallSignalClose) == kSetupRun
               ? 1
               : 0;
}

// Unlike the small-signal dialog, this one opens without asking for an AC source first; noiseRead
// looks up the reference source by the name typed in.
int16_t setup_RunNoiseDialog(int16_t inRunEnabled) {
    sNoise.mRunEnabled = inRunEnabled;
    return setup_RunDialog(noiseResource(), noiseInit, noiseCommand, noiseClose) == kSetupRun ? 1
                                                                                              : 0;
}
