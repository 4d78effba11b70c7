// The voltage-type source family (V, E and H instances in one table).
#pragma once

#include <cstdint>

#include "korva/plugin.h"

int32_t vsource_GetCount();
T_DeviceInstance *vsource_GetInstance(int32_t inIndex);
const char *vsource_GetName(int32_t inIndex);
// The DC value of a V instance; 0 for an absent instance or another kind.
int16_t vsource_GetValue(int32_t inIndex, double *outValue);
int16_t vsource_SetValue(int32_t inIndex, double inValue);
void vsource_ShiftTemporalAll();
// The earliest break time after the time among the voltage-type sources and the incoming one;
// the flag of the source that set it.
void vsource_GetNextBreakTime(double inTime, double *ioEarliest, int16_t *outFlag);
