// Constraint and type queries; only the static integer value reports.
#include "vhdl_analyser/semantics_sm/constrnt.h"

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The 32-bit value of a bound of INTEGER's range: its left (low) or right (high) bound.
int32_t constrnt_IntegerBound(bool inHigh) {
    // The left bound is read as the low one, which holds for an ascending INTEGER range. If
    // integerType is null, its constraint is no bounded range, or the bound has no 32-bit value,
    // the limits of int32_t stand in.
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

// outFits is true for a value stored in 32 bits and false otherwise, so a caller must test it
// before treating the result as the node's own value: an overflow returns a bound and a missing
// value returns 0. The value is read without asking for the attribute first, unlike in
// sem_StaticValueOf.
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
        // The sign picks the bound: with INTEGER at its full 32-bit range, a 64-bit 3000000000
        // becomes 2147483647 and a 64-bit -3000000000 becomes the low bound.
        int32_t bound = constrnt_IntegerBound(!sem_StaticValueIsNegative(value));
        // The bound replaces the 64-bit value in the node itself, so code that reads the node
        // afterwards works with a value inside INTEGER's range.
        vifSet_has_value(inNode, sem_NewIntegerValue(bound));
        return bound;
    }
    default:
        sem_RuleNotImplemented("semantics_sm/constrnt", 43);
        return 0;
    }
}

// Follows subtypes that add no constraint of their own until one does. With S1 declared as INTEGER
// range 0 to 9 and S2 as plain S1, a mark of S2 goes through S2 to S1 and yields the range 0 to 9.
// The result can still be null or a va_non_constraint, so callers test its kind.
vifNode sem_EffectiveConstraint(vifNode inConstraint) {
    vifNode constraint = inConstraint;
    while (vif_KindOf(constraint) == va_non_constraint &&
           vif_IsMember(va_SUBTYPE_DECL, vif_KindOf(vifGet_is_subtype(constraint))))
        constraint = vifGet_has_constraint(vifGet_is_subtype(constraint));
    // The loop stops at a mark that is not a subtype declaration; one last step then takes the
    // constraint held by that declaration.
    if (vif_KindOf(constraint) == va_non_constraint &&
        vifGet_is_subtype(constraint) != kVifNullNode)
        return vifGet_has_constraint(vifGet_is_subtype(constraint));
    return constraint;
}

// Compares type nodes by identity, so two null types are compatible. Otherwise an integer type
// meets universal integer and a floating type meets universal real, in either order; an integer
// type does not meet universal real.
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
    // A constraint answers with its own type at once. Callers that pass sem_ConstraintOf(node)
    // therefore skip the has_tmp and indexed function cases below.
    if (vif_IsMember(va_CONSTRAINT, kind))
        return vifGet_is_type(inNode);
    // A node with has_tmp set has no type here even if it carries a constraint, so this test must
    // come before the constraint is read.
    if (vif_HasAttribute(inNode, vifAttr_has_tmp) && vifGet_has_tmp(inNode) != kVifNullNode)
        return kVifNullNode;
    // The type is that of an element of the function's result: from the function to its array
    // type, then to the element subtype and its constraint. A break anywhere on that path gives
    // null.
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

// Fails unless both bounds have static integer values, and leaves outLength untouched when it
// fails. The direction decides which bound is subtracted: 7 downto 0 gives 7 - 0 + 1 = 8, as does
// 0 to 7. A null range is not clamped: 5 to 4 gives 0 and 5 to 2 gives -2, so callers must expect
// lengths below one.
bool sem_StaticRangeLength(vifNode inRange, WideInteger &outLength) {
    WideInteger l = 0, r = 0;
    if (inRange == kVifNullNode ||
        !arith_IntegerOfValue(sem_StaticValueOf(vifGet_has_left_bound(inRange)), l) ||
        !arith_IntegerOfValue(sem_StaticValueOf(vifGet_has_right_bound(inRange)), r))
        return false;
    // Bounds of integer types lie in 32 bits; two 64-bit bounds could not give a length.
    __int128 length = vifGet_has_direction(inRange) == vifEnum::VIF_Direction_Ascending
                          ? __int128(r) - l + 1
                          : __int128(l) - r + 1;
    // The test is made on the 128-bit result, before the narrowing cast could lose its upper part.
    if (length > kWideMostPositive || length < kWideMostNegative)
        return false;
    outLength = static_cast<WideInteger>(length);
    return true;
}

// A mark without a constraint, or whose constraint has no type, is taken as its own base type, so
// the result is null just when the mark is null.
vifNode sem_BaseTypeOf(vifNode inTypeMark) {
    vifNode constraint = vif_HasAttribute(inTypeMark, vifAttr_has_constraint)
                             ? vifGet_has_constraint(inTypeMark)
                             : kVifNullNode;
    vifNode type = constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
    return type != kVifNullNode ? type : inTypeMark;
}

// Expects a constraint on an access type and gives the one that holds for the designated object.
// It is null when no access type is found, and may be null when the access type has no value
// constraint.
vifNode sem_DesignatedConstraint(vifNode inConstraint) {
    vifNode effective = sem_EffectiveConstraint(inConstraint);
    if (effective == kVifNullNode)
        return kVifNullNode;
    // The index constraint was written on the access type but limits the array it designates. For
    // PTR, an access to STRING, PTR(1 to 5) gives a new constraint of type STRING with the ranges
    // 1 to 5. Each call allocates another permanent node, so results must not be compared by
    // identity.
    if (vif_KindOf(effective) == va_index_constraint) {
        vifNode access = vifGet_is_type(effective);
        vifNode designated = vif_AllocPermanentNode(va_index_constraint);
        vifSet_is_type(designated, vifGet_has_value_type(access));
        vifNode valueConstraint = vifGet_has_value_constraint(access);
        vifSet_is_subtype(designated, valueConstraint != kVifNullNode
                                          ? vifGet_is_subtype(valueConstraint)
                                          : kVifNullNode);
        vifSet_has_index_range_s(designated, vifGet_has_index_range_s(effective));
        return designated;
    }
    // The access type may be reached through the subtype or through the type of the constraint, so
    // both are tried before giving up.
    vifNode access = vifGet_is_subtype(effective);
    if (vif_KindOf(access) != va_access_type_decl)
        access = vifGet_is_type(effective);
    if (vif_KindOf(access) != va_access_type_decl)
        return kVifNullNode;
    return sem_EffectiveConstraint(vifGet_has_value_constraint(access));
}

// Finds the index ranges of an array, or of the array an access type designates; outType becomes
// the array type in both cases. The flag tells the caller whether the ranges come from an index
// constraint or from the type declaration, where they describe the type as declared.
vifList sem_ArrayIndexConstraint(vifNode inConstraint, vifNode &outType,
                                 bool &outFromIndexConstraint) {
    outType = vifGet_is_type(inConstraint);
    vifNode effective = sem_EffectiveConstraint(inConstraint);
    if (vif_KindOf(outType) == va_access_type_decl) {
        // An index constraint on the access type itself takes precedence; the one in the access
        // type's declaration is used when there is none. It has to be read before outType moves on
        // to the designated type.
        if (vif_KindOf(effective) == va_non_constraint)
            effective = sem_EffectiveConstraint(vifGet_has_value_constraint(outType));
        outType = vifGet_has_value_type(outType);
    }
    outFromIndexConstraint = vif_KindOf(effective) == va_index_constraint;
    if (outFromIndexConstraint)
        return vifGet_has_index_range_s(effective);
    return vif_HasAttribute(outType, vifAttr_has_index_range_s) ? vifGet_has_index_range_s(outType)
                                                                : kVifEmptyList;
}

// Accepts a constraint as well as a node that has one, so applying it twice does no harm and the
// type queries can take either.
vifNode sem_ConstraintOf(vifNode inNode) {
    if (inNode == kVifNullNode)
        return kVifNullNode;
    if (vif_IsMember(va_CONSTRAINT, vif_KindOf(inNode)))
        return inNode;
    return vif_HasAttribute(inNode, vifAttr_has_constraint) ? vifGet_has_constraint(inNode)
                                                            : kVifNullNode;
}

// Positions count from 0: for BIT, index 0 gives '0', index 1 gives '1' and index 2 gives null. A
// negative index or a type without enumeration literals also gives null.
vifNode sem_NthListElementOfType(vifNode inNode, int32_t inIndex) {
    vifNode type = sem_TypeOfNode(sem_ConstraintOf(inNode));
    if (inIndex < 0 || !vif_HasAttribute(type, vifAttr_has_enumeral_s))
        return kVifNullNode;
    vifNode found = kVifNullNode;
    int32_t index = 0;
    vif_ForEachElement(vifGet_has_enumeral_s(type), [&](vifNode inLiteral) {
        // The counter goes up for each literal, found or not, so the match happens once and the
        // rest of the walk leaves it alone.
        if (index++ == inIndex)
            found = inLiteral;
    });
    return found;
}

namespace {

bool constrnt_IsArrayType(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl;
}

// The element type of a one-dimensional array type, or null.
vifNode constrnt_VectorElementType(vifNode inType) {
    // The kind is tested first because the dimension is asked of array types alone.
    if (!constrnt_IsArrayType(inType) || vifGet_has_dimension(inType) != 1)
        return kVifNullNode;
    return sem_TypeOfNode(sem_ConstraintOf(vifGet_has_elem_subtype(inType)));
}

bool constrnt_IsLiteralPlaceholder(vifNode inType) {
    // Without the null test, an absent type would count as a placeholder whenever one of the two
    // placeholder types is itself null.
    return inType != kVifNullNode &&
           (inType == sem_StringLiteralType || inType == sem_BitStringLiteralType);
}

// A universal type meets an absent type or a type of the kind, unless the universal side is a
// formal: a universal operator's parameter takes no specific type.
bool constrnt_UniversalFits(vifNode inOther, vifNode inUniversalNode, int inSpecificKind) {
    return (inOther == kVifNullNode || vif_KindOf(inOther) == inSpecificKind) &&
           vif_KindOf(inUniversalNode) != va_subp_param_decl;
}

} // namespace

// Absent types and both literal placeholders pass, so an operand whose type is still open is not
// rejected.
bool sem_IsStringLiteralType(vifNode inType) {
    if (constrnt_IsLiteralPlaceholder(inType) || inType == kVifNullNode)
        return true;
    vifNode element = constrnt_VectorElementType(inType);
    // Under '93 an enumeration element type is enough; under '87 it must also be marked as a
    // character type. A null element, from a type that is no vector, fails the kind test.
    return vif_KindOf(element) == va_enum_type_decl &&
           (gAnalysis.languageIs93 || vifGet_is_char_type(element) != 0);
}

bool sem_IsBitStringLiteralType(vifNode inType) {
    if (constrnt_IsLiteralPlaceholder(inType) || inType == kVifNullNode)
        return true;
    vifNode element = constrnt_VectorElementType(inType);
    // The element type must be BIT itself in either language version. The null test keeps a
    // missing element from equalling a bitType that is not set.
    return element != kVifNullNode && element == gAnalysis.bitType;
}

// Wider than sem_TypesCompatible: it also lets literal, aggregate and null placeholders meet the
// types they could take. A node without a constraint matches nothing, whereas a constraint whose
// type is null counts as an open type that universals and placeholders accept.
bool sem_TypesMatch(vifNode inA, vifNode inB) {
    vifNode constraintA = sem_ConstraintOf(inA);
    vifNode constraintB = sem_ConstraintOf(inB);
    if (constraintA == kVifNullNode || constraintB == kVifNullNode)
        return false;
    vifNode typeA = vifGet_is_type(constraintA);
    vifNode typeB = vifGet_is_type(constraintB);
    const AnalysisState &state = gAnalysis;
    // Comes first so that a universal formal still accepts a universal actual, which the tests
    // below would turn down.
    if (typeA == typeB)
        return true;
    // The node is passed with the universal type because its kind matters: a literal of universal
    // integer matches an INTEGER operand, but a subprogram parameter of universal integer does
    // not. The four tests cover both kinds in both orders.
    if (typeA == state.universalIntegerType &&
        constrnt_UniversalFits(typeB, inA, va_integer_type_decl))
        return true;
    if (typeA == state.universalRealType &&
        constrnt_UniversalFits(typeB, inA, va_floating_type_decl))
        return true;
    if (typeB == state.universalIntegerType &&
        constrnt_UniversalFits(typeA, inB, va_integer_type_decl))
        return true;
    if (typeB == state.universalRealType &&
        constrnt_UniversalFits(typeA, inB, va_floating_type_decl))
        return true;
    auto placeholderFits = [](vifNode inPlaceholder, vifNode inOther) {
        // A placeholder type that is not set would otherwise equal an absent type and be tested as
        // if it were a literal.
        if (inPlaceholder == kVifNullNode)
            return false;
        if (inPlaceholder == sem_StringLiteralType)
            return sem_IsStringLiteralType(inOther);
        if (inPlaceholder == sem_BitStringLiteralType)
            return sem_IsBitStringLiteralType(inOther);
        // An aggregate can stand for an array of any dimension or for a record, so the dimension
        // is not looked at here.
        if (inPlaceholder == sem_AggregateType)
            return inOther == kVifNullNode || constrnt_IsArrayType(inOther) ||
                   vif_KindOf(inOther) == va_record_type_decl;
        return false;
    };
    if (placeholderFits(typeA, typeB) || placeholderFits(typeB, typeA))
        return true;
    // Exactly one side is the null literal here, as two equal types have already matched. It then
    // needs an access type or an absent one on the other side.
    if (sem_NullLiteralType != kVifNullNode &&
        (typeA == sem_NullLiteralType) != (typeB == sem_NullLiteralType)) {
        vifNode other = typeA == sem_NullLiteralType ? typeB : typeA;
        return other == kVifNullNode || vif_KindOf(other) == va_access_type_decl;
    }
    return false;
}

// Looks through at most one access level and says so in outThroughAccess. Asked for a record, a
// variable of an access-to-record type yields the record with the flag true; asked for an access
// type, the same variable yields the access type with the flag false.
vifNode sem_DeclarationOfKind(vifNode inNode, int inKind, bool &outThroughAccess) {
    outThroughAccess = false;
    vifNode constraint = vif_HasAttribute(inNode, vifAttr_has_constraint)
                             ? vifGet_has_constraint(inNode)
                             : kVifNullNode;
    vifNode type = constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
    if (type == kVifNullNode)
        return kVifNullNode;
    if (vif_KindOf(type) == inKind)
        return type;
    if (vif_KindOf(type) == va_access_type_decl &&
        vif_KindOf(vifGet_has_value_type(type)) == inKind) {
        outThroughAccess = true;
        return vifGet_has_value_type(type);
    }
    return kVifNullNode;
}

bool sem_HasAccessSubelement(vifNode inDeclaration) {
    vifNode type = sem_TypeOfNode(sem_ConstraintOf(inDeclaration));
    // The kind test comes first because the attribute is read from array and record types alone.
    // An access type itself is not composite and gives false.
    return (constrnt_IsArrayType(type) || vif_KindOf(type) == va_record_type_decl) &&
           vifGet_has_access_subelement(type) != 0;
}

// The result says whether the kind of name can be a prefix. The mode error is reported on the side
// and leaves the result true, so a caller does not add a second complaint about the same name.
bool sem_CheckPrefixName(vifNode inNode) {
    if (inNode == kVifNullNode)
        return false;
    switch (vif_KindOf(inNode)) {
    case va_allocated:
    case va_general_used_object:
    case va_indexed:
    case va_selected_element:
    case va_slice: {
        // The walk goes through prefixes, so a record element selected from an OUT formal is
        // traced back to that formal. It gives null at a va_allocated node, which has no step in
        // the walk.
        vifNode formal = sem_DenotedInterfaceObject(inNode);
        if (formal != kVifNullNode && vif_HasAttribute(formal, vifAttr_has_mode) &&
            vifGet_has_mode(formal) == vifEnum::Out_Mode &&
            vif_KindOf(sem_TypeOfNode(sem_ConstraintOf(formal))) == va_access_type_decl)
            msg_Report(SEVERITY_ERROR, msg_NodePosition(inNode),
                       "Illegal prefix: %s is a formal parameter of mode OUT and its type is an "
                       "access type",
                       vif_Text(vifGet_has_simple_name(vifGet_has_id(formal))));
        return true;
    }
    case va_func_call:
    case va_indexed_attribute_ref:
    case va_indexed_func_call:
    case va_simple_attribute_ref:
        return true;
    default:
        return false;
    }
}

namespace {

// What a member of the denoted-object family makes of one node of the walk.
enum DenotedStep { DENOTED_NULL, DENOTED_ACCEPT, DENOTED_WALK };

using T_DenotedRule = DenotedStep (*)(vifNode inNode, int inKind);

// These are values of has_attribute_number. The first two, and kAttributeReference with
// kAttributeInteg, serve as ends of inclusive ranges, 14 to 17 and 33 to 39, so the numbers in
// between count as well.
const int kAttributeDelayed = 14;
const int kAttributeTransaction = 17;
const int kAttributeReference = 33;
const int kAttributeInteg = 39;
const int kAttributeAbove = 42;

bool constrnt_IsAttributeName(int inKind) {
    return inKind == va_simple_attribute_ref || inKind == va_indexed_attribute_ref ||
           inKind == va_assoc_attribute_ref;
}

} // namespace

// An attribute that is not predefined gives -1, which lies outside both ranges and equals none of
// the constants above, so callers need no separate test.
int constrnt_AttributeNumber(vifNode inAttributeName) {
    vifNode attribute = vifGet_has_attribute(inAttributeName);
    return vif_KindOf(attribute) == va_pre_defined_att_decl
               ? static_cast<int>(vifGet_has_attribute_number(attribute))
               : -1;
}

namespace {

bool constrnt_SignalValued(int inNumber) {
    return inNumber >= kAttributeDelayed && inNumber <= kAttributeTransaction;
}

bool constrnt_QuantityValued(int inNumber) {
    return inNumber >= kAttributeReference && inNumber <= kAttributeInteg;
}

int constrnt_ClassOf(vifNode inNode) {
    return static_cast<int>(vifGet_has_class(inNode));
}

// The walk common to the family: aliases to their objects, used names to their declarations,
// indexed and selected names and slices to their prefixes (unless the member stops there).
vifNode constrnt_Denoted(vifNode inName, T_DenotedRule inRule, bool inThroughPrefixes = true) {
    vifNode node = inName;
    // For an alias A of V(3), the walk goes from A to the indexed name, to its prefix V, and to
    // the declaration of V, where a rule for variables accepts.
    while (node != kVifNullNode) {
        int kind = vif_KindOf(node);
        // The rule sees each node before the common step, so it can stop at an indexed name or an
        // attribute that the walk would pass or drop.
        switch (inRule(node, kind)) {
        case DENOTED_ACCEPT:
            return node;
        case DENOTED_NULL:
            return kVifNullNode;
        case DENOTED_WALK:
            break;
        }
        if (kind == va_alias_decl)
            node = vifGet_has_aliased_object(node);
        else if (kind == va_general_used_object)
            node = vifGet_has_obj_def(node);
        else if (inThroughPrefixes &&
                 (kind == va_indexed || kind == va_selected_element || kind == va_slice))
            node = vifGet_has_prefix(node);
        else
            return kVifNullNode;
    }
    return kVifNullNode;
}

// For declarations whose class or attribute number settles the matter: a refusal ends the walk at
// once, since nothing further along could be the object.
DenotedStep constrnt_Accept(bool inAccepted) {
    return inAccepted ? DENOTED_ACCEPT : DENOTED_NULL;
}

DenotedStep constrnt_ObjectStep(vifNode inNode, int inKind) {
    switch (inKind) {
    case va_allocated:
    case va_constant_decl:
    case va_file_decl:
    case va_for_generation:
    case va_for_iteration:
    case va_generic_param_decl:
    case va_port_decl:
    case va_shared_variable_decl:
    case va_signal_decl:
    case va_subp_param_decl:
    case va_variable_decl:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_reference_terminal_decl:
    case va_terminal_decl:
        return DENOTED_ACCEPT;
    case va_simple_attribute_ref:
    // The attribute name is itself the object, so the attribute node is returned and not the
    // signal or quantity it is applied to.
    case va_indexed_attribute_ref: {
        int number = constrnt_AttributeNumber(inNode);
        return constrnt_Accept(constrnt_SignalValued(number) || constrnt_QuantityValued(number));
    }
    default:
        return DENOTED_WALK;
    }
}

DenotedStep constrnt_SignalStep(vifNode inNode, int inKind) {
    switch (inKind) {
    case va_signal_decl:
        return DENOTED_ACCEPT;
    case va_port_decl:
    case va_subp_param_decl:
        // A port or parameter may be of another class, so its kind alone does not make it a
        // signal.
        return constrnt_Accept(constrnt_ClassOf(inNode) == vifEnum::Signal_Object);
    case va_simple_attribute_ref:
    case va_indexed_attribute_ref: {
        int number = constrnt_AttributeNumber(inNode);
        return constrnt_Accept(constrnt_SignalValued(number) || number == kAttributeAbove);
    }
    default:
        // A declaration of another kind also lands here; the common walk has no step for it and so
        // ends in null.
        return DENOTED_WALK;
    }
}

DenotedStep constrnt_PortStep(vifNode, int inKind) {
    return inKind == va_port_decl ? DENOTED_ACCEPT : DENOTED_WALK;
}

DenotedStep constrnt_InterfaceStep(vifNode inNode, int inKind) {
    switch (inKind) {
    case va_generic_param_decl:
    case va_subp_param_decl:
        return DENOTED_ACCEPT;
    case va_port_decl:
        // Generics and parameters are accepted whatever their class, while a quantity port is
        // refused.
        return constrnt_Accept(constrnt_ClassOf(inNode) != vifEnum::Quantity_Object);
    default:
        return DENOTED_WALK;
    }
}

DenotedStep constrnt_VariableStep(vifNode inNode, int inKind) {
    switch (inKind) {
    // A selected or indexed name whose prefix is va_allocated stops at that node, so the
    // designated object counts as a variable without regard to the access object that leads to it.
    case va_allocated:
    case va_shared_variable_decl:
    case va_variable_decl:
        return DENOTED_ACCEPT;
    case va_subp_param_decl:
        return constrnt_Accept(constrnt_ClassOf(inNode) == vifEnum::Variable_Object);
    default:
        return DENOTED_WALK;
    }
}

DenotedStep constrnt_FileStep(vifNode inNode, int inKind) {
    if (inKind == va_file_decl)
        return DENOTED_ACCEPT;
    if (inKind == va_subp_param_decl)
        return constrnt_Accept(constrnt_ClassOf(inNode) == vifEnum::File_Object);
    return DENOTED_WALK;
}

DenotedStep constrnt_ConstantStep(vifNode inNode, int inKind) {
    switch (inKind) {
    case va_constant_decl:
    // Generate and loop parameters and generics are accepted along with constants; a subprogram
    // parameter needs the constant class.
    case va_for_generation:
    case va_for_iteration:
    case va_generic_param_decl:
        return DENOTED_ACCEPT;
    case va_subp_param_decl:
        return constrnt_Accept(constrnt_ClassOf(inNode) == vifEnum::Constant_Object);
    default:
        return DENOTED_WALK;
    }
}

// The attribute steps of the quantity and terminal members answer through the attribute's
// prefix, which a step cannot express: they are taken before the walk.
DenotedStep constrnt_QuantityStep(vifNode inNode, int inKind) {
    switch (inKind) {
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_through_quantity_decl:
        return DENOTED_ACCEPT;
    case va_port_decl:
        return constrnt_Accept(constrnt_ClassOf(inNode) == vifEnum::Quantity_Object);
    // Source quantities are refused here although constrnt_ObjectStep accepts them as objects.
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
        return DENOTED_NULL;
    default:
        // A provisional acceptance of any attribute name: the walk stops at it, and
        // sem_DenotedQuantity then judges its number and looks up the prefix.
        return constrnt_IsAttributeName(inKind) ? DENOTED_ACCEPT : DENOTED_WALK;
    }
}

DenotedStep constrnt_TerminalStep(vifNode inNode, int inKind) {
    switch (inKind) {
    case va_reference_terminal_decl:
    case va_terminal_decl:
        return DENOTED_ACCEPT;
    case va_port_decl:
        return constrnt_Accept(constrnt_ClassOf(inNode) == vifEnum::Terminal_Object);
    default:
        // Stops at the attribute in the same way and leaves the decision to sem_DenotedTerminal.
        return constrnt_IsAttributeName(inKind) ? DENOTED_ACCEPT : DENOTED_WALK;
    }
}

} // namespace

vifNode sem_DenotedObjectOfName(vifNode inName) {
    return constrnt_Denoted(inName, constrnt_ObjectStep);
}

vifNode sem_DenotedSignal(vifNode inName) {
    return constrnt_Denoted(inName, constrnt_SignalStep);
}

vifNode sem_DenotedPort(vifNode inName) {
    return constrnt_Denoted(inName, constrnt_PortStep);
}

vifNode sem_DenotedInterfaceObject(vifNode inName) {
    return constrnt_Denoted(inName, constrnt_InterfaceStep);
}

vifNode sem_DenotedVariable(vifNode inName) {
    return constrnt_Denoted(inName, constrnt_VariableStep);
}

vifNode sem_DenotedFile(vifNode inName) {
    // Prefixes are not followed, so an indexed or selected name does not denote a file, even if
    // its prefix does.
    return constrnt_Denoted(inName, constrnt_FileStep, false);
}

vifNode sem_DenotedConstant(vifNode inName) {
    return constrnt_Denoted(inName, constrnt_ConstantStep);
}

// The result has two forms. A direct name or alias gives the quantity's declaration, while an
// attribute gives the root name in its prefix, a name node that still has to be resolved.
vifNode sem_DenotedQuantity(vifNode inName) {
    vifNode found = constrnt_Denoted(inName, constrnt_QuantityStep);
    if (!constrnt_IsAttributeName(vif_KindOf(found)))
        return found;
    int number = constrnt_AttributeNumber(found);
    // Besides the quantity-valued numbers 33 to 39, number 14 is let through, since that attribute
    // also applies to quantities.
    if (!constrnt_QuantityValued(number) && number != kAttributeDelayed)
        return kVifNullNode;
    return sem_RootNameOfPrefix(vifGet_has_attribute_prefix(found));
}

// Gives a declaration for a direct name and a root name for an attribute, as sem_DenotedQuantity
// does, but the one attribute accepted is a simple reference with number 33.
vifNode sem_DenotedTerminal(vifNode inName) {
    vifNode found = constrnt_Denoted(inName, constrnt_TerminalStep);
    if (!constrnt_IsAttributeName(vif_KindOf(found)))
        return found;
    if (vif_KindOf(found) != va_simple_attribute_ref ||
        constrnt_AttributeNumber(found) != kAttributeReference)
        return kVifNullNode;
    return sem_RootNameOfPrefix(vifGet_has_attribute_prefix(found));
}

// Stops at the name and does not go on to its declaration or through an alias, unlike the
// constrnt_Denoted walk. For S(3) with a signal-valued attribute it goes from the attribute to the
// indexed name and returns the used name S.
vifNode sem_RootNameOfPrefix(vifNode inName) {
    vifNode node = inName;
    for (;;) {
        int kind = vif_KindOf(node);
        switch (kind) {
        case va_general_named_entity:
        case va_general_used_object:
            return node;
        case va_indexed:
        case va_selected_element:
        case va_slice:
            node = vifGet_has_prefix(node);
            continue;
        case va_simple_attribute_ref:
        case va_indexed_attribute_ref: {
            int number = constrnt_AttributeNumber(node);
            // Other attributes yield a value unconnected with the prefix as an object, so there is
            // no root name to give.
            if (!constrnt_SignalValued(number) && !constrnt_QuantityValued(number))
                return kVifNullNode;
            node = vifGet_has_attribute_prefix(node);
            continue;
        }
        // A null prefix ends here too, as the loop has no null test of its own.
        default:
            return kVifNullNode;
        }
    }
}
