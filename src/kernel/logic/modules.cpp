#include "kernel/logic/modules.h"

#include "korva/messages.h"

// STANDIN: the analog C module translator is not built yet.

int16_t zmodule_CompileSource(const char *inSourcePath) {
    KORVA_Error("compiling the analog C module '%s' is not available yet\n", inSourcePath);
    return 0;
}
