// Type, subtype and nature declarations: the entry point the declaration walkers call, the
// dispatch to the class writer of each kind, the template variables that place a type's text by
// its region (members of the region's class, inline functions of a package header, static
// functions of a source), and the default and right values of scalar subtypes.
#include <cstdlib>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"
#include "libvhdl/type_writers.h"

namespace {

// The class qualifier of the region's class ("E_A::"), empty when the region is no class.
std::string types_ClassQualifier(vifNode inRegion) {
    // vhdl_WriteClassQualifier can only write to a stream, so a memory stream collects its text.
    // The buffer belongs to this function and must be freed on each way out, after the stream is
    // closed.
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    if (stream == nullptr)
        vhdl_FailOutOfMemory(VHDL_HERE);
    try {
        vhdl_WriteClassQualifier(stream, inRegion);
    } catch (...) {
        fclose(stream);
        free(buffer);
        throw;
    }
    // The buffer and size are only dependable once the stream is flushed or closed, so closing
    // comes before the string is built.
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

} // namespace

// Turns the enclosing region into the prefixes that template lines use. In an architecture, INLINE
// and SPECIFIER are both "static " and ARCHI is the class qualifier. In a package declaration,
// INLINE is "inline ", SPECIFIER is the export name and ARCHI is empty. Where neither flag is set,
// INLINE and SPECIFIER are both "static inline ".
void types_SetRegionVariables(VHDL_Compiler &ioCompiler, vifNode inDeclaration,
                              TypePlacement inPlacement) {
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    bool member = false;
    bool inlined = false;
    switch (vif_KindOf(region)) {
    case va_architecture_body:
    case va_block_stm:
    case va_generate_stm:
    case va_process_stm:
        member = true;
        break;
    case va_proc_body:
        // A procedure that can suspend is a class; its types are members.
        member = vhdl_ProcedureHasConcurrency(region);
        // Matters only for a procedure that is not a class, as member is tested before inlined
        // below.
        inlined = true;
        break;
    case va_package_decl:
        inlined = true;
        break;
    case va_package_body:
    case va_func_body:
        // The same region gives different results by placement: a subtype gets "inline " and an
        // exported SPECIFIER, while a type gets "static inline " for both.
        inlined = inPlacement == TypePlacement::kSubtype;
        break;
    default:
        vhdl_FailBadNode(region, VHDL_HERE);
    }
    // Functions local to a source are inline too: most of them go unused, which is no fault.
    const char *local = member ? "static " : inlined ? "inline " : "static inline ";
    ioCompiler.SetTemplateVariable("INLINE", local);
    // Left empty only when the region is no class and inlined is set; the last step of this
    // function takes the empty value as the sign to fill in the export name.
    ioCompiler.SetTemplateVariable("SPECIFIER", member || !inlined ? local : "");
    // Blocks and processes share their region's class.
    ioCompiler.SetTemplateVariable("ARCHI", member ? types_ClassQualifier(region) : "");
    // For a subtype, PREFIX is not touched and keeps whatever an earlier type left there, so
    // subtype lines must not use it. For a type outside a class it is the region's name with "_",
    // as in "P_" for a region named P.
    if (inPlacement == TypePlacement::kType) {
        ioCompiler.SetTemplateVariable("PREFIX",
                                       member ? "" : std::string(vhdl_GeneratedName(region)) + "_");
    }
    // Must be set before the next step, which expands ${EXPORT}. With the base name "work", EXPORT
    // is "work_export" and an empty SPECIFIER becomes "work_export " with its separating blank.
    ioCompiler.SetTemplateVariable("EXPORT", ioCompiler.mBaseName + "_export");
    if (ioCompiler.mTemplateVariables["SPECIFIER"].empty())
        ioCompiler.SetTemplateVariableExpanded("SPECIFIER", "${EXPORT} ");
}

// Each line is expanded just before it is written, with the variables as they are then. If one
// names an unknown variable, the exception leaves the earlier lines already in the stream.
void types_WriteLines(VHDL_Compiler &ioCompiler, FILE *inStream,
                      std::initializer_list<const char *> inLines) {
    for (const char *line : inLines)
        ioCompiler.WriteTemplateLine(inStream, line, true);
}

// Runs a writer with mStream pointing to memory and returns what it wrote. Only output sent
// through mStream is caught; a FILE pointer copied beforehand still leads to the old target. Calls
// may be nested, since each one restores the stream it found.
std::string types_Captured(VHDL_Compiler &ioCompiler, const std::function<void()> &inWriter) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    if (stream == nullptr)
        vhdl_FailOutOfMemory(VHDL_HERE);
    FILE *saved = ioCompiler.mStream;
    ioCompiler.mStream = stream;
    try {
        inWriter();
    } catch (...) {
        // Without this, mStream would be left pointing to a closed stream for whoever catches the
        // exception.
        ioCompiler.mStream = saved;
        fclose(stream);
        free(buffer);
        throw;
    }
    ioCompiler.mStream = saved;
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// Sorts declarations into two groups: those that get a class of their own and those that share the
// class of a base type or nature.
void VHDL_Compiler::WriteTypeDeclaration(vifNode inDeclaration) {
    switch (vif_KindOf(inDeclaration)) {
    case va_access_type_decl:
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl:
    case va_enum_type_decl:
    case va_file_type_decl:
    case va_floating_type_decl:
    case va_incomplete_type_decl:
    case va_integer_type_decl:
    case va_physical_type_decl:
    case va_record_type_decl:
    case va_univ_integer_type_decl:
    case va_univ_real_type_decl:
    case va_constrained_array_nature_decl:
    case va_unconstrained_array_nature_decl:
    case va_record_nature_decl:
    case va_scalar_nature_decl:
        WriteTypeClass(inDeclaration);
        return;
    case va_general_subtype_decl:
    case va_resolvable_subtype_decl:
    case va_implicit_subtype_decl:
    case va_general_subnature_decl:
    case va_implicit_subnature_decl:
        WriteSubtypeDeclaration(inDeclaration);
        return;
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
}

void VHDL_Compiler::WriteTypeClass(vifNode inDeclaration) {
    switch (vif_KindOf(inDeclaration)) {
    case va_access_type_decl:
        WriteAccessType(inDeclaration);
        return;
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl:
        // The delayed list is a second output that follows the class itself, for arrays and
        // records alike; array and record natures have no such step here.
        WriteArrayType(inDeclaration);
        WriteArrayDelayedList(inDeclaration);
        return;
    case va_enum_type_decl:
        WriteEnumerationType(inDeclaration);
        return;
    case va_file_type_decl:
        WriteFileType(inDeclaration);
        return;
    case va_floating_type_decl:
        WriteFloatingType(inDeclaration);
        return;
    case va_incomplete_type_decl: {
        std::string file = vhdl_SourceName(__FILE__);
        KORVA_Error("%s",
                    vifFormatNodeMessage(inDeclaration,
                                         "incomplete type declaration not yet supported (%s:%d)",
                                         file.c_str(), __LINE__));
        // A different exception from the bad-node failure: the node is a valid declaration that
        // the generator does not handle, and the message has already been issued.
        throw VHDL_Unsupported();
    }
    case va_integer_type_decl:
        WriteIntegerType(inDeclaration);
        return;
    case va_physical_type_decl:
        WritePhysicalType(inDeclaration);
        return;
    case va_record_type_decl:
        WriteRecordType(inDeclaration);
        WriteRecordDelayedList(inDeclaration);
        return;
    case va_constrained_array_nature_decl:
    case va_unconstrained_array_nature_decl:
        WriteArrayNature(inDeclaration);
        return;
    case va_record_nature_decl:
        WriteRecordNature(inDeclaration);
        return;
    case va_scalar_nature_decl:
        WriteScalarNature(inDeclaration);
        return;
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
}

// Only checks the kind and writes nothing, as does the attribute specification below.
void VHDL_Compiler::WriteAttributeDeclaration(vifNode inDeclaration) {
    vhdl_CheckNodeKind(inDeclaration, va_attribute_decl, VHDL_HERE);
}

void VHDL_Compiler::WriteAttributeSpecification(vifNode inSpecification) {
    vhdl_CheckNodeKind(inSpecification, va_attribute_spec, VHDL_HERE);
}

// Adds an entry to the report and writes no generated code, as does the group declaration below,
// which uses another item number.
void VHDL_Compiler::WriteGroupTemplateDeclaration(vifNode inDeclaration) {
    vhdl_CheckNodeKind(inDeclaration, va_group_template_decl, VHDL_HERE);
    AddReportItem(5, vifFormatNodeMessage(inDeclaration, "%s", ""));
}

void VHDL_Compiler::WriteGroupDeclaration(vifNode inDeclaration) {
    vhdl_CheckNodeKind(inDeclaration, va_group_decl, VHDL_HERE);
    AddReportItem(6, vifFormatNodeMessage(inDeclaration, "%s", ""));
}

namespace {

// The left (or right) value of a scalar type or subtype, or of a constraint: an enumeration
// type's first (last) literal, else the bound of the range its constraint leads to.
void types_WriteScalarBound(VHDL_Compiler &ioCompiler, vifNode inNode, vifNode inContext,
                            bool inRight) {
    // An enumeration type has no range to read, so its literals serve as bounds: for (red, green,
    // blue), the left value is that of red and the right value that of blue. An empty list is
    // refused before an item is taken from it.
    if (vhdl_IsKind(inNode, {va_enum_type_decl})) {
        vifList literals = vifGet_has_enumeral_s(inNode);
        if (literals == kVifEmptyList)
            vhdl_FailBadNode(inNode, VHDL_HERE);
        ioCompiler.WriteEnumerationLiteralValue(
            ioCompiler.mStream,
            vifItemNode(inRight ? vifListLast(literals) : vifListFirst(literals)));
        return;
    }
    // A declaration is replaced by its constraint and the function is entered again; a constraint
    // matches neither test and reaches the writers below. The context is passed on unchanged.
    if (vhdl_IsKind(inNode, {va_integer_type_decl, va_floating_type_decl, va_physical_type_decl,
                             va_general_subtype_decl, va_resolvable_subtype_decl})) {
        types_WriteScalarBound(ioCompiler, vifGet_has_constraint(inNode), inContext, inRight);
        return;
    }
    if (inRight)
        ioCompiler.WriteConstraintRight(inNode, inContext);
    else
        ioCompiler.WriteConstraintLeft(inNode, inContext);
}

} // namespace

// The default of a scalar in VHDL is its left bound, not its lowest value: a range of 7 downto 0
// gives 7. subtypes_WriteScalar therefore also uses this method for the LEFT function.
void VHDL_Compiler::WriteTypeDefaultValue(vifNode inConstraintOrSubtype, vifNode inContext) {
    types_WriteScalarBound(*this, inConstraintOrSubtype, inContext, false);
}

// The counterpart for the right bound, so 7 downto 0 gives 0. Together the two supply the bounds
// that a subtype's LEFT and RIGHT functions return.
void VHDL_Compiler::WriteTypeRightValue(vifNode inConstraint, vifNode inContext) {
    types_WriteScalarBound(*this, inConstraint, inContext, true);
}
