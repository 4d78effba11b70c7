#include "kernel/netlist/library.h"

// STANDIN: library files are not read yet: no definition comes from them.
T_SubcktDefinition *library_LoadSubckt(const char *) {
    return nullptr;
}

// STANDIN: library files are not read yet: no model comes from them.
int16_t library_LoadModel(const char *) {
    return 0;
}
