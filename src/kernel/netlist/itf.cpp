#include "kernel/netlist/itf.h"

int16_t itf_VerilogDriverTransaction(double, T_LogicDriver *, const s_Z3AVValue *) {
    return 1;
}

int16_t itf_VhdlDriverTransaction(double, T_LogicDriver *, const s_Z3AVValue *) {
    return 1;
}

int16_t itf_CheckVerilogDevices() {
    return 1;
}

int16_t itf_CreateDefaultVerilogModel() {
    return 1;
}

void itf_CheckVerilogModels() {}

int16_t itf_CreateDefaultVerilogDevices() {
    return 1;
}

int16_t itf_CheckVhdlDevices() {
    return 1;
}

int16_t itf_CreateDefaultVhdlModel() {
    return 1;
}

void itf_CheckVhdlModels() {}

int16_t itf_CreateDefaultVhdlDevices() {
    return 1;
}

int16_t logic_CheckVhdlVerilogTypes() {
    return 1;
}

int16_t logic_CheckAnalogVhdlVerilog() {
    return 1;
}
