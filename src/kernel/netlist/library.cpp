#include "kernel/netlist/library.h"

// STANDIN: library files are not read yet: no definition comes from them.
T_SubcktDefinition *library_LoadSubckt(const char *) {
    return nullptr;
}
