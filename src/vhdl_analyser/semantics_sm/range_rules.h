// The discrete-range rule: L to R, L downto R, a range attribute or subtype, T range L to R and
// T range <>, its result left in the pending range with its error and box flags.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

void sem_ParseRangeConstraint();
// After a type mark, with 'range' current: T range L to R, T range <> when the box is allowed;
// the range built, or null after a message. ioResult is the type mark's range result.
vifNode sem_ParseRangeOfTypeMark(vifNode inTypeMark, int &ioResult, bool inBoxAllowed);
// The bounds after 'range' (the first bound current): L to R, L downto R or a range attribute,
// checked against the type mark unless ioResult is RANGE_ERROR, when they are only read.
vifNode sem_ParseRangeBounds(vifNode inTypeMark, int &ioResult);
// The declaration a name of class NAME_DECLARATION denotes (the range analyses take it as the
// node), else the node.
vifNode sem_RangeOperand(vifList inCandidates, vifNode inNode, int inClass);
