#include "kernel/logic/vhdlgen.h"

int16_t VHDL_InitializeCircuit(double *, int32_t) {
    return 1;
}

int32_t VHDL_PutEnv(const char *) {
    return 1;
}

int16_t VHDL_InitializeCompiler(const char *, const char *) {
    return 1;
}

int16_t VHDL_LoadCircuit(const char *, const char *, int16_t) {
    return 1;
}

int16_t VHDL_UseOption(const char *, const char *, const char *, const T_NetlistWord *, int32_t) {
    return 1;
}

int16_t VHDL_Elaborate(int32_t) {
    return 1;
}

int16_t VHDL_HasElaboration() {
    return 0;
}

int16_t VHDL_HasCompiledLibraries() {
    return 0;
}
