#include "kernel/netlist/itf.h"

int16_t itf_VerilogDriverTransaction(double, T_LogicDriver *, const s_Z3AVValue *) {
    return 1;
}

int16_t itf_VhdlDriverTransaction(double, T_LogicDriver *, const s_Z3AVValue *) {
    return 1;
}
