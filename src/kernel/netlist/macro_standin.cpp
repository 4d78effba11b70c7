// STANDIN: macros are not built yet: a definition or a call is refused, and a pattern file is
// used as it was preprocessed.
#include "kernel/netlist/macro.h"

#include "korva/messages.h"

int16_t macro_Define(const char *inLine, FILE *, int16_t, char *) {
    KORVA_Error("macros are not supported yet\n%s\n", inLine);
    return 0;
}

int16_t macro_PrepareCall(const char *inLine, char *) {
    KORVA_Error("macros are not supported yet\n%s\n", inLine);
    return 0;
}

int16_t macro_Expand(const char *, FILE *) {
    return 0;
}

int16_t netlist_ExpandPatternMacros(const char *, int16_t) {
    return 1;
}
