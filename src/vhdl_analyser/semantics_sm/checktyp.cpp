// Type comparison for type conversions and resolved types.
#include "vhdl_analyser/semantics_sm/checktyp.h"

#include <vector>

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The type mark a subtype indication or declaration was made from: its constraint's is_subtype.
vifNode checktyp_ParentMark(vifNode inNode) {
    vifNode constraint = sem_ConstraintOf(inNode);
    return constraint != kVifNullNode ? vifGet_is_subtype(constraint) : kVifNullNode;
}

// The two kinds that only wrap another type mark, which checktyp_CompareTypes peels off before it
// compares anything.
bool checktyp_IsSubtype(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_general_subtype_decl || kind == va_resolvable_subtype_decl;
}

bool checktyp_IsArray(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl;
}

// The universal type counts as an integer type here, so an integer literal compares like a value
// of a declared integer type.
bool checktyp_IsInteger(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_integer_type_decl || kind == va_univ_integer_type_decl;
}

bool checktyp_IsFloating(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_floating_type_decl || kind == va_univ_real_type_decl;
}

// Pairs the elements of two records by position, not by name, and answers 3 or 0. A pair must
// score above 2, so an integer element against a floating one fails the whole record although the
// two scalars alone would convert.
int16_t checktyp_Records(vifNode inTarget, vifNode inOperand) {
    std::vector<vifNode> targetElements;
    vif_ForEachElement(vifGet_has_element_s(inTarget),
                       [&](vifNode inElement) { targetElements.push_back(inElement); });
    size_t index = 0;
    bool fits = true;
    vif_ForEachElement(vifGet_has_element_s(inOperand), [&](vifNode inElement) {
        // The walk cannot be stopped from inside, so after a mismatch the remaining elements pass
        // through here untested.
        if (!fits)
            return;
        // The operand has an element more than the target, and indexing targetElements further
        // would run past its end.
        if (index == targetElements.size()) {
            fits = false;
            return;
        }
        fits = checktyp_CompareTypes(checktyp_ParentMark(inElement),
                                     checktyp_ParentMark(targetElements[index++])) > 2;
    });
    return fits ? 3 : 0;
}

} // namespace

// Strips subtypes from both sides until two base types meet, then scores them by kind. Arrays and
// records recurse into their elements.
int16_t checktyp_CompareTypes(vifNode inTarget, vifNode inOperand) {
    vifNode target = inTarget;
    vifNode operand = inOperand;
    for (;;) {
        // The operand is taken to its base type at once, while the target goes down one subtype
        // for each turn of the outer loop.
        while (checktyp_IsSubtype(operand))
            operand = checktyp_ParentMark(operand);
        if (target == operand)
            return checktyp_IsArray(target) ? 4 : 3;
        switch (vif_KindOf(target)) {
        case va_general_subtype_decl:
        case va_resolvable_subtype_decl:
            target = checktyp_ParentMark(target);
            continue;
        case va_constrained_array_type_decl:
        case va_unconstrained_array_type_decl:
            if (!checktyp_IsArray(operand) ||
                vifGet_has_dimension(operand) != vifGet_has_dimension(target))
                return 0;
            // Index ranges play no part, so a constrained array can match an unconstrained one.
            // Elements need more than a numeric conversion: an array of integer against a target
            // array of real scores 2 inside, which is not above 2, and gives 0.
            return checktyp_CompareTypes(checktyp_ParentMark(vifGet_has_elem_subtype(target)),
                                         checktyp_ParentMark(vifGet_has_elem_subtype(operand))) > 2
                       ? 4
                       : 0;
        case va_floating_type_decl:
        case va_univ_real_type_decl:
            // The result tells the caller which conversion is needed: a real target with an
            // integer operand gives 2, the reverse gives 1 in the case below.
            return checktyp_IsFloating(operand) ? 3 : checktyp_IsInteger(operand) ? 2 : 0;
        case va_integer_type_decl:
        case va_univ_integer_type_decl:
            return checktyp_IsInteger(operand) ? 3 : checktyp_IsFloating(operand) ? 1 : 0;
        case va_record_type_decl:
            return vif_KindOf(operand) == va_record_type_decl ? checktyp_Records(target, operand)
                                                              : 0;
        case va_constrained_array_nature_decl:
        case va_general_subnature_decl:
        case va_record_nature_decl:
        case va_scalar_nature_decl:
        case va_unconstrained_array_nature_decl:
        case va_implicit_subnature_decl:
            sem_RuleNotImplemented("semantics_sm/checktyp", 589);
            return 0;
        // Other kinds, enumerations among them, convert only from the same declaration, which the
        // equality test above has already answered.
        default:
            return 0;
        }
    }
}

// Follows type marks downwards until a resolved subtype or a type without one is reached. Subtypes
// and arrays continue in the loop, and records recurse for their elements.
bool sem_IsResolvedType(vifNode inTypeMark) {
    vifNode mark = inTypeMark;
    for (;;) {
        switch (vif_KindOf(mark)) {
        case va_resolvable_subtype_decl:
            return true;
        case va_general_subtype_decl:
            mark = checktyp_ParentMark(mark);
            continue;
        case va_constrained_array_type_decl:
        case va_unconstrained_array_type_decl: {
            vifNode element = vifGet_has_elem_subtype(mark);
            if (element == kVifNullNode)
                return false;
            // A resolution function given in the element subtype itself settles the answer. The
            // attribute is tested first because not every node that can stand here has it.
            if (vif_HasAttribute(element, vifAttr_has_resolve_func) &&
                vifGet_has_resolve_func(element) != kVifNullNode)
                return true;
            mark = checktyp_ParentMark(element);
            continue;
        }
        case va_record_type_decl: {
            bool resolved = true;
            vif_ForEachElement(vifGet_has_element_s(mark), [&](vifNode inElement) {
                // The conjunction keeps the first failure, so one unresolved element makes the
                // record unresolved and later ones are not examined.
                resolved = resolved && (vifGet_has_resolution(inElement) != kVifNullNode ||
                                        sem_IsResolvedType(checktyp_ParentMark(inElement)));
            });
            return resolved;
        }
        default:
            return false;
        }
    }
}
