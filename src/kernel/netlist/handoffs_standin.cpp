#include "kernel/netlist/handoffs.h"

// STANDIN: .ILV strength intervals are not built yet: the line is accepted and ignored.
int16_t directive_Ilv(const char *) {
    return 1;
}
