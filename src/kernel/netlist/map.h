// .MAP mappings: instances whose names match a pattern and that call a given sub-circuit use
// the definition of a mapped library file instead.
#pragma once

#include <cstdint>

// The index of the latest mapping of the instance and type, -1 when none.
int32_t map_Find(const char *inInstance, const char *inType);
void map_MarkUsed(int32_t inIndex);
// The model file of a mapping, null for an invalid index.
const char *map_GetModelFile(int32_t inIndex);
// Forgets every mapping (at the start of a load).
void map_Reset();
// The mapping summary of the load report.
void map_PrintMappings();
// Reads a .MAP line; 1 when read or only warned about, 0 on a syntax error.
int16_t directive_Map(const char *inLine);
