// Fuzz target: digital C module sources (".cl") through the translator that writes their C++
// (declarations, pins and buses, parameters, sections), as the -L option runs it before the
// build.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "kernel/compiled/catalog.h"
#include "kernel/logic/dmdtranslate.h"
#include "kernel/logic/modules.h"
#include "kernel/logic/udg.h"
#include "korva/messages.h"
#include "korva/shell.h"

// Messages go nowhere; the build after the translation is not reached.
void KORVA_Error(const char *, ...) {}
void KORVA_Message(const char *, ...) {}
void KORVA_vError(const char *, va_list) {}
const char *catalog_KernelRelease() {
    return "gcc_5_5_0";
}
RKORVAUDG *udg_FindLoadedInstance(const char *) {
    abort();
}
int16_t dmd_LoadModuleLibrary(RKORVAUDG *) {
    abort();
}
void dmd_UnloadModuleLibrary(RKORVAUDG *) {
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    static const T_FuzzFolder sFolder("dmd");
    T_FuzzInput source("dmd", "/zmod.cl", inData, inSize);
    if (source.written())
        dmd_TranslateModule(sFolder.path(), "zmod.cl", "zmod");
    unlink((std::string(sFolder.path()) + "/zmod.cpp").c_str());
    dmd_FreeTranslatorBuffers();
    return 0;
}
