// Loading the circuit that the session names into the circuit database.
#pragma once

#include <cstdint>

int16_t circuit_Load();
