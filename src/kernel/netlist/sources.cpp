#include "kernel/netlist/sources.h"

// STANDIN: the source family tables are not built yet.
int32_t vsource_GetCount() {
    return 0;
}
