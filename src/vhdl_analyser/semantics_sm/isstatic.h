// Staticness of expressions and names: levels of the VIF enumeration Evaluation_Periods
// (0 unresolved, 1 locally static, 2 globally static, 3 dynamic, 4 not applicable), static names,
// and the index range of an aggregate written without bounds.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/arith.h"

// The level of a whole made of parts of the levels: 1 for none; 4 when a part is not
// applicable; else the highest level, unresolved (0) when a part is, unless a part is dynamic.
int isstatic_CombineLevels(std::initializer_list<int> inLevels);
// A locally static name: no access value on the way, locally static indexes and slice ranges,
// no alias.
bool isstatic_IsStaticName(vifNode inName);
// A static name: as above with globally static indexes and slice ranges, aliases allowed.
bool isstatic_IsStaticPrefix(vifNode inName);
// The expression of the bound n - 1 positions after the range's left bound in its direction: a
// number when the left bound is locally static, else left + (n - 1) (T'VAL (T'POS (left) +
// (n - 1)) for an enumeration type). Null after "Right value of range is not defined".
vifNode isstatic_RangeStaticness(vifNode inRange, WideInteger inCount);
// The first constraint up the chain that is not a temporary wrapper of an unconstrained view.
vifNode sem_PermanentConstraint(vifNode inConstraint);
// A new subtype indicator of the index subtype's left bound and direction spanning n values.
vifNode sem_IndexSubtypeForLength(vifNode inIndexSubtype, WideInteger inCount);
