// Constraint and type queries; only the static integer value reports.
#include "vhdl_analyser/semantics_sm/constrnt.h"

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"

namespace {

// The 32-bit value of a bound of INTEGER's range: its left (low) or right (high) bound.
int32_t constrnt_IntegerBound(bool inHigh) {
    vifNode integer = gAnalysis.integerType;
    vifNode range = integer != kVifNullNode ? vifGet_has_constraint(integer) : kVifNullNode;
    if (vif_IsMember(va_BOUNDED_FORM_RANGE_CONSTRAINT, vif_KindOf(range))) {
        vifNode bound = inHigh ? vifGet_has_right_bound(range) : vifGet_has_left_bound(range);
        vifNode value = bound != kVifNullNode ? vifGet_has_value(bound) : kVifNullNode;
        if (vif_KindOf(value) == va_int_32_value)
            return vifGet_has_int_32(value);
    }
    return inHigh ? INT32_MAX : INT32_MIN;
}

} // namespace

int32_t constrnt_StaticIntegerValue(vifNode inNode, bool &outFits) {
    vifNode value = vifGet_has_value(inNode);
    outFits = false;
    switch (vif_KindOf(value)) {
    case va_int_32_value:
        outFits = true;
        return vifGet_has_int_32(value);
    case va_int_64_value: {
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inNode),
                   "Overflow: value is out of the 32-bit range used for integer types");
        int32_t bound = constrnt_IntegerBound(!sem_StaticValueIsNegative(value));
        vifSet_has_value(inNode, sem_NewIntegerValue(bound));
        return bound;
    }
    default:
        sem_RuleNotImplemented("semantics_sm/constrnt", 43);
        return 0;
    }
}

vifNode sem_EffectiveConstraint(vifNode inConstraint) {
    vifNode constraint = inConstraint;
    while (vif_KindOf(constraint) == va_non_constraint &&
           vif_IsMember(va_SUBTYPE_DECL, vif_KindOf(vifGet_is_subtype(constraint))))
        constraint = vifGet_has_constraint(vifGet_is_subtype(constraint));
    if (vif_KindOf(constraint) == va_non_constraint &&
        vifGet_is_subtype(constraint) != kVifNullNode)
        return vifGet_has_constraint(vifGet_is_subtype(constraint));
    return constraint;
}

bool sem_TypesCompatible(vifNode inFirst, vifNode inSecond) {
    if (inFirst == inSecond)
        return true;
    auto meets = [](vifNode inType, vifNode inUniversal) {
        int kind = vif_KindOf(inType);
        return (kind == va_integer_type_decl &&
                vif_KindOf(inUniversal) == va_univ_integer_type_decl) ||
               (kind == va_floating_type_decl && vif_KindOf(inUniversal) == va_univ_real_type_decl);
    };
    return meets(inFirst, inSecond) || meets(inSecond, inFirst);
}

vifNode sem_TypeOfNode(vifNode inNode) {
    if (inNode == kVifNullNode)
        return kVifNullNode;
    int kind = vif_KindOf(inNode);
    if (vif_IsMember(va_CONSTRAINT, kind))
        return vifGet_is_type(inNode);
    if (vif_HasAttribute(inNode, vifAttr_has_tmp) && vifGet_has_tmp(inNode) != kVifNullNode)
        return kVifNullNode;
    if (kind == va_indexed_func_decl) {
        vifNode function = vifGet_has_func_name(inNode);
        vifNode result = function != kVifNullNode ? sem_TypeOfNode(function) : kVifNullNode;
        vifNode element = vif_HasAttribute(result, vifAttr_has_elem_subtype)
                              ? vifGet_has_elem_subtype(result)
                              : kVifNullNode;
        return element != kVifNullNode ? sem_TypeOfNode(vifGet_has_constraint(element))
                                       : kVifNullNode;
    }
    if (!vif_HasAttribute(inNode, vifAttr_has_constraint))
        return kVifNullNode;
    vifNode constraint = vifGet_has_constraint(inNode);
    return constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
}

vifNode sem_StaticValueOf(vifNode inNode) {
    return vif_HasAttribute(inNode, vifAttr_has_value) ? vifGet_has_value(inNode) : kVifNullNode;
}

bool sem_StaticRangeLength(vifNode inRange, WideInteger &outLength) {
    WideInteger l = 0, r = 0;
    if (!arith_IntegerOfValue(sem_StaticValueOf(vifGet_has_left_bound(inRange)), l) ||
        !arith_IntegerOfValue(sem_StaticValueOf(vifGet_has_right_bound(inRange)), r))
        return false;
    // Bounds of integer types lie in 32 bits; two 64-bit bounds could not give a length.
    __int128 length = vifGet_has_direction(inRange) == vifEnum::VIF_Direction_Ascending
                          ? __int128(r) - l + 1
                          : __int128(l) - r + 1;
    if (length > kWideMostPositive || length < kWideMostNegative)
        return false;
    outLength = static_cast<WideInteger>(length);
    return true;
}

vifNode sem_BaseTypeOf(vifNode inTypeMark) {
    vifNode constraint = vif_HasAttribute(inTypeMark, vifAttr_has_constraint)
                             ? vifGet_has_constraint(inTypeMark)
                             : kVifNullNode;
    vifNode type = constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
    return type != kVifNullNode ? type : inTypeMark;
}
