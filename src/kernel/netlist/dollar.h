// The circuit's dollar-identifier setting, which every reader of netlist text is handed.
#pragma once

#include <cstdint>

int16_t netlist_GetDollarFlag();
