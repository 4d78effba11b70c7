// The constructor arguments of an object of a type or subtype named without a constraint: the
// constraint of a constrained type or subtype, the class's default constructor for a scalar,
// the elements' arguments for a record, the index ranges for an unconstrained array.
#include <cstdio>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

// STANDIN: the type-constructor writers of subprograms and conversions are not built yet; this
// writes the forms the constraint writers need of them and goes with them.
void VHDL_Compiler::WriteTypeConstructorArguments(vifNode inTypeOrSubtype, vifNode inContext) {
    switch (vif_KindOf(inTypeOrSubtype)) {
    case va_constrained_array_type_decl:
    case va_constrained_array_nature_decl:
    case va_general_subtype_decl:
    case va_resolvable_subtype_decl:
    case va_general_subnature_decl:
        WriteConstraintArguments(vifGet_has_constraint(inTypeOrSubtype), inContext);
        return;
    case va_enum_type_decl:
    case va_integer_type_decl:
    case va_floating_type_decl:
    case va_physical_type_decl:
    case va_univ_integer_type_decl:
    case va_univ_real_type_decl:
    case va_scalar_nature_decl:
        fprintf(mStream, "%s()", vhdl_GeneratedName(inTypeOrSubtype));
        return;
    case va_record_type_decl:
    case va_record_nature_decl: {
        fprintf(mStream, "%s(\n", vhdl_GeneratedName(inTypeOrSubtype));
        vifList elements = vhdl_IsKind(inTypeOrSubtype, {va_record_type_decl})
                               ? vifGet_has_element_s(inTypeOrSubtype)
                               : vifGet_has_nature_element_s(inTypeOrSubtype);
        bool first = true;
        for (vifItem item = elements != kVifEmptyList ? vifListFirst(elements) : 0; item != 0;
             item = vifItemNext(item), first = false) {
            if (!first)
                fputs(",\n", mStream);
            WriteConstraintArguments(vifGet_has_constraint(vifItemNode(item)), inContext);
        }
        fputc(')', mStream);
        return;
    }
    case va_unconstrained_array_type_decl:
    case va_unconstrained_array_nature_decl: {
        const char *name = vhdl_GeneratedName(inTypeOrSubtype);
        fprintf(mStream, "%s(\n", name);
        vifList ranges = vifGet_has_index_range_s(inTypeOrSubtype);
        int32_t count = ranges != kVifEmptyList ? vifListLength(ranges) : 0;
        int32_t position = 0;
        for (vifItem item = count > 0 ? vifListFirst(ranges) : 0; item != 0;
             item = vifItemNext(item), position++) {
            if (position > 0)
                fprintf(mStream, ",\n%s_d%ld(\n", name, static_cast<long>(count - position));
            vifNode range = vifItemNode(item);
            WriteRangeArguments(
                vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range) : range,
                inContext);
        }
        for (int32_t closing = 0; closing < count; closing++)
            fputc(')', mStream);
        return;
    }
    case va_access_type_decl:
        vhdl_FailUnsupported(inTypeOrSubtype,
                             "access type declaration not yet supported for constructor");
    case va_file_type_decl:
        vhdl_FailUnsupported(inTypeOrSubtype,
                             "file type declaration not yet supported for constructor");
    case va_incomplete_type_decl:
        vhdl_FailUnsupported(inTypeOrSubtype,
                             "incomplete type declaration not yet supported for constructor");
    default:
        vhdl_FailBadNode(inTypeOrSubtype, VHDL_HERE);
    }
}
