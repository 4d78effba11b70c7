// Staticness of expressions and names: levels of the VIF enumeration Evaluation_Periods
// (0 unresolved, 1 locally static, 2 globally static, 3 dynamic, 4 not applicable).
#pragma once

#include <initializer_list>

// The level of a whole made of parts of the levels: 1 for none; 4 when a part is not
// applicable; else the highest level, unresolved (0) when a part is, unless a part is dynamic.
int isstatic_CombineLevels(std::initializer_list<int> inLevels);
