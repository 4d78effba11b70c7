// Small helpers shared by the writers of design units, packages and their objects: walks over
// node lists and the subtype facts that decide how an object, generic or port is written.
#pragma once

#include <cstdint>

#include "libvhdl/names.h"
#include "libvhdl/reader.h"

// The nodes of a list in order; the empty list visits nothing.
template <typename F> void units_ForEach(vifList inList, F inVisit) {
    if (inList == kVifEmptyList)
        return;
    for (vifItem item = vifListFirst(inList); item != 0; item = vifItemNext(item))
        inVisit(vifItemNode(item));
}

// The same list from its last node to its first.
template <typename F> void units_ForEachReversed(vifList inList, F inVisit) {
    if (inList == kVifEmptyList)
        return;
    for (vifItem item = vifListLast(inList); item != 0; item = vifItemPrevious(item))
        inVisit(vifItemNode(item));
}

// The type mark of an object's subtype indication and the type it belongs to.
inline vifNode units_TypeMark(vifNode inObject) {
    return vifGet_is_subtype(vifGet_has_constraint(inObject));
}
inline vifNode units_BaseType(vifNode inObject) {
    return vifGet_is_type(vifGet_has_constraint(inObject));
}

// Scalars held in a long, in a double (natures only where ports allow them), and the rest.
inline bool units_IsLongScalar(vifNode inType) {
    return vhdl_IsKind(inType,
                       {va_enum_type_decl, va_integer_type_decl, va_univ_integer_type_decl});
}
inline bool units_IsDoubleScalar(vifNode inType, bool inNatures) {
    return vhdl_IsKind(inType,
                       {va_floating_type_decl, va_physical_type_decl, va_univ_real_type_decl}) ||
           (inNatures && vhdl_IsKind(inType, {va_scalar_nature_decl}));
}

// The kinds of declarative items that are objects of a region's class.
inline bool units_IsObjectItem(vifNode inItem) {
    return vhdl_IsKind(inItem,
                       {va_alias_decl, va_char_literal_decl, va_constant_decl, va_enum_literal_decl,
                        va_file_decl, va_for_generation, va_for_iteration, va_generic_param_decl,
                        va_port_decl, va_shared_variable_decl, va_signal_decl, va_subp_param_decl,
                        va_variable_decl, va_implicit_alias_decl});
}
inline bool units_IsQuantityOrTerminal(vifNode inItem) {
    return vhdl_IsKind(inItem, {va_across_quantity_decl, va_free_quantity_decl,
                                va_noise_source_quantity_decl, va_reference_terminal_decl,
                                va_spectrum_source_quantity_decl, va_terminal_decl,
                                va_through_quantity_decl});
}
// Types, subtypes and natures of a declarative part.
inline bool units_IsTypeItem(vifNode inItem) {
    return vhdl_IsKind(inItem, {va_access_type_decl,
                                va_constrained_array_type_decl,
                                va_enum_type_decl,
                                va_file_type_decl,
                                va_floating_type_decl,
                                va_general_subtype_decl,
                                va_incomplete_type_decl,
                                va_integer_type_decl,
                                va_physical_type_decl,
                                va_record_type_decl,
                                va_resolvable_subtype_decl,
                                va_unconstrained_array_type_decl,
                                va_univ_integer_type_decl,
                                va_univ_real_type_decl,
                                va_constrained_array_nature_decl,
                                va_general_subnature_decl,
                                va_record_nature_decl,
                                va_scalar_nature_decl,
                                va_unconstrained_array_nature_decl,
                                va_implicit_subnature_decl});
}
// Items that no phase of a unit writes anything for.
inline bool units_IsSilentItem(vifNode inItem) {
    return units_IsTypeItem(inItem) ||
           vhdl_IsKind(inItem, {va_attribute_decl, va_attribute_spec, va_component_decl,
                                va_configuration_spec, va_func_decl, va_operator_decl, va_proc_decl,
                                va_func_body, va_proc_body, va_implicit_func_decl,
                                va_implicit_operator_decl, va_implicit_proc_decl, va_use_clause,
                                va_break_element, va_nature_element_decl, va_group_decl,
                                va_group_template_decl, va_phy_unit_decl});
}
