// The circuit wizard: a modeless list of the values that change without a reload (the circuit
// temperature, DC sources, passive values, MOS widths and lengths), changed by typing or by
// steps and marked with "*", and a Run that computes the operating point and the analysis of
// the window it was opened for into that window. Device values go through the DC-sweep store,
// which keeps each one's value before its first change: Close puts them all back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/dcsweep.h"
#include "kernel/solver/transient.h"
#include "kernel/viewer/redraw.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/shell.h"
#include "platform/windowing.h"

namespace {

// The temperature options are in degrees Celsius while circuit_SetTemperature takes kelvins: 27
// becomes 300.15.
constexpr double kKelvinOffset = 273.15;
constexpr int32_t kLineSize = 256;
constexpr const char *kTemperature = "TEMPERATURE";

constexpr T_DialogControl kWizardControls[] = {
    {kControlText, -1, "Modifiable values:"},
    {kControlList, kWizardValues, "", 0, 330, 240},
    {kControlText, -1, "Name:"},
    {kControlEdit, kWizardName, "", kLayoutSameRow, 220},
    {kControlText, -1, "Nominal value:"},
    {kControlEdit, kWizardNominal, "", kLayoutSameRow, 110},
    {kControlText, -1, "Modified value:"},
    {kControlEdit, kWizardModified, "", kLayoutSameRow, 110},
    {kControlPanel, -1, nullptr},
    {kControlButton, kWizardHalve, "<<", 0, 44},
    {kControlButton, kWizardLess, "<", kLayoutSameRow, 44},
    {kControlButton, kWizardMore, ">", kLayoutSameRow, 44},
    {kControlButton, kWizardDouble, ">>", kLayoutSameRow, 44},
    {kControlButton, kWizardRun, "&Run", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlCheck, kSetupSuperpose, "Superpose previous results"},
    {kControlButton, kWizardResetAll, "&Reset all"},
    {kControlButton, kSetupCancel, "&Close"},
};

constexpr T_DialogResource kWizardResource = {
    kWizardDialog, "Circuit Wizard", kWizardControls,
    static_cast<int32_t>(sizeof kWizardControls / sizeof kWizardControls[0])};

// The state of the one wizard there can be. mDialog doubles as the open flag, and mWindowRect
// means something just while mMovedWindow is set. wizardClose leaves mSuperpose alone, so the tick
// carries over to the next opening.
struct T_Wizard {
    void *mDialog; // the open wizard, null when closed
    void *mWindow; // the analysis window it serves
    int16_t mKind;
    T_Rect mWindowRect;
    bool mMovedWindow;
    bool mShown; // a window of the toolkit, not a test's script
    bool mSuperpose;
};

T_Wizard sWizard = {};

// What a line names: a device (or TEMPERATURE) and a parameter; false for the group lines.
struct T_WizardLine {
    char mDevice[kLineSize];
    char mParameter[kLineSize];
};

bool readLine(const char *inLine, T_WizardLine &outLine) {
    // The first character is the mark and is skipped. "* R1   ->   Value" gives R1 and Value, two
    // fields; a title such as " DC Voltage sources" stops after "DC" for want of the arrow, and an
    // empty line gives none. The width 255 leaves room for the terminator in kLineSize.
    return sscanf(inLine, "%*c %255[^ ] -> %255[^ ]", outLine.mDevice, outLine.mParameter) == 2;
}

bool isTemperature(const T_WizardLine &inLine) {
    return strcmp(inLine.mDevice, kTemperature) == 0;
}

void addGroup(std::vector<std::string> &ioLines, const char *inTitle) {
    ioLines.push_back(std::string(96, '.'));
    ioLines.push_back(std::string(" ") + inTitle);
    ioLines.push_back("");
}

// Builds a line that readLine can take apart again. Called with a null result pointer,
// dcsweep_FindDeviceValue just tells whether the store holds a first value, and if so the leading
// blank becomes the mark.
std::string deviceLine(const char *inName, const char *inParameter) {
    char line[kLineSize];
    snprintf(line, sizeof line, "  %s   ->   %s", inName, inParameter);
    int32_t kind = 0, index = -1;
    if (device_KindFromName(inName, &kind, &index) &&
        dcsweep_FindDeviceValue(kind, index, inParameter, nullptr))
        line[0] = '*';
    return line;
}

// The instances of a family not made by the kernel itself.
template <typename T_Count, typename T_Instance>
std::vector<const char *> listedNames(T_Count inCount, T_Instance inInstance,
                                      int32_t inWaveform = 0) {
    // The names are pointers into the instances, not copies, so the list must be used while the
    // circuit stays loaded; buildLines turns them into strings at once.
    std::vector<const char *> names;
    for (int32_t i = 0; i < inCount(); i++) {
        T_DeviceInstance *instance = inInstance(i);
        if (instance == nullptr || (instance->mFlags & INSTANCE_INTERNAL) != 0)
            continue;
        // A waveform of 0 means no filter, so the cast to a source head is made for the two source
        // families and not for capacitors, resistors and the like.
        if (inWaveform != 0 &&
            reinterpret_cast<const T_VoltageSourceHead *>(instance)->mWaveform != inWaveform)
            continue;
        // The waveform asked for also fixes the kind: an instance of another kind that the same
        // accessor returns is left out.
        if (inWaveform == SOURCE_V_DC && instance->mKind != DEVICE_V)
            continue;
        if (inWaveform == SOURCE_I_DC && instance->mKind != DEVICE_I)
            continue;
        names.push_back(instance->mName);
    }
    return names;
}

std::vector<std::string> buildLines() {
    std::vector<std::string> lines;
    addGroup(lines, "Circuit temperature");
    lines.push_back(std::string("  ") + kTemperature + " -> Value");
    // A family with no members adds nothing. A null title continues the group before it, which is
    // how the MOS lengths come to stand under the same title as the widths.
    auto group = [&](int32_t inMembers, const char *inTitle,
                     const std::vector<const char *> &inNames, const char *inParameter) {
        if (inMembers == 0)
            return;
        if (inTitle != nullptr)
            addGroup(lines, inTitle);
        for (const char *name : inNames)
            lines.push_back(deviceLine(name, inParameter));
    };
    group(vsource_GetCount(), "DC Voltage sources",
          listedNames(vsource_GetCount, vsource_GetInstance, SOURCE_V_DC), "Value");
    group(isource_GetCount(), "DC Current sources",
          listedNames(isource_GetCount, isource_GetInstance, SOURCE_I_DC), "Value");
    group(capacitor_GetCount(), "Capacitors",
          listedNames(capacitor_GetCount, capacitor_GetInstance), "Value");
    group(coupling_GetCount(), "Coupled inductors",
          listedNames(coupling_GetCount, coupling_GetInstance), "Value");
    group(inductor_GetCount(), "Inductors", listedNames(inductor_GetCount, inductor_GetInstance),
          "Value");
    std::vector<const char *> transistors = listedNames(mos_GetCount, mos_GetInstance);
    group(mos_GetCount(), "MOS transistors", transistors, "Width");
    group(mos_GetCount(), nullptr, transistors, "Length");
    group(resistor_GetCount(), "Resistors", listedNames(resistor_GetCount, resistor_GetInstance),
          "Value");
    return lines;
}

// A negative index, as when nothing is selected, gives an empty string. readLine refuses that, so
// the callers need no test of their own for a missing selection.
std::string lineText(void *inDialog, int32_t inIndex) {
    char line[kLineSize] = "";
    if (inIndex >= 0)
        gSetupUi->mListGetString(inDialog, kWizardValues, inIndex, line, sizeof line);
    return line;
}

// The line's first character, rewritten when it changes.
void markLine(void *inDialog, int32_t inIndex, char inMark) {
    std::string line = lineText(inDialog, inIndex);
    if (line.empty() || line[0] == inMark)
        return;
    line[0] = inMark;
    // The text is replaced by deleting the line and inserting it at the same index, so the other
    // indexes stay valid. The line is then selected, which moves the selection when it was
    // elsewhere; resetAll has to put it back for that reason.
    gSetupUi->mListDelete(inDialog, kWizardValues, inIndex);
    gSetupUi->mListInsert(inDialog, kWizardValues, inIndex, line.c_str());
    gSetupUi->mListSetSelection(inDialog, kWizardValues, inIndex, 1);
}

// The nominal and present values of a line; false when it names nothing that has them.
bool lineValues(const T_WizardLine &inLine, double *outNominal, double *outModified) {
    if (isTemperature(inLine)) {
        *outNominal = gCircuit.mOptions.mNominalTemperature.mValue;
        *outModified = gCircuit.mOptions.mTemperature.mValue;
        return true;
    }
    int32_t kind = 0, index = -1;
    if (!device_KindFromName(inLine.mDevice, &kind, &index) ||
        !dcsweep_GetDeviceValue(kind, index, inLine.mParameter, outModified))
        return false;
    // The store knows a value from its first change on. Before that the present value is itself
    // the nominal one, and the two fields show the same number.
    if (!dcsweep_FindDeviceValue(kind, index, inLine.mParameter, outNominal))
        *outNominal = *outModified;
    return true;
}

// The controls that make sense just for a line with a value; showSelected turns them off and on
// together.
constexpr int32_t kLineControls[] = {kWizardModified, kWizardHalve,  kWizardLess,
                                     kWizardMore,     kWizardDouble, kWizardRun};

// The fields of the selected line; true when it names a value.
bool showSelected(void *inDialog) {
    // Everything is emptied and disabled first, so that a group line, or no selection, leaves
    // blank fields and dead buttons when the function returns early.
    for (int32_t id : {kWizardName, kWizardNominal, kWizardModified})
        gSetupUi->mSetText(inDialog, id, "");
    for (int32_t id : kLineControls)
        setup_Enable(inDialog, id, false);
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kWizardValues);
    std::string text = lineText(inDialog, selected);
    gSetupUi->mSetText(inDialog, kWizardName, text.c_str());
    T_WizardLine line;
    double nominal = 0.0, modified = 0.0;
    if (!readLine(text.c_str(), line) || !lineValues(line, &nominal, &modified))
        return false;
    setup_ShowValue(inDialog, kWizardNominal, nominal);
    setup_ShowValue(inDialog, kWizardModified, modified);
    for (int32_t id : kLineControls)
        setup_Enable(inDialog, id, true);
    // The mark follows from the two values and not from the fact of a change: stepping from 1000
    // to 1100 sets it, and stepping back to 1000 takes it away.
    markLine(inDialog, selected, setup_Differs(nominal, modified) ? '*' : ' ');
    return true;
}

void setTemperature(double inCelsius) {
    T_ParamValue &temperature = gCircuit.mOptions.mTemperature;
    temperature.mKind = 1;
    temperature.mText = nullptr;
    // The option keeps degrees Celsius, which lineValues shows, and the circuit gets the same
    // temperature in kelvins; both must change together.
    temperature.mValue = inCelsius;
    circuit_SetTemperature(inCelsius + kKelvinOffset);
}

// A new value for the selected line.
void applyValue(void *inDialog, double inValue) {
    T_WizardLine line;
    if (!readLine(lineText(inDialog, gSetupUi->mListGetSelection(inDialog, kWizardValues)).c_str(),
                  line))
        return;
    // The temperature is an option of the circuit and not a device value, so it goes past the
    // DC-sweep store and has its own nominal value among the options.
    if (isTemperature(line)) {
        setTemperature(inValue);
    } else {
        int32_t kind = 0, index = -1;
        if (!device_KindFromName(line.mDevice, &kind, &index) ||
            !dcsweep_SetDeviceValue(kind, index, line.mParameter, inValue)) {
            KORVA_SetMessageInPromptBar("Unable to set modified value for %s of %s",
                                        line.mParameter, line.mDevice);
            return;
        }
    }
    // The values are read back for display, so the field shows what was stored, and the mark is
    // brought up to date. A refused change has returned before this and leaves the operating point
    // as it was.
    showSelected(inDialog);
    design_MarkOperatingPointOutdated();
}

// The modified or the nominal field as a number; false after saying why in the prompt bar.
bool readField(void *inDialog, int32_t inId, double *outValue) {
    std::string text = setup_Text(inDialog, inId);
    // The text is upper-cased in place before the conversion, so a suffix or name typed in lower
    // case is read as its upper-case form.
    KORVA_str_to_upper(text.data());
    char reason[1024] = "";
    if (KORVA_ExtractValue(nullptr, text.c_str(), outValue, reason, sizeof reason))
        return true;
    if (inId == kWizardNominal)
        KORVA_SetMessageInPromptBar("Nominal value is incorrect (%s)", reason);
    else
        KORVA_SetMessageInPromptBar("Modified value is incorrect (%s)", reason);
    return false;
}

// Starts from the two fields as they read now. With a nominal value of 1000 and a modified one of
// 500, "<<" gives 250, "<" 400, ">" 600 and ">>" 1500: the last adds the nominal value and doubles
// just when the two are equal.
void step(void *inDialog, int32_t inButton) {
    double modified = 0.0, nominal = 0.0;
    if (!readField(inDialog, kWizardModified, &modified) ||
        !readField(inDialog, kWizardNominal, &nominal))
        return;
    switch (inButton) {
    case kWizardHalve:
        modified /= 2.0;
        break;
    case kWizardLess:
        // For a positive nominal value this stops the steps short of zero: with 1000, a modified
        // value of 100 is not above 100 and stays.
        if (modified > nominal / 10.0)
            modified -= nominal / 10.0;
        break;
    case kWizardMore:
        modified += nominal / 10.0;
        break;
    default:
        modified += nominal;
        break;
    }
    applyValue(inDialog, modified);
}

// The operating point, then the analysis of the window into it.
void run(void *inDialog) {
    // A group line has no value to work with, so nothing runs while one is selected.
    if (!showSelected(inDialog))
        return;
    double lowest = 0.0, highest = 0.0;
    vsource_GetVoltageRange(&lowest, &highest);
    T_OperatingPointSettings &op = gCircuit.mOperatingPoint;
    // A source may have been raised past the limits of the operating point, so they are widened to
    // take in the range of the sources: a limit of 10 with a source at 12 becomes 12. They are not
    // narrowed again by a later run.
    op.mVmin = std::min(op.mVmin, lowest);
    op.mVmax = std::max(op.mVmax, highest);
    // Monitoring is off for this one computation. The setting is put back before the convergence
    // test, so the early return on failure keeps it too.
    int16_t monitor = op.mMonitorOp;
    op.mMonitorOp = 0;
    analysis_RunOp(kAnalysisOperatingPoint, 1);
    op.mMonitorOp = monitor;
    // The analyses below start from this operating point, so none is run when it did not converge.
    if (!op.mConverged) {
        KORVA_SetMessageInPromptBar("Operating point analysis failed...");
        return;
    }
    int16_t superpose = sWizard.mSuperpose ? 1 : 0;
    switch (sWizard.mKind) {
    case kAnalysisPowerup:
        analysis_RunPowerup(superpose);
        break;
    case kAnalysisDc:
        analysis_RunDc(superpose);
        break;
    case kAnalysisAc:
        analysis_RunAc(superpose);
        break;
    case kAnalysisTransient:
        transient_Run(superpose);
        break;
    case kAnalysisNoise:
        analysis_RunNoise(superpose);
        break;
    default:
        break;
    }
    // The analysis window came to the front with its run: the wizard goes back above it.
    if (sWizard.mShown)
        platform_RaiseDialog(sWizard.mDialog);
}

void resetAll(void *inDialog) {
    // markLine selects each line it rewrites, so the selection is kept here and restored after the
    // loop.
    int32_t selected = gSetupUi->mListGetSelection(inDialog, kWizardValues);
    for (int32_t i = 0; i < gSetupUi->mListCount(inDialog, kWizardValues); i++) {
        std::string text = lineText(inDialog, i);
        T_WizardLine line;
        // Lines without the mark are passed over, so the mark decides which values are put back.
        if (text.empty() || text[0] != '*' || !readLine(text.c_str(), line))
            continue;
        if (isTemperature(line)) {
            // The whole parameter is copied, not just its number, and the circuit is then told the
            // temperature in kelvins.
            paramvalue_Copy(&gCircuit.mOptions.mTemperature,
                            &gCircuit.mOptions.mNominalTemperature);
            circuit_SetTemperature(gCircuit.mOptions.mTemperature.mValue + kKelvinOffset);
        } else {
            int32_t kind = 0, index = -1;
            if (device_KindFromName(line.mDevice, &kind, &index))
                dcsweep_RestoreDeviceValue(kind, index, line.mParameter);
        }
        markLine(inDialog, i, ' ');
    }
    gSetupUi->mListSetSelection(inDialog, kWizardValues, selected >= 0 ? selected : 0, 1);
    showSelected(inDialog);
    design_MarkOperatingPointOutdated();
}

int16_t wizardInit(void *inDialog) {
    // Set first, so that the wizard counts as open from here on and run has a dialog to raise.
    sWizard.mDialog = inDialog;
    setup_FillList(inDialog, kWizardValues, buildLines());
    gSetupUi->mListSetSelection(inDialog, kWizardValues, 0, 1);
    showSelected(inDialog);
    setup_SetCheck(inDialog, kSetupSuperpose, sWizard.mSuperpose);
    return 1;
}

int16_t wizardCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    // While an analysis runs, each command is ignored, Close included, so values cannot change and
    // the dialog cannot go away under it. A return of 1 keeps the dialog open, 0 ends it.
    if (gRunState.mRunning)
        return 1;
    switch (*ioId) {
    case kSetupCancel:
        return 0;
    case kWizardValues:
        showSelected(inDialog);
        break;
    case kWizardModified:
        // A typed value is applied when the field loses the focus, not at each key. The line is
        // tested before the field: on a group line the field is empty, and reading it would bring
        // up an error.
        if (inCode == kNotifyBlur) {
            double value = 0.0;
            T_WizardLine line;
            if (readLine(lineText(inDialog, gSetupUi->mListGetSelection(inDialog, kWizardValues))
                             .c_str(),
                         line) &&
                readField(inDialog, kWizardModified, &value))
                applyValue(inDialog, value);
        }
        break;
    case kWizardHalve:
    case kWizardLess:
    case kWizardMore:
    case kWizardDouble:
        if (inCode == kNotifyClick)
            step(inDialog, *ioId);
        break;
    case kWizardRun:
        if (inCode == kNotifyClick)
            run(inDialog);
        break;
    case kSetupSuperpose:
        sWizard.mSuperpose = setup_IsChecked(inDialog, kSetupSuperpose);
        break;
    case kWizardResetAll:
        if (inCode == kNotifyClick)
            resetAll(inDialog);
        break;
    default:
        break;
    }
    return 1;
}

void wizardClose(void *, int32_t) {
    dcsweep_RestoreAll();
    // A window the user closed meanwhile has no place to get back.
    if (sWizard.mMovedWindow && gSetupUi->mAnalysisWindow(sWizard.mKind) == sWizard.mWindow)
        platform_SetDocumentRect(sWizard.mWindow, sWizard.mWindowRect);
    // The flags are cleared for the next opening, which may not get as far as arrange and must not
    // move a window to an old place. The null dialog is what makes wizard_IsOpen false.
    sWizard.mMovedWindow = false;
    sWizard.mShown = false;
    sWizard.mDialog = nullptr;
}

// The wizard at the left edge of the left half, the window in the room right of it.
void arrange(void *inDialog) {
    int32_t left = 0, top = 0, width = 0, height = 0, secondLeft = 0;
    if (!frame_GetSideBySideLayout(&left, &top, &width, &height, &secondLeft, nullptr))
        return;
    int32_t wizardWidth = 0, wizardHeight = 0;
    platform_GetDialogSize(inDialog, wizardWidth, wizardHeight);
    // Centred in height: with a top of 0, a height of 800 and a wizard of 500, it stands at 150.
    platform_PlaceDialog(inDialog, left, top + (height - wizardHeight) / 2);
    // The window's place is saved before it moves. If it cannot be read the window stays put, and
    // mMovedWindow stays false so that wizardClose leaves it alone.
    if (!platform_GetDocumentRect(sWizard.mWindow, sWizard.mWindowRect))
        return;
    sWizard.mMovedWindow = true;
    // With left 0, halves of 600 and a wizard 360 wide, the window runs from 360 to 1200, the
    // right edge of the second half.
    platform_SetDocumentRect(sWizard.mWindow,
                             T_Rect{left + wizardWidth, top, secondLeft + width, top + height});
}

} // namespace

int16_t wizard_IsOpen() {
    return sWizard.mDialog != nullptr;
}

int16_t wizard_Open(void *inWindow, int16_t inKind) {
    // A second request brings the open wizard forward and changes neither its window nor its kind,
    // even when it comes from another window.
    if (sWizard.mDialog != nullptr) {
        platform_RaiseDialog(sWizard.mDialog);
        return 1;
    }
    if (!KORVA_IsCircuitLoaded()) {
        KORVA_SetMessageInPromptBar("A circuit must be loaded to use the Circuit Wizard...");
        return 0;
    }
    if (gRunState.mRunning) {
        KORVA_SetMessageInPromptBar(
            "Simulation must be completed before activation of the Circuit Wizard...");
        return 0;
    }
    if (inKind == kAnalysisFft) {
        KORVA_SetMessageInPromptBar("Circuit Wizard does not operate with the FFT window...");
        return 0;
    }
    if (inKind == kAnalysisGeneric) {
        KORVA_SetMessageInPromptBar("Circuit Wizard does not operate with the Generic window...");
        return 0;
    }
    if (gSetupUi == nullptr)
        return 0;
    // run and wizardClose read both, so they are set before the dialog can call back.
    sWizard.mWindow = inWindow;
    sWizard.mKind = inKind;
    void *dialog = gSetupUi->mRunModeless(kWizardResource, wizardInit, wizardCommand, wizardClose);
    // Without a dialog handle there is nothing to place or raise, and mShown stays false.
    if (dialog != nullptr) {
        sWizard.mShown = true;
        arrange(dialog);
    }
    return dialog != nullptr;
}
