#include "kernel/netlist/hdlside.h"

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
