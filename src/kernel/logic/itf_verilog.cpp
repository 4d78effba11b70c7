// Verilog interface models (.MODEL type ITF and the default model) and the N devices' coupling:
// voltages read as strength values on the device's own driver, driver changes as transitions
// of the output stage, and its loads.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/core/runstate.h"
#include "kernel/core/unknowns.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/itf.h"
#include "kernel/logic/itf_models.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/netlist/library.h"
#include "korva/messages.h"

namespace {

// The position in this list is the strength level that indexes the model tables, so the order must
// agree with itf_GetDriverStrength: 0 for HIZ, 1 to 7 for names ending in 1, 8 to 14 for those
// ending in 0, 15 to 21 for those ending in X.
constexpr const char *kVerilogLevelNames[kStrengthLevels] = {
    "HIZ", "SM1", "ME1", "WE1", "LA1", "PU1", "ST1", "SU1", "SM0", "ME0", "WE0",
    "LA0", "PU0", "ST0", "SU0", "SMX", "MEX", "WEX", "LAX", "PUX", "STX", "SUX"};

// Devices hold an index into this table and no pointer, because growing it may move the entries; a
// reference from modelOf is good until the next model is created.
T_ItfModelTable<T_VerilogItfModel> sVerilogModels;

void verilogDefaults(T_VerilogItfModel *outModel) {
    const T_InterfaceSettings &itf = gCircuit.mInterface;
    // The name is saved across the clearing, so mName must be set before the call.
    const char *name = outModel->mName;
    *outModel = {};
    outModel->mName = name;
    for (int level = 0; level < kStrengthLevels; level++) {
        outModel->mRtoHigh[level] = itf.mVerilogRtoHigh[level];
        outModel->mRtoLow[level] = itf.mVerilogRtoLow[level];
        outModel->mCtoHigh[level] = itf.mHighCapa;
        outModel->mCtoLow[level] = itf.mLowCapa;
    }
    itf_DefaultTimings(&outModel->mTimings);
}

// A per-level table entry named <prefix><level>.
double *verilogLevelEntry(T_VerilogItfModel *ioModel, const char *inName) {
    struct T_Prefix {
        const char *mText;
        double *mTable;
    };
    const T_Prefix prefixes[] = {{"RTOLOW_", ioModel->mRtoLow},
                                 {"CTOLOW_", ioModel->mCtoLow},
                                 {"RTOHIGH_", ioModel->mRtoHigh},
                                 {"CTOHIGH_", ioModel->mCtoHigh}};
    for (const T_Prefix &prefix : prefixes) {
        size_t length = strlen(prefix.mText);
        int16_t level = 0;
        // The prefix test comes first, since it proves that inName is long enough for the offset.
        // RTOLOW_PU0 leaves PU0, which is level 12, so the result is &mRtoLow[12].
        if (strncasecmp(inName, prefix.mText, length) == 0 && strlen(inName + length) == 3 &&
            itf_StrengthFromName(inName + length, &level))
            return &prefix.mTable[level];
    }
    return nullptr;
}

bool verilogSetParameter(void *ioModel, const char *inName, double inValue) {
    auto *model = static_cast<T_VerilogItfModel *>(ioModel);
    if (double *field = itf_TimingField(&model->mTimings, inName)) {
        *field = inValue;
        return true;
    }
    if (double *entry = verilogLevelEntry(model, inName)) {
        *entry = inValue;
        return true;
    }
    return false;
}

const T_VerilogItfModel &modelOf(const T_InterfaceDevice *inDevice) {
    // The index is not checked here: mModel must already be a position in the table, as the 0 of a
    // default device is.
    return sVerilogModels.mItems[inDevice->mModel];
}

// The level's entries of RTOLOW, RTOHIGH, CTOLOW and CTOHIGH.
void levelValues(const T_VerilogItfModel &inModel, int16_t inLevel, double *outValues) {
    outValues[ITF_RTOLOW] = inModel.mRtoLow[inLevel];
    outValues[ITF_RTOHIGH] = inModel.mRtoHigh[inLevel];
    outValues[ITF_CTOLOW] = inModel.mCtoLow[inLevel];
    outValues[ITF_CTOHIGH] = inModel.mCtoHigh[inLevel];
}

// The first Verilog driver of the signal other than the device's own, or null.
const T_LogicDriver *verilogDriverOf(const T_InterfaceDevice *inDevice) {
    const T_LogicSignal *signal = logic_GetSignal(inDevice->mSignal);
    for (const T_LogicDriver *driver = signal != nullptr ? signal->mDrivers : nullptr;
         driver != nullptr; driver = driver->mNext)
        if (driver->mLanguage == LANG_VERILOG && driver != inDevice->mDriver)
            return driver;
    return nullptr;
}

// The level that drives the node now: the driver's present value, or the signal's own.
int16_t presentLevel(const T_InterfaceDevice *inDevice) {
    // A device with drivers follows the first one that is not its own; the others ask the signal
    // through its view. Level 0, the HIZ entries, is the answer when there is nothing to read or
    // the getter fails.
    if (inDevice->mHasDrivers) {
        const T_LogicDriver *driver = verilogDriverOf(inDevice);
        return driver != nullptr ? itf_GetDriverStrength(&driver->mValue) : 0;
    }
    const T_LogicSignal *signal = logic_GetSignal(inDevice->mSignal);
    s_Z3AVValue value{};
    if (signal == nullptr || signal->mView.mGetValue == nullptr ||
        !signal->mView.mGetValue(signal->mView.mHandle, &value))
        return 0;
    return itf_GetDriverStrength(&value);
}

double nodeVoltage(int32_t inNode) {
    return gSolver.vt != nullptr && inNode >= 0 && inNode < gSolver.mUnknownCount
               ? gSolver.vt[inNode]
               : 0.0;
}

// Takes the voltage and its reading as at a synchronisation.
void synchronise(T_InterfaceDevice *ioDevice) {
    // Voltage and reading are refreshed as a pair, so mPresentInput belongs to mSyncVoltage.
    ioDevice->mSyncVoltage = nodeVoltage(ioDevice->mMixedNode);
    ioDevice->mPresentInput = itf_ConvertVerilogInput(modelOf(ioDevice), ioDevice->mSyncVoltage);
}

bool hasVerilogDrivers(const T_LogicSignal *inSignal, const T_LogicDriver *inOwn) {
    for (const T_LogicDriver *driver = inSignal->mDrivers; driver != nullptr;
         driver = driver->mNext)
        if (driver->mLanguage == LANG_VERILOG && driver != inOwn)
            return true;
    return false;
}

// No two N devices on one mixed node; the error dialog names the node.
bool verilogNodesUnique() {
    int32_t count = itf_GetVerilogDeviceCount();
    for (int32_t i = 0; i < count; i++)
        for (int32_t j = i + 1; j < count; j++)
            if (itf_GetVerilogDevice(i)->mMixedNode == itf_GetVerilogDevice(j)->mMixedNode) {
                viewer_ErrorDialog(itf_GetVerilogDevice(i)->mFirstNet, VIEWER_TEXT_INTERFACE_NODE);
                return false;
            }
    return true;
}

T_InterfaceDevice *deviceOnNode(int32_t inNode) {
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++)
        if (itf_GetVerilogDevice(i)->mMixedNode == inNode)
            return itf_GetVerilogDevice(i);
    return nullptr;
}

// The interface-node rules of a signal: one digital pin at most, no multi-edge logic source.
bool verilogSignalDrivable(const T_LogicSignal *inSignal, const char *inNode) {
    int32_t drivers = 0;
    for (const T_LogicDriver *driver = inSignal->mDrivers; driver != nullptr;
         driver = driver->mNext)
        if (driver->mLanguage == LANG_VERILOG)
            drivers++;
    // Two drivers are refused because a device follows one driver's value; with none the node is
    // just read.
    if (drivers > 1) {
        KORVA_Error("interface node '%s' cannot be driven by more than one digital pin\n", inNode);
        return false;
    }
    const T_Clock *clock = clock_FindBySignal(inSignal->mIndex);
    if (clock != nullptr && clock->mEdgeCount > 1) {
        KORVA_Error("logic source '%s' can not directly drive interface node '%s' (analog/logic "
                    "node)\n",
                    inSignal->mName, inNode);
        KORVA_Message("Insert a logic buffer (buf gate) between the .CLK or WAVEFORM source and "
                      "the interface node.\n");
        return false;
    }
    return true;
}

// Binds a device to its signal and gives it its own driver.
bool bindVerilogDevice(T_InterfaceDevice *ioDevice, T_LogicSignal *ioSignal) {
    ioSignal->mFlags |= kSignalInterfaceDriven;
    ioDevice->mSignal = ioSignal->mIndex;
    // Until the first reading the input is X over the range -7 to 7, and both copies agree so that
    // no change is seen.
    ioDevice->mPresentInput = value_Strength(Z3AV_LOGIC_X, -7, 7);
    ioDevice->mSampledInput = ioDevice->mPresentInput;
    // This loop has to run before the device's own driver is allocated. itf_VerilogDriverChanged
    // finds the device through mInterfaceDevice, and linking the own driver too would feed the
    // node's reading back into the output stage.
    for (T_LogicDriver *driver = ioSignal->mDrivers; driver != nullptr; driver = driver->mNext) {
        if (driver->mLanguage != LANG_VERILOG) {
            KORVA_Error("Internal error: not a Verilog driver lang=%d : <%s : %ld>\n",
                        driver->mLanguage, ioSignal->mName, static_cast<long>(ioSignal->mIndex));
            continue;
        }
        driver->mInterfaceDevice = ioDevice;
    }
    // Taking own->mNext as the list head below relies on the allocation having put the new driver
    // in front; placed elsewhere, the drivers before it would drop out of the list.
    T_LogicDriver *own = logic_AllocateDriver(LANG_VERILOG, ioSignal->mIndex);
    if (own == nullptr)
        return false;
    // The device's own driver carries the node's reading; it is no driver of the node.
    ioSignal->mDrivers = own->mNext;
    own->mNext = nullptr;
    own->mValue = value_Strength(Z3AV_LOGIC_X, -7, 7);
    ioDevice->mDriver = own;
    // A device with 0 here still reads the node but is skipped when the output stages are loaded.
    ioDevice->mHasDrivers = hasVerilogDrivers(ioSignal, own) ? 1 : 0;
    return true;
}

} // namespace

const char *itf_CreateVerilogModel(const char *inScope, const char *inName, const char *,
                                   T_ParamValueArray *ioParams) {
    const char *key = itf_InternModelKey(inScope, inName);
    if (key == nullptr)
        return nullptr;
    // Entry 0 is kept for the default model.
    int32_t first = sVerilogModels.mCount > 0 ? sVerilogModels.mCount : 1;
    if (!itf_ReserveModels(sVerilogModels, first + 1)) {
        KORVA_Error("unable to load Verilog/analog interface model '%s' (out of memory)\n", key);
        return nullptr;
    }
    // For an empty table first is 1, so the count becomes 1 with entry 0 still zeroed. Its null
    // name makes the checks and the listing pass over it until the default model is filled in.
    sVerilogModels.mCount = first;
    int32_t index = sVerilogModels.mCount;
    if (!itf_SetModelKeyData(key, index, "N"))
        return nullptr;
    T_VerilogItfModel *model = &sVerilogModels.mItems[index];
    // The name goes in before verilogDefaults, which carries it over, and the defaults before the
    // card, which overwrites them one by one.
    model->mName = key;
    verilogDefaults(model);
    if (!itf_ReadModelParams(inScope, key, ioParams, verilogSetParameter, model, true)) {
        // Takes the creation back: -1 frees the name for itf_InternModelKey, and as the count was
        // not raised, the next model reuses the cleared entry.
        itf_SetModelKeyData(key, -1, "N");
        *model = {};
        return nullptr;
    }
    T_ItfTimings &timings = model->mTimings;
    // Derived after the card is read, because VOUTHIGH and VOUTLOW may come from it: 5 V and 0 V
    // give a swing of 1 V.
    if (timings.mSwing == 0.0)
        timings.mSwing = (timings.mVoutHigh - timings.mVoutLow) * 0.2;
    // Raising the count last keeps a half-read model out of itf_FindVerilogModel.
    sVerilogModels.mCount++;
    return key;
}

int32_t itf_FindVerilogModel(const char *inKey) {
    return itf_FindModelIn(sVerilogModels, inKey);
}

int32_t itf_FindVerilogModelScoped(const char *inScope, const char *inName) {
    return itf_FindModelScoped(inScope, inName, itf_FindVerilogModel);
}

T_VerilogItfModel *itf_GetVerilogModel(int32_t inIndex) {
    return itf_ModelAt(sVerilogModels, inIndex);
}

int16_t itf_StrengthFromName(const char *inName, int16_t *outLevel) {
    for (int16_t level = 0; inName != nullptr && level < kStrengthLevels; level++)
        if (strcasecmp(kVerilogLevelNames[level], inName) == 0) {
            *outLevel = level;
            return 1;
        }
    return 0;
}

// Maps a signed strength range to a table level. Positive strengths pull to 1 and negative ones to
// 0: (7, 7) gives level 6, (-7, -7) gives 13 and the X range (-7, 7) gives 20. Other value types,
// and strengths between -1 and 1, give level 0.
int16_t itf_GetDriverStrength(const s_Z3AVValue *inValue) {
    s_Z3AVValue range{};
    if (inValue->mZ3AVType == Z3AV_LOG)
        Z3AV_ConvertLog2Strength(inValue, &range);
    else if (inValue->mZ3AVType == Z3AV_STRENGTH)
        range = *inValue;
    else
        return 0;
    int32_t a = range._Z3AV_STRENGTHMIN;
    int32_t b = range._Z3AV_STRENGTHMAX;
    int32_t s = b;
    if (a != b && a * b <= 0) {
        // A range that spans or touches zero is an X. Its stronger side sets the level, made
        // negative so that one formula serves both: -3 to 6 gives s = -6 and level 19, 0 to 5
        // gives -5 and level 18.
        s = b >= -a ? -b : a;
        if (s >= -8 && s <= -2)
            return static_cast<int16_t>(13 - s);
        if (s == -1)
            return 0;
    } else if (a != b) {
        // With both ends on one side the stronger end counts: 3 to 6 gives level 5, -6 to -3 gives
        // level 12.
        s = a < 0 && b < 0 ? a : b;
    }
    if (s >= 2 && s <= 8)
        return static_cast<int16_t>(s - 1);
    if (s <= -2 && s >= -8)
        return static_cast<int16_t>(6 - s);
    return 0;
}

int16_t itf_CreateDefaultVerilogModel() {
    return itf_CreateDefaultModel(sVerilogModels, "$$DEF_$$ITF_$$MODEL", "Verilog",
                                  verilogDefaults);
}

void itf_CheckVerilogModels() {
    itf_CheckModels(sVerilogModels);
}

// Works in two passes so that a circuit breaking the node rules is refused before a device is
// allocated: the first counts and checks the mixed nodes, the second adds default devices where
// none was given and binds old and new ones. Returns 1 on success, also when there is no mixed
// node, otherwise 0.
int16_t itf_CreateDefaultVerilogDevices() {
    if (!verilogNodesUnique())
        return 0;
    int32_t interfaceNodes = 0;
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
        const T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
        T_LogicSignal *signal = record != nullptr
                                    ? logic_GetSignal(KORVA_GetLogicNodeIndex("%s", record->mName))
                                    : nullptr;
        if (signal == nullptr)
            continue;
        interfaceNodes++;
        if (!verilogSignalDrivable(signal, record->mName))
            return 0;
    }
    if (interfaceNodes == 0)
        return 1;
    // The devices sit on different nodes by now, so three devices with two mixed nodes mean that
    // at least one is on a purely analog node.
    if (interfaceNodes < itf_GetVerilogDeviceCount()) {
        KORVA_Error("more interface devices specified than mixed nodes...\n");
        return 0;
    }
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
        const T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
        T_LogicSignal *signal = record != nullptr
                                    ? logic_GetSignal(KORVA_GetLogicNodeIndex("%s", record->mName))
                                    : nullptr;
        if (signal == nullptr || (signal->mLanguages & LANG_VERILOG) == 0)
            continue;
        T_InterfaceDevice *device = deviceOnNode(node);
        if (device == nullptr) {
            device = itf_AllocVerilogDevice();
            if (device == nullptr) {
                viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
                return 0;
            }
            device->mMixedNode = node;
            device->mFirstNet = record->mName;
            // Entry 0 is read here, so itf_CreateDefaultVerilogModel has to run before this
            // function.
            device->mModel = 0;
            device->mModelName = sVerilogModels.mItems[0].mName;
            device->mName =
                KORVA_HashString(gCircuit.mInstancePaths, nullptr, "$$DEF_$$ITF_%s", record->mName);
        }
        if (!bindVerilogDevice(device, signal))
            return 0;
    }
    return verilogNodesUnique() ? 1 : 0;
}

int32_t itf_PrintVerilogModels() {
    return itf_PrintModels(sVerilogModels, "ITF");
}

void itf_FreeVerilogModels() {
    itf_FreeModels(sVerilogModels);
}

s_Z3AVValue itf_ConvertVerilogInput(const T_VerilogItfModel &inModel, double inVoltage) {
    const T_ItfTimings &t = inModel.mTimings;
    // The limits are tested before the thresholds, so a voltage beyond them reads X even above
    // VINHIGH. The comparisons are strict: with VINLOW 1.5, VINHIGH 3.5 and VINMAX 6 in force, 1.0
    // reads 0, 3.5 reads X, 4.0 reads 1 and 7.0 reads X.
    if (((t.mFlags & ITF_VINMIN_IN_FORCE) && inVoltage < t.mVinMin) ||
        ((t.mFlags & ITF_VINMAX_IN_FORCE) && inVoltage > t.mVinMax))
        return value_Strength(Z3AV_LOGIC_X, -7, 7);
    if (inVoltage > t.mVinHigh)
        return value_Strength(Z3AV_LOGIC_1, 7, 7);
    if (inVoltage < t.mVinLow)
        return value_Strength(Z3AV_LOGIC_0, -7, -7);
    return value_Strength(Z3AV_LOGIC_X, -7, 7);
}

void itf_SampleVerilogInputs() {
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVerilogDevice(i);
        device->mSampledVoltage = nodeVoltage(device->mMixedNode);
        device->mSampledInput = itf_ConvertVerilogInput(modelOf(device), device->mSampledVoltage);
    }
}

// Compares a fresh reading with the one itf_SampleVerilogInputs stored and puts a changed one on
// the device's own driver at inTime; inForce schedules without a change. The result is 1 when
// nothing was scheduled. mSampledInput is not updated here, so without new sampling the same
// change is scheduled again.
int16_t itf_ScheduleVerilogEvents(double inTime, int16_t inForce) {
    int16_t quiet = 1;
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVerilogDevice(i);
        synchronise(device);
        if (inForce || !Z3AV_IsEqual(&device->mPresentInput, &device->mSampledInput)) {
            Z3AV_ScheduleDriverEvent(inTime, TIME_ABS, device->mDriver, device->mPresentInput, 0.0,
                                     0);
            quiet = 0;
        }
    }
    return quiet;
}

void itf_StartVerilogInputs() {
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVerilogDevice(i);
        device->mStartTime = 0.0;
        device->mEndTime = 0.0;
        synchronise(device);
        // Sent whether or not it differs from the X set at binding, so that the logic starts from
        // the node voltages.
        Z3AV_ScheduleDriverEvent(0.0, TIME_REL, device->mDriver, device->mPresentInput, 0.0, 0);
    }
}

void itf_DriveVerilogOutputs() {
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVerilogDevice(i);
        // Both ends of the window get the present level and the slopes are zero, so the stage
        // stands still until a driver changes.
        levelValues(modelOf(device), presentLevel(device), device->mFrom);
        memcpy(device->mTo, device->mFrom, sizeof device->mTo);
        memset(device->mSlope, 0, sizeof device->mSlope);
        memset(device->mIntercept, 0, sizeof device->mIntercept);
        memset(device->mCapCurrent, 0, sizeof device->mCapCurrent);
        memset(device->mCapPrevious, 0, sizeof device->mCapPrevious);
        device->mStartTime = 0.0;
        device->mEndTime = 0.0;
        device->mFactor = 1.0;
    }
}

// Starts the output stage's transition to the driver's new value. ioDriver->mValue is taken as the
// old value, so the call must come before the driver is updated. Outside OP and DC the result is 0
// when the level stays the same or a value is not of a logic type; a driver without a device gives
// 1.
int16_t itf_VerilogDriverChanged(double inTime, T_LogicDriver *ioDriver,
                                 const s_Z3AVValue *inValue) {
    T_InterfaceDevice *device = ioDriver->mInterfaceDevice;
    if (device == nullptr)
        return 1;
    const T_VerilogItfModel &model = modelOf(device);
    const T_ItfTimings &timing = model.mTimings;
    int16_t next = itf_GetDriverStrength(inValue);
    int16_t kind = gRunState.mAnalysisKind;
    // OP and DC have no time course: the new level applies at once through a window of no length.
    if (kind == ANALYSIS_OP || kind == ANALYSIS_DC) {
        levelValues(model, next, device->mFrom);
        memcpy(device->mTo, device->mFrom, sizeof device->mTo);
        itf_SetWindow(device, inTime, inTime, ITF_STAGE_VALUES, 1);
        return 1;
    }
    const s_Z3AVValue &present = ioDriver->mValue;
    int16_t previous = itf_GetDriverStrength(&present);
    if (previous == next)
        return 0;
    auto logicType = [](int16_t inType) { return inType == Z3AV_LOG || inType == Z3AV_STRENGTH; };
    if (!logicType(present.mZ3AVType) || !logicType(inValue->mZ3AVType))
        return 0;
    int32_t from = present._Z3AV_LOG;
    int32_t to = inValue->_Z3AV_LOG;
    // With TPLH 3 ns and TPHL 2 ns, 0 to 1 takes 3 ns, 1 to 0 takes 2 ns, and 0 to X the smaller,
    // 2 ns. Leaving Z takes TPNZ and reaching it TPZ, while Z to Z with a new level takes the
    // smaller again.
    double fastest = std::fmin(timing.mTplh, timing.mTphl);
    double delay = from == Z3AV_LOGIC_Z ? timing.mTpnz : fastest;
    if (from == Z3AV_LOGIC_0 && to == Z3AV_LOGIC_1)
        delay = timing.mTplh;
    else if (from == Z3AV_LOGIC_1 && to == Z3AV_LOGIC_0)
        delay = timing.mTphl;
    else if (to == Z3AV_LOGIC_Z)
        delay = from == Z3AV_LOGIC_Z ? fastest : timing.mTpz;
    double now = gLogicEngine.mLogicTime;
    if (inTime >= device->mStartTime) {
        if (inTime >= device->mEndTime) {
            levelValues(model, previous, device->mFrom);
            now = inTime;
        } else {
            double values[ITF_STAGE_VALUES];
            // A change in mid-transition starts from the values reached at mLogicTime, not from a
            // table level, so the output does not jump. With a window of 0 to 10 ns and a change
            // at 4 ns, the stage turns at its 4 ns values and arrives one delay later.
            itf_WindowValues(*device, now, ITF_STAGE_VALUES, 1, values);
            memcpy(device->mFrom, values, sizeof values);
        }
        levelValues(model, next, device->mTo);
        itf_SetWindow(device, now, now + delay, ITF_STAGE_VALUES, 1);
    } else {
        // A change dated before the window opens drops that window, and the stage keeps its
        // starting values.
        memcpy(device->mTo, device->mFrom, sizeof device->mTo);
        itf_SetWindow(device, 0.0, 0.0, ITF_STAGE_VALUES, 1);
    }
    return 1;
}

int16_t itf_LoadVerilogDevices(TRANS_PARAM_BIM *ioBim) {
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVerilogDevice(i);
        if (!device->mHasDrivers)
            continue;
        const T_VerilogItfModel &model = modelOf(device);
        double values[ITF_STAGE_VALUES];
        if (ioBim->mTimeDomain) {
            itf_WindowValues(*device, ioBim->mTime, ITF_STAGE_VALUES, 1, values);
        } else {
            // Outside the time domain the window does not apply: the present level gives the
            // resistances, and zero capacitances leave the stage purely resistive.
            levelValues(model, presentLevel(device), values);
            values[ITF_CTOLOW] = 0.0;
            values[ITF_CTOHIGH] = 0.0;
        }
        itf_StampStage(device, ioBim, values, model.mTimings.mVoutHigh, model.mTimings.mVoutLow, 1);
    }
    return 0;
}

int16_t itf_LoadVerilogDevicesSmallSignal() {
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++) {
        T_InterfaceDevice *device = itf_GetVerilogDevice(i);
        if (!device->mHasDrivers)
            continue;
        const T_VerilogItfModel &model = modelOf(device);
        // Level 0 resistances are inverted and its capacitances multiplied by gSmallSignalOmega: 2
        // pF at 1e9 rad/s gives 2 mS.
        itf_StampSmallSignal(device, 1.0 / model.mRtoHigh[0], 1.0 / model.mRtoLow[0],
                             model.mCtoHigh[0] * gSmallSignalOmega,
                             model.mCtoLow[0] * gSmallSignalOmega);
    }
    return 0;
}
