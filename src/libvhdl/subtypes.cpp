// Subtype and subnature declarations. A subtype shares its base type's class: it becomes a
// typedef of that class with the functions of the attributes that depend on its own range
// (bounds, 'VAL and those built on it), a range class for array indices and the companion
// typedefs of the base type. Values of a subtype are checked against the base type's range
// only, by the shared class. A subnature is a typedef of its nature's class.
#include <string>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"
#include "libvhdl/type_writers.h"

namespace {

// The type a subtype or subnature indication leads to.
vifNode subtypes_Base(vifNode inDeclaration) {
    // Follows one link only, from the declaration through its constraint to the node that
    // constraint names. HasOnlyFloatingElements calls it repeatedly to get through several
    // subtypes and also calls it on record elements, while the writers below demand that a single
    // step already gives a type or nature declaration.
    vifNode constraint = vifGet_has_constraint(inDeclaration);
    if (constraint == kVifNullNode)
        vhdl_FailBadNode(constraint, VHDL_HERE);
    return vifGet_is_type(constraint);
}

// SUBTYPE and TYPE of the declaration.
void subtypes_SetNames(VHDL_Compiler &ioCompiler, vifNode inDeclaration) {
    // Both names go into the compiler's shared variable map and stay there until the next
    // declaration overwrites them, so this must run before any line naming ${SUBTYPE} or ${TYPE}
    // is expanded. A name missing from the map makes the expansion throw.
    ioCompiler.SetTemplateVariable("SUBTYPE", vhdl_GeneratedName(inDeclaration));
    ioCompiler.SetTemplateVariable("TYPE", vhdl_GeneratedName(subtypes_Base(inDeclaration)));
}

// The order matters: subtypes_WriteScalar uses the numeric value as an index into kBaseKinds, so
// kEnumeration (0) must match the first entry there and kFloating (3) the last.
enum class SubtypeKind { kEnumeration, kInteger, kPhysical, kFloating };

// The scalar subtype writers: declarations into the current output, definitions into the last
// fragment, after the type classes' definitions.
void subtypes_WriteScalar(VHDL_Compiler &ioCompiler, vifNode inDeclaration, vifNode inResolution,
                          SubtypeKind inKind) {
    // Both kinds are accepted because WriteGeneralSubtype and WriteResolvedSubtype lead here; what
    // tells them apart below is inResolution, not the declaration's kind.
    vhdl_CheckNodeKindIn(inDeclaration, {va_general_subtype_decl, va_resolvable_subtype_decl},
                         VHDL_HERE);
    vifNode base = subtypes_Base(inDeclaration);
    // Indexed by SubtypeKind, so a new kind needs an entry at the same position in both lists.
    static const int32_t kBaseKinds[] = {va_enum_type_decl, va_integer_type_decl,
                                         va_physical_type_decl, va_floating_type_decl};
    vhdl_CheckNodeKind(base, kBaseKinds[static_cast<int>(inKind)], VHDL_HERE);
    // Sets INLINE, SPECIFIER, ARCHI and EXPORT, which the lines below use to become class members,
    // exported functions or local ones. It has to come before the first template line, or the
    // values of the previous declaration's region would be used.
    types_SetRegionVariables(ioCompiler, inDeclaration, TypePlacement::kSubtype);
    subtypes_SetNames(ioCompiler, inDeclaration);
    // Taken once and used for all declarations. types_Captured replaces mStream for a while but
    // puts it back, so this pointer and mStream still agree afterwards.
    FILE *h = ioCompiler.mStream;
    FILE *c = ioCompiler.mFragments[2];
    auto lines = [&](FILE *inStream, std::initializer_list<const char *> inLines) {
        types_WriteLines(ioCompiler, inStream, inLines);
    };
    auto line = [&](FILE *inStream, const std::string &inLine) {
        ioCompiler.WriteTemplateLine(inStream, inLine.c_str(), true);
    };
    vifNode constraint = vifGet_has_constraint(inDeclaration);
    // The constraint writers print to mStream, so the bounds are captured as strings first and
    // placed inside the function bodies later. Since both are ready before the typedef is written,
    // a failure while writing a bound leaves no half-written subtype in the output.
    std::string left = types_Captured(
        ioCompiler, [&] { ioCompiler.WriteTypeDefaultValue(constraint, inDeclaration); });
    std::string right = types_Captured(
        ioCompiler, [&] { ioCompiler.WriteTypeRightValue(constraint, inDeclaration); });
    // Decides the C++ value type and which functions exist. Enumerations and integers work with
    // long and get the position functions and the range class; physical and floating subtypes work
    // with double and get neither.
    bool discrete = inKind == SubtypeKind::kEnumeration || inKind == SubtypeKind::kInteger;
    const std::string value = discrete ? "long" : "double";
    // The discrete bounds take "(void)", the others an empty list.
    const std::string none = discrete ? "(void)" : "()";
    // Only an enumeration's images are literals.
    const std::string image =
        inKind == SubtypeKind::kEnumeration ? "const char *" : "STANDARD_STRING ";

    lines(h, {"typedef ${TYPE} ${SUBTYPE};"});
    // Writes SUBTYPE_LEFT and SUBTYPE_RIGHT, each returning its captured bound expression. The
    // functions that follow call these two instead of repeating the bounds.
    for (const auto &[name, bound] : {std::pair<const char *, std::string *>{"LEFT", &left},
                                      std::pair<const char *, std::string *>{"RIGHT", &right}}) {
        line(h, "${INLINE}" + value + " ${SUBTYPE}_" + name + none);
        lines(h, {"{"});
        // The bound is printed as finished text, not as a template line, so a "${" or backslash in
        // it is not expanded a second time.
        ioCompiler.Print(h, "return %s;\n", bound->c_str());
        lines(h, {"}"});
    }
    // The direction is not looked up here; the generated code compares the two bounds when it
    // runs. For 7 downto 0, LEFT is 7 and RIGHT is 0, so HIGH returns 7, LOW returns 0 and
    // ASCENDING returns false; for 0 to 7, HIGH and LOW are the same and ASCENDING returns true.
    line(h, "${INLINE}" + value + " ${SUBTYPE}_HIGH(void)");
    lines(h, {"{",
              "return ((${SUBTYPE}_LEFT() > ${SUBTYPE}_RIGHT()) ? ${SUBTYPE}_LEFT() : "
              "${SUBTYPE}_RIGHT());",
              "}"});
    line(h, "${INLINE}" + value + " ${SUBTYPE}_LOW(void)");
    lines(h, {"{",
              "return ((${SUBTYPE}_LEFT() < ${SUBTYPE}_RIGHT()) ? ${SUBTYPE}_LEFT() : "
              "${SUBTYPE}_RIGHT());",
              "}", "${INLINE}bool ${SUBTYPE}_ASCENDING(void)", "{",
              "return (${SUBTYPE}_LEFT() < ${SUBTYPE}_RIGHT());", "}"});
    // IMAGE and VALUE are only declared here, with SPECIFIER, because their bodies go to the
    // fragment; the functions with a body on the spot use INLINE. The image type carries its own
    // trailing "*" or blank, so it joins the name directly.
    line(h, "${SPECIFIER}" + image + "${SUBTYPE}_IMAGE(" + value + ");");
    line(h, "${SPECIFIER}" + value + " ${SUBTYPE}_VALUE(const char *);");
    // SUCC, PRED, LEFTOF and RIGHTOF all pass through VAL, whose body is written further down and
    // holds the result within LOW and HIGH. With 0 to 7, SUCC(3) is VAL(4), which is 4, and
    // SUCC(7) is VAL(8), which is 7. LEFTOF and RIGHTOF also depend on direction: with 7 downto 0,
    // LEFTOF(3) is VAL(4), but with 0 to 7 it is VAL(2).
    if (discrete) {
        // An integer subtype's POS takes an object of the subtype.
        lines(h, {inKind == SubtypeKind::kEnumeration
                      ? "${INLINE}long ${SUBTYPE}_POS(long inValue) { return inValue; }"
                      : "${INLINE}long ${SUBTYPE}_POS(const ${SUBTYPE}& inValue) { return "
                        "inValue; }",
                  "${SPECIFIER}long ${SUBTYPE}_VAL(long);",
                  "${INLINE}long ${SUBTYPE}_SUCC(long inValue) { return ${SUBTYPE}_VAL(inValue + "
                  "1); }",
                  "${INLINE}long ${SUBTYPE}_PRED(long inValue) { return ${SUBTYPE}_VAL(inValue - "
                  "1); }",
                  "${INLINE}long ${SUBTYPE}_LEFTOF(long inValue) { return ${SUBTYPE}_ASCENDING() "
                  "? ${SUBTYPE}_VAL(inValue - 1) : ${SUBTYPE}_VAL(inValue + 1); }",
                  "${INLINE}long ${SUBTYPE}_RIGHTOF(long inValue) { return ${SUBTYPE}_ASCENDING() "
                  "? ${SUBTYPE}_VAL(inValue + 1) : ${SUBTYPE}_VAL(inValue - 1); }",
                  "class ${EXPORT} ${SUBTYPE}_RANGE {", "public:"});
        // Affects only the layout of the generated text; the members are the same for both kinds.
        const char *indent = inKind == SubtypeKind::kEnumeration ? "    " : "";
        // The range class holds no data. Its static members forward to the subtype's functions, so
        // the bounds are stated in one place and the class can describe the range without an
        // object.
        for (const char *member :
             {"static long LEFT(void) { return ${SUBTYPE}_LEFT(); }",
              "static long RIGHT(void) { return ${SUBTYPE}_RIGHT(); }",
              "static bool ASCENDING(void) { return ${SUBTYPE}_ASCENDING(); }"})
            line(h, indent + std::string(member));
        lines(h, {"};"});
    }
    // The typedef works because the subtype shares its type's class. The type's own companions
    // must already be declared in the generated code at this point.
    lines(h, {"typedef ${TYPE}_DriverHandle ${SUBTYPE}_DriverHandle;"});
    if (inKind == SubtypeKind::kFloating)
        lines(h, {"typedef ${TYPE}_MatrixPointer ${SUBTYPE}_MatrixPointer;",
                  "typedef ${TYPE}_QDELAYED_LIST ${SUBTYPE}_QDELAYED_LIST;"});
    // The kernel calls the resolution hook as it calls a signal's other hooks.
    if (inResolution != kVifNullNode)
        lines(h, {"${SPECIFIER}short ${SUBTYPE}_Solve(T_Z3AVValue *, T_Z3AVValue);"});

    // From here on, definitions matching the declarations above. ARCHI supplies the class
    // qualifier when the subtype belongs to a class and is empty otherwise; it stands after the
    // return type, where C++ expects it. IMAGE and VALUE hand over to the base type's functions
    // and do not look at the subtype's bounds.
    line(c, image + "${ARCHI}${SUBTYPE}_IMAGE(" + value + " inValue)");
    lines(c, {"{", "return ${TYPE}_IMAGE(inValue);", "}"});
    line(c, value + " ${ARCHI}${SUBTYPE}_VALUE(const char *inString)");
    lines(c, {"{", "return ${TYPE}_VALUE(inString);", "}"});
    // This condition must stay the same as the one around the declaration of VAL. VAL clamps to
    // the subtype's own range: with LOW 0 and HIGH 7, -1 gives 0, 5 gives 5 and 8 gives 7.
    if (discrete)
        lines(c, {"long ${ARCHI}${SUBTYPE}_VAL(long inValue)", "{",
                  "if (inValue < ${SUBTYPE}_LOW()) { return ${SUBTYPE}_LOW(); }",
                  "if (inValue > ${SUBTYPE}_HIGH()) { return ${SUBTYPE}_HIGH(); }",
                  "return inValue;", "}"});
    // STANDIN: the resolution function is not called yet (it takes the array classes that the
    // array type writers build); a resolved signal keeps the value of its first active driver.
    if (inResolution != kVifNullNode)
        lines(c, {"short ${ARCHI}${SUBTYPE}_Solve(T_Z3AVValue *, T_Z3AVValue)", "{", "return 0;",
                  "}"});
}

// typedefs of a composite type's class and its companions.
void subtypes_WriteComposite(VHDL_Compiler &ioCompiler, vifNode inDeclaration,
                             std::initializer_list<int32_t> inBaseKinds) {
    // Only unresolved subtypes come this far, since WriteResolvedSubtype refuses composite bases.
    vhdl_CheckNodeKind(inDeclaration, va_general_subtype_decl, VHDL_HERE);
    vhdl_CheckNodeKindIn(subtypes_Base(inDeclaration), inBaseKinds, VHDL_HERE);
    // The region variables are not set here, as the lines below use only SUBTYPE and TYPE. A line
    // with ${INLINE} or ${ARCHI} added here would need types_SetRegionVariables first.
    subtypes_SetNames(ioCompiler, inDeclaration);
    FILE *h = ioCompiler.mStream;
    types_WriteLines(ioCompiler, h, {"typedef ${TYPE} ${SUBTYPE};"});
    // The subtype itself can be passed, because the test finds its own way to the base type. The
    // typedefs name companions of the base type, so writing them for a type with other elements
    // would rely on names this condition keeps out.
    if (ioCompiler.HasOnlyFloatingElements(inDeclaration))
        types_WriteLines(ioCompiler, h,
                         {"typedef ${TYPE}_MatrixPointer ${SUBTYPE}_MatrixPointer;",
                          "typedef ${TYPE}_QDELAYED_LIST ${SUBTYPE}_QDELAYED_LIST;"});
    types_WriteLines(ioCompiler, h, {"typedef ${TYPE}_DriverHandle ${SUBTYPE}_DriverHandle;"});
}

// typedefs of a nature's class and its matrix pointer.
void subtypes_WriteSubnature(VHDL_Compiler &ioCompiler, vifNode inDeclaration,
                             std::initializer_list<int32_t> inBaseKinds) {
    vhdl_CheckNodeKind(inDeclaration, va_general_subnature_decl, VHDL_HERE);
    vhdl_CheckNodeKindIn(subtypes_Base(inDeclaration), inBaseKinds, VHDL_HERE);
    // As for composite subtypes, only these two variables are needed. Unlike there, the matrix
    // pointer typedef is written without a test of the elements, and no driver handle is written.
    subtypes_SetNames(ioCompiler, inDeclaration);
    types_WriteLines(
        ioCompiler, ioCompiler.mStream,
        {"typedef ${TYPE} ${SUBTYPE};", "typedef ${TYPE}_MatrixPointer ${SUBTYPE}_MatrixPointer;"});
}

} // namespace

void VHDL_Compiler::WriteSubtypeDeclaration(vifNode inDeclaration) {
    // Subtypes and subnatures share one writer because WriteGeneralSubtype chooses by the base's
    // kind, which already separates types from natures.
    switch (vif_KindOf(inDeclaration)) {
    case va_general_subtype_decl:
    case va_general_subnature_decl:
        WriteGeneralSubtype(inDeclaration);
        return;
    case va_resolvable_subtype_decl:
        WriteResolvedSubtype(inDeclaration);
        return;
    default:
        vhdl_FailBadNode(inDeclaration, VHDL_HERE);
    }
}

void VHDL_Compiler::WriteGeneralSubtype(vifNode inDeclaration) {
    vhdl_CheckNodeKindIn(inDeclaration, {va_general_subtype_decl, va_general_subnature_decl},
                         VHDL_HERE);
    vifNode base = subtypes_Base(inDeclaration);
    // The base's kind decides, not the declaration's. The null node given to the scalar writers
    // means that there is no resolution function, so they write no _Solve hook.
    switch (vif_KindOf(base)) {
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl:
        WriteArraySubtype(inDeclaration);
        return;
    case va_enum_type_decl:
        WriteEnumerationSubtype(inDeclaration, kVifNullNode);
        return;
    case va_floating_type_decl:
        WriteFloatingSubtype(inDeclaration, kVifNullNode);
        return;
    case va_integer_type_decl:
        WriteIntegerSubtype(inDeclaration, kVifNullNode);
        return;
    case va_physical_type_decl:
        WritePhysicalSubtype(inDeclaration, kVifNullNode);
        return;
    case va_record_type_decl:
        WriteRecordSubtype(inDeclaration);
        return;
    case va_constrained_array_nature_decl:
    case va_unconstrained_array_nature_decl:
        WriteArraySubnature(inDeclaration);
        return;
    case va_record_nature_decl:
        WriteRecordSubnature(inDeclaration);
        return;
    case va_scalar_nature_decl:
        WriteScalarSubnature(inDeclaration);
        return;
    default:
        // Reports the base rather than the declaration, because the base's kind is what could not
        // be handled.
        vhdl_FailBadNode(base, VHDL_HERE);
    }
}

void VHDL_Compiler::WriteResolvedSubtype(vifNode inDeclaration) {
    vhdl_CheckNodeKind(inDeclaration, va_resolvable_subtype_decl, VHDL_HERE);
    vifNode base = subtypes_Base(inDeclaration);
    // Passed on to the scalar writer, which tests it only for null to decide whether the hook is
    // declared and defined.
    vifNode resolution = vifGet_has_resolve_func(inDeclaration);
    switch (vif_KindOf(base)) {
    case va_enum_type_decl:
        WriteEnumerationSubtype(inDeclaration, resolution);
        return;
    case va_floating_type_decl:
        WriteFloatingSubtype(inDeclaration, resolution);
        return;
    case va_integer_type_decl:
        WriteIntegerSubtype(inDeclaration, resolution);
        return;
    default:
        // Resolved subtypes of physical, composite or nature types are not translated.
        vhdl_FailBadNode(base, VHDL_HERE);
    }
}

// This and the next three writers differ only in the SubtypeKind they pass, which fixes the base
// kind demanded and the set of functions written.
void VHDL_Compiler::WriteEnumerationSubtype(vifNode inDeclaration, vifNode inResolution) {
    subtypes_WriteScalar(*this, inDeclaration, inResolution, SubtypeKind::kEnumeration);
}

void VHDL_Compiler::WriteIntegerSubtype(vifNode inDeclaration, vifNode inResolution) {
    subtypes_WriteScalar(*this, inDeclaration, inResolution, SubtypeKind::kInteger);
}

void VHDL_Compiler::WritePhysicalSubtype(vifNode inDeclaration, vifNode inResolution) {
    subtypes_WriteScalar(*this, inDeclaration, inResolution, SubtypeKind::kPhysical);
}

void VHDL_Compiler::WriteFloatingSubtype(vifNode inDeclaration, vifNode inResolution) {
    subtypes_WriteScalar(*this, inDeclaration, inResolution, SubtypeKind::kFloating);
}

// Constrained and unconstrained arrays are treated alike, since a typedef needs nothing of the
// index ranges.
void VHDL_Compiler::WriteArraySubtype(vifNode inDeclaration) {
    subtypes_WriteComposite(*this, inDeclaration,
                            {va_constrained_array_type_decl, va_unconstrained_array_type_decl});
}

void VHDL_Compiler::WriteRecordSubtype(vifNode inDeclaration) {
    subtypes_WriteComposite(*this, inDeclaration, {va_record_type_decl});
}

void VHDL_Compiler::WriteArraySubnature(vifNode inDeclaration) {
    subtypes_WriteSubnature(*this, inDeclaration,
                            {va_constrained_array_nature_decl, va_unconstrained_array_nature_decl});
}

void VHDL_Compiler::WriteRecordSubnature(vifNode inDeclaration) {
    subtypes_WriteSubnature(*this, inDeclaration, {va_record_nature_decl});
}

void VHDL_Compiler::WriteScalarSubnature(vifNode inDeclaration) {
    // Its lines name no region variable, but the region must be one the types accept.
    types_SetRegionVariables(*this, inDeclaration, TypePlacement::kSubtype);
    subtypes_WriteSubnature(*this, inDeclaration, {va_scalar_nature_decl});
}

// Answers recursively whether each scalar inside a type is floating. An array of records with two
// real elements gives true; add one integer element to the record and it gives false. Natures and
// the other scalar types give false.
bool VHDL_Compiler::HasOnlyFloatingElements(vifNode inTypeOrSubtype) {
    vifNode type = inTypeOrSubtype;
    // Removes subtypes layer by layer, so a subtype of a subtype of a real type is judged by the
    // real type.
    while (vhdl_IsKind(type, {va_general_subtype_decl, va_resolvable_subtype_decl}))
        type = subtypes_Base(type);
    switch (vif_KindOf(type)) {
    case va_floating_type_decl:
        return true;
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl: {
        // The element is either a constraint or an indicator wrapped around one; the wrapper is
        // removed first so that the type is read from the constraint in both cases. An array
        // without an element constraint counts as not floating.
        vifNode element = vifGet_has_elem_subtype(type);
        if (vhdl_IsKind(element, {va_subtype_indicator}))
            element = vifGet_has_constraint(element);
        return element != kVifNullNode && HasOnlyFloatingElements(vifGet_is_type(element));
    }
    case va_record_type_decl: {
        // A record without elements gives false, although the loop alone would have given true.
        // Otherwise the first element that is not purely floating ends the search.
        vifList elements = vifGet_has_element_s(type);
        if (elements == kVifEmptyList)
            return false;
        for (vifItem item = vifListFirst(elements); item != 0; item = vifItemNext(item))
            if (!HasOnlyFloatingElements(subtypes_Base(vifItemNode(item))))
                return false;
        return true;
    }
    default:
        return false;
    }
}
