// Ranges and range constraints: the first part of a discrete range, range constraint or index
// subtype definition (a discrete subtype name, a range attribute, or the left bound of L to R or
// L downto R) classified, the forms T range L to R and T range <> checked, and the range
// constraint of L to R built with its type, staticness and null-range indicator.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// What the first part of a range is.
enum RangeResult {
    RANGE_ERROR = 0,
    RANGE_TYPE_MARK = 1,
    RANGE_BOUND = 2,
    RANGE_AMBIGUOUS_BOUND = 3, // its interpretations in its has_tmp
    RANGE_BOUND_SET = 4,       // literals or parameterless functions, in a new list
    RANGE_ATTRIBUTE = 5,
};

// The range the last analysis gave: after an error INTEGER's, so that a loop or index built from
// a wrong range still has a discrete type.
struct PendingRange {
    vifNode range = kVifNullNode;
    bool set = false;
    // A range of two universal_integer bounds standing alone was made a range of INTEGER.
    bool convertedToInteger = false;
    // Set by the discrete-range rule: the range could not be analysed; the range was 'range <>'.
    bool error = false;
    bool box = false;
};

extern PendingRange gPendingRange;

// Classifies the first part of a range; the scanner stands on the token after it. The direction
// is 1 for 'to', 2 for 'downto', 0 for neither. A discrete type mark or range attribute (not
// followed by 'range') becomes the pending range, given back with its set flag.
void rrange_AnalyzeRange(vifList inCandidates, vifNode inNode, int inClass, vifList &outNewList,
                         vifNode &outExpression, int &outResult, int &outDirection,
                         vifNode &outRange, bool &outRangeSet);
// The pending range becomes the type's constraint.
void rrange_SetRangeType(vifNode inType);
// Before 'range' only a discrete type mark may stand.
void rrange_CheckRangeName(int &ioResult);
// T range <>: the non_constraint of T, which becomes the pending range.
vifNode rrange_NewTypeMarkRange(vifNode inTypeMark);
// T range L...: a range attribute L becomes the range; a bound L starts a range constraint of
// the direction.
void rrange_CheckRangeInSubtype(vifList inCandidates, vifNode inNode, int inClass,
                                vifNode inTypeMark, int &ioResult, int inDirection,
                                vifNode &outRange);
// T range L to/downto R: the right bound ends the range, whose static bounds must lie in T's.
void rrange_ConstrainByRange(vifList inCandidates, vifNode inNode, int inClass, vifNode inTypeMark,
                             int inDirection, vifNode &ioRange);
// L to/downto R after the left part's classification: the range constraint of both bounds, typed
// by the context constraint (null for a discrete range standing alone, or a slice node whose
// prefix the range filters); its static bounds are checked against the context, reported with
// "subtype" and the context's name or, when asked, "constraint". Returns 1 when a range was
// built; otherwise the range is the context.
int rrange_AnalyzeConstraint(vifList inRightCandidates, vifNode inRightNode, int inRightClass,
                             vifList inLeftCandidates, vifNode inLeftExpression, int inLeftResult,
                             int inDirection, vifNode &outRange, vifNode inContext,
                             bool inConstraintMessage);
