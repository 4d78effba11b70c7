// Library files: the sub-circuit, model and macro definitions that the catalogue knows by name
// and that the netlist does not define itself.
#pragma once

#include <cstdint>

struct T_SubcktDefinition;

// The sub-circuit definition of that name read from the library files, or null.
T_SubcktDefinition *library_LoadSubckt(const char *inName);
// Reads the model of that name from the library files; 1 when a library held it.
int16_t library_LoadModel(const char *inName);
// Defines the macro of that name from its library file; 1 when a library held it.
int16_t library_LoadMacro(const char *inName);
