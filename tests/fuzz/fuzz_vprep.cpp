// Fuzz target: the preprocessor over netlist text (macros with and without arguments, nested
// conditionals, language switches, comments and strings), with a second file beside it that
// the text may include by the name "inc.cir".
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/results.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/vprep.h"

// Paths are taken as written; there is no installation to search, nothing is archived or
// recorded, and messages go nowhere.
const char *KORVA_TclExpandPath(const char *inPath) {
    return inPath;
}
const char *KORVA_GetIncludeDir() {
    return "";
}
int16_t KORVA_ArchiveAddFile(const char *, const char *) {
    return 0;
}
int16_t KORVA_WritePrivateProfileString(const char *, const char *, const char *, const char *) {
    return 0;
}
void KORVA_Message(const char *, ...) {}
void KORVA_Error(const char *, ...) {}
void KORVA_vError(const char *, va_list) {}
int16_t KORVA_vWarning(const char *, va_list) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte sets the line markers and the starting language; a zero byte ends the
    // main text, and what follows it is the file it may include.
    if (inSize == 0)
        return 0;
    static const T_FuzzFolder sFolder("vprep");
    const uint8_t *text = inData + 1;
    size_t rest = inSize - 1;
    const auto *end = static_cast<const uint8_t *>(memchr(text, 0, rest));
    size_t mainSize = end != nullptr ? static_cast<size_t>(end - text) : rest;
    size_t includeStart = end != nullptr ? mainSize + 1 : rest;
    T_FuzzInput main("vprep", "/main.cir", text, mainSize);
    T_FuzzInput included("vprep", "/inc.cir", text + includeStart, rest - includeStart);
    T_FuzzInput output("vprep", "/main.cie", text, 0);
    if (main.written() && included.written())
        VPREP_PreProcess(nullptr, main.path(), output.path(), inData[0] & 1, (inData[0] >> 1) & 1);
    return 0;
}
