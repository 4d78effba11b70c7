#include "kernel/logic/vhdlgen.h"

int16_t VHDL_InitializeCircuit(double *, int32_t) {
    return 1;
}

int32_t VHDL_PutEnv(const char *) {
    return 1;
}
