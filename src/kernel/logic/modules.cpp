#include "kernel/logic/modules.h"

#include "korva/messages.h"

// STANDIN: the C module translators are not built yet.

int16_t zmodule_CompileSource(const char *inSourcePath) {
    KORVA_Error("compiling the analog C module '%s' is not available yet\n", inSourcePath);
    return 0;
}

int16_t dmd_CompileModule(const char *inSourcePath) {
    KORVA_Error("compiling the logic C module '%s' is not available yet\n", inSourcePath);
    return 0;
}
