// The sub-circuit store as the name resolution of formulas and outputs uses it.
#pragma once

struct T_SubcktDefinition;

// The store entry whose current instance path is the given one, or null.
T_SubcktDefinition *subckt_FindByInstance(const char *inPath);
// A net name as seen from the entry's current instance (null entry: the top level), interned
// in the analog node index; null on failure.
const char *hier_BuildNetName(T_SubcktDefinition *inEntry, const char *inNet);
