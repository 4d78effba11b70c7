#include "kernel/netlist/sources.h"

// STANDIN: the source family tables are not built yet.
int32_t vsource_GetCount() {
    return 0;
}

// STANDIN: the source family tables are not built yet.
T_DeviceInstance *vsource_GetInstance(int32_t) {
    return nullptr;
}

// STANDIN: the source family tables are not built yet.
const char *vsource_GetName(int32_t) {
    return nullptr;
}

// STANDIN: the source family tables are not built yet.
int16_t vsource_GetValue(int32_t, double *) {
    return 0;
}

// STANDIN: the source family tables are not built yet.
int16_t vsource_SetValue(int32_t, double) {
    return 0;
}

// STANDIN: the source family tables are not built yet.
void vsource_ShiftTemporalAll() {}

// STANDIN: the source family tables are not built yet.
void vsource_GetNextBreakTime(double, double *, int16_t *) {}
