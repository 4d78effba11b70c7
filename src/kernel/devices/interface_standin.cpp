#include "kernel/devices/steps.h"

// STANDIN: the Verilog and VHDL interface devices (A and N lines) are not built yet: every step
// accepts its line and creates nothing.

// STANDIN: not built yet.
int16_t itf_CreateVhdlDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: not built yet.
int16_t itf_ElaborateVhdlDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: not built yet.
int16_t itf_CreateVerilogDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}

// STANDIN: not built yet.
int16_t itf_ElaborateVerilogDevice(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}
