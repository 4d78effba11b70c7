// Loading the circuit that the session names into the circuit database: the shell, above every
// room, calls each room's part of the load in its order.
#pragma once

#include <cstdint>

int16_t circuit_Load();
