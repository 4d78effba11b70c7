// Ranges and range constraints. Discrete types are the enumeration and integer types (and, for
// expressions and overload sets, universal_integer); physical and floating types are not.
#include "vhdl_analyser/semantics_sm/rrange.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/eltasso.h"
#include "vhdl_analyser/semantics_sm/evalstat.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rangtype.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Turns a parsed name or expression into a range, or into the left bound of one.
// rrange_AnalyzeRange picks a classifier by name class; its helpers leave a finished range in
// gPendingRange, which is copied to the outputs together with a result code and a direction. For L
// to R, those two values and the left part then go to rrange_AnalyzeConstraint, which settles both
// bounds and builds the node. For T range L to R, rrange_CheckRangeInSubtype makes the node with
// its left bound, and rrange_ConstrainByRange must follow to supply the right one. Static checks
// wait until both bounds are in place.
PendingRange gPendingRange;

namespace {

// Tests the node's own kind and does not follow a subtype to its base, so the type mark case
// passes sem_BaseTypeOf.
bool rrange_IsDiscrete(vifNode inType, bool inUniversal) {
    int kind = vif_KindOf(inType);
    return kind == va_enum_type_decl || kind == va_integer_type_decl ||
           (inUniversal && kind == va_univ_integer_type_decl);
}

// A node without the attribute counts as Unresolved, so it never passes the tests for
// Locally_Static_Evaluation that guard the static checks below.
int rrange_Level(vifNode inNode) {
    return vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? static_cast<int>(vifGet_has_evaluation_time(inNode))
               : vifEnum::Unresolved;
}

// Reports at the name's position and gives code 0; the pending range becomes INTEGER's.
int rrange_Fail(const char *inText) {
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition, "%s", inText);
    rrange_SetRangeType(gAnalysis.integerType);
    return RANGE_ERROR;
}

const char *const kIllegalName =
    "Illegal name: expecting discrete subtype name or range attribute name";
const char *const kIllegalBound =
    "Illegal bound in discrete range: expecting an expression of some discrete type";
const char *const kNameBeforeRange =
    "Illegal name before token RANGE: expecting discrete subtype name";

// The set flag goes up even for a null range. The error and box fields belong to another rule and
// stay as they were.
void rrange_SetPending(vifNode inRange) {
    gPendingRange.range = inRange;
    gPendingRange.set = true;
    gPendingRange.convertedToInteger = false;
}

int rrange_ClassifyDeclaration(vifNode inDeclaration, int inDirection) {
    int kind = vif_KindOf(inDeclaration);
    if (vif_IsMember(va_OBJECT_ITEM, kind)) {
        if (inDirection == 0)
            return rrange_Fail(kIllegalName);
        return rrange_IsDiscrete(sem_TypeOfNode(inDeclaration), false) ? RANGE_BOUND
                                                                       : rrange_Fail(kIllegalBound);
    }
    if (!vif_IsMember(va_TYPE_MARK_DECL, kind))
        return rrange_Fail(inDirection == 0 ? kIllegalName : kIllegalBound);
    if (inDirection != 0)
        return rrange_Fail(kIllegalBound);
    if (!rrange_IsDiscrete(sem_BaseTypeOf(inDeclaration), false))
        return rrange_Fail(kIllegalName);
    // With 'range' next, as in "T range 0 to 7", the mark is just the prefix of a constraint still
    // to be read, so no range becomes pending and the set flag stays false.
    if (lex_TokenCode != TOKEN_RANGE)
        rrange_NewTypeMarkRange(inDeclaration);
    return RANGE_TYPE_MARK;
}

int rrange_ClassifyExpression(vifNode inExpression, int inDirection) {
    if (inDirection == 0)
        return rrange_Fail(vif_KindOf(inExpression) == va_numeric_value
                               ? "Illegal numeric value: expecting discrete range"
                               : "Illegal expression: expecting discrete range");
    // An expression with several interpretations carries them in has_tmp; without that list its
    // type is already settled and is tested directly.
    vifList candidates = vif_HasAttribute(inExpression, vifAttr_has_tmp)
                             ? vifGet_has_tmp(inExpression)
                             : kVifEmptyList;
    if (candidates == kVifEmptyList || vif_Word(candidates, 1) == 0)
        return rrange_IsDiscrete(sem_TypeOfNode(inExpression), true) ? RANGE_BOUND
                                                                     : rrange_Fail(kIllegalBound);
    vifList kept = kVifEmptyList;
    int count = 0;
    vif_ForEachElement(candidates, [&](vifNode inCandidate) {
        if (rrange_IsDiscrete(semutil_DenotedObject(inExpression, inCandidate), true)) {
            vif_AppendVolatile(kept, va_ITEM, inCandidate);
            count++;
        }
    });
    // The filtered list replaces the freed one in has_tmp at once, even when empty, so the node
    // does not keep a freed list. If several candidates survive, rrange_AnalyzeConstraint reads
    // them from there under RANGE_AMBIGUOUS_BOUND.
    vif_FreeVolatileList(candidates);
    vifSet_has_tmp(inExpression, kept);
    if (count == 0)
        return rrange_Fail(kIllegalBound);
    if (count > 1)
        return RANGE_AMBIGUOUS_BOUND;
    // Word 1 of the list leads to its first cell, and word 3 of that cell is the element. This is
    // valid because count is exactly 1 here.
    vifNode only = vif_Word(vif_Word(kept, 1), 3);
    return sem_CheckExpressionType(inExpression, only) != kVifNullNode ? RANGE_BOUND : RANGE_ERROR;
}

// A range attribute is already a complete range, so neither a direction nor 'range' may follow it.
// The attribute node itself becomes the pending range; no new constraint is allocated.
int rrange_ClassifyAttribute(vifNode inRange, int inDirection) {
    bool attribute = vif_KindOf(inRange) == va_range_attribute_constraint ||
                     vif_KindOf(inRange) == va_reverse_range_attribute_constraint;
    if (inDirection != 0 || !attribute)
        return rrange_Fail(kIllegalBound);
    if (lex_TokenCode == TOKEN_RANGE)
        return rrange_Fail(kNameBeforeRange);
    if (!rrange_IsDiscrete(sem_TypeOfNode(inRange), true))
        return rrange_Fail("Illegal range: expecting discrete range attribute name");
    rrange_SetPending(inRange);
    return RANGE_ATTRIBUTE;
}

// A declaration standing as a bound is named by a used object.
vifNode rrange_AsBound(vifNode inBound) {
    return vif_IsMember(va_OBJECT_ITEM, vif_KindOf(inBound))
               ? sem_NewUsedObject(inBound, gAnalysis.expressionPosition)
               : inBound;
}

// Direction 1 gives an ascending range and anything else a descending one, so callers must rule
// out 0 first. Bounds, staticness and null-range indicator are left for the caller to set.
vifNode rrange_NewRange(int inDirection, vifNode inType, vifNode inSubtype) {
    bool ascending = inDirection == 1;
    vifNode range = vif_AllocPermanentNode(ascending ? va_ascending_range_constraint
                                                     : va_descending_range_constraint);
    vifSet_has_direction(range, ascending ? vifEnum::VIF_Direction_Ascending
                                          : vifEnum::VIF_Direction_Descending);
    vifSet_is_type(range, inType);
    vifSet_is_subtype(range, inSubtype);
    return range;
}

// The staticness of a range from its bounds, and at level 1 its null-range indicator. True when
// the range is static and not null.
bool rrange_SetStaticness(vifNode ioRange) {
    // Both bounds must already be attached, since the level and the comparison are read from them.
    vifNode left = vifGet_has_left_bound(ioRange);
    vifNode right = vifGet_has_right_bound(ioRange);
    int level = isstatic_CombineLevels({rrange_Level(left), rrange_Level(right)});
    vifSet_has_evaluation_time(ioRange, level);
    // Without two locally static bounds the values are not compared, and the indicator stays
    // unknown.
    if (level != vifEnum::Locally_Static_Evaluation) {
        vifSet_has_null_range_indicator(ioRange, vifEnum::VIF_Range_Unknown);
        return false;
    }
    bool ascending = vifGet_has_direction(ioRange) == vifEnum::VIF_Direction_Ascending;
    // A descending range swaps the operands: 7 downto 0 tests 0 <= 7 and is not null, while 0
    // downto 7 tests 7 <= 0 and is null. Equal bounds, as in 5 to 5, hold one value and are not
    // null.
    bool notNull =
        ascending ? sem_StaticLessOrEqual(left, right) : sem_StaticLessOrEqual(right, left);
    vifSet_has_null_range_indicator(ioRange, notNull ? vifEnum::VIF_Range_Is_Not_Null
                                                     : vifEnum::VIF_Range_Is_Null);
    return notNull;
}

// Each bound of a static range outside the constraint is reported.
void rrange_CheckBounds(vifNode inRange, vifNode inConstraint, const char *inWord1,
                        const std::string &inWord2) {
    // Testing the two ends is enough: when both lie inside the constraint, so do the values
    // between them.
    for (vifNode bound : {vifGet_has_left_bound(inRange), vifGet_has_right_bound(inRange)})
        sem_ReportOutOfRange(bound, inConstraint, inWord1, inWord2.c_str(),
                             msg_NodePosition(bound));
}

// A static universal bound must fit 32 bits.
void rrange_Check32Bits(vifNode inBound) {
    // A bound whose value is not known statically has nothing to measure and is passed over.
    if (sem_StaticValueOf(inBound) == kVifNullNode)
        return;
    bool fits = false;
    constrnt_StaticIntegerValue(inBound, fits);
}

} // namespace

// A null type gives a null pending range that is still marked as set, so the flag alone does not
// prove that there is a node.
void rrange_SetRangeType(vifNode inType) {
    rrange_SetPending(inType != kVifNullNode ? vifGet_has_constraint(inType) : kVifNullNode);
}

void rrange_AnalyzeRange(vifList inCandidates, vifNode inNode, int inClass, vifList &outNewList,
                         vifNode &outExpression, int &outResult, int &outDirection,
                         vifNode &outRange, bool &outRangeSet) {
    outDirection = lex_TokenCode == TOKEN_TO ? 1 : lex_TokenCode == TOKEN_DOWNTO ? 2 : 0;
    outExpression = inNode;
    // Cleared before classification, so a plain bound comes back with outRangeSet false. The old
    // range pointer is not cleared, so outRange has meaning only when outRangeSet is true.
    gPendingRange.set = false;
    switch (inClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        outResult = RANGE_ERROR;
        break;
    case NAME_DECLARATION:
        outResult = rrange_ClassifyDeclaration(inNode, outDirection);
        break;
    case NAME_OVERLOADED:
        outResult = RANGE_ERROR;
        // An overloaded name denotes literals or subprograms, which can be a bound but not a
        // range, so a direction must follow.
        if (outDirection == 0) {
            outResult = rrange_Fail(kIllegalName);
            break;
        }
        // Keeps the interpretations that can stand as a value by themselves and have a discrete
        // type. Even a single survivor gives RANGE_BOUND_SET; the choice is made later, together
        // with the right bound. Survivors are appended to outNewList, which is not emptied here.
        vif_ForEachElement(inCandidates, [&](vifNode inCandidate) {
            if ((vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(inCandidate)) ||
                 sem_CallableWithoutActuals(inCandidate)) &&
                rrange_IsDiscrete(sem_TypeOfNode(inCandidate), true)) {
                vif_AppendVolatile(outNewList, va_ITEM, inCandidate);
                outResult = RANGE_BOUND_SET;
            }
        });
        if (outResult == RANGE_ERROR)
            outResult = rrange_Fail(kIllegalBound);
        break;
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inNode),
                   "Signature is not allowed at this place");
        rrange_SetRangeType(gAnalysis.integerType);
        outResult = RANGE_ERROR;
        break;
    case NAME_EXPRESSION:
        outResult = rrange_ClassifyExpression(inNode, outDirection);
        break;
    case NAME_RANGE:
        outResult = rrange_ClassifyAttribute(inNode, outDirection);
        break;
    default:
        sem_RuleNotImplemented();
        outResult = RANGE_ERROR;
        break;
    }
    outRange = gPendingRange.range;
    outRangeSet = gPendingRange.set;
}

// Any result other than a type mark is forced to RANGE_ERROR with INTEGER's range pending, the
// same fallback as rrange_Fail gives.
void rrange_CheckRangeName(int &ioResult) {
    if (ioResult == RANGE_TYPE_MARK)
        return;
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition, "%s", kNameBeforeRange);
    ioResult = RANGE_ERROR;
    rrange_SetRangeType(gAnalysis.integerType);
}

// Also serves a bare type mark used as a discrete range. The new node keeps the mark as its
// subtype and the mark's base as its type, and takes its staticness from the mark.
vifNode rrange_NewTypeMarkRange(vifNode inTypeMark) {
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_has_evaluation_time(constraint, rrange_Level(inTypeMark));
    vifSet_is_subtype(constraint, inTypeMark);
    vifSet_is_type(constraint, sem_BaseTypeOf(inTypeMark));
    rrange_SetPending(constraint);
    return constraint;
}

void rrange_CheckRangeInSubtype(vifList inCandidates, vifNode inNode, int inClass,
                                vifNode inTypeMark, int &ioResult, int inDirection,
                                vifNode &outRange) {
    // The analysis works on a copy, so inDirection is still the caller's value when the new range
    // is built below.
    int indicator = inDirection;
    vifNode left =
        rangtype_AnalyzeRangeOfType(inCandidates, inNode, inClass, false, inTypeMark, indicator);
    // On failure outRange is not written; the caller has to look at ioResult, which is changed on
    // this path alone.
    if (left == kVifNullNode) {
        ioResult = RANGE_ERROR;
        return;
    }
    // Indicator 0 means the node is a whole range, not a left bound. Inclusion in the subtype is
    // compared only when both ranges are locally static.
    if (indicator == 0) {
        outRange = left;
        vifNode typeRange = vifGet_has_constraint(inTypeMark);
        if (rrange_Level(left) == vifEnum::Locally_Static_Evaluation &&
            rrange_Level(typeRange) == vifEnum::Locally_Static_Evaluation &&
            !sem_RangeIsNullOrStatic(left, typeRange))
            msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                       "Range is not included inside the range of %s %s", "subtype",
                       msg_ExpandedName(inTypeMark).c_str());
        return;
    }
    // Half-built on purpose: rrange_ConstrainByRange adds the right bound and then sets
    // staticness, which needs both.
    outRange = rrange_NewRange(inDirection, sem_BaseTypeOf(inTypeMark), inTypeMark);
    vifSet_has_left_bound(outRange, rrange_AsBound(left));
}

void rrange_ConstrainByRange(vifList inCandidates, vifNode inNode, int inClass, vifNode inTypeMark,
                             int inDirection, vifNode &ioRange) {
    int indicator = inDirection;
    // Analysed before ioRange is tested, so the right part is still processed when the left part
    // gave no range.
    vifNode right =
        rangtype_AnalyzeRangeOfType(inCandidates, inNode, inClass, false, inTypeMark, indicator);
    if (right == kVifNullNode || ioRange == kVifNullNode) {
        // A range whose right bound failed is kept but marked unknown, since there is nothing to
        // compare.
        if (ioRange != kVifNullNode)
            vifSet_has_null_range_indicator(ioRange, vifEnum::VIF_Range_Unknown);
        return;
    }
    vifSet_has_right_bound(ioRange, rrange_AsBound(right));
    // A null range skips the bounds check: with T covering 0 to 7, "T range 9 to 8" is accepted,
    // while "T range 4 to 9" has its 9 checked against T.
    if (rrange_SetStaticness(ioRange))
        rrange_CheckBounds(ioRange, vifGet_has_constraint(inTypeMark), "subtype",
                           msg_ExpandedName(inTypeMark));
}

int rrange_AnalyzeConstraint(vifList inRightCandidates, vifNode inRightNode, int inRightClass,
                             vifList inLeftCandidates, vifNode inLeftExpression, int inLeftResult,
                             int inDirection, vifNode &outRange, vifNode inContext,
                             bool inConstraintMessage) {
    const AnalysisState &state = gAnalysis;
    bool slice = vif_KindOf(inContext) == va_slice;
    vifNode left = rrange_AsBound(inLeftExpression);
    vifNode right = kVifNullNode;
    bool resolved = true;
    switch (inLeftResult) {
    case RANGE_BOUND: {
        int indicator = inDirection;
        right = rangtype_AnalyzeRangeOfType(inRightCandidates, inRightNode, inRightClass, false,
                                            sem_TypeOfNode(left), indicator);
        break;
    }
    case RANGE_AMBIGUOUS_BOUND:
    case RANGE_BOUND_SET: {
        // The two ambiguous cases differ in where the left interpretations lie: declarations come
        // in inLeftCandidates and have no expression node yet, while an expression holds its own
        // in has_tmp and has its own position.
        bool setOfDeclarations = inLeftResult == RANGE_BOUND_SET;
        vifList leftCandidates =
            setOfDeclarations ? inLeftCandidates : vifGet_has_tmp(inLeftExpression);
        uint32_t leftPosition =
            setOfDeclarations ? state.expressionPosition : msg_NodePosition(inLeftExpression);
        vifNode choice = kVifNullNode;
        bool stillAmbiguous = false;
        // Left and right are settled together, as either side may decide the other's type. A false
        // return clears right, which leads to the failure exit below.
        if (!rangtype_AnalyzeDiscreteRange(setOfDeclarations ? kVifNullNode : inLeftExpression,
                                           leftCandidates, leftPosition, inRightCandidates,
                                           inRightNode, inRightClass, choice, right, slice,
                                           stillAmbiguous)) {
            right = kVifNullNode;
            break;
        }
        // If the choice stays open, left keeps its original form, the slice prefix is not
        // filtered, and the range is built without staticness or bound checks.
        resolved = !stillAmbiguous;
        if (resolved)
            left = setOfDeclarations ? rangtype_RangeAsExpression(choice, leftPosition)
                                     : sem_CheckExpressionType(inLeftExpression, choice);
        break;
    }
    default:
        sem_RuleNotImplemented();
        break;
    }
    if (left == kVifNullNode || right == kVifNullNode) {
        outRange = inContext;
        return 0;
    }
    right = rrange_AsBound(right);
    if (slice && resolved) {
        int prefixResolved = 0;
        sem_FilterSlicePrefixCandidates(inContext, right, 1, prefixResolved);
        // While the prefix is still undecided, slice stays true and the context is still the slice
        // node, so the type must come from the bounds instead.
        slice = prefixResolved == 0;
        // The chosen prefix's index range types the range from here on.
        if (prefixResolved != 0)
            inContext = vifGet_has_constraint(inContext);
    }
    vifNode type = kVifNullNode, subtype = kVifNullNode;
    // Reset here so that the flag speaks of this range and not of an earlier one.
    gPendingRange.convertedToInteger = false;
    if (inContext != kVifNullNode && !slice) {
        type = vifGet_is_type(inContext);
        subtype = vifGet_is_subtype(inContext);
    } else {
        vifNode leftType = sem_TypeOfNode(left);
        vifNode rightType = sem_TypeOfNode(right);
        bool leftUniversal = vif_KindOf(leftType) == va_univ_integer_type_decl;
        bool rightUniversal = vif_KindOf(rightType) == va_univ_integer_type_decl;
        // Standing alone, "0 to 7" has two universal bounds and becomes a range of INTEGER with
        // the flag set. In "0 to N" the universal side takes the type of N.
        if (leftUniversal && rightUniversal) {
            type = state.integerType;
            gPendingRange.convertedToInteger = true;
        } else {
            type = leftUniversal ? rightType : leftType;
        }
        if (leftUniversal)
            rrange_Check32Bits(left);
        if (rightUniversal)
            rrange_Check32Bits(right);
        subtype = type;
    }
    vifNode range = rrange_NewRange(inDirection, type, subtype);
    vifSet_has_left_bound(range, left);
    vifSet_has_right_bound(range, right);
    // The order of these tests matters: rrange_SetStaticness also writes the level and null
    // indicator, so it must run for a resolved range even without a context. For a context of 0 to
    // 7, the range 4 to 9 goes on to the bounds check, while 9 to 4 is null and stops here.
    if (resolved && rrange_SetStaticness(range) && inContext != kVifNullNode && !slice)
        rrange_CheckBounds(range, inContext, "subtype",
                           inConstraintMessage ? std::string("constraint")
                                               : msg_ExpandedName(vifGet_is_subtype(inContext)));
    // The result goes back through outRange alone; the range held in gPendingRange is not
    // replaced.
    outRange = range;
    return 1;
}
