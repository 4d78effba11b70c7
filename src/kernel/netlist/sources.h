// The voltage-type source family (V, E and H instances in one table).
#pragma once

#include <cstdint>

#include "korva/plugin.h"

int32_t vsource_GetCount();
T_DeviceInstance *vsource_GetInstance(int32_t inIndex);
const char *vsource_GetName(int32_t inIndex);
