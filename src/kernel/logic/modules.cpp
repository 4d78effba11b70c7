#include "kernel/logic/modules.h"

#include "korva/messages.h"

// STANDIN: the logic C module translator is not built yet.
int16_t dmd_CompileModule(const char *inSourcePath) {
    KORVA_Error("compiling the logic C module '%s' is not available yet\n", inSourcePath);
    return 0;
}
