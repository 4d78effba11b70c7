// Staticness levels, static names and the index ranges of aggregates without bounds.
#include "vhdl_analyser/semantics_sm/isstatic.h"

#include <algorithm>

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// A null node, or one whose kind carries no evaluation time, counts as dynamic, so a missing index
// or range makes a name fail both static tests instead of slipping through.
int isstatic_Level(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time)
               ? vifGet_has_evaluation_time(inNode)
               : vifEnum::Dynamic_Evaluation;
}

// An access value is recognised by the kind of its type, whatever form the name itself has.
bool isstatic_IsAccessValue(vifNode inName) {
    return vif_KindOf(sem_TypeOfNode(inName)) == va_access_type_decl;
}

// The level of the index expressions of an indexed name, combined with 1 as the rules do.
int isstatic_IndexLevel(vifNode inIndexed) {
    // Starting at 1 means that an empty index list is locally static. Folding one index at a time
    // gives the same result as combining all at once: an unresolved 0 survives a later 1 or 2, and
    // a 3 or 4 still overrides it.
    int level = 1;
    vif_ForEachElement(vifGet_has_index_exp_s(inIndexed), [&](vifNode inIndex) {
        level = isstatic_CombineLevels({level, isstatic_Level(inIndex)});
    });
    return level;
}

// The index range is either a constraint, whose level is read directly, or another node that holds
// one in has_constraint. A null range reaches isstatic_Level as null and so comes out dynamic.
int isstatic_SliceLevel(vifNode inSlice) {
    vifNode range = vifGet_has_index_range(inSlice);
    return isstatic_Level(range != kVifNullNode && !vif_IsMember(va_CONSTRAINT, vif_KindOf(range))
                              ? vifGet_has_constraint(range)
                              : range);
}

// The walk shared by both tests: the highest index level allowed, and whether aliases count.
bool isstatic_NameWithin(vifNode inName, int inHighestLevel, bool inAliasAllowed) {
    // The walk goes from the outside of the name inwards. For A(2)(7 downto 4) it checks the
    // slice, then the index, then the object A; the first part that fails decides the result.
    vifNode node = inName;
    for (;;) {
        int kind = vif_KindOf(node);
        switch (kind) {
        case va_general_used_object:
            return inAliasAllowed || vif_KindOf(vifGet_has_obj_def(node)) != va_alias_decl;
        case va_selected_element:
            node = vifGet_has_prefix(node);
            // The test follows the step to the prefix: selecting an element through an access
            // value depends on what it designates at run time.
            if (isstatic_IsAccessValue(node))
                return false;
            continue;
        case va_indexed: {
            int level = isstatic_IndexLevel(node);
            // The lower limit rejects an unresolved index (0), while the upper one rejects levels
            // above the caller's limit, including 4 for not applicable.
            if (level < 1 || level > inHighestLevel)
                return false;
            node = vifGet_has_prefix(node);
            continue;
        }
        case va_slice: {
            int level = isstatic_SliceLevel(node);
            if (level < 1 || level > inHighestLevel)
                return false;
            node = vifGet_has_prefix(node);
            continue;
        }
        case va_indexed_attribute_ref:
        case va_simple_attribute_ref:
            return true;
        default:
            // The name may also end in an object's declaration node instead of a use of it;
            // aliases then follow the same rule as above.
            return vif_IsMember(va_OBJECT_ITEM, kind) && (inAliasAllowed || kind != va_alias_decl);
        }
    }
}

// Gives the new range bound nodes of its own, so that the tree of the index subtype is not shared.
// Only the root of the copy has its source position cleared. The result is null when the copy
// yields nothing.
vifNode isstatic_Copy(vifNode inNode) {
    vifNode copy = kVifNullNode;
    vif_CopyTree(inNode, copy);
    if (copy != kVifNullNode && vif_HasAttribute(copy, vifAttr_has_srcpos))
        vifSet_has_srcpos(copy, 0);
    return copy;
}

// A literal of the universal integer type, marked locally static. Its constraint stays null as
// long as the universal type has not been recorded in gAnalysis.
vifNode isstatic_UniversalNumber(WideInteger inValue) {
    vifNode number = vif_AllocPermanentNode(va_numeric_value);
    vifSet_has_value(number, arith_IntegerValueNode(inValue));
    vifSet_has_evaluation_time(number, vifEnum::Locally_Static_Evaluation);
    vifNode universal = gAnalysis.universalIntegerType;
    vifSet_has_constraint(number, universal != kVifNullNode ? vifGet_has_constraint(universal)
                                                            : kVifNullNode);
    return number;
}

// The predefined "+" or "-" of the type among the implicit declarations of the scope, the first
// whose result is of that type.
vifNode isstatic_AddingOperator(vifNode inScope, vifNode inType, int inOperator) {
    vifNode found = kVifNullNode;
    if (inScope == kVifNullNode || !vif_HasAttribute(inScope, vifAttr_has_implicit_decl_s))
        return found;
    vif_ForEachElement(vifGet_has_implicit_decl_s(inScope), [&](vifNode inDeclaration) {
        // The first and last parameters must differ, which excludes a unary "+" or "-", where both
        // are the same node. Once a match is found, later declarations are skipped.
        if (found == kVifNullNode && vif_KindOf(inDeclaration) == va_implicit_operator_decl &&
            vifGet_has_operator(inDeclaration) == inOperator &&
            vif_FirstElement(vifGet_has_param_s(inDeclaration)) != kVifNullNode &&
            vif_LastElement(vifGet_has_param_s(inDeclaration)) !=
                vif_FirstElement(vifGet_has_param_s(inDeclaration)) &&
            sem_TypeOfNode(inDeclaration) == inType)
            found = inDeclaration;
    });
    return found;
}

// Null until the entry of STANDARD is known; callers must cope with that.
vifNode isstatic_StandardPackage() {
    SymbolEntry standard = gAnalysis.standardPackageEntry;
    return standard != kVifNullNode ? vifGet_has_def(standard) : kVifNullNode;
}

// Searches the implicit declarations of STANDARD by attribute number and keeps the first match.
// Null when STANDARD is not available or has no such attribute.
vifNode isstatic_PredefinedAttribute(int inNumber) {
    vifNode found = kVifNullNode;
    vifNode standard = isstatic_StandardPackage();
    if (standard == kVifNullNode)
        return found;
    vif_ForEachElement(vifGet_has_implicit_decl_s(standard), [&](vifNode inDeclaration) {
        if (found == kVifNullNode && vif_KindOf(inDeclaration) == va_pre_defined_att_decl &&
            vifGet_has_attribute_number(inDeclaration) == inNumber)
            found = inDeclaration;
    });
    return found;
}

// T'POS or T'VAL of the argument.
vifNode isstatic_TypeAttribute(int inNumber, vifNode inType, vifNode inArgument) {
    // Builds only the reference: evaluation time and constraint are not set here, and
    // isstatic_RangeStaticness adds them to the outer 'VAL.
    vifNode prefix = vif_AllocPermanentNode(va_general_named_entity);
    vifSet_has_named_entity_def(prefix, inType);
    vifNode attribute = vif_AllocPermanentNode(va_indexed_attribute_ref);
    vifSet_has_attribute(attribute, isstatic_PredefinedAttribute(inNumber));
    vifSet_has_attribute_prefix(attribute, prefix);
    vifSet_has_index(attribute, inArgument);
    return attribute;
}

// These must equal the numbers stored in the attribute declarations of STANDARD, since
// isstatic_PredefinedAttribute finds them by that number alone.
const int kAttributePos = 5;
const int kAttributeVal = 6;

} // namespace

// Examples: {1, 2} gives 2, {0, 2} gives 0, {0, 3} gives 3 and {0, 4} gives 4, whatever the order
// of the parts.
int isstatic_CombineLevels(std::initializer_list<int> inLevels) {
    int highest = 1;
    bool unresolved = false;
    for (int level : inLevels) {
        if (level == 4)
            return 4;
        unresolved = unresolved || level == 0;
        highest = std::max(highest, level);
    }
    if (!unresolved)
        return highest;
    // Resolving the open part cannot lower a whole that is already dynamic, but it could still
    // raise a 1 or 2, so those stay unresolved.
    return highest == 3 ? 3 : 0;
}

// The walk tests access values only at the prefixes of selected elements, so the type of the
// complete name is tested here first.
bool isstatic_IsStaticName(vifNode inName) {
    return !isstatic_IsAccessValue(inName) &&
           isstatic_NameWithin(inName, vifEnum::Locally_Static_Evaluation, false);
}

bool isstatic_IsStaticPrefix(vifNode inName) {
    return isstatic_NameWithin(inName, vifEnum::Globally_Static_Evaluation, true);
}

// For a left bound of 7 descending and 4 values the result is 7 - 3 = 4. A count of 0 gives the
// bound of a null range: from 1 ascending it is 0, as in 1 to 0.
vifNode isstatic_RangeStaticness(vifNode inRange, WideInteger inCount) {
    vifNode left = vifGet_has_left_bound(inRange);
    vifNode type = vifGet_is_type(inRange);
    bool ascending = vifGet_has_direction(inRange) == vifEnum::VIF_Direction_Ascending;
    WideInteger start = 0;
    // A left bound marked locally static whose value cannot be had as an integer falls through to
    // the expression form below.
    if (isstatic_Level(left) == vifEnum::Locally_Static_Evaluation &&
        arith_IntegerOfValue(sem_StaticValueOf(left), start)) {
        // In 64 bits: near the top of INTEGER the bound leaves 32 bits, and the range checks
        // report the int_64_value rather than a wrapped negative bound.
        WideInteger bound = ascending ? start + (inCount - 1) : start - (inCount - 1);
        switch (vif_KindOf(type)) {
        case va_integer_type_decl:
            return isstatic_UniversalNumber(bound);
        case va_enum_type_decl: {
            // For an enumeration type the bound is a position number. It is checked before the
            // narrowing cast, and a position without a literal is reported: no values counted from
            // position 0 ascending gives -1, which ends in the error.
            vifNode literal = bound >= 0 && bound <= INT32_MAX
                                  ? sem_NthListElementOfType(left, static_cast<int32_t>(bound))
                                  : kVifNullNode;
            if (literal == kVifNullNode) {
                msg_Report(SEVERITY_ERROR, 0, "Right value of range is not defined");
                return kVifNullNode;
            }
            return sem_NewUsedObject(literal, 0);
        }
        default:
            sem_RuleNotImplemented("semantics_sm/isstatic", 234);
            return kVifNullNode;
        }
    }
    // The left bound is not a known number here, so the addition is built as a tree. The added
    // literal is locally static, hence the sum has the same level as the left bound.
    int plus = ascending ? vifEnum::Plus : vifEnum::Minus;
    vifNode sum = vif_AllocPermanentNode(va_binary_operation);
    vifSet_has_evaluation_time(sum, isstatic_Level(left));
    vifSet_has_right_exp(sum, isstatic_UniversalNumber(inCount - 1));
    switch (vif_KindOf(type)) {
    case va_integer_type_decl:
        vifSet_has_constraint(sum, vifGet_has_constraint(left));
        vifSet_has_left_exp(sum, isstatic_Copy(left));
        vifSet_has_func_name(sum,
                             isstatic_AddingOperator(vifGet_has_enclosing_scope(type), type, plus));
        return sum;
    // The sum is taken on position numbers with the operator of the universal integer type, then
    // turned back into a value of the type. For a left bound G, ascending, and 3 values this
    // builds T'VAL (T'POS (G) + 2).
    case va_enum_type_decl: {
        vifNode universal = gAnalysis.universalIntegerType;
        vifSet_has_constraint(sum, vifGet_has_constraint(universal));
        vifSet_has_left_exp(sum, isstatic_TypeAttribute(kAttributePos, type, isstatic_Copy(left)));
        vifSet_has_func_name(sum,
                             isstatic_AddingOperator(isstatic_StandardPackage(), universal, plus));
        vifNode value = isstatic_TypeAttribute(kAttributeVal, type, sum);
        vifSet_has_evaluation_time(value, isstatic_Level(left));
        vifSet_has_constraint(value, vifGet_has_constraint(left));
        return value;
    }
    default:
        sem_RuleNotImplemented("semantics_sm/isstatic", 293);
        return kVifNullNode;
    }
}

vifNode sem_PermanentConstraint(vifNode inConstraint) {
    vifNode constraint = inConstraint;
    while (constraint != kVifNullNode && vifGet_has_tmp(constraint) != 0) {
        // Each temporary constraint leads through its subtype to the next one. The climb also ends
        // at the first node outside volatile storage, even if its temporary mark is set.
        constraint = vifGet_has_constraint(vifGet_is_subtype(constraint));
        if (!vif_IsVolatileAddress(constraint))
            break;
    }
    return constraint;
}

// For an index subtype NATURAL and 3 values the new range is 0 to 2.
vifNode sem_IndexSubtypeForLength(vifNode inIndexSubtype, WideInteger inCount) {
    vifNode parent = vifGet_has_constraint(inIndexSubtype);
    vifNode effective = sem_EffectiveConstraint(parent);
    // A constraint without a usable direction cannot say which way to count, so the constraint of
    // its type is used.
    if (!vif_HasAttribute(effective, vifAttr_has_direction) ||
        vifGet_has_direction(effective) == vifEnum::VIF_Direction_Unknown)
        effective = sem_EffectiveConstraint(vifGet_has_constraint(vifGet_is_type(effective)));
    bool ascending = vifGet_has_direction(effective) == vifEnum::VIF_Direction_Ascending;
    // The node kind and the direction stored in it must agree, so both are chosen by the same
    // flag.
    vifNode range = vif_AllocPermanentNode(ascending ? va_ascending_range_constraint
                                                     : va_descending_range_constraint);
    vifSet_has_direction(range, ascending ? vifEnum::VIF_Direction_Ascending
                                          : vifEnum::VIF_Direction_Descending);
    vifSet_has_left_bound(range, isstatic_Copy(vifGet_has_left_bound(effective)));
    vifSet_has_right_bound(range, isstatic_RangeStaticness(effective, inCount));
    // Read before parent is moved up below, so the level is that of the index subtype as it was
    // given.
    vifSet_has_evaluation_time(range, isstatic_Level(parent));
    // The temporary wrapper is skipped here so that the permanent range does not take its subtype
    // and type links from it.
    if (vifGet_has_tmp(parent) != 0)
        parent = vifGet_has_constraint(vifGet_is_subtype(parent));
    vifSet_is_subtype(range, vifGet_is_subtype(sem_PermanentConstraint(parent)));
    vifSet_is_type(range, vifGet_is_type(parent));
    // A count of zero or less marks the range as null without comparing its bounds, which may be
    // expressions that have no value yet.
    vifSet_has_null_range_indicator(range, inCount <= 0 ? vifEnum::VIF_Range_Is_Null
                                                        : vifEnum::VIF_Range_Is_Not_Null);
    vifSet_in_enclosing_decl(range, kVifNullNode);
    vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
    vifSet_has_constraint(indicator, range);
    vifSet_has_resolve_func(indicator, kVifNullNode);
    return indicator;
}
