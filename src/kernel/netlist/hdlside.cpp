#include "kernel/netlist/hdlside.h"

#include <cfloat>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "kernel/core/circuit.h"
#include "korva/z3av.h"

// STANDIN: the logic-signal table alone; the alias table of the HDL-side instantiation is
// looked at too once it exists.
int32_t KORVA_GetLogicNodeIndex(const char *inFormat, ...) {
    T_HashTable *names = gCircuit.mLogicSignals.mNames;
    if (names == nullptr || inFormat == nullptr)
        return -1;
    va_list args;
    va_start(args, inFormat);
    int32_t index = KORVA_vHashGetData(names, inFormat, args);
    va_end(args);
    return index;
}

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
