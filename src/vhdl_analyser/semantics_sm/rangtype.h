// The types of ranges: the bounds of L to R, L downto R or a range attribute, analysed against
// an expected type, or together as a discrete range whose type is whatever discrete type both
// bounds can share.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The expression for a declaration chosen among a name's candidates: a call of a function
// callable without actuals, a used enumeration literal, a copy of an attribute name.
vifNode rangtype_RangeAsExpression(vifNode inDeclaration, uint32_t inPosition);
// A bound (the indicator 1 for 'to', 2 for 'downto', set from the current token when asked) or,
// with indicator 0, a range attribute, analysed as a range of the expected type (a type mark or
// a constraint): the bound expression, the range, or null after a message.
vifNode rangtype_AnalyzeRangeOfType(vifList inCandidates, vifNode inNode, int inClass,
                                    bool inSetIndicator, vifNode inExpected, int &ioIndicator);
// The bounds of a discrete range given one type, after its right bound was analysed: the left
// bound's interpretations (the candidates of the left node, or the declarations it may denote
// when there is no left node) are paired with the right bound's. One left interpretation gives
// the choice and fixes the right bound; several keep it ambiguous when asked, else are listed.
// False after a message.
bool rangtype_AnalyzeDiscreteRange(vifNode inLeftNode, vifList inLeftCandidates,
                                   uint32_t inLeftPosition, vifList inRightCandidates,
                                   vifNode inRightNode, int inRightClass, vifNode &outLeftChoice,
                                   vifNode &outRight, bool inKeepAmbiguous,
                                   bool &outStillAmbiguous);
