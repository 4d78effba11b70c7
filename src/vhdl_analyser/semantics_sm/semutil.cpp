// Types under interpretations: by the kind of the expression, down its prefixes.
#include "vhdl_analyser/semantics_sm/semutil.h"

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/symtab.h"

namespace {

// The designated type of an access type, any other type itself.
vifNode semutil_ThroughAccess(vifNode inType) {
    return vif_KindOf(inType) == va_access_type_decl ? vifGet_has_value_type(inType) : inType;
}

// The type of an array type's elements, through an access type.
vifNode semutil_ElementType(vifNode inArray) {
    vifNode array = semutil_ThroughAccess(inArray);
    if (!vif_HasAttribute(array, vifAttr_has_elem_subtype))
        return kVifNullNode;
    vifNode element = vifGet_has_elem_subtype(array);
    return element != kVifNullNode ? sem_TypeOfNode(vifGet_has_constraint(element)) : kVifNullNode;
}

} // namespace

vifNode semutil_DenotedObject(vifNode inExpression, vifNode inInterpretation) {
    int kind = vif_KindOf(inExpression);
    switch (kind) {
    case va_binary_operation:
    case va_unary_operation:
    case va_func_call:
    case va_general_used_object:
    case va_char_literal_decl:
    case va_enum_literal_decl:
        return sem_TypeOfNode(inInterpretation);
    case va_allocated: {
        vifNode prefix = semutil_DenotedObject(vifGet_has_prefix(inExpression), inInterpretation);
        return vif_KindOf(prefix) == va_access_type_decl ? vifGet_has_value_type(prefix)
                                                         : kVifNullNode;
    }
    case va_indexed:
        return semutil_ElementType(
            semutil_DenotedObject(vifGet_has_prefix(inExpression), inInterpretation));
    case va_indexed_func_call:
        if (vif_KindOf(inInterpretation) != va_indexed_func_decl)
            return sem_TypeOfNode(inInterpretation);
        return semutil_ElementType(sem_TypeOfNode(vifGet_has_func_name(inInterpretation)));
    case va_selected_element: {
        vifNode record = semutil_ThroughAccess(
            semutil_DenotedObject(vifGet_has_prefix(inExpression), inInterpretation));
        vifNode suffix = vifGet_has_suffix(inExpression);
        if (record == kVifNullNode || suffix == kVifNullNode)
            return kVifNullNode;
        SymbolEntry element = symtab_Find(vifGet_has_id(record),
                                          vif_Text(vifGet_has_simple_name(vifGet_has_id(suffix))));
        return element != kVifNullNode ? sem_TypeOfNode(vifGet_has_def(element)) : kVifNullNode;
    }
    case va_slice:
        return semutil_ThroughAccess(
            semutil_DenotedObject(vifGet_has_prefix(inExpression), inInterpretation));
    case va_indexed_attribute_ref:
    case va_null_literal:
    case va_numeric_value:
    case va_qualified:
    case va_simple_attribute_ref:
    case va_type_conversion:
        sem_RuleNotImplemented("semantics_sm/semutil", 296);
        return kVifNullNode;
    case va_allocator:
        sem_RuleNotInRelease("semantics_sm/semutil", 298);
        return kVifNullNode;
    default:
        if (vif_IsMember(va_AGGREGATE, kind))
            sem_RuleNotInRelease("semantics_sm/semutil", 306);
        else
            sem_RuleNotImplemented("semantics_sm/semutil",
                                   vif_IsMember(va_OBJECT_ITEM, kind) ? 309 : 311);
        return kVifNullNode;
    }
}
