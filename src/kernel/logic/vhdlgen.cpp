#include "kernel/logic/vhdlgen.h"

int16_t VHDL_InitializeCircuit(double *, int32_t) {
    return 1;
}
