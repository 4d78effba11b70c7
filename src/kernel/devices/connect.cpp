// Voltage sources the kernel creates on a plug-in's or a directive's behalf: a plug-in's own
// source, the zero-volt CONNECT source that shorts two nodes, and the V line of a .CONNECT
// directive.
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/devices/family.h"
#include "kernel/devices/sources.h"
#include "kernel/netlist/directives.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "korva/devices.h"
#include "korva/messages.h"

namespace {

// An unknown node gives an empty string rather than null, so the result can go straight into a
// format.
const char *nodeName(int32_t inNode) {
    T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inNode);
    return node != nullptr ? node->mName : "";
}

} // namespace

// The nodes come as numbers but are handed on by name. The instance is called "V$" plus inName, so
// "X" becomes "V$X".
T_DeviceInstance *KORVA_CreateVoltageSource(const char *inLevelKey, const char *inName,
                                            int32_t inNode1, int32_t inNode2) {
    // During a trial a plug-in's creation code runs on a throw-away copy; a source made now would
    // stay in the circuit after the copy is gone.
    if (device_InTrial())
        return nullptr;
    const char *name = KORVA_HashString(gCircuit.mDeviceNames, nullptr, "V$%s", inName);
    if (name == nullptr) {
        KORVA_Error("V$%s: unable to create %s instance name (hash table error)\n", inName, "V");
        return nullptr;
    }
    return vsource_CreateInternal(inLevelKey, name, nodeName(inNode1), nodeName(inNode2));
}

// Returns 1 when the source exists and 0 otherwise. The name carries both nodes in the order
// given, so (a,b) and (b,a) are different instances.
int16_t KORVA_CreateConnect(const char *inDeviceName, int32_t inNode1, int32_t inNode2) {
    if (device_InTrial())
        return 0;
    // The suffix is all that follows the first separator, that is, the scope of the requesting
    // device. With '.' as separator, "M1.X1.X2" yields "X1.X2" and the name
    // "V$CONNECT(a,b).X1.X2"; a plain "M1" has no suffix.
    const char *separator = strchr(inDeviceName, gCircuit.mOptions.mHierChar);
    const char *suffix = separator != nullptr ? separator + 1 : nullptr;
    const char *nameA = nodeName(inNode1);
    const char *nameB = nodeName(inNode2);
    if (subckt_GetTopLevel() == nullptr) {
        KORVA_Error("V$CONNECT(%s,%s): unable to create CONNECT instance (internal error)\n", nameA,
                    nameB);
        return 0;
    }
    char hier = gCircuit.mOptions.mHierChar;
    const char *name =
        suffix != nullptr
            ? KORVA_HashString(gCircuit.mDeviceNames, nullptr, "V$CONNECT(%s,%s)%c%s", nameA, nameB,
                               hier, suffix)
            : KORVA_HashString(gCircuit.mDeviceNames, nullptr, "V$CONNECT(%s,%s)", nameA, nameB);
    if (name == nullptr) {
        if (suffix != nullptr)
            KORVA_Error("V$CONNECT(%s,%s)%c%s: unable to create CONNECT instance name (hash "
                        "table error)\n",
                        nameA, nameB, hier, suffix);
        else
            KORVA_Error("V$CONNECT(%s,%s): unable to create CONNECT instance name (hash table "
                        "error)\n",
                        nameA, nameB);
        return 0;
    }
    // The name itself was entered in the table just above, so the test is on its data: -1 means
    // that no device index belongs to it yet.
    if (KORVA_HashGetData(gCircuit.mDeviceNames, "%s", name) != -1) {
        KORVA_Error("%s: duplicate CONNECT instance name already used by an other device\n", name);
        return 0;
    }
    if (vsource_CreateInternal("DC", name, nameA, nameB) == nullptr) {
        KORVA_Error("%s: unable to create CONNECT instance sub-circuit device\n", name);
        return 0;
    }
    return 1;
}

// Adds only a line to the definition; no instance or node is made here. A null definition means
// the top level.
int16_t connect_AddDeviceLine(T_SubcktDefinition *ioDefinition, const char *inNetA,
                              const char *inNetB) {
    // The name has no scope in it, because the line belongs to a definition and not to one
    // instance of it.
    const char *name = netlist_HashString(0, "V$CONNECT(%s,%s)", inNetA, inNetB);
    if (name == nullptr) {
        KORVA_Error("V$CONNECT(%s,%s): unable to create CONNECT instance (hash table error)\n",
                    inNetA, inNetB);
        return 0;
    }
    T_SubcktDefinition *entry = ioDefinition != nullptr ? ioDefinition : subckt_GetTopLevel();
    // The 2 is the number of net words, which are filled in below.
    T_DeviceLine *line = entry != nullptr ? subckt_AddDeviceLine(entry, 2) : nullptr;
    if (line == nullptr) {
        KORVA_Error("%s: unable to create CONNECT instance sub-circuit device (out of memory)\n",
                    name);
        return 0;
    }
    line->mKind = DEVICE_V;
    line->mName = name;
    // The line keeps these pointers, not copies, so both strings must live as long as the line.
    line->mWords[0] = inNetA;
    line->mWords[1] = inNetB;
    return 1;
}
