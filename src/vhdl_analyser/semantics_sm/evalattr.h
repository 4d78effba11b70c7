// Static values of the predefined scalar attributes: a locally static attribute name of a
// predefined attribute ('LEFT 'POS 'SUCC 'IMAGE ...) is folded into the attribute node's
// has_value, its parameter checked against the prefix's range.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Folds the attribute with the range constraint of its prefix's subtype. A parameter outside the
// range, or a neighbour beyond a bound, is reported (at the value position, or the parameter
// position for a parameter that names no value of the type and for bounds), clears the legality
// flag and leaves the attribute without value, as does a value that cannot be computed.
void evalattr_EvaluateAttribute(vifNode inAttribute, vifNode inRange, int &ioLegal,
                                uint32_t inValuePosition, uint32_t inParameterPosition);
