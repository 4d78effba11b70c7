// Fuzz target: pattern-file text through the macro expansion that the load runs over it
// (DEFINE_MACRO bodies, EXPAND_MACRO calls, STRBIN words, nested and recursive expansions),
// from a file as the load reads it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "fuzz_input.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/netlist/library.h"
#include "kernel/netlist/macro.h"
#include "korva/hash.h"
#include "korva/messages.h"

namespace {

// The expansion, per process, as fuzzing may run several.
const std::string sOutput = "/tmp/korva-fuzz-pattern-" + std::to_string(getpid()) + ".pa_e";

} // namespace

// Only the macro names table of the circuit is used.
T_Circuit gCircuit;
void KORVA_Message(const char *, ...) {}
void KORVA_Error(const char *, ...) {}
int16_t KORVA_Warning(const char *, ...) {
    return 0;
}
void viewer_ErrorDialog(const char *, int32_t) {}
int16_t file_BuildOutputFileName(char *outPath, const char *) {
    snprintf(outPath, KORVA_PATH_SIZE, "%s", sOutput.c_str());
    return 0;
}
// No macro libraries.
int16_t library_LoadMacro(const char *) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize == 0)
        return 0;
    T_FuzzInput input("pattern", ".pa_", inData + 1, inSize - 1);
    if (!input.written())
        return 0;
    gCircuit.mDefinitionNames = KORVA_HashTableAlloc(0, 2048, 1, -1);
    // The first byte says whether '$' starts a comment.
    netlist_ExpandPatternMacros(input.path(), inData[0] & 1);
    macro_FreeAll();
    KORVA_HashTableFree(gCircuit.mDefinitionNames);
    gCircuit.mDefinitionNames = nullptr;
    unlink(sOutput.c_str());
    return 0;
}
