// VHDL interface models (.MODEL type VHDLITF and the default model) and the A devices'
// coupling: voltages read as logic classes or real values on the device's own driver, driver
// changes as transitions of the output stage (logic) or ramps of a target voltage (real).
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/core/runstate.h"
#include "kernel/core/unknowns.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/itf.h"
#include "kernel/logic/itf_models.h"
#include "kernel/logic/signal.h"
#include "korva/messages.h"
#include "korva/preferences.h"

namespace {

// Entry 0 belongs to the default model, which devices made by itf_CreateDefaultVhdlDevices use.
// Models read from the netlist are stored from entry 1 upward, and each device refers to its model
// by index.
T_ItfModelTable<T_VhdlInterfaceModel> sVhdlModels;

// Logic codes by slot.
constexpr int32_t kVhdlSlotCodes[kVhdlLogicValues] = {Z3AV_LOGIC_Z, Z3AV_LOGIC_1, Z3AV_LOGIC_0,
                                                      Z3AV_LOGIC_X};

// Resets the whole model, so the name is saved first and put back; any parameter set earlier is
// lost. It must therefore run before the model's parameters are read. Resistances vary by slot,
// while all slots start with the same two capacitances.
void vhdlDefaults(T_VhdlInterfaceModel *outModel) {
    const T_InterfaceSettings &itf = gCircuit.mInterface;
    const char *name = outModel->mName;
    *outModel = {};
    outModel->mName = name;
    for (int slot = 0; slot < kVhdlLogicValues; slot++) {
        outModel->mRtoHigh[slot] = itf.mVhdlRtoHigh[slot];
        outModel->mRtoLow[slot] = itf.mVhdlRtoLow[slot];
        outModel->mCtoHigh[slot] = itf.mHighCapa;
        outModel->mCtoLow[slot] = itf.mLowCapa;
    }
    outModel->mAnalogRout = 10.0;
    outModel->mAnalogCout = 1e-12;
    outModel->mAnalogDelay = itf.mRiseDual;
    outModel->mAnalogEpsa = 0.01;
    outModel->mAnalogEpsr = 0.01;
    itf_DefaultTimings(&outModel->mTimings);
}

// Returns false only when no group of names matches. Timing names are tried first, then the
// per-slot tables, then the ANALOG_ names. For example "RTOLOW_Z" matches the first prefix, the
// remaining "Z" gives ITF_SLOT_Z, and the value lands in mRtoLow[ITF_SLOT_Z].
bool vhdlSetParameter(void *ioModel, const char *inName, double inValue) {
    auto *model = static_cast<T_VhdlInterfaceModel *>(ioModel);
    if (double *field = itf_TimingField(&model->mTimings, inName)) {
        *field = inValue;
        return true;
    }
    struct T_Prefix {
        const char *mText;
        double *mTable;
    };
    const T_Prefix prefixes[] = {{"RTOLOW_", model->mRtoLow},
                                 {"CTOLOW_", model->mCtoLow},
                                 {"RTOHIGH_", model->mRtoHigh},
                                 {"CTOHIGH_", model->mCtoHigh}};
    for (const T_Prefix &prefix : prefixes) {
        size_t length = strlen(prefix.mText);
        int16_t slot = 0;
        // The prefix matches in upper or lower case, but what follows must be exactly one of Z, 1,
        // 0 or X in upper case. "RTOLOW_ZZ" is thus refused here and goes on to the remaining
        // tests.
        if (strncasecmp(inName, prefix.mText, length) == 0 &&
            itf_VhdlValueFromChar(inName + length, &slot)) {
            prefix.mTable[slot] = inValue;
            return true;
        }
    }
    struct T_Analog {
        const char *mName;
        double *mField;
    };
    const T_Analog analog[] = {{"ANALOG_DELAY", &model->mAnalogDelay},
                               {"ANALOG_ROUT", &model->mAnalogRout},
                               {"ANALOG_COUT", &model->mAnalogCout},
                               {"ANALOG_EPSA", &model->mAnalogEpsa},
                               {"ANALOG_EPSR", &model->mAnalogEpsr}};
    for (const T_Analog &entry : analog)
        if (strcasecmp(entry.mName, inName) == 0) {
            *entry.mField = inValue;
            return true;
        }
    return false;
}

// The index is not checked: mModel has to be a valid entry of the table before any sampling,
// driving or loading takes place.
const T_VhdlInterfaceModel &vhdlModelOf(const T_InterfaceDevice *inDevice) {
    return sVhdlModels.mItems[inDevice->mModel];
}

void vhdlSlotValues(const T_VhdlInterfaceModel &inModel, int16_t inSlot, double *outValues) {
    outValues[ITF_RTOLOW] = inModel.mRtoLow[inSlot];
    outValues[ITF_RTOHIGH] = inModel.mRtoHigh[inSlot];
    outValues[ITF_CTOLOW] = inModel.mCtoLow[inSlot];
    outValues[ITF_CTOHIGH] = inModel.mCtoHigh[inSlot];
}

// The electrical values a driven value gives: the slot's entries, or the real voltage.
void vhdlDrivenValues(const T_InterfaceDevice *inDevice, const s_Z3AVValue &inValue,
                      double *outValues) {
    // In real mode only the first value is written, which is why vhdlValueCount gives 1 there. A
    // driver value of another type counts as 0 V.
    if (inDevice->mMode == ITF_MODE_REAL) {
        outValues[0] = inValue.mZ3AVType == Z3AV_REAL ? inValue._Z3AV_REAL : 0.0;
        return;
    }
    // A value that is not of logic type is treated as X, so the output stage still gets a defined
    // set of resistances and capacitances.
    int32_t code = inValue.mZ3AVType == Z3AV_LOG ? inValue._Z3AV_LOG : Z3AV_LOGIC_X;
    vhdlSlotValues(vhdlModelOf(inDevice), itf_VhdlSlotOfCode(code), outValues);
}

int16_t vhdlValueCount(const T_InterfaceDevice *inDevice) {
    return inDevice->mMode == ITF_MODE_REAL ? 1 : ITF_STAGE_VALUES;
}

// The first VHDL driver of the signal other than the device's own.
const T_LogicDriver *vhdlDriverOf(const T_InterfaceDevice *inDevice) {
    // An index without a signal ends in a null driver, which callers must expect. When several
    // VHDL drivers exist only the first one in the list counts; their values are not resolved
    // here.
    const T_LogicSignal *signal = logic_GetSignal(inDevice->mSignal);
    for (const T_LogicDriver *driver = signal != nullptr ? signal->mDrivers : nullptr;
         driver != nullptr; driver = driver->mNext)
        if (driver->mLanguage == LANG_VHDL && driver != inDevice->mDriver)
            return driver;
    return nullptr;
}

// Gives 0 V while there is no solution vector or when the node lies outside it, so inputs can be
// classified before a solution exists.
double vhdlNodeVoltage(int32_t inNode) {
    return gSolver.vt != nullptr && inNode >= 0 && inNode < gSolver.mUnknownCount
               ? gSolver.vt[inNode]
               : 0.0;
}

s_Z3AVValue vhdlInputValue(const T_InterfaceDevice *inDevice, double inVoltage, int16_t inClass) {
    s_Z3AVValue value{};
    if (inDevice->mMode == ITF_MODE_LOGIC) {
        value.mZ3AVType = Z3AV_LOG;
        // The class is used directly as an index, so the order of kVhdlSlotCodes has to follow the
        // ITF_SLOT_ constants. In any mode other than logic the class is ignored and the voltage
        // itself is passed on.
        value._Z3AV_LOG = kVhdlSlotCodes[inClass];
    } else {
        value.mZ3AVType = Z3AV_REAL;
        value._Z3AV_REAL = inVoltage;
    }
    return value;
}

T_InterfaceDevice *vhdlDeviceOnNode(int32_t inNode) {
    for (int32_t i = 0; i < itf_GetVhdlDeviceCount(); i++)
        if (itf_GetVhdlDevice(i)->mMixedNode == inNode)
            return itf_GetVhdlDevice(i);
    return nullptr;
}

// Ties a device to its signal in both directions: the signal's VHDL drivers learn which device to
// notify, and the device gets a driver of its own through which the analog side feeds the signal.
bool bindVhdlDevice(T_InterfaceDevice *ioDevice, T_LogicSignal *ioSignal) {
    ioDevice->mSignal = ioSignal->mIndex;
    ioDevice->mMode = logic_GetHdlSignalType(ioSignal->mIndex);
    // Recorded before the device's own driver is created below, so it tells whether the signal had
    // drivers of its own. itf_LoadVhdlDevices relies on this to leave undriven nodes unloaded.
    ioDevice->mHasDrivers = ioSignal->mDrivers != nullptr ? 1 : 0;
    ioDevice->mSyncClass = ITF_SLOT_X;
    ioDevice->mStartTime = 0.0;
    ioDevice->mEndTime = 0.0;
    memset(ioDevice->mFrom, 0, sizeof ioDevice->mFrom);
    memset(ioDevice->mTo, 0, sizeof ioDevice->mTo);
    ioSignal->mFlags |= kSignalInterfaceDriven;
    for (T_LogicDriver *driver = ioSignal->mDrivers; driver != nullptr; driver = driver->mNext) {
        if (driver->mLanguage != LANG_VHDL) {
            KORVA_Error("Internal error: driver lang=%d: <%s : %ld>\n", driver->mLanguage,
                        ioSignal->mName, static_cast<long>(ioSignal->mIndex));
            continue;
        }
        // itf_VhdlDriverChanged finds the device through this pointer; for a driver without it, a
        // change has no electrical effect.
        driver->mInterfaceDevice = ioDevice;
    }
    auto *own = static_cast<T_LogicDriver *>(Z3AV_InstantiateDriver(ioSignal->mIndex, LANG_VHDL));
    if (own == nullptr) {
        KORVA_Error("Internal error: can't create VHDL/analog driver for signal '%s'",
                    ioSignal->mName);
        return false;
    }
    // Off the driver list: the device does not drive its own node.
    ioSignal->mDrivers = own->mNext;
    // Unlinking this way requires the new driver to be at the head of the list. Were it placed
    // elsewhere, the drivers ahead of it would drop off the signal.
    own->mNext = nullptr;
    ioDevice->mDriver = own;
    return true;
}

} // namespace

// Returns the interned key, or null on failure. The count is raised only at the very end, so a
// model that fails part way leaves its entry to be used by the next one.
const char *itf_CreateVhdlModel(const char *inScope, const char *inName, const char *,
                                T_ParamValueArray *ioParams) {
    const char *key = itf_InternModelKey(inScope, inName);
    if (key == nullptr)
        return nullptr;
    // With an empty table the first index is still 1, which keeps entry 0 for the default model.
    int32_t index = sVhdlModels.mCount > 0 ? sVhdlModels.mCount : 1;
    if (!itf_ReserveModels(sVhdlModels, index + 1)) {
        KORVA_Error("unable to load VHDL/analog interface model '%s' (out of memory)\n", key);
        return nullptr;
    }
    if (!itf_SetModelKeyData(key, index, "A"))
        return nullptr;
    T_VhdlInterfaceModel *model = &sVhdlModels.mItems[index];
    model->mName = key;
    vhdlDefaults(model);
    bool warn = KORVA_GetSpiceWarningModelParam(0) != 0;
    if (!itf_ReadModelParams(inScope, key, ioParams, vhdlSetParameter, model, warn)) {
        // The key was registered before the parameters were read, so the index has to be
        // withdrawn; otherwise the name would still lead to the entry cleared next.
        itf_SetModelKeyData(key, -1, "A");
        *model = {};
        return nullptr;
    }
    // Computed after the parameters, since they may change either output level. With levels of 5 V
    // and 0 V the swing is 1 V.
    model->mTimings.mSwing = (model->mTimings.mVoutHigh - model->mTimings.mVoutLow) * 0.2;
    sVhdlModels.mCount = index + 1;
    return key;
}

int32_t itf_FindVhdlModel(const char *inKey) {
    return itf_FindModelIn(sVhdlModels, inKey);
}

int32_t itf_FindVhdlModelScoped(const char *inScope, const char *inName) {
    return itf_FindModelScoped(inScope, inName, itf_FindVhdlModel);
}

T_VhdlInterfaceModel *itf_GetVhdlModel(int32_t inIndex) {
    return itf_ModelAt(sVhdlModels, inIndex);
}

// Returns 0 and leaves outSlot untouched unless the text is exactly one known character.
int16_t itf_VhdlValueFromChar(const char *inText, int16_t *outSlot) {
    if (inText == nullptr || inText[0] == '\0' || inText[1] != '\0')
        return 0;
    switch (inText[0]) {
    case 'Z':
        *outSlot = ITF_SLOT_Z;
        return 1;
    case '1':
        *outSlot = ITF_SLOT_1;
        return 1;
    case '0':
        *outSlot = ITF_SLOT_0;
        return 1;
    case 'X':
        *outSlot = ITF_SLOT_X;
        return 1;
    default:
        return 0;
    }
}

// Weak L and H share the slots of 0 and 1, so a change from L to 0 does not alter the output
// stage. Codes not listed count as X.
int16_t itf_VhdlSlotOfCode(int32_t inCode) {
    switch (inCode) {
    case Z3AV_LOGIC_0:
    case Z3AV_LOGIC_L:
        return ITF_SLOT_0;
    case Z3AV_LOGIC_1:
    case Z3AV_LOGIC_H:
        return ITF_SLOT_1;
    case Z3AV_LOGIC_Z:
        return ITF_SLOT_Z;
    default:
        return ITF_SLOT_X;
    }
}

// Both thresholds belong to the X band. With mVinLow at 1.5 and mVinHigh at 3.5, 3.5 V and 1.5 V
// give X, 3.6 V gives 1 and 1.4 V gives 0. The outer limits are tested first, and only if their
// flags are set, so a voltage beyond them is X rather than a clean level.
int16_t itf_ClassifyVhdlInput(const T_VhdlInterfaceModel &inModel, double inVoltage) {
    const T_ItfTimings &t = inModel.mTimings;
    if (((t.mFlags & ITF_VINMIN_IN_FORCE) && inVoltage < t.mVinMin) ||
        ((t.mFlags & ITF_VINMAX_IN_FORCE) && inVoltage > t.mVinMax))
        return ITF_SLOT_X;
    if (inVoltage > t.mVinHigh)
        return ITF_SLOT_1;
    if (inVoltage >= t.mVinLow)
        return ITF_SLOT_X;
    return ITF_SLOT_0;
}

int16_t itf_CreateDefaultVhdlModel() {
    return itf_CreateDefaultModel(sVhdlModels, "$$DEF_$$VHDLITF_$$MODEL", "VHDL", vhdlDefaults);
}

void itf_CheckVhdlModels() {
    itf_CheckModels(sVhdlModels);
}

// Covers each analog node whose name is also an HDL signal. A device already on the node keeps its
// model and is only bound; otherwise a new one gets the default model, so that model must have
// been created before. Returns 0 on failure.
int16_t itf_CreateDefaultVhdlDevices() {
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
        const T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
        T_LogicSignal *signal =
            record != nullptr ? logic_GetSignal(logic_FindHdlSignal(record->mName)) : nullptr;
        if (signal == nullptr)
            continue;
        T_InterfaceDevice *device = vhdlDeviceOnNode(node);
        if (device == nullptr) {
            device = itf_AllocVhdlDevice();
            if (device == nullptr) {
                viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
                return 0;
            }
            device->mMixedNode = node;
            device->mFirstNet = record->mName;
            device->mModel = 0;
            device->mModelName = sVhdlModels.mItems[0].mName;
            device->mName = KORVA_HashString(gCircuit.mInstancePaths, nullptr, "$$DEF_$$VHDLITF_%s",
                                             record->mName);
        }
        if (!bindVhdlDevice(device, signal))
            return 0;
    }
    // vhdlDeviceOnNode returns just the first device on a node, so a second one there would never
    // be bound. Comparing each pair catches this and refuses the circuit.
    int32_t count = itf_GetVhdlDeviceCount();
    for (int32_t i = 0; i < count; i++)
        for (int32_t j = i + 1; j < count; j++)
            if (itf_GetVhdlDevice(i)->mMixedNode == itf_GetVhdlDevice(j)->mMixedNode) {
                viewer_ErrorDialog(itf_GetVhdlDevice(i)->mFirstNet, VIEWER_TEXT_INTERFACE_NODE);
                return 0;
            }
    return 1;
}

int32_t itf_PrintVhdlModels() {
    return itf_PrintModels(sVhdlModels, "VHDLITF");
}

void itf_FreeVhdlModels() {
    itf_FreeModels(sVhdlModels);
}

// Sends every signal its first value without comparing it with an earlier one, so the logic side
// starts from the analog solution.
void itf_StartVhdlInputs() {
    for (int32_t i = 0; i < itf_GetVhdlDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVhdlDevice(i);
        device->mStartTime = 0.0;
        device->mEndTime = 0.0;
        double v = vhdlNodeVoltage(device->mMixedNode);
        device->mClass = itf_ClassifyVhdlInput(vhdlModelOf(device), v);
        Z3AV_ScheduleDriverEvent(KORVA_SimulationAnalogTime, TIME_ABS, device->mDriver,
                                 vhdlInputValue(device, v, static_cast<int16_t>(device->mClass)),
                                 0.0, 0);
    }
}

// Sets the reference that itf_ScheduleVhdlEvents compares with. That method does not move it, so
// until this runs again the same difference keeps producing events.
void itf_SampleVhdlInputs() {
    for (int32_t i = 0; i < itf_GetVhdlDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVhdlDevice(i);
        device->mSyncVoltage = vhdlNodeVoltage(device->mMixedNode);
        device->mSyncClass = itf_ClassifyVhdlInput(vhdlModelOf(device), device->mSyncVoltage);
    }
}

// Returns 1 when no event was scheduled and 0 otherwise. A nonzero inForce sends the present value
// of logic and real devices even if nothing moved.
int16_t itf_ScheduleVhdlEvents(double inTime, int16_t inForce) {
    int16_t quiet = 1;
    for (int32_t i = 0; i < itf_GetVhdlDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVhdlDevice(i);
        const T_VhdlInterfaceModel &model = vhdlModelOf(device);
        double v = vhdlNodeVoltage(device->mMixedNode);
        device->mSampledVoltage = v;
        device->mClass = itf_ClassifyVhdlInput(model, v);
        bool due = false;
        // Logic inputs react to a change of class only. Real inputs need a step above the
        // tolerance: with both ANALOG_EPSA and ANALOG_EPSR at 0.01 and 3 V on the node it is 0.01
        // + 0.03 = 0.04 V, so coming from 2.95 V gives an event and from 2.97 V does not.
        if (device->mMode == ITF_MODE_LOGIC)
            due = inForce || device->mClass != device->mSyncClass;
        else if (device->mMode == ITF_MODE_REAL)
            due = inForce || std::fabs(v - device->mSyncVoltage) >
                                 model.mAnalogEpsa + model.mAnalogEpsr * std::fabs(v);
        if (!due)
            continue;
        Z3AV_ScheduleDriverEvent(inTime, TIME_ABS, device->mDriver,
                                 vhdlInputValue(device, v, static_cast<int16_t>(device->mClass)),
                                 0.0, 0);
        quiet = 0;
    }
    return quiet;
}

// Puts the outputs at rest on the present driver values: start and target are equal, the window is
// empty and the capacitor currents are cleared, so no transition is under way.
void itf_DriveVhdlOutputs() {
    for (int32_t i = 0; i < itf_GetVhdlDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVhdlDevice(i);
        const T_LogicDriver *driver = vhdlDriverOf(device);
        if (driver != nullptr)
            vhdlDrivenValues(device, driver->mValue, device->mFrom);
        else
            vhdlDrivenValues(device, s_Z3AVValue{}, device->mFrom);
        memcpy(device->mTo, device->mFrom, sizeof device->mTo);
        memset(device->mCapCurrent, 0, sizeof device->mCapCurrent);
        memset(device->mCapPrevious, 0, sizeof device->mCapPrevious);
        itf_SetWindow(device, 0.0, 0.0, vhdlValueCount(device), device->mMode == ITF_MODE_LOGIC);
    }
}

// Must be called while ioDriver still holds its old value, because the transition starts from it.
// Returns 0 when the change makes no electrical difference and the running window can stay as it
// is.
int16_t itf_VhdlDriverChanged(double inTime, T_LogicDriver *ioDriver, const s_Z3AVValue *inValue) {
    T_InterfaceDevice *device = ioDriver->mInterfaceDevice;
    if (device == nullptr)
        return 1;
    const T_VhdlInterfaceModel &model = vhdlModelOf(device);
    const T_ItfTimings &timing = model.mTimings;
    bool logic = device->mMode == ITF_MODE_LOGIC;
    int16_t count = vhdlValueCount(device);
    int16_t kind = gRunState.mAnalysisKind;
    // These analyses have no transitions, so the new value applies at once through a window of
    // zero length.
    if (kind == ANALYSIS_OP || kind == ANALYSIS_DC) {
        vhdlDrivenValues(device, *inValue, device->mTo);
        memcpy(device->mFrom, device->mTo, sizeof device->mFrom);
        itf_SetWindow(device, inTime, inTime, count, logic);
        return 1;
    }
    const s_Z3AVValue &old = ioDriver->mValue;
    double delay = model.mAnalogDelay;
    if (logic) {
        int32_t oldCode = old.mZ3AVType == Z3AV_LOG ? old._Z3AV_LOG : Z3AV_LOGIC_X;
        int32_t newCode = inValue->mZ3AVType == Z3AV_LOG ? inValue->_Z3AV_LOG : Z3AV_LOGIC_X;
        int16_t before = itf_VhdlSlotOfCode(oldCode);
        if (before == itf_VhdlSlotOfCode(newCode))
            return 0;
        // The delay depends on both ends of the change: 0 to 1 takes mTplh, 1 to 0 mTphl, anything
        // to Z mTpz, and Z to anything mTpnz. X to 1 has no time of its own and takes the shorter
        // of mTplh and mTphl.
        if (newCode == Z3AV_LOGIC_1 && before == ITF_SLOT_0)
            delay = timing.mTplh;
        else if (newCode == Z3AV_LOGIC_0 && before == ITF_SLOT_1)
            delay = timing.mTphl;
        else if (newCode == Z3AV_LOGIC_Z && before != ITF_SLOT_Z)
            delay = timing.mTpz;
        else if (before == ITF_SLOT_Z)
            delay = timing.mTpnz;
        else
            delay = std::fmin(timing.mTplh, timing.mTphl);
    } else if (Z3AV_IsEqual(&old, inValue)) {
        return 0;
    }
    double now = gLogicEngine.mLogicTime;
    if (inTime >= device->mStartTime) {
        // If the previous transition has ended, the new one starts from the full values of the old
        // state. If it is still running, it starts from the values reached at the logic time, so
        // the output does not jump; the new window begins at that same time.
        if (inTime >= device->mEndTime) {
            vhdlDrivenValues(device, old, device->mFrom);
            now = inTime;
        } else {
            double values[ITF_STAGE_VALUES];
            itf_WindowValues(*device, now, count, logic, values);
            memcpy(device->mFrom, values, sizeof(double) * static_cast<size_t>(count));
        }
        vhdlDrivenValues(device, *inValue, device->mTo);
        itf_SetWindow(device, now, now + delay, count, logic);
    } else {
        memcpy(device->mTo, device->mFrom, sizeof device->mTo);
        itf_SetWindow(device, 0.0, 0.0, count, logic);
    }
    return 1;
}

int16_t itf_LoadVhdlDevices(TRANS_PARAM_BIM *ioBim) {
    for (int32_t i = 0; i < itf_GetVhdlDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVhdlDevice(i);
        const T_LogicDriver *driver = vhdlDriverOf(device);
        // Without a VHDL driver the device only listens to the node and must not load it.
        if (!device->mHasDrivers || driver == nullptr)
            continue;
        const T_VhdlInterfaceModel &model = vhdlModelOf(device);
        bool logic = device->mMode == ITF_MODE_LOGIC;
        double values[ITF_STAGE_VALUES] = {};
        // Only time domain analyses follow the window; the others use the driver's present value
        // directly.
        if (ioBim->mTimeDomain)
            itf_WindowValues(*device, ioBim->mTime, vhdlValueCount(device), logic, values);
        else
            vhdlDrivenValues(device, driver->mValue, values);
        if (logic) {
            // Outside the time domain the stage is purely resistive, so its capacitances are
            // removed before stamping.
            if (!ioBim->mTimeDomain) {
                values[ITF_CTOLOW] = 0.0;
                values[ITF_CTOHIGH] = 0.0;
            }
            itf_StampStage(device, ioBim, values, model.mTimings.mVoutHigh, model.mTimings.mVoutLow,
                           1);
        } else if (device->mMode == ITF_MODE_REAL) {
            // The output resistance to the target voltage, with ANALOG_COUT to ground.
            double staged[ITF_STAGE_VALUES] = {model.mAnalogRout, 1e300, model.mAnalogCout, 0.0};
            // The target voltage takes the place that the low output level has in the logic case.
            // The 1e300 resistance leaves the branch to the other level practically open, so only
            // ANALOG_ROUT pulls the node.
            itf_StampStage(device, ioBim, staged, 0.0, values[0], 0);
        }
    }
    return 0;
}
