// Static ranges: a range constraint in its bounded form, whether a static value lies in a range,
// how range lengths compare, and the report of a locally static value outside a locally static
// range.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Set by sem_StaticRangeTest when the tested value turned out not to be a static value it can
// compare; cleared by each test.
extern bool sem_ValueNotStatic;

// The bounded range (ascending or descending) a constraint denotes: through range attributes and
// subtypes; a reversed range is a new volatile range of the other direction with swapped bounds.
// Null when no bounded range can be reached.
vifNode sem_NormalizeRange(vifNode inConstraint);
// 1 when the static value of the expression lies in the range; a null range holds none.
int sem_StaticRangeTest(vifNode inValue, vifNode inRange);
// 1 when the range is null or both its bounds lie in the target range.
int sem_RangeIsNullOrStatic(vifNode inRange, vifNode inTarget);
// 1 when A is null or B holds at least as many values as A; lengths that cannot be known fit.
int sem_RangeLengthFits(vifNode inA, vifNode inB);
// 1 when both are null or both hold as many values; lengths that cannot be known are the same.
int sem_SameRangeLength(vifNode inA, vifNode inB);
// When the expression and the range are locally static and the value lies outside the range:
// the error "Expression is equal to ... and is out of the range of <word1> <word2>" at the
// position.
void sem_ReportOutOfRange(vifNode inValue, vifNode inRange, const char *inWord1,
                          const char *inWord2, uint32_t inPosition);
