#include "kernel/devices/zline.h"

// STANDIN: digital C module instances are built next; the line is accepted as read.
int16_t udg_CreateInstance(T_SubcktDefinition *, const T_ZLine &) {
    return 1;
}
