// The DC transfer set-up dialog: what the sweep steps (the temperature, or the value, width or
// length of one instance) and its range, linear or by decades.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "kernel/core/runstate.h"
#include "kernel/core/sweep.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "korva/messages.h"

namespace {

// Lets the user choose what a DC transfer sweep varies and over which range, and keeps the choice
// in gCircuit.mDc. On opening, dcInit copies the current settings into sDc and fills the controls
// through showParameter, which also runs when another kind is picked. dcRead checks the controls
// and writes straight into gCircuit, so the copy in sDc is what dcRestore puts back and what
// dcChanged compares with. On closing, dcClose turns the accepted settings into a .DC line. The
// swept quantity travels as one name, instance and attribute joined by a dot.
constexpr T_DialogControl kDcTransferHead[] = {
    {kControlGroup, kSetupBasicGroup, "Basic parameters"},
    {kControlText, -1, "Parameter:"},
    {kControlDropDown, kDcKind, "", kLayoutSameRow | kControlSorted},
    {kControlDropDown, kDcAttribute, "", kLayoutSameRow},
    {kControlList, kDcInstances, "", kControlSorted, 0, 110},
};

// The leading kControlEnd closes the basic group, which kDcTransferHead opens and leaves open so
// that the range controls joined between the two arrays fall inside it. Keep it first.
constexpr T_DialogControl kDcTransferAdvanced[] = {
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlCheck, kSetupSuperpose, "Superpose previous results"},
    {kControlCheck, kDcBiasPoints, "Use DC bias points as initial states"},
    {kControlButton, kDcOperatingPoint, "Operating Point parameters..."},
};

// Both statics are built on the first call and live until the program ends. sControls has to come
// first, because the resource is made from it, and it must outlive each dialog that uses the
// resource.
const T_DialogResource &dcTransferResource() {
    static const std::vector<T_DialogControl> sControls = setup_JoinControls(
        {kDcTransferHead, kSetupRangeControls, kDcTransferAdvanced, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kDcTransferDialog, "DC transfer analysis parameters", sControls);
    return sResource;
}

constexpr const char *kTemperature = "Temperature";

// A kind of swept device: its entry, its family and the entries of its attribute.
struct T_DcKind {
    // This text is both what the kind list shows and the key by which dcKindOfEntry finds the row
    // again, so the two cannot drift apart.
    const char *mEntry;
    int32_t mDeviceKind;
    int32_t (*mCount)();
    T_DeviceInstance *(*mInstance)(int32_t);
    // A null second attribute means the kind has a single one, and showParameter then offers just
    // "Value". Only the Mosfet row fills both.
    const char *mAttributes[2];
};

constexpr T_DcKind kDcKinds[] = {
    {"Voltage source", DEVICE_V, vsource_GetCount, vsource_GetInstance, {"Value", nullptr}},
    {"Current source", DEVICE_I, isource_GetCount, isource_GetInstance, {"Value", nullptr}},
    {"Capacitor", DEVICE_C, capacitor_GetCount, capacitor_GetInstance, {"Value", nullptr}},
    {"Inductor coupling", DEVICE_K, coupling_GetCount, coupling_GetInstance, {"Value", nullptr}},
    {"Inductor", DEVICE_L, inductor_GetCount, inductor_GetInstance, {"Value", nullptr}},
    {"Mosfet", DEVICE_M, mos_GetCount, mos_GetInstance, {"Width", "Length"}},
    {"Resistor", DEVICE_R, resistor_GetCount, resistor_GetInstance, {"Value", nullptr}},
};

// Null when no row has this device kind. showParameter takes null for the temperature, so a stored
// name of an unlisted kind opens the dialog on the temperature.
const T_DcKind *dcKindOfDevice(int32_t inDeviceKind) {
    for (const T_DcKind &kind : kDcKinds)
        if (kind.mDeviceKind == inDeviceKind)
            return &kind;
    return nullptr;
}

// "Temperature" has no row in the table, so choosing it gives null, which is what showParameter
// expects for it.
const T_DcKind *dcKindOfEntry(const std::string &inEntry) {
    for (const T_DcKind &kind : kDcKinds)
        if (inEntry == kind.mEntry)
            return &kind;
    return nullptr;
}

// Noise sources take no DC value: the noise kinds of V and I are left out.
bool dcSweepable(const T_DcKind &inKind, const T_DeviceInstance *inInstance) {
    // The family getters may hand out null; it is turned away here, before showParameter reads the
    // instance's name.
    if (inInstance == nullptr)
        return false;
    // mKind is tested before the cast: only an instance of kind DEVICE_V is read as a
    // T_VoltageSourceHead. The current sources below keep the same order.
    if (inKind.mDeviceKind == DEVICE_V)
        return inInstance->mKind == DEVICE_V &&
               reinterpret_cast<const T_VoltageSourceHead *>(inInstance)->mWaveform !=
                   SOURCE_V_ZMODULE;
    if (inKind.mDeviceKind == DEVICE_I)
        return inInstance->mKind == DEVICE_I &&
               reinterpret_cast<const T_CurrentSourceHead *>(inInstance)->mWaveform !=
                   SOURCE_I_NOISE;
    // The other families have no waveform to look at; what keeps an instance out of the list is
    // its INSTANCE_INTERNAL flag.
    return (inInstance->mFlags & INSTANCE_INTERNAL) == 0;
}

// State of the one dialog, kept between its callbacks. mRunEnabled is set before the dialog runs;
// mSettings and mLogAxis are taken afresh by each dcInit and are the values to return to.
struct T_DcDialog {
    T_SetupPane mPane = {"Viewer\\DC Transfer", 0, -1};
    int16_t mRunEnabled = 1;
    T_DcSettings mSettings;
    int16_t mLogAxis;
};

T_DcDialog sDc;

// The parameter controls for a kind (null: the temperature), an instance (null: none) and an
// attribute; the range is shown for the temperature and for an instance that was found.
void showParameter(void *inDialog, const T_DcKind *inKind, const char *inInstance,
                   const char *inAttribute) {
    gSetupUi->mClearList(inDialog, kDcInstances);
    setup_FillList(inDialog, kDcAttribute, {"Value"});
    // The temperature needs no instance, so it counts as found from the start; for a device the
    // search below has to succeed.
    bool found = inKind == nullptr;
    if (inKind == nullptr) {
        setup_Enable(inDialog, kDcInstances, false);
        setup_SelectEntry(inDialog, kDcKind, kTemperature);
        setup_SelectEntry(inDialog, kDcAttribute, "Value");
    } else {
        setup_Enable(inDialog, kDcInstances, true);
        setup_SelectEntry(inDialog, kDcKind, inKind->mEntry);
        // Two attributes mean a Mosfet: the single "Value" filled in above is replaced. Any
        // attribute other than WIDTH, compared without case, selects "Length".
        if (inKind->mAttributes[1] != nullptr) {
            setup_FillList(inDialog, kDcAttribute,
                           {inKind->mAttributes[0], inKind->mAttributes[1]});
            setup_SelectEntry(inDialog, kDcAttribute,
                              strcasecmp(inAttribute, "WIDTH") == 0 ? "Width" : "Length");
        } else {
            setup_SelectEntry(inDialog, kDcAttribute, "Value");
        }
        for (int32_t i = 0; i < inKind->mCount(); i++) {
            const T_DeviceInstance *instance = inKind->mInstance(i);
            if (dcSweepable(*inKind, instance))
                gSetupUi->mListAdd(inDialog, kDcInstances, instance->mName);
        }
        char entry[256];
        // The entries are read back from the control instead of using the family index, because
        // the list is sorted: position 0 need not be instance 0. Case is ignored, since dcRead
        // stores names in capitals while the list shows them as the instances carry them.
        for (int32_t i = 0;
             inInstance != nullptr && !found && i < gSetupUi->mListCount(inDialog, kDcInstances);
             i++)
            if (gSetupUi->mListGetString(inDialog, kDcInstances, i, entry, sizeof entry) &&
                strncasecmp(entry, inInstance, strlen(inInstance)) == 0) {
                gSetupUi->mListSetSelection(inDialog, kDcInstances, i, 1);
                found = true;
            }
    }
    const T_DcSettings &dc = gCircuit.mDc;
    // A null instance means the user has just picked another kind: the range fields then keep what
    // was typed. dcInit passes a name even for the temperature, so that the stored range appears
    // on opening.
    if (found && inInstance != nullptr) {
        setup_ShowValue(inDialog, kDcStart, dc.mStart);
        setup_ShowValue(inDialog, kDcStop, dc.mStop);
        setup_ShowValue(inDialog, kDcStep, dc.mIncrement);
    }
    setup_SetCheck(inDialog, kDcLogarithmic, dc.mLog != 0);
    setup_SetCheck(inDialog, kDcLinear, dc.mLog == 0);
    setup_ShowStepLabel(inDialog);
}

int16_t dcInit(void *inDialog) {
    T_DcDialog &d = sDc;
    setup_OpenPane(inDialog, d.mPane);
    // Taken before any control can change gCircuit; dcRestore and dcChanged both depend on these
    // copies.
    d.mSettings = gCircuit.mDc;
    d.mLogAxis = gCircuit.mLogAxis[ANALYSIS_DC];
    std::vector<std::string> kinds = {kTemperature};
    // A kind without instances in the circuit is not offered; the temperature is there in any
    // case.
    for (const T_DcKind &kind : kDcKinds)
        if (kind.mCount() > 0)
            kinds.push_back(kind.mEntry);
    setup_FillList(inDialog, kDcKind, kinds);
    gSetupUi->mRegisterList(inDialog, kDcInstances);
    std::string name = gCircuit.mDc.mName;
    // The last dot is the separator, so an instance name may hold dots itself: "X1.M1.WIDTH" gives
    // "X1.M1" and "WIDTH". Without a dot the whole name is the instance and the attribute is
    // empty.
    size_t point = name.rfind('.');
    std::string instance = name.substr(0, point);
    std::string attribute = point == std::string::npos ? "" : name.substr(point + 1);
    // These starting values stand if device_KindFromName does not set them.
    int32_t deviceKind = 0, index = -1;
    const T_DcKind *kind = nullptr;
    if (strcasecmp(instance.c_str(), "TEMPERATURE") != 0) {
        device_KindFromName(instance.c_str(), &deviceKind, &index);
        kind = dcKindOfDevice(deviceKind);
    }
    showParameter(inDialog, kind, kind != nullptr ? instance.c_str() : "TEMPERATURE",
                  attribute.c_str());
    setup_SetCheck(inDialog, kSetupSuperpose, *gSetupUi->mSuperposeFlag(kAnalysisDc));
    setup_SetCheck(inDialog, kDcBiasPoints, gCircuit.mDc.mContinuation);
    setup_Enable(inDialog, kSetupRun, d.mRunEnabled);
    return 1;
}

// A rule broken: its message in the prompt bar and its field selected.
bool dcRefuse(void *inDialog, int32_t inField, const char *inMessage) {
    KORVA_SetMessageInPromptBar("%s", inMessage);
    setup_SelectField(inDialog, inField);
    return false;
}

// Checks the controls and stores them in gCircuit as it goes, so a refusal halfway leaves the
// earlier fields already changed. A later successful read overwrites them, and dcRestore brings
// back the saved settings. The flags, the count and the axis are stored only once all checks have
// passed.
bool dcRead(void *inDialog) {
    T_DcSettings &dc = gCircuit.mDc;
    std::string name = "TEMPERATURE.VALUE";
    if (setup_Text(inDialog, kDcKind) != kTemperature) {
        int32_t selected = gSetupUi->mListGetSelection(inDialog, kDcInstances);
        char instance[256];
        if (selected < 0) {
            KORVA_SetMessageInPromptBar("No device selected in list.");
            return false;
        }
        if (!gSetupUi->mListGetString(inDialog, kDcInstances, selected, instance,
                                      sizeof instance)) {
            KORVA_SetMessageInPromptBar("Selection of device in list is invalid.");
            return false;
        }
        // Instance "m1" with "Width" becomes "m1.Width" here and "M1.WIDTH" after the loop below,
        // the form that dcInit splits again.
        name = std::string(instance) + "." + setup_Text(inDialog, kDcAttribute);
    }
    // Stored as the .DC reader stores it, so that a reload compares equal.
    for (char &character : name)
        character = static_cast<char>(toupper(static_cast<unsigned char>(character)));
    snprintf(dc.mName, sizeof dc.mName, "%s", name.c_str());
    if (!setup_ReadValue(inDialog, kDcStart, &dc.mStart) ||
        !setup_ReadValue(inDialog, kDcStop, &dc.mStop) ||
        !setup_ReadValue(inDialog, kDcStep, &dc.mIncrement))
        return false;
    bool logarithmic = setup_IsChecked(inDialog, kDcLogarithmic);
    // Tested ahead of both scales: equal ends would make the logarithm of their ratio, or the
    // linear span, zero.
    if (dc.mStart == dc.mStop)
        return dcRefuse(inDialog, kDcStop, "Start and stop values cannot be identical.");
    int64_t steps = 0;
    // In this branch the increment is a number of points per decade, not a distance. From 1 to
    // 1000 with 10 per decade, log10 gives 3 and sweep_CountSteps is called with 30 and a unit
    // step of 1.0.
    if (logarithmic) {
        if (dc.mIncrement < 1.0)
            return dcRefuse(inDialog, kDcStep, "Number of points must be greater than 1.");
        // Written as a negation so that a NaN is refused too. Both ends must be positive for the
        // logarithm of their ratio to exist.
        if (!(dc.mStart > 0.0))
            return dcRefuse(inDialog, kDcStart, "Start value must be strictly positive.");
        if (!(dc.mStop > 0.0))
            return dcRefuse(inDialog, kDcStop, "Stop value must be strictly positive.");
        steps = sweep_CountSteps(dc.mIncrement * fabs(log10(dc.mStop / dc.mStart)), 1.0);
    } else {
        // Sizes are compared without sign, so a falling sweep passes the same test: from 5 to 0 a
        // step of 0.1 is accepted and one of 6 refused. A zero step gets through this test, hence
        // the next one.
        if (fabs(dc.mIncrement) > fabs(dc.mStop - dc.mStart))
            return dcRefuse(inDialog, kDcStep, "Step value is incorrect (too large).");
        // A zero step would never reach the stop value.
        if (dc.mIncrement == 0.0)
            return dcRefuse(inDialog, kDcStep, "Step value must not be zero.");
        steps = sweep_CountSteps(dc.mStop - dc.mStart, fabs(dc.mIncrement));
    }
    dc.mLog = logarithmic;
    gCircuit.mLogAxis[ANALYSIS_DC] = logarithmic;
    // A negative result of sweep_CountSteps is stored as the largest 32-bit count, so mCount
    // itself is not negative on that path.
    dc.mCount = steps >= 0 ? static_cast<int32_t>(steps) : INT32_MAX;
    dc.mContinuation = setup_IsChecked(inDialog, kDcBiasPoints);
    *gSetupUi->mSuperposeFlag(kAnalysisDc) = setup_IsChecked(inDialog, kSetupSuperpose);
    setup_ReadUpdatePattern(inDialog, sDc.mPane);
    // The settings hold now, whatever a .DC line of the load said.
    gCircuit.mRefused[ANALYSIS_DC] = 0;
    return true;
}

// The whole structure is copied back, with the name and the count, which undoes whatever dcRead
// had stored in it.
void dcRestore() {
    gCircuit.mDc = sDc.mSettings;
    gCircuit.mLogAxis[ANALYSIS_DC] = sDc.mLogAxis;
}

int16_t dcCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    // setup_PaneCommand goes first and calls dcRead when it needs the values; a negative answer
    // means the command was not one of the shared ones and is handled below.
    if (int16_t answer = setup_PaneCommand(inDialog, *ioId, inCode, sDc.mPane, dcRead); answer >= 0)
        return answer;
    switch (*ioId) {
    case kDcKind:
        if (inCode == kNotifySelect) {
            // The instance is passed as null, so no entry is selected after a change of kind. For
            // a device the user has to pick one, or dcRead stops with its message.
            const T_DcKind *kind = dcKindOfEntry(setup_Text(inDialog, kDcKind));
            showParameter(inDialog, kind, nullptr,
                          kind != nullptr && kind->mDeviceKind == DEVICE_M ? "WIDTH" : "VALUE");
        }
        return 1;
    case kDcLinear:
    case kDcLogarithmic:
        setup_ShowStepLabel(inDialog);
        return 1;
    case kDcOperatingPoint:
        if (inCode == kNotifyClick)
            setup_RunOperatingPointDialog(0);
        return 1;
    default:
        return 1;
    }
}

// mCount and the axis flag are not compared: dcRead derives them from the values that are. Names
// are compared without case.
bool dcChanged() {
    const T_DcSettings &saved = sDc.mSettings;
    const T_DcSettings &dc = gCircuit.mDc;
    return setup_Differs(saved.mStart, dc.mStart) || setup_Differs(saved.mStop, dc.mStop) ||
           setup_Differs(saved.mIncrement, dc.mIncrement) || saved.mLog != dc.mLog ||
           saved.mContinuation != dc.mContinuation || strcasecmp(saved.mName, dc.mName) != 0;
}

void dcClose(void *inDialog, int32_t inId) {
    if (!setup_CloseWrites(inDialog, inId, sDc.mPane, dcRestore, dcChanged))
        return;
    const T_DcSettings &dc = gCircuit.mDc;
    // The line names the attribute as the list shows it.
    std::string name = dc.mName;
    size_t point = name.rfind('.');
    // "M1.WIDTH" is written as "M1.Width" when the list shows "Width", while the temperature keeps
    // its stored capitals. The control is read here, so the dialog must still exist when this
    // runs.
    std::string written = strcasecmp(name.c_str(), "TEMPERATURE.VALUE") == 0
                              ? name
                              : name.substr(0, point) + "." + setup_Text(inDialog, kDcAttribute);
    setup_BeginPatternUpdate();
    setup_WriteDirective(".DC", std::string(".DC ") + (dc.mLog ? "DEC " : "LIN ") + written + " " +
                                    setup_Number(dc.mStart) + " " + setup_Number(dc.mStop) + " " +
                                    setup_Number(dc.mIncrement));
    setup_EndPatternUpdate();
}

} // namespace

int16_t setup_RunDcTransferDialog(int16_t inRunEnabled) {
    // Has to precede setup_RunDialog, since dcInit reads it to enable or grey the run button.
    sDc.mRunEnabled = inRunEnabled;
    return setup_RunDialog(dcTransferResource(), dcInit, dcCommand, dcClose) == kSetupRun ? 1 : 0;
}
