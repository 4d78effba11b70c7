// Type comparison for type conversions and the test for resolved types.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// How an operand of type mark U converts to type mark T: 0 not at all; 1 T integer from U
// floating; 2 T floating from U integer; 3 the same scalar or record type, or both integer, or
// both floating; 4 array types of the same dimension with convertible element types.
int16_t checktyp_CompareTypes(vifNode inTarget, vifNode inOperand);
// A resolved subtype, an array of resolved elements, or a record all of whose elements are
// resolved (by their own resolution function or their type mark).
bool sem_IsResolvedType(vifNode inTypeMark);
