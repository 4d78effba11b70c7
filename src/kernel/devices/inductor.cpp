// The inductor family (L) and the coupling of two inductors (K).
#include "kernel/core/circuit.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/devices/steps.h"
#include "kernel/netlist/subckt.h"
#include "korva/hierarchy.h"
#include "korva/messages.h"

namespace {

// Keeps one table of inductors and one of couplings, and gives both families their create,
// elaborate, link and value access steps. Creating a K line stores only the hashed names of its
// two inductors; elaborating it looks the names up in the inductor table and stores the instances
// found. Linking the inductors gives each one a branch number placed after the nodes and the
// voltage sources, so those counts must be final before it runs.
T_DeviceFamily sInductors = {};
T_DeviceFamily sCouplings = {};

T_InductorInstanceHead *inductorAt(int32_t inIndex) {
    return reinterpret_cast<T_InductorInstanceHead *>(family_Find(sInductors, inIndex));
}

// The inductor's coefficients, or null.
double *inductorCoefficients(int32_t inIndex) {
    auto *inductor = reinterpret_cast<T_InductorInstance *>(family_Find(sInductors, inIndex));
    return inductor != nullptr ? inductor->mValues : nullptr;
}

T_CouplingInstanceHead *couplingAt(int32_t inIndex) {
    return reinterpret_cast<T_CouplingInstanceHead *>(family_Find(sCouplings, inIndex));
}

// The L instance a coupled inductor's key names; null after the message.
T_InductorInstanceHead *coupledInductor(const T_LineStep &inStep, const char *inKey) {
    // The lookup goes by key alone, with no device family given, so the index by itself does not
    // prove that the key names an inductor.
    T_InductorInstanceHead *inductor = inductorAt(device_GetIndex(nullptr, inKey));
    // The names are compared as pointers, not as text. This holds only while both come from the
    // same hash table, where equal names share one string.
    if (inductor == nullptr || inductor->mHead.mName != inKey) {
        KORVA_Error("%s: coupling connected to unknown inductor device '%s'\n", inStep.mKey, inKey);
        return nullptr;
    }
    return inductor;
}

// A K line couples two inductors: a further inductor among its values ("K1 L1 L2 L3 0.9",
// every pair coupled elsewhere) would be dropped with a warning and the others coupled alone.
// False after the message naming it.
bool couplesTwoInductors(const T_LineStep &inStep, const T_DeviceLine &inLine) {
    for (int32_t i = 0; i < inLine.mParams.mCount; i++) {
        const T_ParamValue *value = inLine.mParams.mItems[i];
        // Only a bare name can be a further inductor. In "K1 L1 L2 L3 0.9" the first two inductors
        // are words of the line, so L3 is the first one met here.
        if (value->mName != nullptr || value->mKind != PARAM_NAME)
            continue;
        // The name is hashed in the scope of the K line, as coupling_Create does, so inside a
        // sub-circuit it means that instance's own inductor.
        const char *key = KORVA_HashDeviceName(inStep.mScope, value->mText);
        T_InductorInstanceHead *inductor = inductorAt(device_GetIndex(nullptr, key));
        if (key == nullptr || inductor == nullptr || inductor->mHead.mName != key)
            continue;
        KORVA_Error("%s: coupling of more than two inductors is not supported (inductor '%s'; "
                    "couple each pair on a K line of its own)\n",
                    inStep.mKey, value->mText);
        return false;
    }
    return true;
}

} // namespace

// The link macro is absent from this list because inductor_LinkAll below takes its place: it has
// branch numbers to hand out.
DEVICE_FAMILY_DEFINE_BASE(inductor, sInductors)
DEVICE_FAMILY_DEFINE_INIT(inductor, sInductors)
DEVICE_FAMILY_DEFINE_MATCH(inductor, sInductors, DEVICE_L)
DEVICE_FAMILY_DEFINE_LOADS(inductor, sInductors)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(inductor, sInductors)
DEVICE_FAMILY_DEFINE_LISTING(inductor, sInductors, "* (L) Inductors\n")

int16_t inductor_LinkAll() {
    // With 10 nodes and 3 voltage sources the first inductor gets branch 14 and the next one 15. A
    // node or source added later would make these numbers overlap, and the link would have to be
    // repeated.
    int32_t first = gCircuit.mNodeCount + vsource_GetCount() + 1;
    for (int32_t i = 0; i < sInductors.mCount; i++) {
        T_InductorInstanceHead *inductor = inductorAt(i);
        // The number is set before SMLink is called, so that the plug-in finds it in the instance
        // head.
        inductor->mBranch = first + i;
        // The first failure ends the loop, and the inductors after it keep whatever branch they
        // had.
        if (!device_GetOperations(&inductor->mHead).mSMLink(&inductor->mHead))
            return 0;
    }
    return 1;
}

int16_t inductor_GetValue(int32_t inIndex, double *outValue) {
    return device_GetFirstCoefficient(inductorCoefficients(inIndex), outValue);
}

// Writes into the instance's own coefficients; the link and the branch number stay as they are.
int16_t inductor_SetValue(int32_t inIndex, double inValue) {
    return device_SetFirstCoefficient(inductorCoefficients(inIndex), inValue);
}

// The choice of the model is handed over as a function, the same one that coupling_Create calls
// directly.
int16_t inductor_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_CreateTwoTerminal(sInductors, ioContext, ioLine, device_OptionalModel);
}

int16_t inductor_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sInductors, ioContext, ioLine);
}

DEVICE_FAMILY_DEFINE_BASE(coupling, sCouplings)
DEVICE_FAMILY_DEFINE_INIT(coupling, sCouplings)
DEVICE_FAMILY_DEFINE_LOADS(coupling, sCouplings)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(coupling, sCouplings)
DEVICE_FAMILY_DEFINE_LINK(coupling, sCouplings)
DEVICE_FAMILY_DEFINE_LISTING(coupling, sCouplings, "* (K) Coupled inductors\n")

int16_t coupling_GetValue(int32_t inIndex, double *outValue) {
    // An index without a coupling returns 0 and leaves the caller's variable untouched.
    T_CouplingInstanceHead *coupling = couplingAt(inIndex);
    if (coupling == nullptr)
        return 0;
    *outValue = coupling->mCoefficient;
    return 1;
}

int16_t coupling_SetValue(int32_t inIndex, double inValue) {
    T_CouplingInstanceHead *coupling = couplingAt(inIndex);
    if (coupling == nullptr)
        return 0;
    coupling->mCoefficient = inValue;
    return 1;
}

// The two words of a K line name inductors, which need not exist yet: they are resolved at
// elaboration, once every line of the (sub-)circuit has been created.
int16_t coupling_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    if (!device_RegisterKey(step))
        return 0;
    // No M value is read from a K line here, so the test gets a fixed multiplicity of 1.
    T_StepOutcome outcome = device_TestMultiplicity(step, 1.0);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    T_DeviceModelEntry *model = device_OptionalModel(step);
    if (model == nullptr)
        return 0;
    auto *coupling =
        reinterpret_cast<T_CouplingInstanceHead *>(device_Allocate(step, sCouplings, model));
    if (coupling == nullptr)
        return 0;
    const char *keys[2];
    for (int32_t i = 0; i < 2; i++) {
        const char *name = ioLine->mWords[i];
        keys[i] = KORVA_HashDeviceName(step.mScope, name);
        if (keys[i] != nullptr)
            continue;
        // The message shows the full name. With '.' as hierarchy character, L1 in scope X1 is
        // printed as 'L1.X1'; without a scope there is no suffix to print.
        if (step.mScope != nullptr)
            KORVA_Error("%s: unable to create inductor instance name '%s%c%s' (out of memory)\n",
                        step.mKey, name, gCircuit.mOptions.mHierChar, step.mScope);
        else
            KORVA_Error("%s: unable to create inductor instance name '%s' (out of memory)\n",
                        step.mKey, name);
        return 0;
    }
    // The hashed pointers themselves are kept, since coupledInductor compares names by pointer.
    coupling->mInductorName1 = keys[0];
    coupling->mInductorName2 = keys[1];
    coupling->mInductor1 = nullptr;
    coupling->mInductor2 = nullptr;
    return 1;
}

int16_t coupling_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    T_DeviceInstance *instance = nullptr;
    T_StepOutcome outcome = device_FindCreated(step, sCouplings, &instance);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    auto *coupling = reinterpret_cast<T_CouplingInstanceHead *>(instance);
    coupling->mInductor1 = coupledInductor(step, coupling->mInductorName1);
    if (coupling->mInductor1 == nullptr)
        return 0;
    coupling->mInductor2 = coupledInductor(step, coupling->mInductorName2);
    // The search for a further inductor comes last, so an unknown name among the first two is
    // reported before it.
    if (coupling->mInductor2 == nullptr || !couplesTwoInductors(step, *ioLine))
        return 0;
    // The instance is built only now that both inductor pointers are set.
    return device_CreateInstance(step, sCouplings, instance);
}
