// The voltage-type source family (V, E and H instances in one table).
#pragma once

#include <cstdint>

int32_t vsource_GetCount();
