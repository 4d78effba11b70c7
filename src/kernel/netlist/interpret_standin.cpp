// STANDIN: the word-level directive interpreter is not built yet: every directive it would
// read is accepted and ignored.
#include "kernel/netlist/interpret.h"

int16_t netlist_InterpretDirective(const char *) {
    return 1;
}
