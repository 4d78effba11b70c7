// Fuzz target: behavioural C modules as the netlist places and builds them. The first byte
// picks the reader: a Z line (IN( ), OUT( ) with its /I and /ZS= options, PAR( ), STRPAR( )
// and the model) read into its parts, or an analog C module source (".ca": preamble,
// DECLARATIONS:, STRUCTURAL:, BEHAVIOR:) through the translator that writes its C file and its
// structural sub-circuit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/devices/family.h"
#include "kernel/devices/zline.h"
#include "kernel/netlist/linereader.h"
#include "korva/hash.h"
#include "korva/hierarchy.h"
#include "korva/libraries.h"
#include "korva/messages.h"

// Messages go nowhere. Placing an instance, and building and loading a module, are not
// reached: only the reading of a line and the translation of a source are fuzzed.
T_Circuit gCircuit;
void KORVA_Error(const char *, ...) {}
void KORVA_Message(const char *, ...) {}
void viewer_ErrorDialog(const char *, int32_t) {}
int16_t KORVA_FindFileDirectory(const char *, const char *, char *, char *, char *, int32_t *,
                                int32_t *, int32_t *) {
    abort();
}
const char *KORVA_HashDeviceName(const char *, const char *) {
    abort();
}
int16_t KORVA_HashSetData(T_HashTable *, int32_t, const char *, ...) {
    abort();
}
int32_t KORVA_HashGetData(T_HashTable *, const char *, ...) {
    abort();
}
T_LineStep device_BeginStep(T_SubcktDefinition *, T_DeviceLine *) {
    abort();
}
bool device_RegisterKey(T_LineStep &) {
    abort();
}
bool device_SyntaxError(const T_LineStep &, const char *const *) {
    abort();
}
int16_t udg_CreateInstance(T_SubcktDefinition *, const T_ZLine &) {
    abort();
}
int16_t zmodule_CreateInstance(T_SubcktDefinition *, const T_ZLine &) {
    abort();
}
FUNCMODEL *zmodule_FindLoadedModel(const char *) {
    abort();
}
int16_t zmodule_LoadModuleLibrary(FUNCMODEL *) {
    abort();
}
void zmodule_UnloadModuleLibrary(FUNCMODEL *) {
    abort();
}
int16_t zmodule_AllocateWorkVectors() {
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize == 0)
        return 0;
    if ((inData[0] & 1) == 0) {
        std::string line(reinterpret_cast<const char *>(inData + 1), inSize - 1);
        T_NetlistWord *words = nullptr;
        int32_t capacity = 0;
        int32_t count = 0;
        T_ZLine parts;
        if (netlist_SplitLine(line.c_str(), 0, &words, &capacity, &count) && count > 0)
            zline_ReadWords(line.c_str(), words, count, &parts);
        free(words);
        return 0;
    }
    static const T_FuzzFolder sFolder("zmodule");
    T_FuzzInput source("zmodule", "/zamp.ca", inData + 1, inSize - 1);
    if (source.written())
        zmodule_TranslateSource(sFolder.path(), "zamp.ca", "zamp");
    unlink((std::string(sFolder.path()) + "/zamp.c").c_str());
    unlink((std::string(sFolder.path()) + "/szamp.ckt").c_str());
    return 0;
}
