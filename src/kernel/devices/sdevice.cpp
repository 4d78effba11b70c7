// The S devices: four-terminal plug-in devices that create their own voltage source.
#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"
#include "kernel/devices/families.h"
#include "kernel/devices/steps.h"
#include "kernel/netlist/subckt.h"

namespace {

// Builds S instances from parsed lines, keeps them in one table and links them to the solver
// through their plug-in operations. Creation is written out here instead of using the shared
// two-terminal or multi-terminal path, and goes key, value count, model, nodes, record; a step
// that fails ends it.
T_DeviceFamily sDevices = {};

constexpr const char *kSdeviceSyntax[] = {
    "    S<instance> <net> <net> <net> <net> \n",
    nullptr,
};

} // namespace

DEVICE_FAMILY_DEFINE_BASE(sdevice, sDevices)
DEVICE_FAMILY_DEFINE_LOADS(sdevice, sDevices)

int16_t sdevice_LinkAll() {
    for (int32_t i = 0; i < sDevices.mCount; i++) {
        auto *device = reinterpret_cast<T_SwitchInstanceHead *>(sDevices.mInstances[i]);
        device->mBranch = gCircuit.mNodeCount + 1;
        T_DeviceInstance *instance = &device->mHead.mHead;
        // The first link that fails ends the pass, which leaves the devices after it in the table
        // unlinked.
        if (!device_GetOperations(instance).mSMLink(instance))
            return 0;
    }
    return 1;
}

// The values of an S line are left to the plug-in: no multiplicity is evaluated here.
int16_t sdevice_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    if (!device_RegisterKey(step))
        return 0;
    if (paramarray_CountPositional(&ioLine->mParams) > 1)
        return device_SyntaxError(step, kSdeviceSyntax);
    T_DeviceModelEntry *model = device_OptionalModel(step);
    if (model == nullptr)
        return 0;
    int32_t nodes[4];
    // All four nodes are obtained before the record is allocated, so a net that cannot be made
    // leaves no instance without its nodes.
    T_StepOutcome outcome = device_CreateNodes(step, ioLine->mWords, 4, false, nodes);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    auto *device = reinterpret_cast<T_FourNodeInstance *>(device_Allocate(step, sDevices, model));
    if (device == nullptr)
        return 0;
    for (int32_t i = 0; i < 4; i++)
        device->mNodes[i] = nodes[i];
    return 1;
}

int16_t sdevice_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sDevices, ioContext, ioLine);
}
