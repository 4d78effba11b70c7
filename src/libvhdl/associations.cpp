// Association elements as arguments: the actual of a call's association, the value of an
// aggregate's association, the one actual of a gathered partial association.
#include <cstdio>

#include "korva/messages.h"

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

// Turns association nodes into argument text by finding the value behind each one and handing it
// to WriteExpression. A complete association goes through WriteActual, an aggregate's association
// straight to the expression writer. A gathered association passes through WriteGatheredActuals,
// which calls WriteActual again for its single part. The array test stands apart: it follows
// subtype declarations through their constraints, so a subtype of a subtype of an array still
// counts as an array.
bool VHDL_Compiler::IsArrayType(vifNode inTypeOrSubtype) {
    vifNode type = inTypeOrSubtype;
    while (vhdl_IsKind(type, {va_general_subtype_decl, va_resolvable_subtype_decl}))
        type = vifGet_is_subtype(vifGet_has_constraint(type));
    return vhdl_IsKind(type, {va_constrained_array_type_decl, va_unconstrained_array_type_decl});
}

// inScope matters only for the aggregate kinds; an actual is written with a null scope.
void VHDL_Compiler::WriteAssociation(vifNode inAssociation, vifNode inContext, vifNode inScope) {
    switch (vif_KindOf(inAssociation)) {
    case va_complete_association_of_formal:
        WriteActual(vifGet_has_actual(inAssociation), inContext);
        return;
    case va_named_agg_assoc:
    case va_others_agg_assoc:
    case va_positional_agg_assoc:
        WriteExpression(vifGet_has_associated_exp(inAssociation), inContext, inScope);
        return;
    default:
        vhdl_FailBadNode(inAssociation, VHDL_HERE);
    }
}

// The accepted kinds are listed one by one, so a new expression kind fails as a bad node until it
// is added here. An unconnected actual is also left to WriteExpression.
void VHDL_Compiler::WriteActual(vifNode inActual, vifNode inContext) {
    switch (vif_KindOf(inActual)) {
    case va_allocated:
    case va_allocator:
    case va_binary_operation:
    case va_bit_string_literal:
    case va_bit_string_literal_sub_agg:
    case va_func_call:
    case va_general_used_object:
    case va_indexed:
    case va_indexed_attribute_ref:
    case va_indexed_func_call:
    case va_named_array_agg:
    case va_named_sub_agg:
    case va_non_static_array_agg:
    case va_non_static_sub_agg:
    case va_null_array_agg:
    case va_null_literal:
    case va_null_sub_agg:
    case va_numeric_value:
    case va_positional_array_agg:
    case va_positional_sub_agg:
    case va_qualified:
    case va_record_agg:
    case va_selected_element:
    case va_simple_attribute_ref:
    case va_slice:
    case va_string_literal:
    case va_string_literal_sub_agg:
    case va_type_conversion:
    case va_unary_operation:
    case va_assoc_attribute_ref:
    case va_unconnected:
        WriteExpression(inActual, inContext, kVifNullNode);
        return;
    case va_conversion_function_on_assoc:
    case va_type_conversion_on_assoc:
        KORVA_Error("%s", vifFormatNodeMessage(inContext, "actual part not yet supported"));
        // The next case label follows directly, so this relies on the failure call not returning.
        vhdl_FailUnsupportedNode(inActual, VHDL_HERE);
    case va_gathered_partial_associations:
        WriteGatheredActuals(inActual, inContext);
        return;
    default:
        vhdl_FailBadNode(inActual, VHDL_HERE);
    }
}

void VHDL_Compiler::WriteGatheredActuals(vifNode inGatheredAssociation, vifNode inContext) {
    vhdl_CheckNodeKind(inGatheredAssociation, va_gathered_partial_associations, VHDL_HERE);
    vifList partials = vifGet_has_gathered_assoc_s(inGatheredAssociation);
    // An empty list means a malformed tree and fails as a bad node, while several parts are
    // reported as unsupported at the context node.
    if (partials == kVifEmptyList)
        vhdl_FailBadNode(inGatheredAssociation, VHDL_HERE);
    if (vifListLength(partials) > 1)
        vhdl_FailUnsupported(inContext, "multiple gathered partial associations not yet supported");
    // Exactly one part is left here, and its actual takes the place of the whole argument.
    WriteActual(vifGet_has_actual(vifItemNode(vifListFirst(partials))), inContext);
}
