// The context of a design unit. Every unit starts with the libraries WORK and STD declared and
// all of STD.STANDARD visible; library clauses declare further libraries, use clauses make
// their units and the declarations of packages visible, and a secondary unit takes over the
// context of its primary unit.
#include "vhdl_analyser/semantics_sm/context.h"

#include <cstring>
#include <string>

#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/useelem.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Makes names visible to a unit in two steps: a library becomes a global symbol entry whose
// has_def is a design_library node, and use clauses then push regions or single items through the
// useelem functions. Opening a library only registers a callback, so its units are declared when a
// lookup asks for them. The implicit steps depend on each other: STANDARD is looked up under the
// STD entry, so STD must be declared before it. For a secondary unit the same effects are produced
// from the nodes stored with the primary unit instead of from tokens. Most results land in
// gAnalysis, which the other rules read.
const char *context_Name(SymbolEntry inEntry) {
    return vif_Text(vifGet_has_simple_name(inEntry));
}

// A design_library node for the entry, its declaration.
vifNode context_NewLibraryNode(SymbolEntry inEntry, uint32_t inPosition) {
    // Entry and node point at each other: has_id leads to the entry and has_def back to the node.
    // The has_def link matters later, because sem_AnalyzeLibraryClause and
    // sem_ReopenContextLibrary use it to tell whether a name is already declared as a library.
    vifNode library = vif_AllocPermanentNode(va_design_library);
    vifSet_has_id(library, inEntry);
    vifSet_has_enclosing_scope(library, library);
    vifSet_has_srcpos(library, inPosition);
    vifSet_has_def(inEntry, library);
    return library;
}

// Needs a current design unit; sem_AddReferencedLibrary tests for one before it calls. The list is
// stored back after the append, so that the unit holds the list value the append leaves in the
// local variable.
void context_AddToUnit(vifNode inLibrary) {
    vifList libraries = vifGet_has_referenced_lib_s(gAnalysis.currentDesignUnit);
    vif_Append(libraries, va_design_library, inLibrary);
    vifSet_has_referenced_lib_s(gAnalysis.currentDesignUnit, libraries);
}

// Opens the library: its units are declared in its region when the analysis first looks for
// them there (a unit declares only the few units it names, not a whole library each time).
void context_ReportUnits(SymbolEntry inEntry, const std::string &inName) {
    if (inName == "WORK")
        lib_FindOpenWorkLibrary(nullptr);
    else
        lib_OpenLibraryByName(inName, nullptr);
    // The callback is tied to the entry, so a library that is opened but never searched costs no
    // declarations. The line after it sets the library region to WORK's entry whichever library
    // was opened, which is why workLibraryEntry must be set before the first call.
    symtab_ResolveOnDemand(inEntry, libact_DeclareOnDemand);
    symtab_LibraryRegion = gAnalysis.workLibraryEntry;
}

// An implicit library: entered, declared, listed in the unit and its units declared.
vifNode context_DeclareImplicitLibrary(const char *inName) {
    SymbolEntry entry = symtab_EnterGlobal(inName);
    vifNode library = context_NewLibraryNode(entry, gAnalysis.currentPosition);
    context_AddToUnit(library);
    // These three fields have to be filled before context_ReportUnits runs below, since it copies
    // workLibraryEntry into the symbol table's library region.
    if (std::strcmp(inName, "WORK") == 0) {
        gAnalysis.workLibraryEntry = entry;
        gAnalysis.workLibraryNode = library;
        gAnalysis.currentRegion = entry;
    }
    if (lib_IsKnownLibraryName(inName))
        context_ReportUnits(entry, inName);
    else
        msg_Report(SEVERITY_FAILURE, 0, "Library %s not found", inName);
    return library;
}

// The element of STANDARD's type list at the position (counted from 1), null past its end.
vifNode context_TypeAt(vifList inTypes, int inPosition) {
    // The walk does not stop at the hit but runs to the end of the list, and the count passes
    // inPosition only once. Position 3 gives the third element; a position of 0 or past the end
    // leaves the null node.
    int position = 0;
    vifNode found = kVifNullNode;
    vif_ForEachElement(inTypes, [&](vifNode inType) {
        if (++position == inPosition)
            found = inType;
    });
    return found;
}

// The predefined negation of REAL: the operator "-" of one REAL operand returning REAL.
vifNode context_RealNegation(SymbolEntry inStandard, vifNode inReal) {
    if (inReal == kVifNullNode)
        return kVifNullNode;
    SymbolEntry real = vifGet_has_id(inReal);
    vifList profile = kVifEmptyList;
    // The search profile has four elements: STANDARD's entry, REAL, a null and REAL again. It
    // picks the one-operand minus among the overloads of the name, whose double quotes are part of
    // the name searched for. The list is volatile and is freed as soon as the search is done.
    for (SymbolEntry element : {inStandard, real, SymbolEntry(kVifNullNode), real})
        vif_AppendVolatile(profile, va_symbol_entry_in_table, element);
    SymbolEntry negation = symtab_FindOverloaded(inStandard, "\"-\"", profile);
    vif_FreeVolatileList(profile);
    return negation != kVifNullNode ? vifGet_has_def(negation) : kVifNullNode;
}

// The unit a use clause of the primary unit names, and what of it the clause makes visible.
struct ReappliedUse {
    vifNode unit = kVifNullNode; // the library unit to load, null for a library
    bool wholeRegion = false;    // 'all': the unit's or library's region
    // The entry of a single declaration to make visible; it is read only when wholeRegion is
    // false.
    SymbolEntry item = kVifNullNode;
};

// Sorts the stored name by node kind. A library gives its whole region and no unit to load, a
// design unit gives the region of its unit, and an entry or declaration gives one item plus the
// unit that holds it. A null name has kind 0 and leaves everything empty.
ReappliedUse context_UsedBy(vifNode inName) {
    ReappliedUse use;
    int kind = vif_KindOf(inName);
    if (kind == va_design_library) {
        use.wholeRegion = true;
    } else if (kind == va_design_unit) {
        use.unit = vifGet_has_unit(inName);
        use.wholeRegion = true;
    } else if (kind == va_symbol_entry_in_table) {
        use.item = inName;
        use.unit = vifGet_has_def(vifGet_has_name_prefix(inName));
    } else if (kind != 0) {
        use.item = vifGet_has_id(inName);
        use.unit = inName;
        // Climbs from the declaration to the library unit around it. For a constant C declared
        // directly in package P the loop makes one step and stops at P; if the name is P itself it
        // makes none.
        while (use.unit != kVifNullNode &&
               !vif_IsMember(va_VHDL_LIBRARY_UNIT_ITEM, vif_KindOf(use.unit)))
            use.unit = vifGet_has_enclosing_scope(use.unit);
    }
    return use;
}

} // namespace

void sem_KeepStandardDeclarations(SymbolEntry inStandard, vifNode inPackage, vifNode inRoot) {
    AnalysisState &state = gAnalysis;
    vifList types = vifGet_has_type_decl_s(inPackage);
    // The order of this table is the order of STANDARD's type list, since the loop below hands out
    // positions 1 to 9 along it. Moving a row would attach a type to the wrong field.
    vifNode *const head[] = {&state.booleanType,
                             &state.bitType,
                             &state.characterType,
                             &state.severityLevelType,
                             &state.universalIntegerType,
                             &state.universalRealType,
                             &state.integerType,
                             &state.realType,
                             &state.timeType};
    int position = 0;
    for (vifNode *kept : head)
        *kept = context_TypeAt(types, ++position);
    // VHDL-AMS puts two more types in the list, which shifts those behind them. Without it NATURAL
    // is at 10, STRING at 11 and the file open status type at 14; with it the domain type takes
    // 10, NATURAL 11, the real vector type 12, STRING 13 and the status type 16.
    bool ams = vifGet_has_hdl_kind(inRoot) == vifEnum::VHDLAMS_Kind;
    if (ams)
        state.domainType = context_TypeAt(types, ++position);
    state.naturalSubtype = context_TypeAt(types, ++position);
    if (ams)
        state.realVectorType = context_TypeAt(types, ++position);
    state.stringType = context_TypeAt(types, ++position);
    state.bitVectorType = context_TypeAt(types, ++position);
    state.fileOpenKindType = context_TypeAt(types, ++position);
    state.fileOpenStatusType = context_TypeAt(types, ++position);
    if (state.languageIs93) {
        SymbolEntry foreign = symtab_Find(inStandard, "FOREIGN");
        vifNode attribute = foreign != kVifNullNode ? vifGet_has_def(foreign) : kVifNullNode;
        if (vif_KindOf(attribute) == va_attribute_decl)
            state.foreignAttribute = attribute;
    }
    // Uses realType, so it has to follow the loop that fills the type fields.
    state.realNegation = context_RealNegation(inStandard, state.realType);
}

void sem_DeclareWorkLibrary() {
    context_DeclareImplicitLibrary("WORK");
}

void sem_DeclareStdLibrary() {
    context_DeclareImplicitLibrary("STD");
}

void sem_UseStandardPackage() {
    SymbolEntry std = symtab_FindGlobal("STD");
    vifList found = kVifEmptyList;
    int code = std != kVifNullNode ? sem_LookupInRegion(std, "STANDARD", found) : LOOKUP_UNKNOWN;
    // Only a single hit that is a package declaration counts. The test reads through the candidate
    // list and so must come before the list is freed.
    bool isPackage =
        code == LOOKUP_SINGLE && vif_KindOf(vif_Word(vif_Word(found, 1), 3)) == va_package_decl;
    vif_FreeVolatileList(found);
    if (!isPackage) {
        msg_Report(SEVERITY_FAILURE, 0, "Package STANDARD not found in library STD");
        return;
    }
    vifNode package = kVifNullNode, root = kVifNullNode;
    if (libact_LoadUnitForName(std, "STANDARD", package, root) == 0 || package == kVifNullNode) {
        msg_Report(SEVERITY_FAILURE, 0, "Package STANDARD not found in library STD");
        return;
    }
    SymbolEntry standard = vifGet_has_id(package);
    gAnalysis.standardPackageEntry = standard;
    useelem_PushRegion(standard);
    // The entry named $ in STANDARD becomes the region of the predefined attributes. Without it
    // the function ends here, before the implicit use clause is recorded and before the types are
    // kept.
    SymbolEntry attributes = symtab_Find(standard, "$");
    if (attributes == kVifNullNode) {
        msg_Report(SEVERITY_FAILURE, 0, "Major QELT upgrade: please recompile package STANDARD...");
        return;
    }
    gAnalysis.predefinedAttributeRegion = attributes;
    useelem_NewUseClause(root, vifGet_has_def(std), gAnalysis.currentPosition);
    sem_KeepStandardDeclarations(standard, package, root);
}

void sem_ParseLibraryClause() {
    // Starts on the word 'library' and ends on the token after the semicolon. For "library A, B;"
    // the loop runs twice, each name being analysed while it is still the current token.
    lex_NextToken();
    for (;;) {
        sem_Expect(TOKEN_IDENTIFIER);
        sem_AnalyzeLibraryClause();
        lex_NextToken();
        if (lex_TokenCode != TOKEN_COMMA)
            break;
        lex_NextToken();
    }
    const int16_t expected[] = {TOKEN_SEMICOLON, TOKEN_COMMA, 0};
    if (lex_TokenCode != TOKEN_SEMICOLON)
        sem_SyntaxError(expected);
    lex_NextToken();
}

void sem_AnalyzeLibraryClause() {
    // The name is taken in upper case, so the comparisons below hold for any spelling in the
    // source.
    std::string name = vif_Text(lex_CopyTokenUpper());
    uint32_t position = lex_TokenPosition();
    if (name == "WORK" || name == "STD") {
        msg_Report(SEVERITY_NOTE, 0, "Unnecessary library clause: <library %s;> is implicit",
                   name.c_str());
        // WORK and STD are declared already, so the clause only moves the source position of the
        // existing declaration to the place where it is written.
        vifSet_has_srcpos(vifGet_has_def(symtab_FindGlobal(name.c_str())), position);
        return;
    }
    SymbolEntry existing = symtab_FindGlobal(name.c_str());
    if (existing != kVifNullNode && vif_KindOf(vifGet_has_def(existing)) == va_design_library) {
        msg_Report(SEVERITY_NOTE, 0, "Library %s has already been referenced by a library clause",
                   name.c_str());
        return;
    }
    // The library is entered and listed before it is known to exist. An unknown library is
    // therefore reported once: in "library FOO, FOO;" the first name gives the error and the
    // second only the note about an earlier reference.
    SymbolEntry entry = symtab_EnterGlobal(name.c_str());
    context_AddToUnit(context_NewLibraryNode(entry, position));
    if (lib_IsKnownLibraryName(name))
        context_ReportUnits(entry, name);
    else
        msg_Report(SEVERITY_ERROR, 0, "Library %s not found", name.c_str());
}

void sem_ParseUseClauseNames() {
    for (;;) {
        sem_Expect(TOKEN_IDENTIFIER);
        sem_ParseUseSelectedName();
        if (lex_TokenCode != TOKEN_COMMA)
            return;
        lex_NextToken();
    }
}

void sem_ParseUseSelectedName() {
    static const int16_t kSuffixes[] = {TOKEN_ALL, TOKEN_IDENTIFIER, TOKEN_CHARACTER, TOKEN_STRING,
                                        0};
    // Each analysis call works on the current token, so the scanner moves on only after it. In
    // LIB.PACK.ALL the prefix call sees LIB, the unit call PACK and the item call ALL.
    useelem_AnalyzeUsePrefix();
    lex_NextToken();
    sem_Require(TOKEN_DOT);
    if (!sem_TokenIn(kSuffixes))
        sem_SyntaxError(kSuffixes);
    useelem_AnalyzeUseUnit();
    // The kind of suffix is saved here because the next lex_NextToken overwrites lex_TokenCode. It
    // decides below whether a third part may follow: only an identifier can be a package with
    // items in it.
    bool all = lex_TokenCode == TOKEN_ALL;
    bool identifier = lex_TokenCode == TOKEN_IDENTIFIER;
    lex_NextToken();
    if (all)
        return;
    useelem_EndUseName();
    if (!identifier || lex_TokenCode != TOKEN_DOT)
        return;
    lex_NextToken();
    if (!sem_TokenIn(kSuffixes))
        sem_SyntaxError(kSuffixes);
    useelem_AnalyzeUseItem();
    lex_NextToken();
}

void sem_AddReferencedLibrary(const char *inName) {
    vifNode unit = gAnalysis.currentDesignUnit;
    if (unit == kVifNullNode)
        return;
    bool listed = false;
    // Libraries are compared by name and not by entry, because the entry made below is a new one.
    // The new node gets position 0, as no library clause stands behind it.
    vif_ForEachElement(vifGet_has_referenced_lib_s(unit), [&](vifNode inLibrary) {
        listed = listed || std::strcmp(context_Name(vifGet_has_id(inLibrary)), inName) == 0;
    });
    if (!listed)
        context_AddToUnit(context_NewLibraryNode(symtab_NewLibraryEntry(inName, true), 0));
}

void sem_ReapplyPrimaryContext() {
    vifNode primary = gAnalysis.primaryUnitNode;
    vifNode root = vifGet_has_root(primary);
    // Libraries come first: sem_ReapplyUseClause finds its library by global name and reports a
    // failure if it is not there yet.
    vif_ForEachElement(vifGet_has_referenced_lib_s(root), sem_ReopenContextLibrary);
    vif_ForEachElement(vifGet_has_import_s(root), sem_ReapplyUseClause);
    if (vif_HasAttribute(primary, vifAttr_has_use_clause_s))
        vif_ForEachElement(vifGet_has_use_clause_s(primary), sem_ReapplyUseClause);
}

void sem_ReopenContextLibrary(vifNode inLibrary) {
    SymbolEntry stored = vifGet_has_id(inLibrary);
    // A library that only joined the primary unit's references was never visible there.
    if (stored == kVifNullNode || vifGet_has_h_value(stored) == -1)
        return;
    const char *name = context_Name(stored);
    SymbolEntry entry = symtab_FindGlobal(name);
    // A library the secondary unit has declared already, such as WORK or STD, keeps its
    // declaration and is not opened again.
    if (entry != kVifNullNode && vifGet_has_def(entry) != kVifNullNode)
        return;
    // With no global entry under the name, an entry from the library list is preferred to the one
    // stored with the primary unit, and the chosen one is linked back in. The stored node becomes
    // its declaration only if it has none.
    if (entry == kVifNullNode) {
        entry = symtab_FindInLibraryList(name);
        if (entry == kVifNullNode)
            entry = stored;
        symtab_RelinkLibraryEntry(entry);
    }
    if (vifGet_has_def(entry) == kVifNullNode)
        vifSet_has_def(entry, inLibrary);
    if (lib_IsKnownLibraryName(name))
        context_ReportUnits(entry, name);
    else
        msg_Report(SEVERITY_ERROR, 0, "Library %s not found", name);
}

void sem_ReapplyUseClause(vifNode inClause) {
    ReappliedUse use = context_UsedBy(vifGet_has_name(inClause));
    vifNode libraryNode = vifGet_has_library(inClause);
    const char *libraryName =
        libraryNode != kVifNullNode ? context_Name(vifGet_has_id(libraryNode)) : "";
    SymbolEntry library = symtab_FindGlobal(libraryName);
    if (library == kVifNullNode) {
        msg_Report(SEVERITY_FAILURE, 0, "Library %s not found", libraryName);
        return;
    }
    SymbolEntry region = library;
    if (use.unit != kVifNullNode) {
        const char *unitName = context_Name(vifGet_has_id(use.unit));
        // Starts as the stored unit node, so that a unit loaded earlier, for which the load call
        // is skipped, still yields the region below. A load replaces it with the node it delivers.
        vifNode declaration = use.unit, root = kVifNullNode;
        // A unit this one's context loaded already is not loaded (nor warned about) again.
        if (vif_IsUnitLoadedAndEntered(libraryName, unitName) == 0 &&
            (libact_LoadUnitForName(library, unitName, declaration, root) == 0 ||
             declaration == kVifNullNode)) {
            msg_Report(SEVERITY_FAILURE, 0, "Design unit %s not found in library %s", unitName,
                       libraryName);
            return;
        }
        region = vifGet_has_id(declaration);
    }
    // With 'all' the region is the unit's, or the library's own when no unit was named. A single
    // item is pushed alone, but its unit has been loaded above first.
    if (use.wholeRegion)
        useelem_PushRegion(region);
    else if (use.item != kVifNullNode)
        useelem_PushItem(use.item);
}
