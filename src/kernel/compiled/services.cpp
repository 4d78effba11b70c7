#include "kernel/compiled/services.h"

#include <strings.h>

#include <cstring>

#include "korva/messages.h"

namespace {

constexpr const char *kSectionKeywords[] = {"[INTERNAL]",  "[STATIC]",   "[STATE]", "[HEADER]",
                                            "[INITIAL]",   "[BEHAVIOR]", "[FINAL]", "[BIASINFO]",
                                            "[NOISEINFO]", "[POSTCONV]"};

} // namespace

// STANDIN: the Verilog compiler is not driven yet: the module file is written and left alone.
int16_t verilog_CompileModuleFile(const char *, const char *) {
    return 1;
}

int16_t vord_IsSectionKeyword(const char *inLine) {
    inLine += strspn(inLine, " \t");
    for (const char *keyword : kSectionKeywords) {
        size_t length = strlen(keyword);
        if (strncasecmp(inLine, keyword, length) == 0 &&
            inLine[length + strspn(inLine + length, " \t\r\n")] == '\0')
            return 1;
    }
    return 0;
}

int16_t vord_IsBehavioralSubckt(const char *inLine) {
    return strstr(inLine, "<BEHAVIORAL>") != nullptr;
}

// STANDIN: VORD modules are not built yet: a definition that holds one is refused.
int16_t vord_BuildModule(T_SubcktDefinition *) {
    KORVA_Error("VORD modules are not supported yet\n");
    return 0;
}
