// Use-clause names, element by element: the prefix must be a library or a package; after a
// library comes a primary unit, after a package one of its items or 'all'; library.package may
// go on to an item or 'all'. A failed element sets the state to 0 and the rest of the name is
// read without analysis.
#include "vhdl_analyser/semantics_sm/useelem.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Turns each name of a use clause into entries on the use-region and use-item stacks of gScopes
// and into a use-clause node on the current declaration list. The calls follow the name:
// useelem_AnalyzeUsePrefix, useelem_AnalyzeUseUnit, useelem_EndUseName on the token after the
// second element, and useelem_AnalyzeUseItem when a dot leads on. They share gUseName and the
// state in gAnalysis.useClauseState, so one name must be finished before the next begins. 'all'
// and a third element are recorded at once; another second element waits for useelem_EndUseName,
// because a dot may still turn it into a prefix.
enum UseState {
    USE_FAILED = 0,
    USE_LIBRARY = 1,
    USE_PACKAGE = 2,
    USE_LIBRARY_PACKAGE = 3,
    USE_LIBRARY_UNIT = 4,
    USE_PACKAGE_ITEM = 5,
};

// The name analysed so far: its prefix, and the unit or item its second or third element
// named.
struct UseName {
    // Serves the messages only; becomes the package's name once a third element is read.
    std::string prefixName;
    SymbolEntry prefixEntry = kVifNullNode; // the library, or the loaded package
    vifNode prefixRoot = kVifNullNode;      // the loaded package's design unit
    std::string elementName;
    vifNode unitDeclaration = kVifNullNode; // the loaded unit of library.unit
    vifNode unitRoot = kVifNullNode;
    vifNode itemName = kVifNullNode; // what a use clause of one item names
    // Goes on the use-item stack, while itemName goes into the clause node; the two differ for a
    // single declaration.
    SymbolEntry itemEntry = kVifNullNode;
};

UseName gUseName;

const char *useelem_EntryName(SymbolEntry inEntry) {
    return vif_Text(vifGet_has_simple_name(inEntry));
}

// Reads through the list's first cell without testing for an empty list, so callers come here only
// after a lookup has reported LOOKUP_SINGLE or LOOKUP_OVERLOADED.
vifNode useelem_FirstOf(vifList inList) {
    return vif_Word(vif_Word(inList, 1), 3);
}

// The design_library node of the library that holds the unit's entry.
vifNode useelem_LibraryOf(SymbolEntry inUnitEntry) {
    SymbolEntry library = vifGet_has_name_prefix(inUnitEntry);
    // The unit's entry leads only to the library's entry, so the library is looked up again by
    // name among the global symbols to reach its node. The result is null when the unit has no
    // prefix or the library is not declared there.
    SymbolEntry declared =
        library != kVifNullNode ? symtab_FindGlobal(useelem_EntryName(library)) : kVifNullNode;
    return declared != kVifNullNode ? vifGet_has_def(declared) : kVifNullNode;
}

// The library unit of the name in the library, loaded; false when it cannot be.
bool useelem_LoadUnit(SymbolEntry inLibrary, const char *inName, vifNode &outDeclaration,
                      vifNode &outRoot) {
    return libact_LoadUnitForName(inLibrary, inName, outDeclaration, outRoot) != 0 &&
           outDeclaration != kVifNullNode;
}

void useelem_Fail() {
    gAnalysis.useClauseState = USE_FAILED;
}

// The element's text: an operator symbol in its normalised spelling; false (after the
// unknown-name message) when a string is no operator.
bool useelem_ElementName(std::string &outName) {
    outName = vif_Text(lex_CopyTokenUpper());
    // Only a string literal needs the operator check; any other token is taken as it stands and
    // left to the caller's lookup.
    if (lex_TokenCode != TOKEN_STRING)
        return true;
    int report = 0;
    sem_CheckOperatorSymbol(outName, report);
    if (report != 0)
        return true;
    msg_Report(SEVERITY_ERROR, 0, "Name %s is unknown in declarative region of %s", outName.c_str(),
               gUseName.prefixName.c_str());
    useelem_Fail();
    return false;
}

// What a found item makes visible: the entry of a single declaration, or the region's entry of
// the name that carries its overloads.
void useelem_TakeItem(SymbolEntry inRegion, const std::string &inName, int inCode,
                      vifList inFound) {
    gUseName.itemEntry = symtab_Find(inRegion, inName.c_str());
    // An overloaded name has no one declaration to point at, so the clause then names the entry
    // itself.
    gUseName.itemName = inCode == LOOKUP_SINGLE ? useelem_FirstOf(inFound) : gUseName.itemEntry;
    gAnalysis.useClauseState = USE_PACKAGE_ITEM;
}

// 'all' after a package: every declaration of the loaded package.
void useelem_UsePackage(SymbolEntry inPackage, vifNode inRoot) {
    // The clause names the package's design unit, not its declaration; the state stays as it was.
    useelem_PushRegion(inPackage);
    useelem_NewUseClause(inRoot, useelem_LibraryOf(inPackage), lex_TokenPosition());
}

} // namespace

bool useelem_IsUsedRegion(SymbolEntry inRegion) {
    const ReferenceStack &regions = gScopes.UseRegionStack;
    for (int32_t i = regions.base; i <= regions.top; i++)
        if (regions.items[static_cast<size_t>(i)] == inRegion)
            return true;
    return false;
}

// Makes a whole library or package visible. A region already in use is not pushed twice, and items
// used singly from it are dropped first, since the region now covers them.
void useelem_PushRegion(SymbolEntry inRegion) {
    if (useelem_IsUsedRegion(inRegion))
        return;
    ReferenceStack &items = gScopes.UseItemStack;
    // Runs from the top down so that closing a gap moves only items already examined, and none is
    // skipped.
    for (int32_t i = items.top; i >= items.base; i--) {
        if (vifGet_has_name_prefix(items.items[static_cast<size_t>(i)]) != inRegion)
            continue;
        // The scope that pushed the item is the first whose cumulated counts reach its index.
        int32_t reached = 0;
        // With useItems of 2 in scope 0 and 1 in scope 1, the item at index 3 gives sums of 2,
        // then 3, so scope 1 loses one. The counts must keep matching the stack, as the next
        // search adds them up again.
        for (int32_t s = 0; s <= gScopes.depth; s++) {
            reached += gScopes.scopes[static_cast<size_t>(s)].useItems;
            if (reached >= i) {
                gScopes.scopes[static_cast<size_t>(s)].useItems--;
                break;
            }
        }
        for (int32_t j = i; j < items.top; j++)
            items.items[static_cast<size_t>(j)] = items.items[static_cast<size_t>(j) + 1];
        items.top--;
    }
    gScopes.scopes[static_cast<size_t>(gScopes.depth)].useRegions++;
    symtab_PushReference(gScopes.UseRegionStack, inRegion);
}

// Does nothing when the item's whole region is in use or the item is already stacked, whichever
// scope pushed it; the scope's count grows only with a real push.
void useelem_PushItem(SymbolEntry inEntry) {
    if (useelem_IsUsedRegion(vifGet_has_name_prefix(inEntry)))
        return;
    const ReferenceStack &items = gScopes.UseItemStack;
    for (int32_t i = items.base; i <= items.top; i++)
        if (items.items[static_cast<size_t>(i)] == inEntry)
            return;
    gScopes.scopes[static_cast<size_t>(gScopes.depth)].useItems++;
    symtab_PushReference(gScopes.UseItemStack, inEntry);
}

vifNode useelem_NewUseClause(vifNode inName, vifNode inLibrary, uint32_t inPosition) {
    vifNode clause = vif_AllocPermanentNode(va_use_clause);
    vifSet_has_srcpos(clause, inPosition);
    vifSet_has_name(clause, inName);
    vifSet_has_library(clause, inLibrary);
    vif_Append(gAnalysis.currentDeclarationList, va_use_clause, clause);
    vifNode unit = gAnalysis.libraryUnitNode;
    int kind = vif_KindOf(unit);
    // A clause at depth 1 of an entity or package declaration is also kept on the unit's own list,
    // besides the declaration list.
    if (gScopes.depth == 1 && (kind == va_entity_decl || kind == va_package_decl)) {
        vifList clauses = vifGet_has_use_clause_s(unit);
        vif_Append(clauses, va_use_clause, clause);
        // The append worked on a local copy of the list handle, so it is stored back in the unit.
        vifSet_has_use_clause_s(unit, clauses);
    }
    return clause;
}

void useelem_AnalyzeUsePrefix() {
    gUseName = UseName();
    // Failure is set in advance: only a library or a package that loads replaces it, so every
    // other path ends the analysis of this name.
    useelem_Fail();
    gUseName.prefixName = vif_Text(lex_CopyTokenUpper());
    const char *name = gUseName.prefixName.c_str();
    vifList found = kVifEmptyList;
    int code = sem_LookupVisible(name, found);
    if (code == LOOKUP_CONFLICT) {
        msg_Report(SEVERITY_ERROR, 0,
                   "Name %s is unknown: possible declarations exist but are hidden...", name);
    } else if (code == LOOKUP_UNKNOWN) {
        msg_Report(SEVERITY_ERROR, 0, "Name %s is unknown", name);
    } else if (code == LOOKUP_SINGLE || code == LOOKUP_OVERLOADED) {
        vifNode declaration = useelem_FirstOf(found);
        int kind = vif_KindOf(declaration);
        if (kind == va_design_library) {
            gUseName.prefixEntry = vifGet_has_id(declaration);
            gAnalysis.useClauseState = USE_LIBRARY;
        } else if (kind == va_package_decl) {
            SymbolEntry entry = vifGet_has_id(declaration);
            vifNode package = kVifNullNode;
            // The visible declaration only identifies the package; its unit is loaded through its
            // library, and the entry and root used from here on come from the loaded copy.
            if (useelem_LoadUnit(vifGet_has_name_prefix(entry), useelem_EntryName(entry), package,
                                 gUseName.prefixRoot)) {
                gUseName.prefixEntry = vifGet_has_id(package);
                gAnalysis.useClauseState = USE_PACKAGE;
            }
        } else {
            msg_Report(SEVERITY_ERROR, 0,
                       "Prefix %s is neither a library nor a package: illegal use clause", name);
        }
    } else {
        sem_RuleNotImplemented();
    }
    vif_FreeVolatileList(found);
}

// Handles the second element. LIB.PKG moves from USE_LIBRARY to USE_LIBRARY_PACKAGE, LIB.ENT to
// USE_LIBRARY_UNIT for an entity or configuration, and PKG.ITEM from USE_PACKAGE to
// USE_PACKAGE_ITEM.
void useelem_AnalyzeUseUnit() {
    int state = gAnalysis.useClauseState;
    if (state == USE_FAILED)
        return;
    if (lex_TokenCode == TOKEN_ALL) {
        if (state == USE_LIBRARY) {
            vifNode library = vifGet_has_def(gUseName.prefixEntry);
            useelem_PushRegion(gUseName.prefixEntry);
            // For a whole library the clause gives the library node both as the name and as its
            // library.
            useelem_NewUseClause(library, library, lex_TokenPosition());
        } else {
            useelem_UsePackage(gUseName.prefixEntry, gUseName.prefixRoot);
        }
        return;
    }
    if (!useelem_ElementName(gUseName.elementName))
        return;
    const char *element = gUseName.elementName.c_str();
    const char *prefix = gUseName.prefixName.c_str();
    vifList found = kVifEmptyList;
    int code = sem_LookupInRegion(gUseName.prefixEntry, element, found);
    if (code == LOOKUP_UNKNOWN) {
        if (state == USE_LIBRARY)
            msg_Report(SEVERITY_ERROR, 0, "%s is not a primary unit of library %s", element,
                       prefix);
        else
            msg_Report(SEVERITY_ERROR, 0, "Name %s is unknown in declarative region of %s", element,
                       prefix);
        useelem_Fail();
    } else if (code == LOOKUP_SINGLE && state == USE_LIBRARY) {
        int kind = vif_KindOf(useelem_FirstOf(found));
        // The region may hold other kinds of unit, so a name that is found can still be refused
        // here.
        if (kind != va_entity_decl && kind != va_configuration_decl && kind != va_package_decl) {
            msg_Report(SEVERITY_ERROR, 0, "%s is not a primary unit of library %s", element,
                       prefix);
            useelem_Fail();
        } else if (useelem_LoadUnit(gUseName.prefixEntry, element, gUseName.unitDeclaration,
                                    gUseName.unitRoot)) {
            gAnalysis.useClauseState =
                kind == va_package_decl ? USE_LIBRARY_PACKAGE : USE_LIBRARY_UNIT;
        } else {
            useelem_Fail();
        }
    } else if (code == LOOKUP_SINGLE || code == LOOKUP_OVERLOADED) {
        useelem_TakeItem(gUseName.prefixEntry, gUseName.elementName, code, found);
    } else {
        sem_RuleNotImplemented();
    }
    vif_FreeVolatileList(found);
}

// Must not be reached after 'all': that leaves the state at USE_LIBRARY or USE_PACKAGE with
// unitDeclaration null, and the clause is already recorded.
void useelem_EndUseName() {
    int state = gAnalysis.useClauseState;
    if (state == USE_FAILED)
        return;
    if (lex_TokenCode == TOKEN_SEMICOLON || lex_TokenCode == TOKEN_COMMA) {
        uint32_t position = lex_TokenPosition();
        // Here the prefix is the package, so its library has to be looked up; in the other case
        // the prefix is itself the library.
        if (state == USE_PACKAGE_ITEM) {
            useelem_PushItem(gUseName.itemEntry);
            useelem_NewUseClause(gUseName.itemName, useelem_LibraryOf(gUseName.prefixEntry),
                                 position);
        } else {
            useelem_PushItem(vifGet_has_id(gUseName.unitDeclaration));
            useelem_NewUseClause(gUseName.unitDeclaration, vifGet_has_def(gUseName.prefixEntry),
                                 position);
        }
    } else if (lex_TokenCode == TOKEN_DOT) {
        // Only library.package can take a third element; an entity, a configuration or a package's
        // item cannot be a prefix.
        if (state != USE_LIBRARY_PACKAGE) {
            msg_Report(SEVERITY_ERROR, 0,
                       "Prefix %s is neither a library nor a package: illegal use clause",
                       gUseName.elementName.c_str());
            useelem_Fail();
        }
    } else {
        useelem_Fail();
    }
}

// Handles the third element, after useelem_EndUseName has accepted the dot, so unitDeclaration and
// unitRoot hold the loaded package.
void useelem_AnalyzeUseItem() {
    if (gAnalysis.useClauseState == USE_FAILED)
        return;
    SymbolEntry package = vifGet_has_id(gUseName.unitDeclaration);
    if (lex_TokenCode == TOKEN_ALL) {
        useelem_UsePackage(package, gUseName.unitRoot);
        return;
    }
    std::string packageName = gUseName.elementName;
    // Set before the element is read, because useelem_ElementName names prefixName in its message
    // and the prefix is now the package, not the library.
    gUseName.prefixName = packageName;
    std::string item;
    if (!useelem_ElementName(item))
        return;
    vifList found = kVifEmptyList;
    int code = sem_LookupInRegion(package, item.c_str(), found);
    if (code == LOOKUP_UNKNOWN) {
        msg_Report(SEVERITY_ERROR, 0, "Name %s is unknown in declarative region of %s",
                   item.c_str(), packageName.c_str());
        useelem_Fail();
    } else if (code == LOOKUP_SINGLE || code == LOOKUP_OVERLOADED) {
        useelem_TakeItem(package, item, code, found);
        // Nothing may follow a third element, so it is recorded here without waiting for the next
        // token.
        useelem_PushItem(gUseName.itemEntry);
        useelem_NewUseClause(gUseName.itemName, useelem_LibraryOf(package), lex_TokenPosition());
    } else {
        sem_RuleNotImplemented();
    }
    // The item's entry and declaration were taken from the list beforehand; the early returns
    // above leave before the lookup fills it.
    vif_FreeVolatileList(found);
}
