#include "kernel/netlist/handoffs.h"

// STANDIN: the break points of a transient are not built yet: the line is accepted and no
// break is defined.
int16_t break_ParseDirective(const char *, const char *) {
    return 1;
}

// STANDIN: .ILV strength intervals are not built yet: the line is accepted and ignored.
int16_t directive_Ilv(const char *) {
    return 1;
}
