// Library files: model, sub-circuit and macro definitions found through the catalogue.
#pragma once

#include <cstdint>

struct T_SubcktDefinition;

// The sub-circuit definition of that name read from the library files, or null.
T_SubcktDefinition *library_LoadSubckt(const char *inName);
// Reads the model of that name from the library files; 1 when a library held it.
int16_t library_LoadModel(const char *inName);
