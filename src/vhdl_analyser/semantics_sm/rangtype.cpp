// Range types. A bound is analysed like any expression; its type comes from the range: from an
// expected type, or from both bounds together. Work lists are volatile and freed before return.
#include "vhdl_analyser/semantics_sm/rangtype.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Passed with a number to sem_RuleNotImplemented where a kind or class falls outside the handled
// cases.
const char *const kRangtypeSource = "semantics_sm/rangtype";

bool rangtype_IsEnumerationLiteral(vifNode inDeclaration) {
    return vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(inDeclaration));
}

// A candidate that can stand as a bound by itself.
bool rangtype_IsBoundCandidate(vifNode inDeclaration) {
    // An overloaded name can also denote functions that need actuals; those fail this test and are
    // left out of the choice, without a message of their own.
    return rangtype_IsEnumerationLiteral(inDeclaration) ||
           sem_CallableWithoutActuals(inDeclaration);
}

// Compares node identity, not content. The walk has no early exit, so the flag keeps an earlier
// hit while the remaining elements pass.
bool rangtype_Contains(vifList inList, vifNode inNode) {
    bool found = false;
    vif_ForEachElement(inList, [&](vifNode inElement) { found = found || inElement == inNode; });
    return found;
}

bool rangtype_IsEmpty(vifList inList) {
    // The constant is tested before word 1 is read. A list whose first-cell word is 0 counts as
    // empty too, so both forms of an empty list behave alike.
    return inList == kVifEmptyList || vif_Word(inList, 1) == 0;
}

int rangtype_Count(vifList inList) {
    int count = 0;
    vif_ForEachElement(inList, [&](vifNode) { count++; });
    return count;
}

// Word 1 of a list leads to its first cell and word 3 of the cell holds the node. The list must
// not be empty; the callers here check the count or rangtype_IsEmpty first.
vifNode rangtype_First(vifList inList) {
    return vif_Word(vif_Word(inList, 1), 3);
}

// The open interpretations of an expression, read in place and still owned by its node. Callers
// take an empty result to mean that the expression already has one settled type.
vifList rangtype_Candidates(vifNode inExpression) {
    return vif_HasAttribute(inExpression, vifAttr_has_tmp) ? vifGet_has_tmp(inExpression)
                                                           : kVifEmptyList;
}

// The errors of a bound and of a range where the other was expected, at the expression's
// position, naming the expected type.
vifNode rangtype_RefuseBound(const std::string &inType) {
    // Returning null lets a caller report and give up in one return statement.
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
               "Illegal range bound: expecting some expression of type %s", inType.c_str());
    return kVifNullNode;
}

vifNode rangtype_RefuseRange(const std::string &inType) {
    msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
               "Illegal range: expecting range attribute name of type %s", inType.c_str());
    return kVifNullNode;
}

// A settled bound of a compatible type must be readable.
vifNode rangtype_ReadableBound(vifNode inBound) {
    return sem_CheckReadAccess(inBound, gAnalysis.expressionPosition) != 0 ? inBound : kVifNullNode;
}

} // namespace

// The call and the attribute name are new permanent nodes, because the result goes into the
// analysed tree and outlives the volatile candidate lists it was chosen from. The declaration
// itself is not placed in the tree as an expression.
vifNode rangtype_RangeAsExpression(vifNode inDeclaration, uint32_t inPosition) {
    int kind = vif_KindOf(inDeclaration);
    if (vif_IsMember(va_FUNC_DEF, kind)) {
        vifNode call = vif_AllocPermanentNode(va_func_call);
        // The name was written without actuals, so the associations are filled in from the
        // function's own declaration. The callers in this file pass a function only after
        // rangtype_IsBoundCandidate has accepted it.
        sem_BuildDefaultCallAssociations(call, inDeclaration);
        vifSet_has_evaluation_time(call, vifGet_has_evaluation_time(inDeclaration));
        vifSet_has_func_name(call, inDeclaration);
        vifSet_has_constraint(call, vifGet_has_constraint(inDeclaration));
        vifSet_has_srcpos(call, inPosition);
        // Done last, when the call already has its function, constraint and position.
        sem_CheckImpureCall(call, inPosition);
        return call;
    }
    if (rangtype_IsEnumerationLiteral(inDeclaration))
        return sem_NewUsedObject(inDeclaration, inPosition);
    if (kind == va_simple_attribute_ref) {
        vifNode copy = vif_AllocPermanentNode(va_simple_attribute_ref);
        // The copy keeps the position of the attribute name it is made from; inPosition serves the
        // other two forms.
        vifSet_has_srcpos(copy, vifGet_has_srcpos(inDeclaration));
        vifSet_has_attribute(copy, vifGet_has_attribute(inDeclaration));
        vifSet_has_evaluation_time(copy, vifGet_has_evaluation_time(inDeclaration));
        vifSet_has_attribute_prefix(copy, vifGet_has_attribute_prefix(inDeclaration));
        vifSet_has_constraint(copy, vifGet_has_constraint(inDeclaration));
        return copy;
    }
    sem_RuleNotImplemented(kRangtypeSource, 91);
    return kVifNullNode;
}

vifNode rangtype_AnalyzeRangeOfType(vifList inCandidates, vifNode inNode, int inClass,
                                    bool inSetIndicator, vifNode inExpected, int &ioIndicator) {
    // Compatibility is judged against the type behind the mark or constraint, so a bound outside
    // the expected subtype is not refused here. inExpected itself is kept for the range attribute
    // case below.
    vifNode expected = vif_IsMember(va_CONSTRAINT, vif_KindOf(inExpected))
                           ? vifGet_is_type(inExpected)
                           : sem_BaseTypeOf(inExpected);
    std::string typeName = msg_ExpandedName(expected);
    // The direction is read from the scanner's current token, so a caller that asks for it must
    // call before that token is passed. Otherwise the value the caller brings in decides.
    if (inSetIndicator)
        ioIndicator = lex_TokenCode == TOKEN_DOWNTO ? 2 : lex_TokenCode == TOKEN_TO ? 1 : 0;
    bool bound = ioIndicator != 0;
    switch (inClass) {
    case NAME_DECLARATION: {
        if (!bound)
            return rangtype_RefuseRange(typeName);
        // A physical unit is the one plain declaration accepted here; it is turned into a literal
        // with the value 1, so the bound "ns" reads as 1 ns.
        if (vif_KindOf(inNode) != va_phy_unit_decl)
            return rangtype_RefuseBound(typeName);
        // A unit name alone is one unit: TIME's is globally static in every language kind.
        int literalClass = NAME_ILLEGAL;
        vifNode literal = primary_NewNumericLiteral(inNode, sem_NewIntegerValue(1), literalClass);
        bool time = sem_TypeOfNode(literal) == gAnalysis.timeType;
        vifSet_has_evaluation_time(literal, time ? vifEnum::Globally_Static_Evaluation
                                                 : vifEnum::Locally_Static_Evaluation);
        return literal;
    }
    case NAME_OVERLOADED: {
        if (!bound)
            return rangtype_RefuseRange(typeName);
        vifList kept = kVifEmptyList;
        // The expected type settles the overloading. If "red" is a literal of COLOR and of LIGHT
        // and COLOR is expected, one candidate is kept and becomes the bound. None kept is an
        // error naming the type, and several are listed as ambiguous.
        vif_ForEachElement(inCandidates, [&](vifNode inCandidate) {
            if (rangtype_IsBoundCandidate(inCandidate) &&
                sem_TypesCompatible(sem_TypeOfNode(inCandidate), expected))
                vif_AppendVolatile(kept, va_ITEM, inCandidate);
        });
        vifNode result = kVifNullNode;
        int count = rangtype_Count(kept);
        if (count == 0)
            rangtype_RefuseBound(typeName);
        else if (count == 1)
            result = rangtype_RangeAsExpression(rangtype_First(kept), gAnalysis.expressionPosition);
        else
            messages_ListCandidates(CANDIDATES_EXPRESSION, kept, gAnalysis.expressionPosition);
        // Reached for none, one or several candidates, so the work list is released on each
        // outcome; the result is a node of its own and does not depend on it.
        vif_FreeVolatileList(kept);
        return result;
    }
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inNode), kNoSignature);
        return kVifNullNode;
    case NAME_EXPRESSION: {
        if (!bound)
            return rangtype_RefuseRange(typeName);
        vifList candidates = rangtype_Candidates(inNode);
        if (rangtype_IsEmpty(candidates)) {
            // With no open interpretations there is nothing to choose: the type either fits or the
            // bound is refused, and a fitting one must still pass the read check.
            if (!sem_TypesCompatible(sem_TypeOfNode(inNode), expected))
                return rangtype_RefuseBound(typeName);
            return rangtype_ReadableBound(inNode);
        }
        vifList kept = kVifEmptyList;
        vif_ForEachElement(candidates, [&](vifNode inCandidate) {
            // The candidate is judged by what the whole expression denotes under it, not by the
            // candidate's own type.
            if (sem_TypesCompatible(semutil_DenotedObject(inNode, inCandidate), expected))
                vif_AppendVolatile(kept, va_ITEM, inCandidate);
        });
        vifNode result = kVifNullNode;
        int count = rangtype_Count(kept);
        if (count == 0) {
            rangtype_RefuseBound(typeName);
        } else if (count == 1) {
            // Fixing the expression to its one fitting interpretation can fail and give null, so
            // the read check is made only on a node that came back.
            vifNode fixed = sem_CheckExpressionType(inNode, rangtype_First(kept));
            result = fixed != kVifNullNode ? rangtype_ReadableBound(fixed) : kVifNullNode;
        } else {
            messages_ListCandidates(CANDIDATES_EXPRESSION, kept, gAnalysis.expressionPosition);
        }
        vif_FreeVolatileList(kept);
        return result;
    }
    case NAME_RANGE: {
        // A range with explicit bounds is refused as well: this case takes a range attribute name
        // and nothing else, and takes it only where no direction was seen.
        bool attribute = vif_KindOf(inNode) == va_range_attribute_constraint ||
                         vif_KindOf(inNode) == va_reverse_range_attribute_constraint;
        if (bound || !attribute)
            return rangtype_RefuseBound(typeName);
        if (!sem_TypesCompatible(sem_TypeOfNode(inNode), expected))
            return rangtype_RefuseRange(typeName);
        // Stores the mark or constraint as it was given, not the type derived from it above, so
        // the subtype stays known to readers of the range.
        vifSet_is_subtype(inNode, inExpected);
        return inNode;
    }
    // Nothing is reported here for these classes; null just passes the failure on.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    default:
        sem_RuleNotImplemented(kRangtypeSource, 284);
        return kVifNullNode;
    }
}

// Works on two sets without duplicates. For each right interpretation, pair collects the left ones
// of a compatible type, and the size of the left set then decides. With left candidates of types
// COLOR and LIGHT and a right bound of type COLOR, one left candidate remains and the range is
// settled; with a right bound that can be either, both remain.
bool rangtype_AnalyzeDiscreteRange(vifNode inLeftNode, vifList inLeftCandidates,
                                   uint32_t inLeftPosition, vifList inRightCandidates,
                                   vifNode inRightNode, int inRightClass, vifNode &outLeftChoice,
                                   vifNode &outRight, bool inKeepAmbiguous,
                                   bool &outStillAmbiguous) {
    // This is the right bound's position; messages about the left bound use inLeftPosition.
    const uint32_t position = gAnalysis.expressionPosition;
    // Cleared only when a single left interpretation remains, so it is also true after a failure.
    // Callers must test the result first. outLeftChoice is written only in that same single case.
    outStillAmbiguous = true;
    outRight = inRightNode;
    vifList left = kVifEmptyList;  // left interpretations that meet a right one
    vifList right = kVifEmptyList; // the right interpretations that meet one
    auto leftType = [&](vifNode inCandidate) {
        return inLeftNode != kVifNullNode ? semutil_DenotedObject(inLeftNode, inCandidate)
                                          : sem_TypeOfNode(inCandidate);
    };
    // inRight is null when the right bound has one fixed type. Nothing is then added to the right
    // set, and its emptiness later tells that outRight can stay the node passed in.
    auto pair = [&](vifNode inRight, vifNode inRightType) {
        bool met = false;
        vif_ForEachElement(inLeftCandidates, [&](vifNode inCandidate) {
            if (!sem_TypesCompatible(leftType(inCandidate), inRightType))
                return;
            met = true;
            // One left candidate can fit several right ones. Stored twice, it would make the count
            // 2 and a settled bound would look ambiguous.
            if (!rangtype_Contains(left, inCandidate))
                vif_AppendVolatile(left, va_ITEM, inCandidate);
        });
        if (met && inRight != kVifNullNode && !rangtype_Contains(right, inRight))
            vif_AppendVolatile(right, va_ITEM, inRight);
    };
    // Each return below goes through here, so both work lists are freed on success and failure
    // alike.
    auto finish = [&](bool inResult) {
        vif_FreeVolatileList(left);
        vif_FreeVolatileList(right);
        return inResult;
    };
    const char *const illegalBound =
        "Illegal bound in discrete range: expecting an expression of some discrete type";
    switch (inRightClass) {
    case NAME_DECLARATION:
        // Among plain declarations only an object has a value that can be a bound; a type or unit
        // name is refused.
        if (!vif_IsMember(va_OBJECT_ITEM, vif_KindOf(inRightNode))) {
            msg_Report(SEVERITY_ERROR, position, illegalBound);
            return finish(false);
        }
        pair(kVifNullNode, sem_TypeOfNode(inRightNode));
        break;
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, position, illegalBound);
        return finish(false);
    case NAME_OVERLOADED:
        vif_ForEachElement(inRightCandidates, [&](vifNode inCandidate) {
            if (rangtype_IsBoundCandidate(inCandidate))
                pair(inCandidate, sem_TypeOfNode(inCandidate));
        });
        break;
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inRightNode), kNoSignature);
        break;
    case NAME_EXPRESSION: {
        vifList candidates = rangtype_Candidates(inRightNode);
        if (rangtype_IsEmpty(candidates)) {
            pair(kVifNullNode, sem_TypeOfNode(inRightNode));
            break;
        }
        vif_ForEachElement(candidates, [&](vifNode inCandidate) {
            pair(inCandidate, semutil_DenotedObject(inRightNode, inCandidate));
        });
        // The interpretations that met a left one are already copied to the right set, so the
        // node's old list can go. The attribute is emptied at once so that it does not point at
        // freed cells.
        vif_FreeVolatileList(candidates);
        vifSet_has_tmp(inRightNode, kVifEmptyList);
        break;
    }
    default:
        // Rests on the order of the name classes: a value above NAME_RANGE is unexpected, while
        // the remaining lower ones fail without a message from here.
        if (inRightClass > NAME_RANGE)
            sem_RuleNotImplemented(kRangtypeSource, 443);
        return finish(false);
    }
    int count = rangtype_Count(left);
    if (count == 0) {
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal range: bounds must be expressions of some identical discrete type");
        return finish(false);
    }
    if (count == 1) {
        outStillAmbiguous = false;
        outLeftChoice = rangtype_First(left);
        // An empty right set means the right bound was settled from the start. Otherwise a name
        // becomes an expression for the chosen declaration, and an expression is fixed to the
        // chosen interpretation.
        if (!rangtype_IsEmpty(right)) {
            if (inRightClass == NAME_OVERLOADED)
                outRight = rangtype_RangeAsExpression(rangtype_First(right), position);
            else if (inRightClass == NAME_EXPRESSION)
                outRight = sem_CheckExpressionType(inRightNode, rangtype_First(right));
            else
                sem_RuleNotImplemented(kRangtypeSource, 467);
        }
        return finish(true);
    }
    if (!inKeepAmbiguous) {
        messages_ListCandidates(CANDIDATES_EXPRESSION, left, inLeftPosition);
        if (!rangtype_IsEmpty(right))
            messages_ListCandidates(CANDIDATES_EXPRESSION, right, position);
        return finish(false);
    }
    if (!rangtype_IsEmpty(right)) {
        // The right bound stays open with the distinct right interpretations.
        if (inRightClass == NAME_OVERLOADED) {
            // An overloaded name gets a used object node to carry its open interpretations; an
            // expression carries them itself, in the attribute emptied above.
            outRight = vif_AllocPermanentNode(va_general_used_object);
            vifSet_has_srcpos(outRight, position);
        }
        // The set is copied because finish frees the original; the copy stays with the node after
        // the return.
        vifList open = kVifEmptyList;
        vif_ForEachElement(
            right, [&](vifNode inCandidate) { vif_AppendVolatile(open, va_ITEM, inCandidate); });
        vifSet_has_tmp(outRight, open);
    }
    return finish(true);
}
