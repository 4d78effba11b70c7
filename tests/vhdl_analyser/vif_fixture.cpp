// The fixture libraries: each unit is built as the analysis would build it (entries, regions,
// profiles, declaration nodes) and stored by the analyser's own writer.
#include "vif_fixture.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/directories.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/attdcsp.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/context.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/compile.h"
#include "vhdl_analyser/session/standard_sources.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/unit_file.h"

namespace {

// The same kind goes into gAnalysis.unitKind in fixture_BeginPackage and to vif_SaveCurrentUnit in
// fixture_Store, so the analysis state and the stored unit agree on it.
constexpr int kFixturePackageKind = 3;

// The unit being built and the lists its nodes take at its end.
struct FixtureUnit {
    // The lists below start empty and grow while declarations are built. They reach the nodes only
    // in fixture_EndPackage, so a declaration added after that call would be missing from the
    // unit.
    FixtureLanguage language = FIXTURE_VHDL93;
    vifNode designUnit = kVifNullNode;
    vifNode package = kVifNullNode;
    vifList libraries = kVifEmptyList;
    vifList imports = kVifEmptyList;
    vifList types = kVifEmptyList;
    vifList subprograms = kVifEmptyList;
    uint32_t line = 1; // positions of declarations that have no text
};

// One unit is built at a time: fixture_BeginPackage replaces this whole object, so nothing of an
// earlier unit's lists is carried into the next.
FixtureUnit gFixture;

uint32_t fixture_Position(uint32_t inLine, uint32_t inColumn) {
    return inColumn << 24 | inLine;
}

// Ties a declaration and its symbol entry together in both directions: lookups go from the entry
// to the node, while profiles and regions are built by going from the node back to its entry. The
// name as written is kept beside the key under which the entry was made.
void fixture_Name(SymbolEntry inEntry, vifNode inDeclaration, const char *inWritten) {
    vifSet_has_def(inEntry, inDeclaration);
    vifSet_has_real_name(inEntry, vif_NewString(inWritten));
    vifSet_has_id(inDeclaration, inEntry);
}

// Node kinds differ in the attributes they have, so scope and position are set only where the kind
// has them. The scope is the construct being built, which for FIX is the package; a caller whose
// node belongs to something smaller, such as a record element, must overwrite it afterwards.
vifNode fixture_Node(int inKind, uint32_t inPosition) {
    vifNode node = vif_AllocPermanentNode(inKind);
    if (vif_HasAttribute(node, vifAttr_has_enclosing_scope))
        vifSet_has_enclosing_scope(node, gAnalysis.currentConstruct);
    if (vif_HasAttribute(node, vifAttr_has_srcpos))
        vifSet_has_srcpos(node, inPosition);
    return node;
}

// A non-overloadable declaration of the current region, appended to its declarations.
vifNode fixture_Declare(int inKind, const char *inName, uint32_t inPosition) {
    vifNode node = fixture_Node(inKind, inPosition);
    fixture_Name(symtab_Enter(gAnalysis.currentRegion, inName), node, inName);
    vif_Append(gAnalysis.currentDeclarationList, va_ITEM, node);
    return node;
}

// An overloadable declaration: listed under the name's entry of the region, and entered under
// the name and its profile.
void fixture_EnterOverloaded(vifNode inDeclaration, const char *inName, vifList inProfile) {
    SymbolEntry name = symtab_Enter(gAnalysis.currentRegion, inName);
    // The list is fetched, extended and stored back, because for the first declaration of a name
    // it starts out empty. For FIX's two functions F, the entry of the plain name ends up listing
    // both nodes.
    vifList definitions = vifGet_has_def_s(name);
    vif_Append(definitions, va_ITEM, inDeclaration);
    vifSet_has_def_s(name, definitions);
    vifSet_has_real_name(name, vif_NewString(inName));
    // The declaration's own has_id becomes the entry made from name and profile, not the plain
    // name's entry, so two overloads with different profiles stay distinguishable from their
    // nodes.
    fixture_Name(symtab_EnterOverloaded(gAnalysis.currentRegion, inName, inProfile), inDeclaration,
                 inName);
}

// The library is its own enclosing scope, which makes it the top of the chain that runs from a
// declaration through the package to the library. The node is also added to the unit's referenced
// libraries, so FIX lists its own library first and then STD, in the order of the calls.
vifNode fixture_Library(SymbolEntry inEntry) {
    vifNode library = vif_AllocPermanentNode(va_design_library);
    vifSet_has_id(library, inEntry);
    vifSet_has_enclosing_scope(library, library);
    vifSet_has_def(inEntry, library);
    vif_Append(gFixture.libraries, va_design_library, library);
    return library;
}

// The design unit and its package, declared in the library and opened as the current region.
void fixture_BeginPackage(const char *inSource, const char *inLibrary, const char *inName,
                          FixtureLanguage inLanguage, uint32_t inPosition) {
    // The source name is in place only while the unit tables are set up. The tables, the symbol
    // table and the analysis state are all reset before the first entry is made, since entries and
    // nodes made earlier would belong to the previous unit.
    gVifStore.mSourceName = inSource;
    vif_InitUnitTables();
    gVifStore.mSourceName.clear();
    symtab_Init();
    sem_ResetUnitState();
    gFixture = FixtureUnit();
    gFixture.language = inLanguage;
    // AMS counts as '93 too, so for FIXTURE_AMS both flags are true, for FIXTURE_VHDL93 only the
    // first, and for FIXTURE_VHDL87 neither.
    gAnalysis.languageIs93 = inLanguage != FIXTURE_VHDL87;
    gAnalysis.languageIsAms = inLanguage == FIXTURE_AMS;
    SymbolEntry library = symtab_EnterGlobal(inLibrary);
    vifNode libraryNode = fixture_Library(library);
    gFixture.designUnit = vif_AllocPermanentNode(va_design_unit);
    vifSet_has_srcpos(gFixture.designUnit, inPosition);
    vifSet_has_hdl_kind(gFixture.designUnit, inLanguage);
    gFixture.package = vif_AllocPermanentNode(va_package_decl);
    // The package's name is entered in the library's region, whereas its contents go into the
    // region opened by symtab_PushScope at the end. That call therefore has to come after this
    // entry exists.
    SymbolEntry unit = symtab_Enter(library, inName);
    fixture_Name(unit, gFixture.package, inName);
    vifSet_has_root(gFixture.package, gFixture.designUnit);
    vifSet_has_enclosing_scope(gFixture.package, libraryNode);
    vifSet_has_srcpos(gFixture.package, inPosition);
    vifSet_has_unit(gFixture.designUnit, gFixture.package);
    // Both lists are created here and shared with gAnalysis, so that fixture_Declare can append
    // through the analysis state and have the items appear in the package without storing the list
    // back.
    vifSet_has_decl_s(gFixture.package, vif_NewList(va_ITEM));
    vifSet_has_implicit_decl_s(gFixture.package, vif_NewList(va_ITEM));
    gAnalysis.currentDeclarationList = vifGet_has_decl_s(gFixture.package);
    gAnalysis.currentImplicitDeclarationList = vifGet_has_implicit_decl_s(gFixture.package);
    gAnalysis.currentDesignUnit = gFixture.designUnit;
    gAnalysis.unitKind = kFixturePackageKind;
    gAnalysis.unitName = gAnalysis.unitRealName = gAnalysis.primaryUnitName = inName;
    gAnalysis.unitEntry = unit;
    gAnalysis.libraryUnitNode = gAnalysis.currentConstruct = gAnalysis.currentRegionNode =
        gFixture.package;
    gAnalysis.workLibraryEntry = library;
    gAnalysis.workLibraryNode = libraryNode;
    symtab_PushScope(unit);
}

// The lists of the unit go into its nodes; returns the design unit.
vifNode fixture_EndPackage() {
    // The lists are handed over only now because each began as the empty list, and appending
    // updates the variable in gFixture rather than anything the nodes hold.
    vifSet_has_referenced_lib_s(gFixture.designUnit, gFixture.libraries);
    vifSet_has_import_s(gFixture.designUnit, gFixture.imports);
    vifSet_has_type_decl_s(gFixture.package, gFixture.types);
    vifSet_has_subprogram_decl_s(gFixture.package, gFixture.subprograms);
    return gFixture.designUnit;
}

// A literal of the type with the value node.
vifNode fixture_Literal(vifNode inValue, vifNode inType, uint32_t inPosition) {
    vifNode literal = fixture_Node(va_numeric_value, inPosition);
    vifSet_has_evaluation_time(literal, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(literal, vifGet_has_constraint(inType));
    vifSet_has_value(literal, inValue);
    return literal;
}

// Used for range bounds, which get position 0 because the fixture records no place in the text for
// them.
vifNode fixture_IntegerLiteral(int64_t inValue, vifNode inUniversalInteger, uint32_t inPosition) {
    return fixture_Literal(arith_IntegerValueNode(inValue), inUniversalInteger, inPosition);
}

// For a plain type mark: it names the type and the subtype without narrowing either. For a type,
// callers pass the same node twice; for a parameter V : IVEC3 the type is IVEC and the subtype
// IVEC3.
vifNode fixture_NonConstraint(vifNode inType, vifNode inSubtype) {
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_has_evaluation_time(constraint, vifEnum::Locally_Static_Evaluation);
    vifSet_is_type(constraint, inType);
    vifSet_is_subtype(constraint, inSubtype);
    vifSet_in_enclosing_decl(constraint, inSubtype);
    return constraint;
}

// An ascending, not null, locally static range of the type for the subtype.
vifNode fixture_Range(vifNode inType, vifNode inSubtype, vifNode inLeft, vifNode inRight) {
    vifNode range = vif_AllocPermanentNode(va_ascending_range_constraint);
    vifSet_has_evaluation_time(range, vifEnum::Locally_Static_Evaluation);
    vifSet_has_direction(range, vifEnum::VIF_Direction_Ascending);
    vifSet_has_null_range_indicator(range, vifEnum::VIF_Range_Is_Not_Null);
    vifSet_is_type(range, inType);
    vifSet_is_subtype(range, inSubtype);
    vifSet_in_enclosing_decl(range, inSubtype);
    vifSet_has_left_bound(range, inLeft);
    vifSet_has_right_bound(range, inRight);
    return range;
}

// The indicator refers to the subtype through its constraint, so that constraint must have been
// set before the subtype is used as an index or element.
vifNode fixture_SubtypeIndicator(vifNode inSubtype) {
    vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
    vifSet_has_constraint(indicator, vifGet_has_constraint(inSubtype));
    return indicator;
}

// The definition of a one-dimensional array type of the element subtype indexed by the
// subtype's range <>.
void fixture_ArrayDefinition(vifNode inType, vifNode inIndex, vifNode inElement) {
    vifSet_has_evaluation_time(inType, vifEnum::Locally_Static_Evaluation);
    vifSet_has_dimension(inType, 1);
    vifList indexes = kVifEmptyList;
    vif_Append(indexes, va_subtype_indicator, fixture_SubtypeIndicator(inIndex));
    vifSet_has_index_range_s(inType, indexes);
    vifSet_has_elem_subtype(inType, fixture_SubtypeIndicator(inElement));
    vifSet_has_constraint(inType, fixture_NonConstraint(inType, inType));
}

// A parameter of the subprogram in its region.
vifNode fixture_Parameter(vifNode inSubprogram, SymbolEntry inRegion, const char *inName,
                          uint32_t inPosition, vifNode inType) {
    // Allocated directly and not through fixture_Node, because the enclosing scope is the
    // subprogram and not the construct being built, which is still the package.
    vifNode parameter = vif_AllocPermanentNode(va_subp_param_decl);
    vifSet_has_enclosing_scope(parameter, inSubprogram);
    vifSet_has_srcpos(parameter, inPosition);
    vifSet_has_evaluation_time(parameter, vifEnum::Dynamic_Evaluation);
    vifSet_has_class(parameter, vifEnum::Constant_Object);
    vifSet_has_mode(parameter, vifEnum::In_Mode);
    // A subtype is followed to its type through its own constraint, so IVEC3 must have its index
    // constraint before PV3 or PVO use it. Other nodes are taken to be types themselves.
    vifNode type = vif_KindOf(inType) == va_general_subtype_decl
                       ? vifGet_is_type(vifGet_has_constraint(inType))
                       : inType;
    vifSet_has_constraint(parameter, fixture_NonConstraint(type, inType));
    fixture_Name(symtab_Enter(inRegion, inName), parameter, inName);
    vifList parameters = vifGet_has_param_s(inSubprogram);
    vif_Append(parameters, va_subp_param_decl, parameter);
    vifSet_has_param_s(inSubprogram, parameters);
    return parameter;
}

// The region "_S%d$%s" of a subprogram, numbered per unit.
SymbolEntry fixture_SubprogramRegion(vifNode inSubprogram, const char *inDesignator) {
    // The running number keeps the regions of overloaded subprograms apart: both functions F end
    // in "$F" but get different numbers, so each parameter X has a region of its own.
    std::string name = "_S" + std::to_string(gAnalysis.nextSubprogramRegion++) + "$" + inDesignator;
    SymbolEntry region = symtab_Enter(gAnalysis.currentRegion, name.c_str());
    vifSet_has_def(region, inSubprogram);
    return region;
}

// FIX's lines: the extended identifier is '93 syntax.
std::vector<std::string> fixture_FixLines(FixtureLanguage inLanguage) {
    std::vector<std::string> lines = {
        "package FIX is",
        "  constant K : INTEGER := 3;",
        "  function F (X : INTEGER) return INTEGER;",
        "  function F (X : BOOLEAN) return INTEGER;",
        "  type IVEC is array (NATURAL range <>) of INTEGER;",
        "  procedure PV (V : IVEC);",
    };
    // The letter after K is the single byte F6. Columns are counted in bytes, so it takes up one
    // column.
    if (inLanguage != FIXTURE_VHDL87)
        lines.push_back("  constant \\K\xf6\\ : INTEGER := 4;");
    for (const char *line : {"  type REC is record A : INTEGER; B : BOOLEAN; end record;",
                             "  subtype IVEC3 is IVEC (0 to 2);",
                             "  signal IV : IVEC (0 to 7);",
                             "  signal R : REC;",
                             "  signal S : BIT;",
                             "  procedure P (A : INTEGER; B : BOOLEAN);",
                             "  procedure Q (X : INTEGER);",
                             "  procedure PSIG (signal X : in BIT);",
                             "  procedure PB (X : BOOLEAN);",
                             "  procedure PSTR (X : STRING);",
                             "  procedure PD (X : INTEGER; Y : INTEGER := 5);",
                             "  procedure PV3 (V : IVEC3);",
                             "  function G return IVEC;",
                             "  function G (X : BOOLEAN) return INTEGER;",
                             "  type BVEC is array (BOOLEAN range <>) of INTEGER;",
                             "  function H return IVEC;",
                             "  function H return BVEC;",
                             "  type REC2 is record A : BOOLEAN; end record;",
                             "  function RF return REC;",
                             "  function RF return REC2;",
                             "  function AF (X : INTEGER) return IVEC;",
                             "  function AF (X : INTEGER) return BVEC;"})
        lines.push_back(line);
    // Shared variables are '93 syntax.
    if (inLanguage != FIXTURE_VHDL87) {
        lines.push_back("  shared variable SV : IVEC (0 to 7);");
        lines.push_back("  procedure PVO (V : out IVEC3);");
    }
    lines.push_back("  procedure PROC;");
    lines.push_back("end FIX;");
    return lines;
}

// The position of the word in the line (counted from 1) of FIX's text.
uint32_t fixture_FixPosition(const std::vector<std::string> &inLines, uint32_t inLine,
                             const std::string &inWord, size_t inAfter = 0) {
    size_t column = inLines[inLine - 1].find(inWord, inAfter);
    return fixture_Position(inLine, static_cast<uint32_t>(column + 1));
}

vifNode fixture_Constant(const std::vector<std::string> &inLines, uint32_t inLine,
                         const char *inName, int32_t inValue, vifNode inInteger,
                         vifNode inUniversalInteger) {
    vifNode constant =
        fixture_Declare(va_constant_decl, inName, fixture_FixPosition(inLines, inLine, inName));
    vifSet_has_evaluation_time(constant, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(constant, fixture_NonConstraint(inInteger, inInteger));
    vifNode value = arith_IntegerValueNode(inValue);
    vifSet_has_value_exp(constant,
                         fixture_Literal(value, inUniversalInteger,
                                         fixture_FixPosition(inLines, inLine, ":= ") + (3 << 24)));
    vifSet_has_value(constant, value);
    return constant;
}

// One parameter of a subprogram of FIX: its name, type, class and default value (none: 0).
struct FixtureParameter {
    const char *mName;
    vifNode mType;
    // The members from here on have defaults, so {"X", integer} is a constant of mode in without a
    // default value. The initialisers are positional: PVO has to write out the null default in
    // order to reach the mode.
    int mClass = vifEnum::Constant_Object;
    vifNode mDefault = kVifNullNode;
    int mMode = vifEnum::In_Mode;
};

// A subprogram of the parameters at the line: a function with a result type, else a procedure.
void fixture_Subprogram(const std::vector<std::string> &inLines, uint32_t inLine,
                        const char *inName, const std::vector<FixtureParameter> &inParameters,
                        vifNode inResultType) {
    bool function = inResultType != kVifNullNode;
    vifNode subprogram = fixture_Node(function ? va_func_decl : va_proc_decl,
                                      fixture_FixPosition(inLines, inLine, inName));
    vif_Append(gAnalysis.currentDeclarationList, va_ITEM, subprogram);
    vif_Append(gFixture.subprograms, va_ITEM, subprogram);
    if (function) {
        vifSet_has_evaluation_time(subprogram, vifEnum::Globally_Static_Evaluation);
        vifSet_has_pureness(subprogram, vifEnum::Pure);
        vifSet_has_constraint(subprogram, fixture_NonConstraint(inResultType, inResultType));
    } else {
        vifSet_has_evaluation_time(subprogram, vifEnum::Not_Applicable);
    }
    // The region is made before the parameters, since each of them is entered in it.
    SymbolEntry region = fixture_SubprogramRegion(subprogram, inName);
    vifSet_has_subp_prefix(subprogram, region);
    vifList collected = kVifEmptyList;
    // The search begins at the parenthesis and moves past each parameter found, so every name is
    // looked up in the parameter list after the ones before it. In PD, X is at column 17 and Y at
    // column 30. Without parameters the loop does not run and the value is not used.
    size_t after = inLines[inLine - 1].find('(');
    for (const FixtureParameter &p : inParameters) {
        std::string declared = std::string(p.mName) + " :";
        vifNode parameter =
            fixture_Parameter(subprogram, region, p.mName,
                              fixture_FixPosition(inLines, inLine, declared, after), p.mType);
        // These replace the constant class and mode in that fixture_Parameter set, for cases such
        // as the signal X of PSIG or the variable V of mode out in PVO.
        vifSet_has_class(parameter, p.mClass);
        vifSet_has_default(parameter, p.mDefault);
        vifSet_has_mode(parameter, p.mMode);
        after = inLines[inLine - 1].find(declared, after) + 1;
        // The profile uses the type behind the parameter's constraint and not p.mType, which for
        // PV3 is the subtype IVEC3. VHDL compares profiles by base type, so subtypes do not tell
        // overloads apart.
        vif_AppendVolatile(collected, va_symbol_entry_in_table,
                           vifGet_has_id(sem_TypeOfNode(vifGet_has_constraint(parameter))));
    }
    // A null entry separates the parameters from the result. F (X : INTEGER) return INTEGER
    // collects INTEGER, null, INTEGER; procedure Q collects INTEGER, null; and the two functions H
    // collect null, IVEC and null, BVEC, which differ only after the separator.
    vif_AppendVolatile(collected, va_symbol_entry_in_table, kVifNullNode);
    if (function)
        vif_AppendVolatile(collected, va_symbol_entry_in_table, vifGet_has_id(inResultType));
    vifList profile = sem_BuildProfile(collected);
    // The collected entries are scratch data that only sem_BuildProfile reads, so the list is
    // released once the profile is built.
    vif_FreeVolatileList(collected);
    fixture_EnterOverloaded(subprogram, inName, profile);
}

// An index constraint of the array type for the subtype: one ascending range of the index type
// from the left to the right bound.
vifNode fixture_IndexConstraint(vifNode inArray, vifNode inSubtype, vifNode inIndexType,
                                vifNode inIndexSubtype, int64_t inLeft, int64_t inRight,
                                vifNode inUniversalInteger) {
    // The constraint names the array type and the subtype it belongs to. For IVEC3 these are IVEC
    // and IVEC3; for the signal IV, which has no named subtype, both are IVEC.
    vifNode constraint = vif_AllocPermanentNode(va_index_constraint);
    vifSet_has_evaluation_time(constraint, vifEnum::Locally_Static_Evaluation);
    vifSet_is_type(constraint, inArray);
    vifSet_is_subtype(constraint, inSubtype);
    vifSet_in_enclosing_decl(constraint, inSubtype);
    vifNode range = fixture_Range(inIndexType, inIndexSubtype,
                                  fixture_IntegerLiteral(inLeft, inUniversalInteger, 0),
                                  fixture_IntegerLiteral(inRight, inUniversalInteger, 0));
    // fixture_Range has just recorded the index subtype, NATURAL, as the enclosing declaration.
    // That fits a range that defines a subtype but not one inside an array's index constraint, so
    // the link is removed.
    vifSet_in_enclosing_decl(range, kVifNullNode);
    vifNode indicator = vif_AllocPermanentNode(va_subtype_indicator);
    vifSet_has_constraint(indicator, range);
    vifList ranges = kVifEmptyList;
    vif_Append(ranges, va_subtype_indicator, indicator);
    vifSet_has_index_range_s(constraint, ranges);
    return constraint;
}

vifNode fixture_Signal(const std::vector<std::string> &inLines, uint32_t inLine, const char *inName,
                       vifNode inConstraint) {
    // The constraint may be null at first and be filled in by the caller once the signal exists,
    // as is done for IV.
    vifNode signal =
        fixture_Declare(va_signal_decl, inName, fixture_FixPosition(inLines, inLine, inName));
    vifSet_has_evaluation_time(signal, vifEnum::Dynamic_Evaluation);
    vifSet_has_constraint(signal, inConstraint);
    return signal;
}

// A record type of the elements (name and type) at the line.
vifNode fixture_Record(const std::vector<std::string> &inLines, uint32_t inLine, const char *inName,
                       const std::vector<std::pair<const char *, vifNode>> &inElements) {
    vifNode record =
        fixture_Declare(va_record_type_decl, inName, fixture_FixPosition(inLines, inLine, inName));
    vifSet_has_evaluation_time(record, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(record, fixture_NonConstraint(record, record));
    // The record's own entry serves as the region of its elements, so the A of REC and the A of
    // REC2 are separate entries.
    SymbolEntry region = vifGet_has_id(record);
    vifList elements = kVifEmptyList;
    int32_t index = 0;
    for (const auto &[name, type] : inElements) {
        // The element is searched for from the word "record" on, beyond the type's name. In REC
        // this puts A at column 22 and B at column 35.
        vifNode element = fixture_Node(
            va_element_decl, fixture_FixPosition(inLines, inLine, std::string(name) + " :",
                                                 inLines[inLine - 1].find("record")));
        // fixture_Node entered the package as the scope; an element belongs to its record.
        vifSet_has_enclosing_scope(element, record);
        vifSet_has_evaluation_time(element, vifEnum::Locally_Static_Evaluation);
        vifSet_has_constraint(element, fixture_NonConstraint(type, type));
        // Elements are numbered from 0 in their written order: A is 0 and B is 1 in REC.
        vifSet_has_int_32(element, index++);
        fixture_Name(symtab_Enter(region, name), element, name);
        vif_Append(elements, va_element_decl, element);
    }
    vifSet_has_element_s(record, elements);
    // The operators are declared only when the element list is in place, so that the call sees the
    // finished type. The array types follow the same order.
    sem_DeclarePredefinedOperators(record);
    return record;
}

// Needs STANDARD to be loaded first. "_UNIVERSAL_INTEGER" begins with an underscore, which no VHDL
// identifier can, so it cannot clash with a declared name.
vifNode fixture_StandardType(SymbolEntry inStandard, const char *inName) {
    return vifGet_has_def(symtab_Find(inStandard, inName));
}

} // namespace

std::string fixture_FixText(FixtureLanguage inLanguage) {
    std::string text;
    // Each entry ends in one newline, so entry n of the list is line n of the text and the
    // positions in the nodes hold for the written file.
    for (const std::string &line : fixture_FixLines(inLanguage))
        text += line + "\n";
    return text;
}

vifNode fixture_BuildFix(const char *inLibrary, FixtureLanguage inLanguage) {
    std::vector<std::string> lines = fixture_FixLines(inLanguage);
    // The unit is opened before STANDARD is loaded, because opening it resets the unit tables and
    // the symbol table, which would discard what had been loaded.
    fixture_BeginPackage("fix.vhd", inLibrary, "FIX", inLanguage,
                         fixture_FixPosition(lines, 1, "FIX"));
    vifNode library = fixture_Library(symtab_EnterGlobal("STD"));
    // Found through the working library's mapping of STD, so that library must be open. On failure
    // the null result makes fixture_Store skip the save but still clean up.
    vifNode root = vif_LoadUnitTimed("STD", "STANDARD");
    if (root == kVifNullNode)
        return kVifNullNode;
    vifNode standard = vifGet_has_unit(root);
    vifNode use = vif_AllocPermanentNode(va_use_clause);
    vifSet_has_name(use, standard);
    vifSet_has_library(use, library);
    vif_Append(gFixture.imports, va_use_clause, use);
    SymbolEntry standardEntry = vifGet_has_id(standard);
    gAnalysis.standardPackageEntry = standardEntry;
    // FIX's declarations start only after this point: their types are nodes of the loaded
    // STANDARD, and the analysis state has to know that package before operators are declared for
    // new types.
    sem_KeepStandardDeclarations(standardEntry, standard, root);
    vifNode integer = fixture_StandardType(standardEntry, "INTEGER");
    vifNode boolean = fixture_StandardType(standardEntry, "BOOLEAN");
    vifNode universalInteger = fixture_StandardType(standardEntry, "_UNIVERSAL_INTEGER");
    fixture_Constant(lines, 2, "K", 3, integer, universalInteger);
    fixture_Subprogram(lines, 3, "F", {{"X", integer}}, integer);
    fixture_Subprogram(lines, 4, "F", {{"X", boolean}}, integer);
    vifNode natural = fixture_StandardType(standardEntry, "NATURAL");
    vifNode ivec = fixture_Declare(va_unconstrained_array_type_decl, "IVEC",
                                   fixture_FixPosition(lines, 5, "IVEC"));
    fixture_ArrayDefinition(ivec, natural, integer);
    sem_DeclarePredefinedOperators(ivec);
    fixture_Subprogram(lines, 6, "PV", {{"V", ivec}}, kVifNullNode);
    uint32_t line = 7;
    if (inLanguage != FIXTURE_VHDL87)
        fixture_Constant(lines, line++, "\\K\xf6\\", 4, integer, universalInteger);
    vifNode rec = fixture_Record(lines, line++, "REC", {{"A", integer}, {"B", boolean}});
    vif_Append(gFixture.types, va_TYPE_MARK_DECL, rec);
    vifNode ivec3 = fixture_Declare(va_general_subtype_decl, "IVEC3",
                                    fixture_FixPosition(lines, line++, "IVEC3"));
    vifSet_has_evaluation_time(ivec3, vifEnum::Locally_Static_Evaluation);
    // The subtype is declared first and constrained second, since the constraint refers back to
    // it.
    vifSet_has_constraint(
        ivec3, fixture_IndexConstraint(ivec, ivec3, integer, natural, 0, 2, universalInteger));
    vifNode iv = fixture_Signal(lines, line, "IV", kVifNullNode);
    vifSet_has_constraint(
        iv, fixture_IndexConstraint(ivec, ivec, integer, natural, 0, 7, universalInteger));
    line++;
    fixture_Signal(lines, line++, "R", fixture_NonConstraint(rec, rec));
    vifNode bit = fixture_StandardType(standardEntry, "BIT");
    fixture_Signal(lines, line++, "S", fixture_NonConstraint(bit, bit));
    fixture_Subprogram(lines, line++, "P", {{"A", integer}, {"B", boolean}}, kVifNullNode);
    fixture_Subprogram(lines, line++, "Q", {{"X", integer}}, kVifNullNode);
    fixture_Subprogram(lines, line++, "PSIG", {{"X", bit, vifEnum::Signal_Object}}, kVifNullNode);
    fixture_Subprogram(lines, line++, "PB", {{"X", boolean}}, kVifNullNode);
    fixture_Subprogram(lines, line++, "PSTR",
                       {{"X", fixture_StandardType(standardEntry, "STRING")}}, kVifNullNode);
    // Worked out before the call because the order in which arguments are evaluated is
    // unspecified, and the call also increments the line. The default 5 is at column 45, three
    // after the ":= " at column 42.
    uint32_t at = fixture_FixPosition(lines, line, ":= ") + (3 << 24);
    fixture_Subprogram(lines, line++, "PD",
                       {{"X", integer},
                        {"Y", integer, vifEnum::Constant_Object,
                         fixture_Literal(arith_IntegerValueNode(5), universalInteger, at)}},
                       kVifNullNode);
    fixture_Subprogram(lines, line++, "PV3", {{"V", ivec3}}, kVifNullNode);
    fixture_Subprogram(lines, line++, "G", {}, ivec);
    fixture_Subprogram(lines, line++, "G", {{"X", boolean}}, integer);
    vifNode bvec = fixture_Declare(va_unconstrained_array_type_decl, "BVEC",
                                   fixture_FixPosition(lines, line++, "BVEC"));
    fixture_ArrayDefinition(bvec, boolean, integer);
    sem_DeclarePredefinedOperators(bvec);
    fixture_Subprogram(lines, line++, "H", {}, ivec);
    fixture_Subprogram(lines, line++, "H", {}, bvec);
    vifNode rec2 = fixture_Record(lines, line++, "REC2", {{"A", boolean}});
    vif_Append(gFixture.types, va_TYPE_MARK_DECL, rec2);
    fixture_Subprogram(lines, line++, "RF", {}, rec);
    fixture_Subprogram(lines, line++, "RF", {}, rec2);
    fixture_Subprogram(lines, line++, "AF", {{"X", integer}}, ivec);
    fixture_Subprogram(lines, line++, "AF", {{"X", integer}}, bvec);
    if (inLanguage != FIXTURE_VHDL87) {
        vifNode sv = fixture_Declare(va_shared_variable_decl, "SV",
                                     fixture_FixPosition(lines, line++, "SV"));
        vifSet_has_evaluation_time(sv, vifEnum::Dynamic_Evaluation);
        vifSet_has_constraint(
            sv, fixture_IndexConstraint(ivec, ivec, integer, natural, 0, 7, universalInteger));
        fixture_Subprogram(
            lines, line++, "PVO",
            {{"V", ivec3, vifEnum::Variable_Object, kVifNullNode, vifEnum::Out_Mode}},
            kVifNullNode);
    }
    fixture_Subprogram(lines, line, "PROC", {}, kVifNullNode);
    vifNode designUnit = fixture_EndPackage();
    // The unit keeps its text, as an analysed unit keeps its source.
    vifRef record = vif_CurrentUnit();
    vif_Word(record, VIF_UNIT_SOURCE_TEXT) = vif_NewString(fixture_FixText(inLanguage).c_str());
    vif_Word(record, VIF_UNIT_SOURCE_LINE) = 1;
    vif_Word(record, VIF_UNIT_SOURCE_OFFSET) = 1;
    vif_Word(record, VIF_UNIT_SOURCE_COLUMN) = 1;
    return designUnit;
}

namespace {

// A new library below the directory, opened as the working library, mapping STD.
bool fixture_OpenLibrary(const std::string &inPath) {
    // The index has to exist before the library can be opened, and a failure of either step ends
    // the function. The mapping is then saved with the index so that it is there when the library
    // is opened again, by this program or another one.
    if (lib_CreateIndex(inPath) != 0 || lib_OpenWorkLibrary(inPath, nullptr) == nullptr)
        return false;
    lib_SetMapping("STD", "STD");
    lib_SaveWorkIndex();
    return true;
}

// Package STANDARD as createstd writes it for the language, analysed into the library STD.
bool fixture_AnalyzeStandard(const std::string &inPath, FixtureLanguage inLanguage) {
    if (!fixture_OpenLibrary(inPath))
        return false;
    std::string text;
    if (FILE *file = tmpfile()) {
        // The scanner switches are global and steer both the generated text and its analysis, so
        // they stay set until the compilation is over and then get the caller's values back. AMS
        // turns on both switches.
        bool vhdl93 = lex_Vhdl93Switch, ams = lex_AmsSwitch;
        lex_Vhdl93Switch = inLanguage != FIXTURE_VHDL87;
        lex_AmsSwitch = inLanguage == FIXTURE_AMS;
        createstd_WriteStandardPackage(file);
        rewind(file);
        // The character is held in an int so that a byte of value 255 is not mistaken for the end
        // of the file.
        for (int c = fgetc(file); c != EOF; c = fgetc(file))
            text += static_cast<char>(c);
        fclose(file);
        // The text is handed over in memory under this name; no file std.vhd is written here.
        gVifStore.mSourceName = "std.vhd";
        session_UseSourceText(text);
        session_CompileFile(gVifStore.mSourceName);
        gVifStore.mSourceName.clear();
        lex_Vhdl93Switch = vhdl93;
        lex_AmsSwitch = ams;
    }
    // Closing the library and freeing the store lets WORK start from an empty state. FIX therefore
    // reads STANDARD back from its stored unit and does not reuse these nodes.
    lib_CloseWorkLibrary();
    vif_FreeStore();
    return platform_FileSize(inPath + "/PACK/STANDARD.vif") > 0;
}

// Saves whatever unit is current, so it must directly follow the building of that unit. The
// library and the store are released whether or not the save succeeds, and the root must not be
// used afterwards.
bool fixture_Store(const char *inUnit, vifNode inRoot) {
    bool stored =
        inRoot != kVifNullNode && vif_SaveCurrentUnit(inUnit, kFixturePackageKind, inRoot);
    lib_CloseWorkLibrary();
    vif_FreeStore();
    return stored;
}

} // namespace

bool fixture_WriteLibraries(const std::string &inDirectory, FixtureLanguage inLanguage) {
    // The conditions run from left to right and stop at the first failure, which fixes the order:
    // directory, STD with STANDARD, WORK, then FIX. FIX is built only once WORK is open, because
    // loading STANDARD depends on both steps before it. A directory that already exists is
    // accepted.
    if ((!platform_IsDirectory(inDirectory) && lib_MakeDirectory(inDirectory) != 0) ||
        !fixture_AnalyzeStandard(inDirectory + "/STD", inLanguage) ||
        !fixture_OpenLibrary(inDirectory + "/WORK") ||
        !fixture_Store("FIX", fixture_BuildFix("WORK", inLanguage)))
        return false;
    return lib_ReplaceFile(inDirectory + "/fix.vhd", fixture_FixText(inLanguage));
}
