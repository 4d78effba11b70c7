#include "kernel/core/subckt.h"

#include "kernel/core/circuit.h"

// STANDIN: the sub-circuit store is not built yet: no instance is ever being expanded, so
// every name is seen from the top level.
T_SubcktDefinition *subckt_FindByInstance(const char *) {
    return nullptr;
}

// STANDIN: mapping through the pins and instance path of an entry arrives with the store.
const char *hier_BuildNetName(T_SubcktDefinition *, const char *inNet) {
    return KORVA_HashString(gCircuit.mAnalogNodes.mIndex, nullptr, "%s", inNet);
}
