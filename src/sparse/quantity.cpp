// Which unknowns are analog quantities: their rows get the absolute threshold as pivot where the
// ordering finds none.
#include "sparse/sparse.h"

#include "kernel/core/circuit.h"

namespace {

// A node unknown of a compiled unit's or a VHDL-AMS quantity; branch unknowns follow the nodes
// and never are.
bool circuitQuantity(int32_t inExternalIndex) {
    if (inExternalIndex < 1 || inExternalIndex > gCircuit.mNodeCount)
        return false;
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inExternalIndex);
    return node != nullptr && (node->mConnection & (NODE_UNIT_QUANTITY | NODE_AMS_QUANTITY)) != 0;
}

bool (*sQuantityTest)(int32_t) = circuitQuantity;

} // namespace

bool sparse_IsQuantityUnknown(int32_t inExternalIndex) {
    return sQuantityTest(inExternalIndex);
}

void sparse_SetQuantityTest(bool (*inTest)(int32_t inExternalIndex)) {
    sQuantityTest = inTest != nullptr ? inTest : circuitQuantity;
}
