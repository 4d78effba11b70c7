#include "kernel/compiled/services.h"

#include <strings.h>

#include <cstring>

#include "korva/messages.h"

namespace {

constexpr const char *kSectionKeywords[] = {"[INTERNAL]",  "[STATIC]",   "[STATE]", "[HEADER]",
                                            "[INITIAL]",   "[BEHAVIOR]", "[FINAL]", "[BIASINFO]",
                                            "[NOISEINFO]", "[POSTCONV]"};

} // namespace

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

// STANDIN: VORD modules are not built yet (their definitions are refused when they are read).
int16_t vord_InstantiateModule(const char *, T_SubcktDefinition *, int16_t, const char *,
                               const T_NetlistWord *, int32_t) {
    return 1;
}

// STANDIN: analog Z modules are not instantiated yet: the line is accepted and creates nothing.
int16_t zmodule_Instantiate(T_SubcktDefinition *, const char *, const T_NetlistWord *, int32_t) {
    return 1;
}

// STANDIN: analog Z modules are not instantiated yet: there is no state to reset.
void zmodule_ResetStates(double) {}

// STANDIN: analog Z modules are not instantiated yet: there is no prototype to check.
int16_t zmodule_CheckPrototypes() {
    return 1;
}
