// The two interface-device lists, the N and A lines that fill them, their load-time binding and
// matrix link, and what both languages share: transition windows and the output-stage stamp.
#include "kernel/logic/itf.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/report.h"
#include "kernel/devices/family.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/subckt.h"
#include "korva/devices.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kItfListChunk = 16;

// Owning array of device pointers: slots below mCount hold a device or a null gap, and slots from
// there up to mCapacity are null. A device's mPosition is its index here.
struct T_ItfList {
    T_InterfaceDevice **mItems;
    int32_t mCapacity;
    int32_t mCount;
};

T_ItfList sVerilogDevices;
T_ItfList sVhdlDevices;
// Indexed by mixed node; it borrows pointers from the Verilog list and owns just the array.
T_InterfaceDevice **sRelaxTable = nullptr;

// Appends a zeroed device, or returns null when memory runs out, with the count and the existing
// devices unchanged. Growth is by chunk: the 17th device takes the list from 16 to 32 slots.
T_InterfaceDevice *itfAlloc(T_ItfList &ioList) {
    if (ioList.mCount == ioList.mCapacity) {
        int32_t capacity = ioList.mCapacity + kItfListChunk;
        auto **grown = static_cast<T_InterfaceDevice **>(
            realloc(ioList.mItems, sizeof(T_InterfaceDevice *) * static_cast<size_t>(capacity)));
        if (grown == nullptr)
            return nullptr;
        for (int32_t i = ioList.mCapacity; i < capacity; i++)
            grown[i] = nullptr;
        ioList.mItems = grown;
        ioList.mCapacity = capacity;
    }
    auto *device = static_cast<T_InterfaceDevice *>(calloc(1, sizeof(T_InterfaceDevice)));
    if (device == nullptr)
        return nullptr;
    device->mPosition = ioList.mCount;
    // calloc left the node fields at 0, which is ground and a valid index, so "no node" needs an
    // explicit -1.
    device->mThirdNode = -1;
    device->mSecondNode = -1;
    device->mSignal = -1;
    device->mFactor = 1.0;
    ioList.mItems[ioList.mCount++] = device;
    return device;
}

void itfFree(T_ItfList &ioList, T_InterfaceDevice *ioDevice) {
    if (ioDevice == nullptr)
        return;
    int32_t position = ioDevice->mPosition;
    // The slot is cleared only if it really holds this device. Freeing the last one lowers the
    // count; freeing another leaves a gap, because moving its successors would outdate the
    // positions stored under their names.
    if (position >= 0 && position < ioList.mCount && ioList.mItems[position] == ioDevice) {
        ioList.mItems[position] = nullptr;
        if (position == ioList.mCount - 1)
            ioList.mCount--;
    }
    free(ioDevice);
}

void itfFreeAll(T_ItfList &ioList) {
    for (int32_t i = 0; i < ioList.mCount; i++)
        free(ioList.mItems[i]);
    free(ioList.mItems);
    // With pointer, capacity and count all reset, the list can be filled again: the next
    // allocation starts with a realloc of null.
    ioList = {};
}

// Closes the gaps that dropped devices left, keeping the order and the key data.
void itfCompact(T_ItfList &ioList) {
    // count is the next slot to fill and never passes i, so devices move down in place. With slots
    // A, null, C the last one moves from 2 to 1.
    int32_t count = 0;
    for (int32_t i = 0; i < ioList.mCount; i++) {
        T_InterfaceDevice *device = ioList.mItems[i];
        if (device == nullptr)
            continue;
        device->mPosition = count;
        ioList.mItems[count++] = device;
        // The name table still holds the old position, which would lead itfElaborateLine to the
        // wrong slot.
        if (device->mName != nullptr)
            KORVA_HashSetData(gCircuit.mDeviceNames, device->mPosition, "%s", device->mName);
    }
    for (int32_t i = count; i < ioList.mCount; i++)
        ioList.mItems[i] = nullptr;
    ioList.mCount = count;
}

// What an N line and an A line differ in.
struct T_ItfLineKind {
    const char *mLetter;
    const char *mSyntax;
    T_ItfList *mList;
    int32_t (*mFindModel)(const char *inScope, const char *inName);
};

const T_ItfLineKind kVerilogLine = {"N",
                                    "    N<instance> <net> <net> <net> <model> [{name = value}*]\n",
                                    &sVerilogDevices, itf_FindVerilogModelScoped};
const T_ItfLineKind kVhdlLine = {"A",
                                 "    A<instance> <net> <net> <net> <model> [{name = value}*]\n",
                                 &sVhdlDevices, itf_FindVhdlModelScoped};

// Turns one line into a device in the kind's list. Returns 1 when the device exists or the line is
// ignored, 0 on failure. Parameters are left for itfElaborateLine to evaluate.
int16_t itfCreateLine(const T_ItfLineKind &inKind, T_SubcktDefinition *ioContext,
                      T_DeviceLine *inLine) {
    T_LineStep step = device_BeginStep(ioContext, inLine);
    step.mLetter = inKind.mLetter;
    if (!device_RegisterKey(step))
        return 0;
    T_StepOutcome outcome = device_TestMultiplicity(step, 1.0);
    if (outcome != STEP_GO_ON)
        return outcome == STEP_IGNORED ? 1 : 0;
    // Words 0 to 2 are the nets and word 3 is the model, so four are needed. A positional
    // parameter is a syntax error.
    if (paramarray_CountPositional(&inLine->mParams) > 0 || inLine->mWordCount < 4) {
        KORVA_Error("%s: unexpected %s instance syntax\n", step.mKey, inKind.mLetter);
        KORVA_Message("Valid syntaxes are:\n");
        KORVA_Message("%s", inKind.mSyntax);
        return 0;
    }
    const char *modelName = inLine->mWords[3];
    int32_t model = inKind.mFindModel(step.mScope, modelName);
    if (model < 0) {
        KORVA_Error("%s: unknown %s model '%s'\n", step.mKey, inKind.mLetter, modelName);
        return 0;
    }
    const char *nets[3];
    for (int i = 0; i < 3; i++)
        nets[i] = hier_BuildNetName(ioContext, inLine->mWords[i]);
    // Nets are compared by pointer, so the check needs hier_BuildNetName to give one pointer per
    // distinct net. It comes before the nodes are created.
    if (nets[0] == nets[1] || nets[0] == nets[2] || nets[1] == nets[2]) {
        KORVA_Error("%s: self connected %s instance\n", step.mKey, inKind.mLetter);
        return 0;
    }
    // The first, second and third net, in this order.
    for (const char *net : nets)
        if (node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", net) < 0)
            return 0;
    T_InterfaceDevice *device = itfAlloc(*inKind.mList);
    if (device == nullptr) {
        KORVA_Error("%s: unable to create %s instance (out of memory)\n", step.mKey,
                    inKind.mLetter);
        return 0;
    }
    // Stored under the key so that itfElaborateLine can find the device again.
    if (!KORVA_HashSetData(gCircuit.mDeviceNames, device->mPosition, "%s", step.mKey)) {
        KORVA_Error("%s: unable to create %s instance (hash data error)\n", step.mKey,
                    inKind.mLetter);
        return 0;
    }
    // Only pointers are kept, so the key, the net names and the model word must outlive the
    // device. The node indices wait for the load check.
    device->mName = step.mKey;
    device->mModel = model;
    device->mModelName = modelName;
    device->mFirstNet = nets[0];
    device->mSecondNet = nets[1];
    device->mThirdNet = nets[2];
    return 1;
}

int16_t itfElaborateLine(const T_ItfLineKind &inKind, T_SubcktDefinition *ioContext,
                         T_DeviceLine *inLine) {
    T_LineStep step = device_BeginStep(ioContext, inLine);
    const char *key = KORVA_HashDeviceName(step.mScope, inLine->mName);
    int32_t position = key != nullptr ? KORVA_HashGetData(gCircuit.mDeviceNames, "%s", key) : -1;
    // Without a stored position there is no device to elaborate, as for a line that creation
    // ignored; this is not an error.
    if (position == -1)
        return 1;
    const T_ItfList &list = *inKind.mList;
    // The slot must hold a device with the very same name pointer, which catches a name table and
    // a list that have gone out of step.
    if (position < 0 || position >= list.mCount || list.mItems[position] == nullptr ||
        list.mItems[position]->mName != key) {
        KORVA_Error("%s: unable to elaborate %s instance (internal error)\n", key, inKind.mLetter);
        return 0;
    }
    return paramarray_EvaluateAll(step.mScope, &inLine->mParams) ? 1 : 0;
}

int32_t itfNodeOf(const char *inNet) {
    return inNet != nullptr ? nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inNet) : -1;
}

// One process on the signal is enough. Otherwise the drivers are searched, so a signal driven only
// from another language fails the test.
bool itfHasVerilogDriversOrProcesses(const T_LogicSignal *inSignal) {
    if (inSignal->mProcesses != nullptr)
        return true;
    for (const T_LogicDriver *driver = inSignal->mDrivers; driver != nullptr;
         driver = driver->mNext)
        if (driver->mLanguage == LANG_VERILOG)
            return true;
    return false;
}

// The three node checks of both languages; false after the warning. The N devices' text for
// the second net ends in a full stop.
bool itfNodesValid(T_InterfaceDevice *ioDevice, bool inVerilog) {
    // The order decides which net the warning names: the second, then the third, then the first.
    // If several are missing, only one is reported.
    int32_t second = itfNodeOf(ioDevice->mSecondNet);
    if (second < 0) {
        if (inVerilog)
            KORVA_TypedWarning(WARNING_MISC,
                               "%s: invalid interface device ignored (%s is not an analog node).\n",
                               ioDevice->mName, ioDevice->mSecondNet);
        else
            KORVA_TypedWarning(WARNING_MISC,
                               "%s: invalid interface device ignored (%s is not an analog node)\n",
                               ioDevice->mName, ioDevice->mSecondNet);
        return false;
    }
    int32_t third = itfNodeOf(ioDevice->mThirdNet);
    int32_t first = itfNodeOf(ioDevice->mFirstNet);
    if (third < 0 || first < 0) {
        KORVA_TypedWarning(WARNING_MISC,
                           "%s: invalid interface device ignored (%s is not an analog node)\n",
                           ioDevice->mName, third < 0 ? ioDevice->mThirdNet : ioDevice->mFirstNet);
        return false;
    }
    // Written together after all checks, so a rejected device keeps its initial indices. The first
    // net becomes the mixed node.
    ioDevice->mMixedNode = first;
    ioDevice->mSecondNode = second;
    ioDevice->mThirdNode = third;
    return true;
}

bool itfLink(double **outCell, int32_t inRow, int32_t inColumn) {
    // Ground has no cell; its stamps are left out.
    if (inRow == 0 || inColumn == 0) {
        *outCell = nullptr;
        return true;
    }
    return KORVA_MakeLinkEntry(outCell, inRow, inColumn) != 0;
}

// Reserves the cells that itfStampBranch adds to: the mixed node's diagonal, plus three for each
// supply node, so seven with both supplies. The first failure ends it.
bool itfLinkDevice(T_InterfaceDevice *ioDevice, bool inSupplies) {
    int32_t m = ioDevice->mMixedNode;
    int32_t t = ioDevice->mThirdNode;
    int32_t s = ioDevice->mSecondNode;
    double **cells = ioDevice->mCells;
    if (!itfLink(&cells[ITF_CELL_MIXED], m, m))
        return false;
    // Index -1 means no supply node and is skipped; ground, index 0, passes this test and gets
    // null cells from itfLink.
    if (inSupplies && t != -1 &&
        !(itfLink(&cells[ITF_CELL_MIXED_THIRD], m, t) && itfLink(&cells[ITF_CELL_THIRD], t, t) &&
          itfLink(&cells[ITF_CELL_THIRD_MIXED], t, m)))
        return false;
    if (inSupplies && s != -1 &&
        !(itfLink(&cells[ITF_CELL_MIXED_SECOND], m, s) && itfLink(&cells[ITF_CELL_SECOND], s, s) &&
          itfLink(&cells[ITF_CELL_SECOND_MIXED], s, m)))
        return false;
    return true;
}

// Cells are null for ground and for entries that were not linked, so the stamping code needs no
// tests of its own.
void itfAdd(double *ioCell, double inValue) {
    if (ioCell != nullptr)
        *ioCell += inValue;
}

// A conductance and its current between the mixed node and a supply node (or ground).
void itfStampBranch(T_InterfaceDevice *ioDevice, const TRANS_PARAM_BIM *inBim, int32_t inOther,
                    int inOffDiagonal, int inOtherDiagonal, int inBack, double inConductance,
                    double inCurrent) {
    int32_t m = ioDevice->mMixedNode;
    // inCurrent counts from the mixed node towards the other one, hence added here and subtracted
    // there. A fixed level or ground has no entry to balance.
    inBim->ires[m] += inCurrent;
    if (inOther >= 0)
        inBim->ires[inOther] -= inCurrent;
    // Currents are added on every call, conductances only while the matrix is being loaded.
    if (!inBim->mLoadMatrix)
        return;
    itfAdd(ioDevice->mCells[ITF_CELL_MIXED], inConductance);
    if (inOther < 0)
        return;
    // The full pattern is +g on both diagonals and -g off them; 100 ohm gives 0.01 and -0.01.
    itfAdd(ioDevice->mCells[inOffDiagonal], -inConductance);
    itfAdd(ioDevice->mCells[inOtherDiagonal], inConductance);
    itfAdd(ioDevice->mCells[inBack], -inConductance);
}

// A capacitance's companion conductance and current between the mixed node and inOther (-1
// for ground); the current is kept as this step's.
void itfStampCapacitance(T_InterfaceDevice *ioDevice, const TRANS_PARAM_BIM *inBim, int inSide,
                         int32_t inOther, int inOffDiagonal, int inOtherDiagonal, int inBack,
                         double inCapacitance) {
    int32_t m = ioDevice->mMixedNode;
    // The current is this conductance times the change in branch voltage, so h_prime must not be
    // 0. With 1 pF, an h_prime of 1 ns and a change of 0.5 V, it is 1 mS and 0.5 mA.
    double conductance = inCapacitance / inBim->h_prime;
    double branch = inBim->vt[m] - (inOther >= 0 ? inBim->vt[inOther] : 0.0);
    double history = inBim->vt_react[m] - (inOther >= 0 ? inBim->vt_react[inOther] : 0.0);
    double current = conductance * (branch - history);
    // The trapezoidal rule also needs the capacitor current of the last accepted step, which
    // itf_AcceptDevices keeps for each side.
    if (inBim->method == METHOD_TRAP)
        current -= ioDevice->mCapPrevious[inSide];
    ioDevice->mCapCurrent[inSide] = current;
    itfStampBranch(ioDevice, inBim, inOther, inOffDiagonal, inOtherDiagonal, inBack, conductance,
                   current);
}

} // namespace

T_InterfaceDevice *itf_AllocVerilogDevice() {
    return itfAlloc(sVerilogDevices);
}
T_InterfaceDevice *itf_AllocVhdlDevice() {
    return itfAlloc(sVhdlDevices);
}
void itf_FreeVerilogDevice(T_InterfaceDevice *ioDevice) {
    itfFree(sVerilogDevices, ioDevice);
}
void itf_FreeVhdlDevice(T_InterfaceDevice *ioDevice) {
    itfFree(sVhdlDevices, ioDevice);
}
void itf_FreeVerilogDevices() {
    itfFreeAll(sVerilogDevices);
    // The relax table points to the devices just freed, so it has to go with them.
    itf_FreeRelaxTable();
}
void itf_FreeVhdlDevices() {
    itfFreeAll(sVhdlDevices);
}
int32_t itf_GetVerilogDeviceCount() {
    return sVerilogDevices.mCount;
}
int32_t itf_GetVhdlDeviceCount() {
    return sVhdlDevices.mCount;
}
// Gives null for a position out of range and also for a gap that itfFree left.
T_InterfaceDevice *itf_GetVerilogDevice(int32_t inPosition) {
    return inPosition >= 0 && inPosition < sVerilogDevices.mCount
               ? sVerilogDevices.mItems[inPosition]
               : nullptr;
}
T_InterfaceDevice *itf_GetVhdlDevice(int32_t inPosition) {
    return inPosition >= 0 && inPosition < sVhdlDevices.mCount ? sVhdlDevices.mItems[inPosition]
                                                               : nullptr;
}

void itf_RegisterDeviceSteps() {
    subckt_RegisterDeviceSteps(DEVICE_A, itf_CreateVhdlDevice, itf_ElaborateVhdlDevice);
    subckt_RegisterDeviceSteps(DEVICE_N, itf_CreateVerilogDevice, itf_ElaborateVerilogDevice);
}

void itf_RegisterCircuitTables() {
    // Nothing is allocated up front, since the lists grow with their first device.
    circuit_RegisterTables([] { return static_cast<int16_t>(1); },
                           [] {
                               hdlside_FreeTables();
                               itf_FreeVerilogDevices();
                               itf_FreeVhdlDevices();
                               itf_FreeVerilogModels();
                               itf_FreeVhdlModels();
                           });
}

int16_t itf_CreateVerilogDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine) {
    return itfCreateLine(kVerilogLine, ioContext, inLine);
}
int16_t itf_ElaborateVerilogDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine) {
    return itfElaborateLine(kVerilogLine, ioContext, inLine);
}
int16_t itf_CreateVhdlDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine) {
    return itfCreateLine(kVhdlLine, ioContext, inLine);
}
int16_t itf_ElaborateVhdlDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine) {
    return itfElaborateLine(kVhdlLine, ioContext, inLine);
}

// Resolves the nodes of the N devices and drops those that cannot be bound. A dropped device only
// warns and does not fail the load.
int16_t itf_CheckVerilogDevices() {
    long dropped = 0;
    for (int32_t i = 0; i < sVerilogDevices.mCount; i++) {
        T_InterfaceDevice *device = sVerilogDevices.mItems[i];
        bool valid = itfNodesValid(device, true);
        if (valid) {
            int32_t index = KORVA_GetLogicNodeIndex("%s", device->mFirstNet);
            const T_LogicSignal *signal = logic_GetSignal(index);
            if (signal == nullptr) {
                KORVA_TypedWarning(
                    WARNING_MISC,
                    "%s: invalid interface device ignored (%s is not a Verilog signal)\n",
                    device->mName, device->mFirstNet);
                valid = false;
            } else if (!itfHasVerilogDriversOrProcesses(signal)) {
                KORVA_TypedWarning(WARNING_MISC, "%s: invalid interface device ignored ( %s ?)\n",
                                   device->mName, device->mFirstNet);
                valid = false;
            }
        }
        if (!valid) {
            dropped++;
            // The slot stays as a gap for now; closing it inside the loop would shift the devices
            // still to be checked.
            sVerilogDevices.mItems[i] = nullptr;
            free(device);
        }
    }
    if (dropped > 0)
        KORVA_TypedWarning(WARNING_MISC, "%ld Verilog interface devices ignored.\n", dropped);
    // From here on the list has no gaps, which the link, relax table and accept loops rely on when
    // they use a slot without a null test.
    itfCompact(sVerilogDevices);
    return 1;
}

int16_t itf_CheckVhdlDevices() {
    long dropped = 0;
    for (int32_t i = 0; i < sVhdlDevices.mCount; i++) {
        T_InterfaceDevice *device = sVhdlDevices.mItems[i];
        bool valid = itfNodesValid(device, false);
        if (valid) {
            int32_t signal = logic_FindHdlSignal(device->mFirstNet);
            if (signal < 0) {
                KORVA_TypedWarning(
                    WARNING_MISC,
                    "%s: invalid interface device ignored (%s is not a VHDL signal)\n",
                    device->mName, device->mFirstNet);
                valid = false;
            } else {
                int16_t type = logic_GetHdlSignalType(signal);
                // A net without a VHDL signal only drops the device, but a signal of another type
                // is an error that stops the load.
                if (type != Z3AV_LOG && type != Z3AV_INT && type != Z3AV_REAL) {
                    KORVA_Error("%s: invalid VHDL interface (as a VHDL signal, %s is not "
                                "std_logic, real or integer).\n",
                                device->mName, device->mFirstNet);
                    return 0;
                }
            }
        }
        if (!valid) {
            dropped++;
            sVhdlDevices.mItems[i] = nullptr;
            free(device);
        }
    }
    if (dropped > 0)
        KORVA_TypedWarning(WARNING_DIRECTIVE, "%ld VHDL interface devices ignored.\n", dropped);
    itfCompact(sVhdlDevices);
    return 1;
}

int16_t itf_LinkVerilogDevices() {
    for (int32_t i = 0; i < sVerilogDevices.mCount; i++) {
        T_InterfaceDevice *device = sVerilogDevices.mItems[i];
        if (device->mHasDrivers && !itfLinkDevice(device, true))
            return 0;
    }
    return 1;
}

int16_t itf_LinkVhdlDevices() {
    for (int32_t i = 0; i < sVhdlDevices.mCount; i++) {
        T_InterfaceDevice *device = sVhdlDevices.mItems[i];
        // Supply cells are linked only in logic mode; in other modes a driven device gets just the
        // mixed node's diagonal.
        if (device->mHasDrivers && !itfLinkDevice(device, device->mMode == ITF_MODE_LOGIC))
            return 0;
    }
    return 1;
}

// Rebuilds from scratch. Without Verilog devices the table stays null, and itf_GetRelaxDevice then
// answers null for every node.
int16_t itf_BuildRelaxTable() {
    itf_FreeRelaxTable();
    if (sVerilogDevices.mCount == 0)
        return 1;
    // Indices run from 0 to mNodeCount inclusive, so a count of 10 needs 11 slots.
    // itf_GetRelaxDevice tests against the present count, so the table must be rebuilt when that
    // grows.
    sRelaxTable = static_cast<T_InterfaceDevice **>(
        calloc(static_cast<size_t>(gCircuit.mNodeCount) + 1, sizeof(T_InterfaceDevice *)));
    if (sRelaxTable == nullptr) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return 0;
    }
    for (int32_t i = 0; i < sVerilogDevices.mCount; i++) {
        T_InterfaceDevice *device = sVerilogDevices.mItems[i];
        // If several driven devices share a mixed node, the last one in the list wins.
        if (device->mHasDrivers && device->mMixedNode >= 0 &&
            device->mMixedNode <= gCircuit.mNodeCount)
            sRelaxTable[device->mMixedNode] = device;
    }
    return 1;
}

T_InterfaceDevice *itf_GetRelaxDevice(int32_t inNode) {
    return sRelaxTable != nullptr && inNode >= 0 && inNode <= gCircuit.mNodeCount
               ? sRelaxTable[inNode]
               : nullptr;
}

void itf_FreeRelaxTable() {
    free(sRelaxTable);
    sRelaxTable = nullptr;
}

// Prepares a line from mFrom to mTo for each value; both must be set before the call. Going from 0
// to 5 between times 1 and 3 gives slope 2.5 and intercept -2.5, hence 2.5 at time 2.
void itf_SetWindow(T_InterfaceDevice *ioDevice, double inStart, double inEnd, int16_t inCount,
                   int16_t inExponential) {
    ioDevice->mStartTime = inStart;
    ioDevice->mEndTime = inEnd;
    double length = inEnd - inStart;
    for (int16_t i = 0; i < inCount; i++) {
        // Values up to index ITF_RTOHIGH can ramp in the logarithm and must then be positive. From
        // 1e6 to 1e2 the midpoint is 1e4, where a linear ramp would give about 5e5.
        bool exponential = inExponential && i <= ITF_RTOHIGH;
        double from = exponential ? std::log(ioDevice->mFrom[i]) : ioDevice->mFrom[i];
        double to = exponential ? std::log(ioDevice->mTo[i]) : ioDevice->mTo[i];
        // A window of no length is an immediate change: the new value from its start on.
        if (!(length > 0.0)) {
            // itf_WindowValues returns mFrom up to the start, so it must already be the new value.
            // This branch also takes an end before the start and avoids dividing by zero.
            ioDevice->mFrom[i] = ioDevice->mTo[i];
            ioDevice->mSlope[i] = 0.0;
            ioDevice->mIntercept[i] = to;
            continue;
        }
        ioDevice->mSlope[i] = (to - from) / length;
        ioDevice->mIntercept[i] = to - ioDevice->mSlope[i] * inEnd;
    }
}

// inExponential must be the flag given to itf_SetWindow, or a line made in logarithms would be
// read as plain values, or the reverse.
void itf_WindowValues(const T_InterfaceDevice &inDevice, double inTime, int16_t inCount,
                      int16_t inExponential, double *outValues) {
    for (int16_t i = 0; i < inCount; i++) {
        // At the edges and beyond, the stored values are returned directly, so the line is not
        // extended and adds no rounding.
        if (inTime <= inDevice.mStartTime) {
            outValues[i] = inDevice.mFrom[i];
        } else if (inTime >= inDevice.mEndTime) {
            outValues[i] = inDevice.mTo[i];
        } else {
            double line = inDevice.mSlope[i] * inTime + inDevice.mIntercept[i];
            outValues[i] = inExponential && i <= ITF_RTOHIGH ? std::exp(line) : line;
        }
    }
}

// Models the output as one resistor to the high level and one to the low level, with a capacitor
// beside each in the time domain. Neither resistance may be 0. Unloaded, 100 ohm to 5 V and 300
// ohm to 0 V settle at 3.75 V.
void itf_StampStage(T_InterfaceDevice *ioDevice, const TRANS_PARAM_BIM *inBim,
                    const double *inValues, double inVoutHigh, double inVoutLow,
                    int16_t inSupplies) {
    int32_t m = ioDevice->mMixedNode;
    double v = inBim->vt[m];
    double high = 1.0 / inValues[ITF_RTOHIGH];
    double low = 1.0 / inValues[ITF_RTOLOW];
    // Both supply nodes must be known, or neither is used. The two given voltages then act as
    // fixed levels and only the mixed node is stamped.
    bool supplies = inSupplies && ioDevice->mSecondNode >= 0 && ioDevice->mThirdNode >= 0;
    int32_t up = supplies ? ioDevice->mSecondNode : -1;
    int32_t down = supplies ? ioDevice->mThirdNode : -1;
    double upVoltage = supplies ? inBim->vt[up] : inVoutHigh;
    double downVoltage = supplies ? inBim->vt[down] : inVoutLow;
    // At 2 V on the node, 5 V above it and 100 ohm, the current is 0.01 * (2 - 5) = -0.03 A,
    // negative because it flows into the node.
    itfStampBranch(ioDevice, inBim, up, ITF_CELL_MIXED_SECOND, ITF_CELL_SECOND,
                   ITF_CELL_SECOND_MIXED, high, high * (v - upVoltage));
    itfStampBranch(ioDevice, inBim, down, ITF_CELL_MIXED_THIRD, ITF_CELL_THIRD,
                   ITF_CELL_THIRD_MIXED, low, low * (v - downVoltage));
    if (!inBim->mTimeDomain) {
        // Outside the time domain the capacitors carry no current. Once accepted, these zeros are
        // the history for the first time step.
        ioDevice->mCapCurrent[0] = 0.0;
        ioDevice->mCapCurrent[1] = 0.0;
        return;
    }
    // Side 0 is the low capacitor and side 1 the high one. With fixed levels the far end is passed
    // as ground, since a constant level cancels between present and past voltage.
    itfStampCapacitance(ioDevice, inBim, 0, down, ITF_CELL_MIXED_THIRD, ITF_CELL_THIRD,
                        ITF_CELL_THIRD_MIXED, inValues[ITF_CTOLOW]);
    itfStampCapacitance(ioDevice, inBim, 1, up, ITF_CELL_MIXED_SECOND, ITF_CELL_SECOND,
                        ITF_CELL_SECOND_MIXED, inValues[ITF_CTOHIGH]);
}

// Belongs after an accepted step, not after each evaluation: the currents stamped last become the
// history that METHOD_TRAP subtracts.
void itf_AcceptDevices() {
    for (const T_ItfList *list : {&sVerilogDevices, &sVhdlDevices})
        for (int32_t i = 0; i < list->mCount; i++) {
            T_InterfaceDevice *device = list->mItems[i];
            device->mCapPrevious[0] = device->mCapCurrent[0];
            device->mCapPrevious[1] = device->mCapCurrent[1];
        }
}

// Only ever lowers *ioTime, so the caller must put its own limit there first. At 1 ns, with edges
// at 1 ns and 3 ns and a limit of 10 ns, the result is 3 ns.
void itf_NextBreak(double inTime, double *ioTime) {
    constexpr double kItfEpsilon = 2.220446049250313e-16;
    for (const T_ItfList *list : {&sVerilogDevices, &sVhdlDevices})
        for (int32_t i = 0; i < list->mCount; i++) {
            const T_InterfaceDevice *device = list->mItems[i];
            // An edge at inTime, within the epsilon, counts as passed; otherwise the same break
            // would be returned again.
            for (double edge : {device->mStartTime, device->mEndTime})
                if (device->mHasDrivers && edge - inTime > kItfEpsilon && edge < *ioTime)
                    *ioTime = edge;
        }
}

// After the load checks, dropped devices no longer count, because compaction lowers the counts.
int16_t itf_HasDevices() {
    return sVerilogDevices.mCount > 0 || sVhdlDevices.mCount > 0 ? 1 : 0;
}

void itf_PrintModels() {
    if (sVerilogDevices.mCount > 0)
        itf_PrintVerilogModels();
    if (sVhdlDevices.mCount > 0)
        itf_PrintVhdlModels();
}

// N devices are linked first; if one fails, no A device is linked.
int16_t itf_LinkDevices() {
    return itf_LinkVerilogDevices() && itf_LinkVhdlDevices() ? 1 : 0;
}

// Serves both languages, N devices before A devices, in the same order as itf_SampleAnalogInputs
// and itf_DriveLogic.
void itf_ComputeAnalogOutputs() {
    itf_DriveVerilogOutputs();
    itf_DriveVhdlOutputs();
}

int16_t itf_EvaluateVerilog(double inTime, int16_t inForce) {
    return itf_ScheduleVerilogEvents(inTime, inForce);
}

int16_t itf_EvaluateVhdl(double inTime, int16_t inForce) {
    return itf_ScheduleVhdlEvents(inTime, inForce);
}

void itf_SampleAnalogInputs() {
    itf_SampleVerilogInputs();
    itf_SampleVhdlInputs();
}

void itf_DriveLogic() {
    itf_StartVerilogInputs();
    itf_StartVhdlInputs();
}

// Passes the transaction on with its time and value untouched and returns the handler's result;
// the VHDL counterpart below works alike.
int16_t itf_VerilogDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                     const s_Z3AVValue *inValue) {
    return itf_VerilogDriverChanged(inLogicTime, ioDriver, inValue);
}

int16_t itf_VhdlDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                  const s_Z3AVValue *inValue) {
    return itf_VhdlDriverChanged(inLogicTime, ioDriver, inValue);
}
