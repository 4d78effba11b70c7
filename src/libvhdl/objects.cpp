// Object declarations (constants, variables, shared variables, signals, files, aliases,
// quantities and terminals) at every place a unit's code names them: declarations of package and
// subprogram objects, package definitions, class members and their constructor initialisers,
// and the statements of Elaborate, Initialize and Finalize. Package objects whose value waits
// for the package's elaboration are gathered in a pending list and assigned there.
#include <cstdio>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// The C++ type of a constant or alias: scalars of the standard kinds as long or double, anything
// else by its type mark.
std::string objects_ScalarType(vifNode inDeclaration) {
    // The tests run from narrow to general: a mark accepted as a long scalar never reaches the
    // double test, and anything both tests turn down keeps the name generated for its type.
    // Callers that write both an extern and a definition must both go through here, or the two
    // types differ.
    vifNode mark = units_TypeMark(inDeclaration);
    if (units_IsLongScalar(mark))
        return "long";
    if (units_IsDoubleScalar(mark, false))
        return "double";
    return vhdl_GeneratedName(mark);
}

const char *objects_MarkName(vifNode inDeclaration) {
    return vhdl_GeneratedName(units_TypeMark(inDeclaration));
}

bool objects_HasIndexConstraint(vifNode inDeclaration) {
    return vhdl_IsKind(vifGet_has_constraint(inDeclaration), {va_index_constraint});
}

// The one index range of an alias's constraint; more are refused with the text given.
vifNode objects_SingleRange(vifNode inDeclaration, const char *inText) {
    // Works for an index constraint only, so callers test objects_HasIndexConstraint first. An
    // alias or object over two dimensions gives a list of length 2 and ends in the caller's
    // message instead of silently using the first range.
    vifList ranges = vifGet_has_index_range_s(vifGet_has_constraint(inDeclaration));
    if (vifListLength(ranges) != 1)
        vhdl_FailUnsupported(inDeclaration, inText);
    // A range can be given through a subtype, as in "natural range 0 to 7". The bounds then sit in
    // the constraint of the subtype indicator, so that is returned; a plain "0 to 7" is returned
    // as it stands.
    vifNode range = vifItemNode(vifListFirst(ranges));
    return vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range) : range;
}

// A deferred constant without full declaration in a package without body: its value comes
// from a circuit parameter.
bool objects_IsParameterConstant(vifNode inDeclaration, bool inPackageHasBody) {
    // A value, or a link to an earlier deferred declaration, means that the source supplies the
    // constant, so both must be absent. With "constant C : integer := 5" the value is present and
    // the answer is false.
    if (!vhdl_IsKind(inDeclaration, {va_constant_decl}) ||
        vifGet_has_value_exp(inDeclaration) != kVifNullNode ||
        vifGet_has_deferred_decl(inDeclaration) != kVifNullNode)
        return false;
    // With a body, the full declaration there is expected to give the value, so the parameter
    // lookup is left to packages that have none. A constant of any other region is refused here
    // too.
    return vhdl_IsKind(vhdl_EnclosingRegion(inDeclaration), {va_package_decl}) && !inPackageHasBody;
}

// An initial value the analyser folded from an attribute to the integer 0 (NATURAL'LEFT):
// the member's own construction already gives it.
bool objects_IsFoldedZero(vifNode inValue) {
    // Just an attribute reference that carries a folded 32-bit integer qualifies. A literal 0
    // written in the source is not matched, and neither is POSITIVE'LEFT folded to 1; both still
    // get their initialiser.
    if (!vhdl_IsKind(inValue, {va_simple_attribute_ref}))
        return false;
    vifNode value = vifGet_has_value(inValue);
    return vhdl_IsKind(value, {va_int_32_value}) && vifGet_has_int_32(value) == 0;
}

} // namespace

// The enclosing region decides the form: a subprogram gets a complete local object, while a
// package gets a declaration whose value is assigned later from the pending list. The list must be
// the one the caller hands to WritePendingInitialisations for the same package, or the assignment
// is lost.
void VHDL_Compiler::WriteConstantDeclaration(vifNode inDeclaration, PendingList &ioPending) {
    vhdl_CheckNodeKind(inDeclaration, va_constant_decl, VHDL_HERE);
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    const char *name = vhdl_GeneratedName(inDeclaration);
    std::string type = objects_ScalarType(inDeclaration);
    vifNode value = vifGet_has_value_exp(inDeclaration);
    switch (vif_KindOf(region)) {
    case va_func_body:
    case va_proc_body:
        // A constrained array is first built with its bounds and then assigned, in two statements.
        // It is therefore written without const, since the assignment on the next line would not
        // compile on a const object.
        if (objects_HasIndexConstraint(inDeclaration)) {
            fprintf(mStream, "%s %s(", type.c_str(), name);
            WriteRangeArguments(
                objects_SingleRange(inDeclaration, "multiple ranges not yet supported"), region);
            fprintf(mStream, ");\n%s = ", name);
            WriteExpression(value, region, vifGet_has_constraint(inDeclaration));
            fputs(";\n", mStream);
        } else {
            // Without an index constraint the value goes straight to the constructor, so the
            // object can be const. The constraint is still passed along with the value, as it is
            // for the array form.
            fprintf(mStream, "const %s %s(", type.c_str(), name);
            WriteExpression(value, region, vifGet_has_constraint(inDeclaration));
            fputs(");\n", mStream);
        }
        return;
    case va_package_body:
        // The full declaration of a deferred constant already has its extern in the package
        // header, and a static of the same name would clash with it. No declaration is written
        // then, but the constant still joins the pending list so that the body assigns it.
        if (vifGet_has_deferred_decl(inDeclaration) == kVifNullNode)
            fprintf(mStream, "static %s %s;\n", type.c_str(), name);
        ioPending.push_back(inDeclaration);
        return;
    case va_package_decl:
        fprintf(mStream, "extern %s_export %s %s;\n", mBaseName.c_str(), type.c_str(), name);
        // A deferred constant has no value yet, so it stays out of the package's list. It is
        // assigned from the body's list or, if the package has no body, from a circuit parameter.
        if (value != kVifNullNode)
            ioPending.push_back(inDeclaration);
        return;
    default:
        vhdl_FailBadNode(region, VHDL_HERE);
    }
}

// Follows the same regions as WriteConstantDeclaration with two differences: the type mark is used
// even for scalars, and no form is const. Package variables are queued without looking at their
// value, because WritePendingInitialisations skips those that have none.
void VHDL_Compiler::WriteVariableDeclaration(vifNode inDeclaration, PendingList &ioPending) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_variable_decl, va_shared_variable_decl}, VHDL_HERE);
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    const char *name = vhdl_GeneratedName(inDeclaration);
    const char *type = objects_MarkName(inDeclaration);
    vifNode value = vifGet_has_value_exp(inDeclaration);
    switch (vif_KindOf(region)) {
    case va_func_body:
    case va_proc_body:
        // The bounds must be set before the assignment, so the array is constructed from its range
        // first. A variable of one range 0 to 7 gives a declaration with the arguments for that
        // range, then "name = value;".
        if (objects_HasIndexConstraint(inDeclaration)) {
            fprintf(mStream, "%s %s(", type, name);
            WriteRangeArguments(
                objects_SingleRange(inDeclaration, "multiple ranges not yet supported"), region);
            fprintf(mStream, ");\n%s = ", name);
            WriteExpression(value, region, vifGet_has_constraint(inDeclaration));
            fputs(";\n", mStream);
        } else {
            fprintf(mStream, "%s %s(", type, name);
            WriteExpression(value, region, vifGet_has_constraint(inDeclaration));
            fputs(");\n", mStream);
        }
        return;
    case va_package_body:
        fprintf(mStream, "static %s %s;\n", type, name);
        ioPending.push_back(inDeclaration);
        return;
    case va_package_decl:
        fprintf(mStream, "extern %s_export %s %s;\n", mBaseName.c_str(), type, name);
        ioPending.push_back(inDeclaration);
        return;
    default:
        vhdl_FailBadNode(region, VHDL_HERE);
    }
}

// A package signal is two objects, the signal and its dispatcher pointer, and both are declared in
// the header. Just the pointer is defined at this point; the signal's own definition comes from
// WritePackageObjectDefinition.
void VHDL_Compiler::WritePackageSignalDeclaration(vifNode inDeclaration, PendingList &ioPending) {
    vhdl_CheckNodeKind(inDeclaration, va_signal_decl, VHDL_HERE);
    vhdl_CheckNodeKind(vhdl_EnclosingRegion(inDeclaration), va_package_decl, VHDL_HERE);
    const char *name = vhdl_GeneratedName(inDeclaration);
    const char *base = mBaseName.c_str();
    fprintf(mStream, "extern %s_export %s %s;\n", base, objects_MarkName(inDeclaration), name);
    fprintf(mStream, "extern %s_export VHDL_Dispatcher *%s_dispatchers;\n", base, name);
    // This goes directly to the source fragment while mStream stays on the header. The pointer has
    // no initialiser, and as an object at namespace scope it starts out null.
    Print(mFragments[1], "VHDL_Dispatcher *%s_dispatchers;\n", name);
    ioPending.push_back(inDeclaration);
}

// Extern and definition are written together because WritePackageObjectDefinition returns without
// output for terminals. Adding a definition there would define the object twice. Nothing is
// queued, since a terminal has no value to assign.
void VHDL_Compiler::WritePackageTerminalDeclaration(vifNode inDeclaration, PendingList &) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_terminal_decl, va_reference_terminal_decl}, VHDL_HERE);
    vhdl_CheckNodeKind(vhdl_EnclosingRegion(inDeclaration), va_package_decl, VHDL_HERE);
    const char *name = vhdl_GeneratedName(inDeclaration);
    const char *type = objects_MarkName(inDeclaration);
    fprintf(mStream, "extern %s_export %s %s;\n", mBaseName.c_str(), type, name);
    Print(mFragments[1], "%s %s;\n", type, name);
}

void VHDL_Compiler::WriteFileDeclaration(vifNode inDeclaration, PendingList &) {
    vhdl_CheckNodeKind(inDeclaration, va_file_decl, VHDL_HERE);
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    fprintf(mStream, "%s %s(", objects_MarkName(inDeclaration), vhdl_GeneratedName(inDeclaration));
    WriteExpression(vifGet_has_logical_name(inDeclaration), region, kVifNullNode);
    fputs(", ", mStream);
    // An open kind given in the declaration is written as an expression; without one the second
    // argument is 0L, the same value WriteFileOpen passes for the default mode and for mode in.
    vifNode kind = vifGet_has_file_mode(inDeclaration);
    if (kind != kVifNullNode)
        WriteExpression(kind, region, kVifNullNode);
    else
        fputs("0L", mStream);
    fputs(");\n", mStream);
}

void VHDL_Compiler::WriteAliasDeclaration(vifNode inDeclaration, PendingList &) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_alias_decl, va_implicit_alias_decl}, VHDL_HERE);
    vifNode aliased = vifGet_has_aliased_object(inDeclaration);
    // An alias without its own constraint, or without a known object, gets no C++ object.
    // WritePackageObjectDefinition makes the same test, and the two must stay alike so that a
    // declaration and its definition appear or vanish together.
    if (vifGet_has_constraint(inDeclaration) == kVifNullNode || aliased == kVifNullNode)
        return;
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    const char *name = vhdl_GeneratedName(inDeclaration);
    std::string type = objects_ScalarType(inDeclaration);
    // The index constraint is looked at before the region, so a view with its own bounds can also
    // be written inside a subprogram. The reference forms below are limited to packages, and
    // another region ends in a failure.
    if (objects_HasIndexConstraint(inDeclaration)) {
        fprintf(mStream, "%s %s(", type.c_str(), name);
        WriteRangeArguments(objects_SingleRange(inDeclaration, "multiple ranges not yet supported"),
                            region);
        fputs(",\n", mStream);
        WriteObjectName(aliased, region, false, false, false, false);
        fputs(", false);\n", mStream);
    } else if (vhdl_IsKind(region, {va_package_body})) {
        fprintf(mStream, "static %s &%s;\n", type.c_str(), name);
    } else if (vhdl_IsKind(region, {va_package_decl})) {
        fprintf(mStream, "extern %s_export %s &%s;\n", mBaseName.c_str(), type.c_str(), name);
    } else {
        vhdl_FailBadNode(region, VHDL_HERE);
    }
}

// Writes the definitions that go with the extern declarations of a package header. The caller
// filters with packages_IsObject, because a kind outside this switch is treated as a bad node.
void VHDL_Compiler::WritePackageObjectDefinition(vifNode inDeclaration) {
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    const char *name = vhdl_GeneratedName(inDeclaration);
    vifNode value = kVifNullNode;
    switch (vif_KindOf(inDeclaration)) {
    case va_constant_decl:
    case va_variable_decl:
    case va_shared_variable_decl:
    case va_signal_decl: {
        // The type has to match the extern exactly: constants go through objects_ScalarType as in
        // WriteConstantDeclaration, while variables and signals use the type mark as in their own
        // declarations. A long on one side and a class on the other would be conflicting
        // declarations.
        std::string type = vhdl_IsKind(inDeclaration, {va_constant_decl})
                               ? objects_ScalarType(inDeclaration)
                               : std::string(objects_MarkName(inDeclaration));
        fprintf(mStream, "%s %s", type.c_str(), name);
        value = vifGet_has_value_exp(inDeclaration);
        // The value is given here at definition and, for queued objects, assigned again by
        // WritePendingInitialisations when the package is initialised. A deferred constant has
        // none, so it is defined by its default construction.
        if (value != kVifNullNode) {
            fputs(" = ", mStream);
            WriteExpression(value, region, vifGet_has_constraint(inDeclaration));
        }
        fputs(";\n", mStream);
        return;
    }
    case va_file_decl:
        fprintf(mStream, "%s %s;\n", objects_MarkName(inDeclaration), name);
        return;
    case va_alias_decl:
    case va_implicit_alias_decl: {
        vifNode aliased = vifGet_has_aliased_object(inDeclaration);
        if (vifGet_has_constraint(inDeclaration) == kVifNullNode || aliased == kVifNullNode)
            return;
        std::string type = objects_ScalarType(inDeclaration);
        // An index constraint makes a new view of the object, built like the others.
        if (objects_HasIndexConstraint(inDeclaration)) {
            fprintf(mStream, "%s %s(", type.c_str(), name);
            WriteRangeArguments(
                objects_SingleRange(inDeclaration, "multiple ranges not yet supported"), region);
            fputs(",\n", mStream);
            WriteObjectName(aliased, region, false, false, false, false);
            fputs(", false);\n", mStream);
            return;
        }
        // A C++ reference cannot be bound later, so the aliased object's name has to be part of
        // the definition.
        fprintf(mStream, "%s &%s = ", type.c_str(), name);
        WriteObjectName(aliased, region, false, false, false, false);
        fputs(";\n", mStream);
        return;
    }
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_terminal_decl:
    case va_reference_terminal_decl:
        return;
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
}

void VHDL_Compiler::WriteConstQualifier(vifNode inDeclaration) {
    vifNode type = units_TypeMark(inDeclaration);
    // Subtypes are peeled off until a type declaration is reached, because the choice depends on
    // the base type. For a subtype of a subtype of an integer type the loop runs twice and const
    // is written; for a subtype of an array type it is not.
    while (vhdl_IsKind(type, {va_general_subtype_decl, va_resolvable_subtype_decl}))
        type = vifGet_is_subtype(vifGet_has_constraint(type));
    if (!vhdl_IsKind(type, {va_constrained_array_type_decl, va_unconstrained_array_type_decl,
                            va_record_type_decl}))
        fputs("const ", mStream);
}

// Gives the member as it stands in the class; its value comes from WriteObjectInitialiser, so the
// two have to agree on what is a member. Quantities and terminals are accepted without output,
// while an unknown kind fails.
void VHDL_Compiler::WriteObjectMember(vifNode, vifNode inDeclaration) {
    const char *name = vhdl_GeneratedName(inDeclaration);
    switch (vif_KindOf(inDeclaration)) {
    case va_constant_decl:
        WriteConstQualifier(inDeclaration);
        fprintf(mStream, "%s %s;\n", objects_MarkName(inDeclaration), name);
        return;
    case va_variable_decl:
    case va_shared_variable_decl:
    case va_file_decl:
        fprintf(mStream, "%s %s;\n", objects_MarkName(inDeclaration), name);
        return;
    case va_signal_decl:
        fprintf(mStream, "%s %s;\nVHDL_Dispatcher *%s_dispatchers;\n",
                objects_MarkName(inDeclaration), name, name);
        return;
    case va_alias_decl:
    case va_implicit_alias_decl:
        if (vifGet_has_constraint(inDeclaration) == kVifNullNode)
            return;
        // A view with its own bounds is an object held by value, and a plain alias is a reference
        // member that the constructor must bind. Both formats take the type and then the name, so
        // one argument list serves either.
        fprintf(mStream, objects_HasIndexConstraint(inDeclaration) ? "%s %s;\n" : "%s &%s;\n",
                objects_MarkName(inDeclaration), name);
        return;
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
    case va_through_quantity_decl:
    case va_terminal_decl:
    case va_reference_terminal_decl:
        return;
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
}

// Each entry begins with a comma, so the constructor's initialiser list must already hold an entry
// before the first call. Kinds that reach the default, such as files and reference terminals, add
// nothing to the list.
void VHDL_Compiler::WriteObjectInitialiser(vifNode inContext, vifNode inDeclaration) {
    const char *name = vhdl_GeneratedName(inDeclaration);
    switch (vif_KindOf(inDeclaration)) {
    case va_constant_decl:
    case va_variable_decl:
    case va_shared_variable_decl:
    case va_signal_decl: {
        vifNode value = vifGet_has_value_exp(inDeclaration);
        // Leaving the entry out means default construction. A folded 0 is therefore dropped, while
        // an attribute folded to 1 gives ",", the name and the value in parentheses.
        if (value == kVifNullNode || objects_IsFoldedZero(value))
            return;
        fprintf(mStream, ",\n%s(\n", name);
        WriteExpression(value, inContext, vifGet_has_constraint(inDeclaration));
        fputc(')', mStream);
        return;
    }
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_through_quantity_decl:
        fprintf(mStream, ",\n%s(\n", name);
        WriteExpression(vifGet_has_value_exp(inDeclaration), inContext,
                        vifGet_has_constraint(inDeclaration));
        fputc(')', mStream);
        return;
    case va_terminal_decl:
        fprintf(mStream, ",\n%s(\n", name);
        WriteNatureConstraintArguments(vifGet_has_constraint(inDeclaration), inContext);
        fputc(')', mStream);
        return;
    case va_alias_decl:
    case va_implicit_alias_decl:
        WriteAliasInitialiser(inContext, inDeclaration);
        return;
    default:
        return;
    }
}

void VHDL_Compiler::WriteAliasInitialiser(vifNode inContext, vifNode inDeclaration) {
    vifNode aliased = vifGet_has_aliased_object(inDeclaration);
    if (vifGet_has_constraint(inDeclaration) == kVifNullNode || aliased == kVifNullNode)
        return;
    fprintf(mStream, ",\n%s(\n", vhdl_GeneratedName(inDeclaration));
    if (objects_HasIndexConstraint(inDeclaration)) {
        // The argument order is range, aliased object, false, the same as for a view declared in a
        // package or subprogram. All of them call the same kind of constructor, so a change of
        // order has to be made in each place.
        WriteRangeArguments(
            objects_SingleRange(inDeclaration, "multiples ranges not yet supported"), inContext);
        fputs(",\n", mStream);
        WriteObjectName(aliased, inContext, false, false, false, false);
        fputs(", false)\n", mStream);
        return;
    }
    WriteObjectName(aliased, inContext, false, false, false, false);
    fputs(")\n", mStream);
}

void VHDL_Compiler::WriteObjectElaboration(vifNode inDeclaration, vifNode inContext) {
    switch (vif_KindOf(inDeclaration)) {
    case va_constant_decl:
        // Ordinary constants are left out because their value comes from the constructor or the
        // pending list. Without a current unit the package counts as having no body, so the
        // parameter lookup remains possible. WriteObjectInitialisation repeats the test before it
        // writes.
        if (objects_IsParameterConstant(inDeclaration,
                                        mCurrentUnit != nullptr && mCurrentUnit->mPackageHasBody))
            WriteObjectInitialisation(inDeclaration, inContext);
        return;
    case va_signal_decl:
        WriteSignalElaboration(inDeclaration, inContext);
        return;
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
        // The call is written before falling through, so in the generated code it runs ahead of
        // the statements that set up this quantity. The argument is 2 for a noise source and 1 for
        // a spectrum source; other quantities enter below and make no such call.
        fprintf(mStream, "KORVA_SetVhdlAmsSourceQty(%d);\n",
                vhdl_IsKind(inDeclaration, {va_noise_source_quantity_decl}) ? 2 : 1);
        [[fallthrough]];
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_through_quantity_decl: {
        ToleranceList tolerances;
        GetQuantityTolerances(inDeclaration, tolerances);
        WriteQuantityInitialValue(inDeclaration, vhdl_GeneratedName(inContext), SECTION_ELABORATE,
                                  kVifNullNode, tolerances);
        return;
    }
    case va_terminal_decl:
    case va_reference_terminal_decl:
        WriteTerminalPortBinding(inDeclaration, vhdl_GeneratedName(inContext));
        WriteTerminalInstantiation(inDeclaration, kVifNullNode, vhdl_GeneratedName(inContext));
        return;
    default:
        return;
    }
}

// Writes assignments to objects that already exist, in contrast to WriteObjectInitialiser. It
// makes no exception for a folded zero, since the object may hold another value by the time the
// statement runs.
void VHDL_Compiler::WriteObjectInitialisation(vifNode inDeclaration, vifNode inContext) {
    const char *name = vhdl_GeneratedName(inDeclaration);
    switch (vif_KindOf(inDeclaration)) {
    case va_constant_decl:
        if (objects_IsParameterConstant(inDeclaration,
                                        mCurrentUnit != nullptr && mCurrentUnit->mPackageHasBody)) {
            vifNode package = vhdl_EnclosingRegion(inDeclaration);
            // The three names end up inside C++ string literals, and a VHDL extended identifier
            // may contain quotes or backslashes, hence the escaping. The names are the simple VHDL
            // ones, not the generated ones, and mCurrentLibrary must be set.
            fprintf(mStream, "%s = KORVA_GetDeferredConstantValue(\"%s\", \"%s\", \"%s\");\n", name,
                    vhdl_EscapeText(mCurrentLibrary->mName).c_str(),
                    vhdl_EscapeText(vhdl_SimpleName(package)).c_str(),
                    vhdl_EscapeText(vhdl_SimpleName(inDeclaration)).c_str());
        }
        return;
    case va_variable_decl:
    case va_shared_variable_decl:
    case va_signal_decl:
    case va_across_quantity_decl:
    case va_free_quantity_decl:
    case va_through_quantity_decl: {
        vifNode value = vifGet_has_value_exp(inDeclaration);
        if (value == kVifNullNode)
            return;
        fprintf(mStream, "%s = ", name);
        WriteExpression(value, inContext, vifGet_has_constraint(inDeclaration));
        fputs(";\n", mStream);
        return;
    }
    case va_file_decl:
        WriteFileOpen(inDeclaration, inContext);
        return;
    case va_reference_terminal_decl:
        WriteReferenceTerminalInit(inDeclaration);
        return;
    default:
        return;
    }
}

void VHDL_Compiler::WriteFileOpen(vifNode inDeclaration, vifNode inContext) {
    vifNode logicalName = vifGet_has_logical_name(inDeclaration);
    // A file declared without a logical name is not opened here; the program may open it itself.
    // WriteObjectFinalisation makes the same test, so an OPEN written here has a matching CLOSE.
    if (logicalName == kVifNullNode)
        return;
    fprintf(mStream, "%s.OPEN(", vhdl_GeneratedName(inDeclaration));
    WriteExpression(logicalName, inContext, kVifNullNode);
    fputs(", ", mStream);
    vifNode kind = vifGet_has_file_mode(inDeclaration);
    // An open kind expression takes precedence, and the mode is read only in its absence. For a
    // file declared with mode out, the value 4 leads to "name.OPEN(logical name, 1L);", and a mode
    // such as 2 is refused.
    if (kind != kVifNullNode) {
        WriteExpression(kind, inContext, kVifNullNode);
    } else {
        int32_t mode = vifGet_has_mode(inDeclaration);
        // Modes: 0 default, 1 in, 4 out.
        if (mode == 0 || mode == 1)
            fputs("0L", mStream);
        else if (mode == 4)
            fputs("1L", mStream);
        else
            vhdl_FailUnsupported(inDeclaration, "unsupported file mode");
    }
    fputs(");\n", mStream);
}

void VHDL_Compiler::WriteObjectFinalisation(vifNode inDeclaration, vifNode inContext) {
    if (vhdl_IsKind(inDeclaration, {va_file_decl})) {
        if (vifGet_has_logical_name(inDeclaration) != kVifNullNode)
            fprintf(mStream, "%s.CLOSE();\n", vhdl_GeneratedName(inDeclaration));
    } else if (vhdl_IsKind(inDeclaration, {va_terminal_decl, va_reference_terminal_decl})) {
        WriteTerminalDelete(inDeclaration, vhdl_GeneratedName(inContext));
    }
}

// Called once the entry point's function is open on mStream, after the declarations have filled
// the list. Sorting with removal of duplicates gives each declaration one assignment, in the order
// of the sort and not in that of the calls that queued it.
void VHDL_Compiler::WritePendingInitialisations(PendingList &ioPending) {
    vhdl_SortUnique(ioPending);
    for (vifNode declaration : ioPending) {
        vhdl_CheckNodeKindIn(
            declaration,
            {va_constant_decl, va_variable_decl, va_shared_variable_decl, va_signal_decl},
            VHDL_HERE);
        vifNode value = vifGet_has_value_exp(declaration);
        // Variables and signals are queued whether or not they have a value, so those without one
        // are dropped here and keep their constructed state.
        if (value == kVifNullNode)
            continue;
        fprintf(mStream, "%s = ", vhdl_GeneratedName(declaration));
        // Names in the value are resolved from the declaration's own region, since the list
        // carries no context of its own.
        WriteExpression(value, vhdl_EnclosingRegion(declaration),
                        vifGet_has_constraint(declaration));
        fputs(";\n", mStream);
    }
    // Emptying the list keeps a second call with it from writing the same assignments again.
    ioPending.clear();
}
