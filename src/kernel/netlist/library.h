// Library files: model, sub-circuit and macro definitions found through the catalogue.
#pragma once

struct T_SubcktDefinition;

// The sub-circuit definition of that name read from the library files, or null.
T_SubcktDefinition *library_LoadSubckt(const char *inName);
