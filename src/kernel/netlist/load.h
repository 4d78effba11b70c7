// Loading the circuit that the session names into the circuit database.
#pragma once

#include <cstdint>

// Raised at the start of every load, so that the parts that keep state across loads can tell
// them apart.
extern int32_t gLoadCounter;

int16_t circuit_Load();
