#include "kernel/netlist/hdlside.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>

#include "kernel/core/circuit.h"

// STANDIN: the logic signal table and the VHDL port table are not built yet, so no name is an
// HDL signal or a VHDL port.
int32_t logic_FindHdlSignal(const char *) {
    return -1;
}
int16_t logic_GetHdlSignalType(int32_t) {
    return 0;
}
T_VhdlPort *vhdl_FindPort(const char *) {
    return nullptr;
}

// STANDIN: without HDL signals no value callback exists; each getter gives its no-value result.
int32_t logic_GetSignalLogicValue(int32_t) {
    return 1;
}
int32_t logic_GetSignalIntegerValue(int32_t) {
    return INT32_MIN;
}
double logic_GetSignalRealValue(int32_t) {
    return -DBL_MAX;
}
int16_t logic_GetSignalStringValue(int32_t, char *outText, int32_t inSize) {
    snprintf(outText, inSize, "%s", "unknown");
    return 0;
}

// STANDIN: the logic-signal table alone; the alias table of the HDL-side instantiation is
// looked at too once it exists.
int32_t KORVA_GetLogicNodeIndex(const char *inName) {
    T_HashTable *names = gCircuit.mLogicSignals.mNames;
    return names != nullptr ? KORVA_HashGetData(names, "%s", inName) : -1;
}
