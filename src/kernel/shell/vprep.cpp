#include "kernel/shell/vprep.h"

// STANDIN: the preprocessor library is not built yet; its environment is the process's.
int32_t VPREP_PutEnv(const char *) {
    return 1;
}

// STANDIN: the preprocessor library's release text, until the library exists.
const char *VPREP_GetVersionString() {
    return "Verilog preprocessor (not built yet)";
}
