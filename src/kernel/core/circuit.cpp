#include "kernel/core/circuit.h"

#include "kernel/logic/hdlunit.h"
#include "kernel/logic/process.h"

namespace {

// Until the first load resets them, no warning class is limited.
T_Circuit initialCircuit() {
    T_Circuit circuit{};
    for (T_WarningCounter &counter : circuit.mWarnings)
        counter = {0, INT32_MAX};
    circuit.mHierChar = '.';
    return circuit;
}

} // namespace

T_Circuit gCircuit = initialCircuit();

namespace {

constexpr int16_t kPerBlock = 100;

} // namespace

int16_t circuit_CreateTables() {
    gCircuit.mInstancePaths = KORVA_HashTableAlloc(1, 10240, 1, -1);
    gCircuit.mVhdlPorts = KORVA_HashTableAlloc(0, 10240, 1, 0);
    gCircuit.mAnalogNodeNames = KORVA_HashTableAlloc(0, 10240, 1, -1);
    if (gCircuit.mInstancePaths == nullptr || gCircuit.mVhdlPorts == nullptr ||
        gCircuit.mAnalogNodeNames == nullptr || !logic_CreateSignalTable())
        return 0;
    gLogicCounters = {};
    hdlunit_ResetTable();
    gCircuit.mLogicDriverPool = KORVA_BlockAllocatePool(sizeof(T_LogicDriver), kPerBlock, 1);
    gCircuit.mProcessPool = KORVA_BlockAllocatePool(sizeof(T_LogicProcess), kPerBlock, 1);
    return gCircuit.mLogicDriverPool != nullptr && gCircuit.mProcessPool != nullptr;
}

void circuit_FreeTables() {
    logic_FreeSignalTable();
    KORVA_BlockFreePool(gCircuit.mLogicDriverPool);
    KORVA_BlockFreePool(gCircuit.mProcessPool);
    KORVA_HashTableFree(gCircuit.mInstancePaths);
    KORVA_HashTableFree(gCircuit.mVhdlPorts);
    KORVA_HashTableFree(gCircuit.mAnalogNodeNames);
    gCircuit.mLogicDriverPool = nullptr;
    gCircuit.mProcessPool = nullptr;
    gCircuit.mInstancePaths = nullptr;
    gCircuit.mVhdlPorts = nullptr;
    gCircuit.mAnalogNodeNames = nullptr;
}
