#include "kernel/netlist/dollar.h"

// STANDIN: the circuit record does not hold the dollar-identifier preference until the
// settings reset reads it; '$' starts an in-line comment after a blank.
int16_t netlist_GetDollarFlag() {
    return 0;
}
