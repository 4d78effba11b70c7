// What concerns every family at once: their tables' lifetime, the temperature update of their
// instances, the renumbering of their terminals, lookups by device kind, and what the result
// writers read of any instance besides its currents.
#include "kernel/devices/families.h"

#include <cstddef>
#include <initializer_list>

#include "kernel/core/circuit.h"
#include "kernel/devices/sources.h"
#include "kernel/devices/steps.h"

namespace {

// Count and lookup of one family's table. Both pointers are null for a kind without a table here,
// so test mCount before calling.
struct T_FamilyAccess {
    int32_t (*mCount)();
    T_DeviceInstance *(*mInstance)(int32_t);
};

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
        return {nullptr, nullptr};
    }
}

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

// Must follow the models' update when the temperature changes, as circuit_SetTemperature does.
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

void circuit_SetTemperature(double inKelvin) {
    // Models go first, so that the instances are updated against models already at the new
    // temperature.
    model_InitAll(&gCircuit.mModels, 0, inKelvin);
    device_InitAllInstances(inKelvin);
}

void device_RegisterCircuitTables() {
    // device_InitFamilies returns nothing while the registration expects an answer, so the lambda
    // wraps it and reports success.
    circuit_RegisterTables(
        [] {
            device_InitFamilies();
            return static_cast<int16_t>(1);
        },
        device_FreeFamilies);
}

// Ties each device letter to the routine that creates its instance and the one that elaborates it.
// Kinds that share a family share both routines, which can tell them apart by the line's mKind. Z
// has steps too, although accessOf knows no table for it.
void device_RegisterSteps() {
    subckt_RegisterDeviceSteps(DEVICE_C, capacitor_Create, capacitor_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_D, diode_Create, diode_Elaborate);
    for (int32_t kind : {DEVICE_E, DEVICE_H, DEVICE_V})
        subckt_RegisterDeviceSteps(kind, vsource_Create, vsource_Elaborate);
    for (int32_t kind : {DEVICE_F, DEVICE_G, DEVICE_I})
        subckt_RegisterDeviceSteps(kind, isource_Create, isource_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_J, jfet_Create, jfet_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_K, coupling_Create, coupling_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_L, inductor_Create, inductor_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_M, mos_Create, mos_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_Q, bjt_Create, bjt_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_R, resistor_Create, resistor_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_S, sdevice_Create, sdevice_Elaborate);
    subckt_RegisterDeviceSteps(DEVICE_Z, zline_Create, zline_Elaborate);
}

// Rewrites the stored terminals in place, with inNumbers indexed by the old node number. Run it
// once per numbering: a second pass would take the new numbers for old ones. Couplings are not
// visited because their records refer to inductors instead of nodes.
void device_RenumberNodes(const int32_t *inNumbers) {
    // Only positive numbers are mapped. With inNumbers[5] = 2, a terminal at 5 moves to 2, while
    // ground (0) and an absent terminal (-1) stay and never index the array.
    auto renumber = [inNumbers](std::initializer_list<int32_t *> inNodes) {
        for (int32_t *node : inNodes)
            if (*node > 0)
                *node = inNumbers[*node];
    };
    // These three families share the two-node record layout, so one cast serves them all; the
    // families below need their own record types.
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
        // The fifth node is -1 on a transistor without one, which the lambda leaves alone.
        renumber({&m->mDrain, &m->mGate, &m->mSource, &m->mBulk, &m->mFifthNode});
    }
    for (T_FamilyAccess family : {accessOf(DEVICE_Q), accessOf(DEVICE_S)}) {
        for (int32_t i = 0; i < family.mCount(); i++) {
            int32_t *n = reinterpret_cast<T_FourNodeInstance *>(family.mInstance(i))->mNodes;
            renumber({&n[0], &n[1], &n[2], &n[3]});
        }
    }
}

// Looks up a name as the creation steps registered it, with the scope after the name: with '.' as
// separator, R1 in X1 is "R1.X1". The answer is a position in the table of the device's family, so
// the caller must also know the kind before using it with device_GetInstance; -1 means none.
int32_t device_GetIndex(const char *inScope, const char *inName) {
    if (inScope != nullptr)
        return KORVA_HashGetData(gCircuit.mDeviceNames, "%s%c%s", inName,
                                 gCircuit.mOptions.mHierChar, inScope);
    return KORVA_HashGetData(gCircuit.mDeviceNames, "%s", inName);
}

// Null for a kind without a table and for an index out of range. The kind only selects the table:
// asking for E can return a V instance, so check mKind where that matters.
T_DeviceInstance *device_GetInstance(int16_t inDeviceKind, int32_t inIndex) {
    T_FamilyAccess family = accessOf(inDeviceKind);
    if (family.mCount == nullptr || inIndex < 0 || inIndex >= family.mCount())
        return nullptr;
    return family.mInstance(inIndex);
}

// Valid only for a MOS instance, since the record is cast without a test of its kind.
int16_t mos_HasFifthNode(const T_DeviceInstance *inInstance) {
    return reinterpret_cast<const T_MosInstanceHead *>(inInstance)->mFifthNode != -1;
}

// The plug-in resolves the name against the instance's model. -1 stands for a plug-in that offers
// no such lookup.
int16_t device_GetInternalVariableIndex(const T_DeviceInstance *inInstance, const char *inName) {
    T_GetInternalVariableIndexFunc index =
        device_GetOperations(inInstance).mGetInternalVariableIndex;
    return index != nullptr ? index(inInstance->mModel, inName) : -1;
}

// inVariable is an index that the plug-in defines, as device_GetInternalVariableIndex returns it.
// A plug-in without this operation reads as 0.0, which a caller cannot tell from a real zero.
double device_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inVariable,
                                       int32_t inAnalysis) {
    T_GetInternalVariableValueFunc value =
        device_GetOperations(inInstance).mGetInternalVariableValue;
    return value != nullptr ? value(inInstance, inVariable, inAnalysis) : 0.0;
}
