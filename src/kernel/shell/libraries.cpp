#include "kernel/shell/libraries.h"

// STANDIN: the preprocessor library is not built yet; its environment is the process's.
int32_t VPREP_PutEnv(const char *) {
    return 1;
}
const char *VPREP_GetVersionString() {
    return "Verilog preprocessor (not built yet)";
}

// STANDIN: the VHDL code generator library is not built yet; its environment is the process's.
int32_t VHDL_PutEnv(const char *) {
    return 1;
}
