// The type checks of association lists: an actual against its formal, an index expression
// against its index subtype.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// 1 when the actual may be associated with the formal (null: every formal of the target is
// already associated); reported when asked.
int lstasso2_CheckPairTypes(vifNode inTarget, vifNode inFormal, vifNode inActual, bool inReport);
// 1 when the index expression fits the index subtype (null: the array has no further
// dimension); reported when asked.
int lstasso2_CheckIndexType(vifNode inArrayType, vifNode inIndexSubtype, vifNode inIndex,
                            bool inReport);
