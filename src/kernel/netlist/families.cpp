// What concerns every family at once: their tables' lifetime, the temperature update of their
// instances, the renumbering of their terminals, lookups by device kind, and what the result
// writers read of any instance.
#include "kernel/netlist/families.h"

#include <cstddef>
#include <initializer_list>

#include "kernel/core/circuit.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/netlist/itf.h"
#include "kernel/netlist/macro.h"
#include "kernel/netlist/map.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/netlist/setvalue.h"
#include "kernel/netlist/sources.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/output.h"

namespace {

// Gives the rest of the program one way to reach device instances of every kind, although each
// family keeps its own table and record layout. accessOf maps a device kind to the count and fetch
// functions of its table, and the lookups and loops below go through that pair or call the
// family's functions directly. Currents are found through a table of byte offsets into the
// records, shared by the reader device_GetCurrent and by device_ClearCurrents. Table lifetime is
// handed to the circuit as two callbacks, and a temperature change updates the models before the
// instances.
struct T_FamilyAccess {
    int32_t (*mCount)();
    T_DeviceInstance *(*mInstance)(int32_t);
};

// Several kinds can share one table, so the count returned may include instances of other kinds
// than the one asked for.
T_FamilyAccess accessOf(int16_t inDeviceKind) {
    switch (inDeviceKind) {
    case DEVICE_C:
        return {capacitor_GetCount, capacitor_GetInstance};
    case DEVICE_D:
        return {diode_GetCount, diode_GetInstance};
    case DEVICE_E:
    case DEVICE_H:
    case DEVICE_V:
        return {vsource_GetCount, vsource_GetInstance};
    case DEVICE_F:
    case DEVICE_G:
    case DEVICE_I:
        return {isource_GetCount, isource_GetInstance};
    case DEVICE_J:
        return {jfet_GetCount, jfet_GetInstance};
    case DEVICE_K:
        return {coupling_GetCount, coupling_GetInstance};
    case DEVICE_L:
        return {inductor_GetCount, inductor_GetInstance};
    case DEVICE_M:
        return {mos_GetCount, mos_GetInstance};
    case DEVICE_Q:
        return {bjt_GetCount, bjt_GetInstance};
    case DEVICE_R:
        return {resistor_GetCount, resistor_GetInstance};
    case DEVICE_S:
        return {sdevice_GetCount, sdevice_GetInstance};
    default:
        // Both pointers are null together, so testing mCount is enough. Callers that take a kind
        // from outside must test it before the call.
        return {nullptr, nullptr};
    }
}

// Where a family's plug-ins leave a current: the (real, imaginary) pair at an offset of the
// instance record, signed so that a terminal current flows from its node into the device.
struct T_CurrentPlace {
    // Compared with the instance's own mKind, so E and H need rows of their own even though they
    // share V's table.
    int16_t mDeviceKind;
    int32_t mCurrent; // item kind: I or a terminal current
    // Counted in bytes from the start of the instance record, not in doubles.
    size_t mPair;
    // Applied to both parts of the pair on reading; the stored values keep the plug-in's sign.
    double mSign;
};

// Every pair below is a real part followed by its imaginary part.
KORVA_LAYOUT(offsetof(T_ResistorInstanceHead, mCurrentImag) ==
             offsetof(T_ResistorInstanceHead, mCurrent) + sizeof(double));
KORVA_LAYOUT(offsetof(T_CapacitorInstanceHead, mCurrentImag) ==
             offsetof(T_CapacitorInstanceHead, mCurrent) + sizeof(double));
KORVA_LAYOUT(offsetof(T_InductorInstance, mCurrentImag) ==
             offsetof(T_InductorInstance, mCurrent) + sizeof(double));
// The two parts are members of different structures here, so the condition also ties both layouts
// together: readers take the offset of the real part and expect the imaginary part in the next
// double.
KORVA_LAYOUT(offsetof(T_ControlledVSourceHead, mCurrentImag) ==
             offsetof(T_VoltageSourceHead, mCurrent) + sizeof(double));
KORVA_LAYOUT(offsetof(T_CurrentSourceHead, mCurrentImag) ==
             offsetof(T_CurrentSourceHead, mCurrent) + sizeof(double));

// E and H keep their small-signal current where V does. A diode's cathode current is its
// current leaving the device. J: drain, gate, source; M: drain, gate, source, bulk; Q:
// collector, base, emitter, substrate.
constexpr T_CurrentPlace kCurrentPlaces[] = {
    {DEVICE_R, OUTPUT_CURRENT, offsetof(T_ResistorInstanceHead, mCurrent), 1.0},
    {DEVICE_R, OUTPUT_IR, offsetof(T_ResistorInstanceHead, mCurrent), 1.0},
    {DEVICE_C, OUTPUT_CURRENT, offsetof(T_CapacitorInstanceHead, mCurrent), 1.0},
    {DEVICE_L, OUTPUT_CURRENT, offsetof(T_InductorInstance, mCurrent), 1.0},
    {DEVICE_V, OUTPUT_CURRENT, offsetof(T_VoltageSourceHead, mCurrent), 1.0},
    {DEVICE_E, OUTPUT_CURRENT, offsetof(T_VoltageSourceHead, mCurrent), 1.0},
    {DEVICE_H, OUTPUT_CURRENT, offsetof(T_VoltageSourceHead, mCurrent), 1.0},
    {DEVICE_I, OUTPUT_CURRENT, offsetof(T_CurrentSourceHead, mCurrent), 1.0},
    {DEVICE_F, OUTPUT_CURRENT, offsetof(T_CurrentSourceHead, mCurrent), 1.0},
    {DEVICE_G, OUTPUT_CURRENT, offsetof(T_CurrentSourceHead, mCurrent), 1.0},
    {DEVICE_D, OUTPUT_CURRENT, offsetof(T_DiodeInstanceHead, mCurrent), 1.0},
    {DEVICE_D, OUTPUT_IA, offsetof(T_DiodeInstanceHead, mCurrent), 1.0},
    {DEVICE_D, OUTPUT_IK, offsetof(T_DiodeInstanceHead, mCurrent), -1.0},
    {DEVICE_J, OUTPUT_ID, offsetof(T_JfetInstanceHead, mCurrents[0]), 1.0},
    {DEVICE_J, OUTPUT_IG, offsetof(T_JfetInstanceHead, mCurrents[1]), 1.0},
    {DEVICE_J, OUTPUT_IS, offsetof(T_JfetInstanceHead, mCurrents[2]), 1.0},
    {DEVICE_M, OUTPUT_ID, offsetof(T_MosInstanceHead, mTerminalCurrents[0]), 1.0},
    {DEVICE_M, OUTPUT_IG, offsetof(T_MosInstanceHead, mTerminalCurrents[1]), 1.0},
    {DEVICE_M, OUTPUT_IS, offsetof(T_MosInstanceHead, mTerminalCurrents[2]), 1.0},
    {DEVICE_M, OUTPUT_IB, offsetof(T_MosInstanceHead, mTerminalCurrents[3]), 1.0},
    {DEVICE_Q, OUTPUT_IC, offsetof(T_BipolarInstanceHead, mCurrents[0]), 1.0},
    {DEVICE_Q, OUTPUT_IB, offsetof(T_BipolarInstanceHead, mCurrents[1]), 1.0},
    {DEVICE_Q, OUTPUT_IE, offsetof(T_BipolarInstanceHead, mCurrents[2]), 1.0},
    {DEVICE_Q, OUTPUT_IS, offsetof(T_BipolarInstanceHead, mCurrents[3]), 1.0},
};

} // namespace

void device_InitFamilies() {
    capacitor_Init();
    diode_Init();
    vsource_Init();
    isource_Init();
    jfet_Init();
    inductor_Init();
    coupling_Init();
    mos_Init();
    bjt_Init();
    resistor_Init();
}

void device_FreeFamilies() {
    capacitor_FreeAll();
    diode_FreeAll();
    vsource_FreeAll();
    isource_FreeAll();
    jfet_FreeAll();
    inductor_FreeAll();
    coupling_FreeAll();
    mos_FreeAll();
    bjt_FreeAll();
    resistor_FreeAll();
    sdevice_FreeAll();
}

void device_InitAllInstances(double inKelvin) {
    isource_InitInstances(inKelvin);
    vsource_InitInstances(inKelvin);
    capacitor_InitInstances(inKelvin);
    diode_InitInstances(inKelvin);
    jfet_InitInstances(inKelvin);
    inductor_InitInstances(inKelvin);
    coupling_InitInstances(inKelvin);
    mos_InitInstances(inKelvin);
    bjt_InitInstances(inKelvin);
    resistor_InitInstances(inKelvin);
}

// To be called with the models already in gCircuit.mModels, since it updates what exists and
// creates nothing.
void circuit_SetTemperature(double inKelvin) {
    // Models go first, so that an instance update that consults its model finds it already set for
    // the new temperature.
    model_InitAll(&gCircuit.mModels, 0, inKelvin);
    device_InitAllInstances(inKelvin);
}

// Neither callback captures anything; both work on global tables. The first prepares them for a
// circuit, the second releases them.
void netlist_RegisterCircuitTables() {
    circuit_RegisterTables(
        [] {
            device_InitFamilies();
            // Definitions left from before are dropped and the instance count below is set back to
            // zero, so numbering does not carry over.
            subckt_FreeAll();
            gCircuit.mSubcktInstanceCount = 0;
            return static_cast<int16_t>(1);
        },
        [] {
            map_FreeAll();
            ilv_FreeAll();
            logic_FreeSignalHistory();
            setvalue_FreeAll();
            // The macros live as long as the names of the definitions.
            macro_FreeAll();
            // Must stay after macro_FreeAll, as the macros depend on the names that the
            // definitions hold.
            subckt_FreeAll();
            device_FreeFamilies();
            hdlside_FreeTables();
            itf_FreeVerilogDevices();
            itf_FreeVhdlDevices();
            itf_FreeVerilogModels();
            itf_FreeVhdlModels();
        });
}

// Rewrites terminals in place, with inNumbers indexed by the old node number, so the array must
// reach the highest number in use. With inNumbers[3] equal to 7, a terminal on node 3 moves to
// node 7. A second call with the same array would map the new numbers again, so each table is
// walked exactly once.
void device_RenumberNodes(const int32_t *inNumbers) {
    auto renumber = [inNumbers](std::initializer_list<int32_t *> inNodes) {
        // Zero and negative numbers stay as they are and are never used as an index. This also
        // preserves the -1 that marks an absent fifth MOS node.
        for (int32_t *node : inNodes)
            if (*node > 0)
                *node = inNumbers[*node];
    };
    // The null test on mCount can be left out because accessOf has a case for each kind listed.
    // The cast relies on these three records keeping their two nodes where T_TwoNodeInstance has
    // them.
    for (T_FamilyAccess family : {accessOf(DEVICE_C), accessOf(DEVICE_D), accessOf(DEVICE_R)}) {
        for (int32_t i = 0; i < family.mCount(); i++) {
            auto *d = reinterpret_cast<T_TwoNodeInstance *>(family.mInstance(i));
            renumber({&d->mNode1, &d->mNode2});
        }
    }
    for (int32_t i = 0; i < inductor_GetCount(); i++) {
        auto *l = reinterpret_cast<T_InductorInstanceHead *>(inductor_GetInstance(i));
        renumber({&l->mNode1, &l->mNode2});
    }
    // One pass covers V, E and H; adding a loop for E or H would renumber their terminals twice.
    for (int32_t i = 0; i < vsource_GetCount(); i++) {
        auto *v = reinterpret_cast<T_VoltageSourceHead *>(vsource_GetInstance(i));
        renumber({&v->mNodePlus, &v->mNodeMinus});
    }
    for (int32_t i = 0; i < isource_GetCount(); i++) {
        auto *c = reinterpret_cast<T_CurrentSourceHead *>(isource_GetInstance(i));
        renumber({&c->mNodePlus, &c->mNodeMinus});
    }
    for (int32_t i = 0; i < jfet_GetCount(); i++) {
        int32_t *n = reinterpret_cast<T_ThreeNodeInstance *>(jfet_GetInstance(i))->mNodes;
        renumber({&n[0], &n[1], &n[2]});
    }
    for (int32_t i = 0; i < mos_GetCount(); i++) {
        auto *m = reinterpret_cast<T_MosInstanceHead *>(mos_GetInstance(i));
        renumber({&m->mDrain, &m->mGate, &m->mSource, &m->mBulk, &m->mFifthNode});
    }
    for (T_FamilyAccess family : {accessOf(DEVICE_Q), accessOf(DEVICE_S)}) {
        for (int32_t i = 0; i < family.mCount(); i++) {
            int32_t *n = reinterpret_cast<T_FourNodeInstance *>(family.mInstance(i))->mNodes;
            renumber({&n[0], &n[1], &n[2], &n[3]});
        }
    }
}

// The key is the device name, the hierarchy character, then the scope: name R1 in scope X1 with
// '.' gives "R1.X1". Only a null scope selects the plain name; an empty one still adds the
// separator.
int32_t device_GetIndex(const char *inScope, const char *inName) {
    if (inScope != nullptr)
        return KORVA_HashGetData(gCircuit.mDeviceNames, "%s%c%s", inName,
                                 gCircuit.mOptions.mHierChar, inScope);
    return KORVA_HashGetData(gCircuit.mDeviceNames, "%s", inName);
}

// The index counts within the family's table and not within the kind, so a request for DEVICE_V
// can return an E or H instance. Callers that care must check mKind.
T_DeviceInstance *device_GetInstance(int16_t inDeviceKind, int32_t inIndex) {
    T_FamilyAccess family = accessOf(inDeviceKind);
    // The null test comes first, since the range test calls through the same pointer.
    if (family.mCount == nullptr || inIndex < 0 || inIndex >= family.mCount())
        return nullptr;
    return family.mInstance(inIndex);
}

// The cast is unchecked, so the instance must be a MOS. Only -1 means absent: a fifth node tied to
// node 0 counts as present.
int16_t mos_HasFifthNode(const T_DeviceInstance *inInstance) {
    return reinterpret_cast<const T_MosInstanceHead *>(inInstance)->mFifthNode != -1;
}

// Returns 1 when the current is known for this device and 0 otherwise; both outputs are zeroed
// first, so they hold 0.0 even on a refusal.
int16_t device_GetCurrent(const T_DeviceInstance *inInstance, int32_t inCurrentKind,
                          int16_t inComplex, double *outReal, double *outImag) {
    *outReal = 0.0;
    *outImag = 0.0;
    // No MOS plug-in connects the fifth node: nothing flows into it.
    if (inInstance->mKind == DEVICE_M && inCurrentKind == OUTPUT_IE)
        return 1;
    for (const T_CurrentPlace &place : kCurrentPlaces) {
        // Both fields must match because one current kind means different terminals: OUTPUT_IB is
        // the bulk of a MOS but the base of a bipolar transistor.
        if (place.mDeviceKind != inInstance->mKind || place.mCurrent != inCurrentKind)
            continue;
        // For a diode holding the pair (0.002, 0.0001), OUTPUT_IK gives -0.002 and -0.0001, or
        // -0.002 and 0.0 when inComplex is 0.
        const auto *pair = reinterpret_cast<const double *>(
            reinterpret_cast<const char *>(inInstance) + place.mPair);
        *outReal = place.mSign * pair[0];
        *outImag = inComplex ? place.mSign * pair[1] : 0.0;
        return 1;
    }
    // Reached, for example, by OUTPUT_CURRENT on a MOS, which has rows for its terminals only.
    return 0;
}

// Driven by the same table as device_GetCurrent, so a current added there is cleared here as well.
// Rows that share a place, such as the three for a diode, merely clear it again.
void device_ClearCurrents() {
    for (const T_CurrentPlace &place : kCurrentPlaces) {
        T_FamilyAccess family = accessOf(place.mDeviceKind);
        for (int32_t i = 0; family.mCount != nullptr && i < family.mCount(); i++) {
            // In a table shared by several kinds, only instances of the row's own kind are
            // touched, as the offset is given for that kind's record.
            T_DeviceInstance *instance = family.mInstance(i);
            if (instance->mKind != place.mDeviceKind)
                continue;
            auto *pair =
                reinterpret_cast<double *>(reinterpret_cast<char *>(instance) + place.mPair);
            pair[0] = 0.0;
            pair[1] = 0.0;
        }
    }
}

// Returns -1 when the device's operations offer no such lookup; otherwise the answer is the
// plug-in's own.
int16_t device_GetInternalVariableIndex(const T_DeviceInstance *inInstance, const char *inName) {
    T_GetInternalVariableIndexFunc index =
        device_GetOperations(inInstance).mGetInternalVariableIndex;
    return index != nullptr ? index(inInstance->mModel, inName) : -1;
}

// The variable number is passed on unchecked, so callers should first rule out the -1 that
// device_GetInternalVariableIndex can return. A result of 0.0 may be a real value or mean that the
// device offers no values.
double device_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inVariable,
                                       int32_t inAnalysis) {
    T_GetInternalVariableValueFunc value =
        device_GetOperations(inInstance).mGetInternalVariableValue;
    return value != nullptr ? value(inInstance, inVariable, inAnalysis) : 0.0;
}
