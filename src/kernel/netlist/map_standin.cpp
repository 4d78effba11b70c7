// STANDIN: .MAP mappings are not built yet: the directive is accepted and no instance is
// mapped.
#include "kernel/netlist/map.h"

int32_t map_Find(const char *, const char *) {
    return -1;
}

void map_MarkUsed(int32_t) {}

const char *map_GetModelFile(int32_t) {
    return nullptr;
}

void map_Reset() {}

void map_PrintMappings() {}

int16_t directive_Map(const char *) {
    return 1;
}
