// Object names in generated code: the generated name of the declaration behind the member path
// from the code being written to the class that holds it, and the C++ forms of indexing,
// selection, slicing and dereference that the run time's array, record and access classes
// offer. Enumeration literals are their positions; an entity's static entry functions, which
// run before an instance exists, reach generics and ports through the entity class's statics.
#include <cstdio>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// These kinds apply one step to a prefix. A dereference has a prefix too but is left out, so
// GetObjectNameSubtype tests for it separately. The null node gives false.
bool objects_IsCompositeName(vifNode inName) {
    return vhdl_IsKind(inName, {va_indexed, va_selected_element, va_slice});
}

// The prefix of a composite name, or its base object when only that is asked for.
void objects_WritePrefix(VHDL_Compiler &inCompiler, vifNode inName, vifNode inContext,
                         bool inBaseOnly) {
    // The attribute is tested before it is read, since a name may lack it. A missing attribute and
    // a null base object are then handled alike.
    vifNode base = vif_HasAttribute(inName, vifAttr_has_base_obj_def)
                       ? vifGet_has_base_obj_def(inName)
                       : kVifNullNode;
    // The whole chain of prefixes collapses to the declared object: for a(3).f only the member
    // path and generated name of a are written. Without a base object the request falls through,
    // and the prefix is written in full.
    if (inBaseOnly && base != kVifNullNode) {
        vhdl_WriteParentPath(inCompiler.mStream, inContext, base);
        fputs(vhdl_GeneratedName(base), inCompiler.mStream);
        return;
    }
    // The prefix goes through the expression writer, so it may itself be indexed, selected or
    // sliced, and it is written in the same context.
    inCompiler.WriteExpression(vifGet_has_prefix(inName), inContext, kVifNullNode);
}

} // namespace

// Dispatches on the kind of name. For r.f(2), inBaseOnly asks for r, inNoSuffix for r.f and
// inSuffixOnly for the index [2] alone. Each writer leaves the flags that have no meaning for its
// kind unnamed.
void VHDL_Compiler::WriteObjectName(vifNode inName, vifNode inContext, bool inBaseOnly,
                                    bool inNoSuffix, bool inSuffixOnly, bool inParenthesise) {
    switch (vif_KindOf(inName)) {
    case va_general_used_object:
        WriteUsedObjectName(inName, inContext, inBaseOnly, inNoSuffix, inSuffixOnly,
                            inParenthesise);
        return;
    case va_indexed:
        WriteIndexedName(inName, inContext, inBaseOnly, inNoSuffix, inSuffixOnly, inParenthesise);
        return;
    case va_selected_element:
        WriteSelectedName(inName, inContext, inBaseOnly, inNoSuffix, inSuffixOnly, inParenthesise);
        return;
    case va_slice:
        WriteSliceName(inName, inContext, inBaseOnly, inNoSuffix, inSuffixOnly, inParenthesise);
        return;
    case va_allocated:
        WriteDereference(inName, inContext, inBaseOnly, inNoSuffix, inSuffixOnly, inParenthesise);
        return;
    case va_scalar_nature_decl:
        WriteNatureReferenceName(inName, inContext, inBaseOnly, inNoSuffix, inSuffixOnly,
                                 inParenthesise);
        return;
    default:
        vhdl_FailBadNode(inName, VHDL_HERE);
    }
}

// A simple name has no prefix or suffix to leave out, so the flags are ignored and the same text
// is written in every mode, even when only a suffix is asked for.
void VHDL_Compiler::WriteUsedObjectName(vifNode inName, vifNode inContext, bool, bool, bool, bool) {
    vhdl_CheckNodeKind(inName, va_general_used_object, VHDL_HERE);
    vifNode declaration = vifGet_has_obj_def(inName);
    switch (vif_KindOf(declaration)) {
    case va_alias_decl:
        if (vhdl_IsKind(inContext, {va_comp_instantiate_stm, va_entity_instantiate_stm})) {
            // Only an alias of a reference terminal stands in an instance's port map.
            vifNode aliased = vifGet_has_aliased_object(declaration);
            // An alias of an indexed, selected or other composite name yields the null node here,
            // which the next test rejects along with terminals of other kinds.
            vifNode terminal = vhdl_IsKind(aliased, {va_general_used_object})
                                   ? vifGet_has_obj_def(aliased)
                                   : kVifNullNode;
            if (!vhdl_IsKind(terminal, {va_reference_terminal_decl}))
                vhdl_FailUnsupported(
                    declaration, "alias in component instantiation statement not yet supported");
            // From here on the terminal replaces the alias, so both the member path and the name
            // written below are the terminal's.
            declaration = terminal;
        }
        // In any other context an alias is written like an ordinary object, under its own
        // generated name.
        [[fallthrough]];
    case va_constant_decl:
    case va_file_decl:
    case va_for_generation:
    case va_for_iteration:
    case va_shared_variable_decl:
    case va_signal_decl:
    case va_variable_decl:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_reference_terminal_decl:
    case va_terminal_decl:
        vhdl_WriteParentPath(mStream, inContext, declaration);
        fputs(vhdl_GeneratedName(declaration), mStream);
        return;
    case va_char_literal_decl:
    case va_enum_literal_decl:
        WriteEnumerationLiteralValue(mStream, declaration);
        return;
    case va_generic_param_decl: {
        vhdl_WriteParentPath(mStream, inContext, declaration);
        if (!mStaticNameMode) {
            fputs(vhdl_GeneratedName(declaration), mStream);
            return;
        }
        // Static mode names the member through the entity's class: generic G of entity E becomes
        // E::smG_G, or (*(E::smG_G)) for an array. The outer parentheses make a following index
        // apply to the array and not to the pointer.
        const char *entity = vhdl_GeneratedName(vhdl_EnclosingRegion(declaration));
        const char *generic = vhdl_GeneratedName(declaration);
        // An array generic is held by pointer.
        if (IsArrayType(vifGet_is_subtype(vifGet_has_constraint(declaration))))
            fprintf(mStream, "(*(%s::smG_%s))", entity, generic);
        else
            fprintf(mStream, "%s::smG_%s", entity, generic);
        return;
    }
    case va_port_decl:
        vhdl_WriteParentPath(mStream, inContext, declaration);
        // Only the class and the smP_ prefix are written here; the generated name that follows
        // completes the identifier in both modes.
        if (mStaticNameMode)
            fprintf(mStream, "%s::smP_", vhdl_GeneratedName(vhdl_EnclosingRegion(declaration)));
        fputs(vhdl_GeneratedName(declaration), mStream);
        return;
    // A parameter is written bare, without a member path, so the name must be in scope where the
    // text lands.
    case va_subp_param_decl:
        fputs(vhdl_GeneratedName(declaration), mStream);
        return;
    default:
        vhdl_FailNotYetSupported(declaration, VHDL_HERE);
    }
}

// The name a(i, j) becomes a[i][j], or [i][j] when only the suffix is wanted.
void VHDL_Compiler::WriteIndexedName(vifNode inName, vifNode inContext, bool inBaseOnly,
                                     bool inNoSuffix, bool inSuffixOnly, bool) {
    vhdl_CheckNodeKind(inName, va_indexed, VHDL_HERE);
    if (!inSuffixOnly)
        objects_WritePrefix(*this, inName, inContext, inBaseOnly);
    // Both flags end the name before its indices. They differ only in the prefix already written,
    // which is the base object for one and the full prefix for the other.
    if (inBaseOnly || inNoSuffix)
        return;
    // The VHDL index values: the array classes map them to positions.
    vifList indices = vifGet_has_index_exp_s(inName);
    for (vifItem item = indices != kVifEmptyList ? vifListFirst(indices) : 0; item != 0;
         item = vifItemNext(item)) {
        // Each index gets its own brackets, because a comma inside one pair would not separate two
        // dimensions in C++. An empty index list writes none.
        fputc('[', mStream);
        WriteExpression(vifItemNode(item), inContext, kVifNullNode);
        fputc(']', mStream);
    }
}

void VHDL_Compiler::WriteSelectedName(vifNode inName, vifNode inContext, bool inBaseOnly,
                                      bool inNoSuffix, bool inSuffixOnly, bool) {
    vhdl_CheckNodeKind(inName, va_selected_element, VHDL_HERE);
    if (!inSuffixOnly)
        objects_WritePrefix(*this, inName, inContext, inBaseOnly);
    if (inBaseOnly || inNoSuffix)
        return;
    // The field is reached with a dot, so the prefix text must denote the record itself and not a
    // pointer to it. The field needs no member path.
    fprintf(mStream, ".%s", vhdl_GeneratedName(vifGet_has_suffix(inName)));
}

void VHDL_Compiler::WriteSliceName(vifNode inName, vifNode inContext, bool inBaseOnly,
                                   bool inNoSuffix, bool inSuffixOnly, bool) {
    vhdl_CheckNodeKind(inName, va_slice, VHDL_HERE);
    // Without its range a slice is just its prefix, so no array is constructed.
    if (inBaseOnly || inNoSuffix) {
        if (!inSuffixOnly)
            objects_WritePrefix(*this, inName, inContext, inBaseOnly);
        return;
    }
    // A slice is built around its prefix, not appended to it, so there is no separate suffix text
    // to write.
    if (inSuffixOnly)
        return;
    // A new array of the slice's subtype over the prefix's elements.
    fprintf(mStream, "%s(\n", vhdl_GeneratedName(vifGet_is_subtype(vifGet_has_constraint(inName))));
    // The range may be given as a subtype indication, in which case its constraint holds the
    // bounds.
    vifNode range = vifGet_has_index_range(inName);
    WriteRangeArguments(vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range)
                                                                   : range,
                        inContext);
    fputs(",\n", mStream);
    // The constructor call is written in the order range, prefix, slice flag. The prefix is
    // complete here, so a slice of r.f is built over the field and not over r.
    objects_WritePrefix(*this, inName, inContext, false);
    fputs(", true /* slice */)", mStream);
}

void VHDL_Compiler::WriteDereference(vifNode inName, vifNode inContext, bool inBaseOnly, bool, bool,
                                     bool inParenthesise) {
    vhdl_CheckNodeKind(inName, va_allocated, VHDL_HERE);
    // Inside an expression the dereference is parenthesised; at the top of a statement not.
    bool parenthesised = mExpressionDepth != 0 || inParenthesise;
    // The outer pair matters when something follows: *(p).F would select from p first, while
    // (*(p)).F selects from the object. The inner pair makes the star apply to the whole prefix.
    fputs(parenthesised ? "(*(" : "*(", mStream);
    objects_WritePrefix(*this, inName, inContext, inBaseOnly);
    fputs(parenthesised ? "))" : ")", mStream);
}

// Here the name node is the nature declaration itself, so the path and the generated name come
// straight from it, with no used object to resolve.
void VHDL_Compiler::WriteNatureReferenceName(vifNode inName, vifNode inContext, bool, bool, bool,
                                             bool) {
    vhdl_CheckNodeKind(inName, va_scalar_nature_decl, VHDL_HERE);
    vhdl_WriteParentPath(mStream, inContext, inName);
    fputs(vhdl_GeneratedName(inName), mStream);
}

// For a(3).f the plain call gives the subtype of the field, inBase that of the declared object a,
// and inPrefix that of the innermost simple name a. When both flags are set, inBase decides.
vifNode VHDL_Compiler::GetObjectNameSubtype(vifNode inName, bool inBase, bool inPrefix) {
    // The recursion repeats this check at each level, so a prefix of any other kind, such as a
    // call, ends in the bad-node failure.
    if (!vhdl_IsKind(inName, {va_general_used_object}) && !objects_IsCompositeName(inName) &&
        !vhdl_IsKind(inName, {va_allocated}))
        vhdl_FailBadNode(inName, VHDL_HERE);
    if (inBase) {
        vifNode base = vif_HasAttribute(inName, vifAttr_has_base_obj_def)
                           ? vifGet_has_base_obj_def(inName)
                           : kVifNullNode;
        if (base != kVifNullNode)
            return vifGet_has_constraint(base);
        if (vhdl_IsKind(inName, {va_general_used_object}))
            return vifGet_has_constraint(inName);
        // Without a recorded base object, one prefix is stripped per call until a level has a base
        // or is a simple name.
        return GetObjectNameSubtype(vifGet_has_prefix(inName), true, inPrefix);
    }
    // A simple name has no prefix, so it ends the descent and its own constraint is returned.
    if (inPrefix && !vhdl_IsKind(inName, {va_general_used_object}))
        return GetObjectNameSubtype(vifGet_has_prefix(inName), false, true);
    return vifGet_has_constraint(inName);
}
