// Visibility: a name is looked for in the open scopes (innermost first), then in the primary
// unit's region, then among the unit's own name and the libraries, and last among the
// declarations made visible by use clauses; inner homographs hide outer overloads.
#include "vhdl_analyser/semantics_sm/visibility.h"

#include <cstring>

#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// Under this condition an operator or a character literal can only come from outside the
// unit: the scopes are not searched.
bool visibility_Shortcut() {
    // Each half needs two things: the lookup is for that sort of name, and the unit has declared
    // none of that sort so far. Once one operator function, implicit operator or character literal
    // has been declared, lookups of its sort search the scopes again.
    const AnalysisState &state = gAnalysis;
    return (state.lookupOperatorSymbol && state.noOperatorFunctionDeclared &&
            state.noImplicitOperatorDeclared) ||
           (state.lookupCharacterLiteral && state.noCharacterLiteralDeclared);
}

// The profile hangs on the symbol entry, not on the declaration node, so a declaration without an
// entry is compared with the empty profile.
vifList visibility_ProfileOf(vifNode inDeclaration) {
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    return entry != kVifNullNode ? vifGet_has_profile_s(entry) : kVifEmptyList;
}

const char *visibility_Name(SymbolEntry inEntry) {
    return vif_Text(vifGet_has_simple_name(inEntry));
}

// An interface object hides nothing in its own declaration: "velocity : in velocity" names the
// subtype outside, as other analysers read a port named like its type. From the end of its
// declaration on, it hides as any other.
bool visibility_InOwnInterfaceDeclaration(SymbolEntry inEntry) {
    // Outside generic, port and parameter declarations the identifier list is not consulted, so a
    // constant or signal being declared does hide its own name.
    int objectClass = gAnalysis.objectClass;
    if (objectClass != OBJECT_GENERIC && objectClass != OBJECT_PORT &&
        objectClass != OBJECT_PARAMETER)
        return false;
    // The stack holds the objects of the identifier list under declaration. Both bounds are
    // inclusive, so an empty stack (top below base) gives false.
    const ReferenceStack &declared = gScopes.IdentifierListStack;
    for (int32_t i = declared.base; i <= declared.top; i++) {
        vifNode object = declared.items[static_cast<size_t>(i)];
        if (vif_HasAttribute(object, vifAttr_has_id) && vifGet_has_id(object) == inEntry)
            return true;
    }
    return false;
}

// Whether a scope above the given one, up to the top, declares the name.
bool visibility_DeclaredAbove(int32_t inScope, const char *inName) {
    // For the innermost scope inScope equals depth, so the loop does not run and nothing hides the
    // name. Any declaration of the name counts here, whatever its profile.
    for (int32_t g = inScope + 1; g <= gScopes.depth; g++) {
        SymbolEntry entry = symtab_Find(gScopes.scopes[g].region, inName);
        if (entry != kVifNullNode && !visibility_InOwnInterfaceDeclaration(entry))
            return true;
    }
    return false;
}

// Whether a scope above the given one declares a homograph of the overload.
bool visibility_OverloadAbove(int32_t inScope, const char *inName, vifNode inOverload) {
    // Hiding among overloads goes by profile: an inner overload of the same name with different
    // parameters or result leaves the outer one visible.
    vifList profile = visibility_ProfileOf(inOverload);
    for (int32_t g = inScope + 1; g <= gScopes.depth; g++)
        if (symtab_FindOverloaded(gScopes.scopes[g].region, inName, profile) != kVifNullNode)
            return true;
    return false;
}

// STEP_CONTINUE lets the caller go on to outer scopes, which may add overloads with other
// profiles.
enum VisibilityStep { STEP_RETURN, STEP_CONTINUE };

// The tests of one region's entry of the name: scopes above inScope may hide what it declares.
// Returns STEP_RETURN when the lookup is decided (ioResult holds the code).
VisibilityStep visibility_TakeEntry(SymbolEntry inEntry, int32_t inScope, const char *inName,
                                    vifList &ioList, int &ioResult, bool &outOverloaded) {
    // A name still under declaration makes the lookup illegal. The exception is an interface
    // object in its own declaration, where the search goes on outwards as if the entry were not
    // there.
    if (sem_IsHiddenEntry(inEntry)) {
        if (visibility_InOwnInterfaceDeclaration(inEntry))
            return STEP_CONTINUE;
        ioResult = LOOKUP_ILLEGAL;
        return STEP_RETURN;
    }
    // An entry holds either one non-overloadable declaration in has_def or a set of overloads in
    // has_def_s. The single one ends the search, because it hides whatever lies further out.
    vifNode definition = vifGet_has_def(inEntry);
    if (definition != kVifNullNode) {
        // Hidden by an inner overload set: the overloads collected so far stand.
        if (visibility_DeclaredAbove(inScope, inName))
            return STEP_RETURN;
        // Reached when no inner scope declares the name, so this declaration is the whole answer.
        vif_AppendVolatile(ioList, va_ITEM, definition);
        ioResult = LOOKUP_SINGLE;
        return STEP_RETURN;
    }
    // The flag is set even when each overload turns out to be hidden. sem_LookupVisible uses it
    // for the primary unit, to know that use-visible overloads must be tested for homographs.
    vif_ForEachElement(vifGet_has_def_s(inEntry), [&](vifNode inOverload) {
        outOverloaded = true;
        if (!visibility_OverloadAbove(inScope, inName, inOverload)) {
            vif_AppendVolatile(ioList, va_ITEM, inOverload);
            ioResult = LOOKUP_OVERLOADED;
        }
    });
    return STEP_CONTINUE;
}

// What a use-visible entry contributes: its single declaration, or each of its overloads.
void visibility_CollectUsed(SymbolEntry inEntry, vifList &ioList, int &ioCount,
                            bool &ioAllOverloadable) {
    // One single declaration among the use-visible ones clears ioAllOverloadable for good. The
    // caller then accepts it when it stands alone and otherwise treats the set as cancelling
    // itself.
    vifNode definition = vifGet_has_def(inEntry);
    if (definition != kVifNullNode) {
        vif_AppendVolatile(ioList, va_ITEM, definition);
        ioCount++;
        ioAllOverloadable = false;
        return;
    }
    vif_ForEachElement(vifGet_has_def_s(inEntry), [&](vifNode inOverload) {
        vif_AppendVolatile(ioList, va_ITEM, inOverload);
        ioCount++;
    });
}

// The overloaded entry of the name and profile in the region; the secondary unit's own region
// continues its primary unit's, which is searched first.
SymbolEntry visibility_FindOverloaded(SymbolEntry inRegion, const char *inName, vifList inProfile) {
    // Applies when the region is the secondary unit's own and a primary unit is known. Other
    // regions are searched directly.
    SymbolEntry found = kVifNullNode;
    if (gAnalysis.isSecondaryUnit && inRegion == gAnalysis.unitEntry &&
        gAnalysis.primaryUnitEntry != kVifNullNode)
        found = symtab_FindOverloaded(gAnalysis.primaryUnitEntry, inName, inProfile);
    return found != kVifNullNode ? found : symtab_FindOverloaded(inRegion, inName, inProfile);
}

// A use-visible overload is hidden by a homograph of a scope (or of the primary unit, for the
// secondary unit's own region); the hiding entry is kept in lastHomograph.
bool visibility_HiddenByHomograph(const char *inName, vifNode inOverload) {
    // The walk goes down to scope 1, below the search base too, and starts at the innermost scope,
    // so lastHomograph gets the innermost hiding entry. It keeps its old value when nothing hides
    // the overload.
    vifList profile = visibility_ProfileOf(inOverload);
    for (int32_t g = gScopes.depth; g >= 1; g--) {
        SymbolEntry hit = visibility_FindOverloaded(gScopes.scopes[g].region, inName, profile);
        if (hit != kVifNullNode) {
            gAnalysis.lastHomograph = hit;
            return true;
        }
    }
    return false;
}

bool visibility_IsEnumerationLiteral(vifNode inDeclaration) {
    return vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(inDeclaration));
}

// A literal made visible by an implicit alias: its entry under the profile (no parameter,
// its type) begins with an entry that denotes the alias.
bool visibility_LiteralOfImplicitAlias(SymbolEntry inEntry, vifNode inLiteral) {
    // A literal without a constraint or type has no profile to build, and so counts as not coming
    // from an alias.
    vifNode constraint = vifGet_has_constraint(inLiteral);
    vifNode type = constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
    if (type == kVifNullNode)
        return false;
    // The scratch profile has three elements: the region, a null for the absent parameters, and
    // the entry of the literal's type. It must be released before either of the returns below.
    SymbolEntry region = vifGet_has_name_prefix(inEntry);
    vifList profile = kVifEmptyList;
    vif_AppendVolatile(profile, va_symbol_entry_in_table, region);
    vif_AppendVolatile(profile, va_symbol_entry_in_table, kVifNullNode);
    vif_AppendVolatile(profile, va_symbol_entry_in_table, vifGet_has_id(type));
    SymbolEntry found = visibility_FindOverloaded(region, visibility_Name(inEntry), profile);
    vif_FreeVolatileList(profile);
    if (found == kVifNullNode)
        return false;
    // Lists are read by words: word 1 of a list is its first cell, and word 3 of a cell is the
    // element. A zero first cell means an empty list, so it is tested before word 3 is read.
    vifList foundProfile = vifGet_has_profile_s(found);
    vifRef first = foundProfile != kVifEmptyList ? vif_Word(foundProfile, 1) : 0;
    SymbolEntry head = first != 0 ? vif_Word(first, 3) : kVifNullNode;
    return head != kVifNullNode && vif_KindOf(vifGet_has_def(head)) == va_implicit_alias_decl;
}

} // namespace

// The list holds the entries themselves, so two entries with the same name are told apart.
bool sem_IsHiddenEntry(SymbolEntry inEntry) {
    const ReferenceStack &hidden = gScopes.HiddenEntryList;
    for (int32_t i = hidden.base; i <= hidden.top; i++)
        if (hidden.items[static_cast<size_t>(i)] == inEntry)
            return true;
    return false;
}

// The search runs in stages, and a decided stage returns at once. Overloads found in the scopes
// and in the primary unit stay in ioList, and the use clauses may add to them. A single
// declaration or a unit or library name ends the lookup before the use clauses are read.
int sem_LookupVisible(const char *inName, vifList &ioList) {
    int result = LOOKUP_UNKNOWN;
    bool shortcut = visibility_Shortcut();
    bool overloaded = false;
    if (!shortcut) {
        // A name in the middle of its own declaration is refused before any scope is searched, so
        // an outer declaration of the same name is not picked up instead.
        if (!gAnalysis.nameBeingDeclared.empty() && gAnalysis.nameBeingDeclared == inName)
            return LOOKUP_ILLEGAL;
        // Example: scope 3 declares functions F and scope 2 a constant F. Scope 3 adds its
        // overloads and continues; at scope 2 the constant is found hidden by scope 3, and the
        // lookup returns LOOKUP_OVERLOADED with the functions alone.
        for (int32_t f = gScopes.depth; f >= gScopes.searchBase; f--) {
            SymbolEntry entry = symtab_Find(gScopes.scopes[f].region, inName);
            if (entry != kVifNullNode &&
                visibility_TakeEntry(entry, f, inName, ioList, result, overloaded) == STEP_RETURN)
                return result;
        }
    }
    // The primary unit's region lies below the search base; the scopes above the base hide it.
    bool primaryOverloaded = false;
    // This stage runs under the shortcut as well, since the flags behind it speak of the unit and
    // not of its primary unit.
    if (gAnalysis.isSecondaryUnit && gAnalysis.primaryUnitEntry != kVifNullNode) {
        SymbolEntry entry = symtab_Find(gAnalysis.primaryUnitEntry, inName);
        if (entry != kVifNullNode && visibility_TakeEntry(entry, gScopes.searchBase, inName, ioList,
                                                          result, primaryOverloaded) == STEP_RETURN)
            return result;
    }
    // Character literals and operator symbols cannot name a unit or library. The first matching
    // name is taken: the unit, then its primary unit, then a library. A match without a node falls
    // through to the use clauses.
    if (result == LOOKUP_UNKNOWN && !gAnalysis.lookupCharacterLiteral &&
        !gAnalysis.lookupOperatorSymbol) {
        vifNode found = kVifNullNode;
        if (gAnalysis.unitName == inName) {
            found = gAnalysis.libraryUnitNode;
        } else if (!gAnalysis.primaryUnitName.empty() &&
                   gAnalysis.primaryUnitNode != kVifNullNode &&
                   gAnalysis.primaryUnitName == inName) {
            found = gAnalysis.primaryUnitNode;
        } else {
            SymbolEntry library = symtab_FindGlobal(inName);
            if (library != kVifNullNode)
                found = vifGet_has_def(library);
        }
        if (found != kVifNullNode) {
            vif_AppendVolatile(ioList, va_ITEM, found);
            return LOOKUP_SINGLE;
        }
    }
    // Use clauses.
    bool direct = shortcut && !primaryOverloaded;
    vifList collected = direct ? ioList : kVifEmptyList;
    // count includes use-visible declarations that are later hidden or cancelled, which is how the
    // end of the function tells a conflict from an unknown name.
    int count = 0;
    // Stays true when the use clauses give nothing, so overloads found in the scopes are still
    // returned as LOOKUP_OVERLOADED.
    bool allOverloadable = true;
    const ReferenceStack &regions = gScopes.UseRegionStack;
    for (int32_t i = regions.base; i <= regions.top; i++) {
        SymbolEntry entry = symtab_Find(regions.items[static_cast<size_t>(i)], inName);
        if (entry != kVifNullNode)
            visibility_CollectUsed(entry, collected, count, allOverloadable);
    }
    const ReferenceStack &items = gScopes.UseItemStack;
    // Items are entries made visible one by one, so their names are compared here, whereas a
    // region is searched through its symbol table.
    for (int32_t i = items.base; i <= items.top; i++) {
        SymbolEntry entry = items.items[static_cast<size_t>(i)];
        if (strcmp(visibility_Name(entry), inName) == 0)
            visibility_CollectUsed(entry, collected, count, allOverloadable);
    }
    if (direct) {
        // The appends worked on a copy of the list handle, which they may have changed, so it is
        // handed back.
        ioList = collected;
    } else if (count > 0) {
        // If all are overloadable, each one not hidden by a homograph joins the direct ones. A
        // lone constant or type is taken when nothing is directly visible. Example: two packages
        // that both declare constant C give count 2 and an empty list, so the lookup ends in
        // LOOKUP_CONFLICT.
        if (allOverloadable) {
            vif_ForEachElement(collected, [&](vifNode inOverload) {
                if (!visibility_HiddenByHomograph(inName, inOverload))
                    vif_AppendVolatile(ioList, va_ITEM, inOverload);
            });
        } else if (count == 1 && ioList == kVifEmptyList) {
            vif_ForEachElement(collected, [&](vifNode inDeclaration) {
                vif_AppendVolatile(ioList, va_ITEM, inDeclaration);
            });
        } else {
            // Directly visible declarations win; use-visible ones that cancel give nothing.
            allOverloadable = true;
        }
    }
    // In the direct case the collected list is the caller's own and must not be released here.
    if (!direct)
        vif_FreeVolatileList(collected);
    // Both forms of an empty list are tested: no list at all, and a list without a first cell.
    bool empty = ioList == kVifEmptyList || vif_Word(ioList, 1) == 0;
    if (empty)
        return count > 0 ? LOOKUP_CONFLICT : result;
    return allOverloadable ? LOOKUP_OVERLOADED : LOOKUP_SINGLE;
}

// Scopes, hiding by inner regions and use clauses play no part here. Unlike in sem_LookupVisible,
// a hidden entry is illegal even in its own interface declaration.
int sem_LookupInRegion(SymbolEntry inRegion, const char *inName, vifList &ioList) {
    if (!gAnalysis.nameBeingDeclared.empty() && gAnalysis.nameBeingDeclared == inName)
        return LOOKUP_ILLEGAL;
    SymbolEntry entry = symtab_Find(inRegion, inName);
    if (entry == kVifNullNode)
        return LOOKUP_UNKNOWN;
    if (sem_IsHiddenEntry(entry))
        return LOOKUP_ILLEGAL;
    vifNode definition = vifGet_has_def(entry);
    if (definition != kVifNullNode) {
        vif_AppendVolatile(ioList, va_ITEM, definition);
        return LOOKUP_SINGLE;
    }
    // An entry can exist without declarations, as sem_FindHomograph leaves one after dropping its
    // implicit ones. It counts as unknown.
    vifList overloads = vifGet_has_def_s(entry);
    if (overloads == kVifEmptyList || vif_Word(overloads, 1) == 0)
        return LOOKUP_UNKNOWN;
    vif_ForEachElement(
        overloads, [&](vifNode inOverload) { vif_AppendVolatile(ioList, va_ITEM, inOverload); });
    return LOOKUP_OVERLOADED;
}

// outConflict is meaningful when 0 is returned. With 1 it may still hold a physical unit that gave
// way.
int sem_FindHomograph(SymbolEntry inEntry, vifNode &outConflict) {
    vifNode definition = vifGet_has_def(inEntry);
    outConflict = definition;
    vifList overloads = vifGet_has_def_s(inEntry);
    vifRef firstCell = overloads != kVifEmptyList ? vif_Word(overloads, 1) : 0;
    if (definition != kVifNullNode) {
        // A physical unit made visible by an implicit alias gives way under '93 rules.
        if (!gAnalysis.languageIs93 || vif_KindOf(definition) != va_phy_unit_decl ||
            firstCell == 0 || vif_KindOf(vif_Word(firstCell, 3)) != va_implicit_alias_decl)
            return 0;
    } else {
        // The lambda cannot leave the iteration, so the flag makes it skip the remaining overloads
        // once one conflicts. Implicit functions, operators and procedures give way, and so do '93
        // enumeration literals that came from an implicit alias.
        bool conflict = false;
        vif_ForEachElement(overloads, [&](vifNode inOverload) {
            if (conflict)
                return;
            int kind = vif_KindOf(inOverload);
            if (kind == va_implicit_func_decl || kind == va_implicit_operator_decl ||
                kind == va_implicit_proc_decl)
                return;
            if (gAnalysis.languageIs93 && visibility_IsEnumerationLiteral(inOverload) &&
                visibility_LiteralOfImplicitAlias(inEntry, inOverload))
                return;
            outConflict = inOverload;
            conflict = true;
        });
        if (conflict)
            return 0;
    }
    // What is left on the entry gives way as a whole, so both forms are cleared before the new
    // declaration goes in.
    vifSet_has_def(inEntry, kVifNullNode);
    vifSet_has_def_s(inEntry, kVifEmptyList);
    return 1;
}

vifNode sem_NewNamedEntity(vifNode inDefinition, uint32_t inPosition) {
    vifNode node = vif_AllocPermanentNode(va_general_named_entity);
    vifSet_has_named_entity_def(node, inDefinition);
    vifSet_has_srcpos(node, inPosition);
    return node;
}

vifNode sem_NewUsedObject(vifNode inDeclaration, uint32_t inPosition) {
    vifNode node = vif_AllocPermanentNode(va_general_used_object);
    vifSet_has_obj_def(node, inDeclaration);
    vifSet_has_srcpos(node, inPosition);
    // Declarations of different kinds carry different attributes, so each is tested before it is
    // copied to the name node.
    if (vif_HasAttribute(inDeclaration, vifAttr_has_evaluation_time))
        vifSet_has_evaluation_time(node, vifGet_has_evaluation_time(inDeclaration));
    if (vif_HasAttribute(inDeclaration, vifAttr_has_constraint))
        vifSet_has_constraint(node, vifGet_has_constraint(inDeclaration));
    if (vif_HasAttribute(inDeclaration, vifAttr_has_value))
        vifSet_has_value(node, vifGet_has_value(inDeclaration));
    // A deferred constant of the package is only named by default expressions of interfaces
    // until its full declaration.
    if (vif_KindOf(inDeclaration) == va_constant_decl &&
        vifGet_has_value_exp(inDeclaration) == kVifNullNode && !gAnalysis.interfaceContext) {
        // Constants declared in the unit under analysis or its primary unit are reported, not
        // deferred constants of other packages. The node is returned even after the report, so
        // analysis goes on.
        vifNode scope = vifGet_has_enclosing_scope(inDeclaration);
        if (scope != kVifNullNode &&
            (scope == gAnalysis.libraryUnitNode ||
             (gAnalysis.isSecondaryUnit && scope == gAnalysis.primaryUnitNode)))
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Use of deferred constant is only allowed in default expression of an "
                       "interface element");
    }
    return node;
}

vifNode sem_NewAllocatedName(vifNode inName, uint32_t inPosition) {
    vifNode node = vif_AllocPermanentNode(va_allocated);
    // The object an access value designates is known at run time only, so the name is dynamic
    // whatever its prefix is.
    vifSet_has_evaluation_time(node, vifEnum::Dynamic_Evaluation);
    vifSet_has_constraint(node, sem_DesignatedConstraint(vifGet_has_constraint(inName)));
    vifSet_has_prefix(node, inName);
    vifSet_has_srcpos(node, inPosition);
    sem_SetBaseObject(node, inName);
    return node;
}

// The base is passed along rather than searched for: a source that already has one hands it on, so
// a name built in several steps still leads directly to the declared object. A source that is
// neither a name with a base nor an object gives null.
void sem_SetBaseObject(vifNode inNode, vifNode inSource) {
    if (!vif_HasAttribute(inNode, vifAttr_has_base_obj_def))
        return;
    vifNode base = kVifNullNode;
    int kind = vif_KindOf(inSource);
    if (vif_HasAttribute(inSource, vifAttr_has_base_obj_def))
        base = vifGet_has_base_obj_def(inSource);
    else if (kind == va_general_used_object)
        base = vifGet_has_obj_def(inSource);
    else if (kind != 0 && vif_IsMember(va_OBJECT_ITEM, kind))
        base = inSource;
    vifSet_has_base_obj_def(inNode, base);
}

vifNode sem_NewFunctionCall(vifList &ioCandidates, uint32_t inPosition, bool inActualsFollow) {
    vifNode call = vif_AllocPermanentNode(va_func_call);
    vifSet_has_srcpos(call, inPosition);
    // Word 1 of a cell is the next cell. Zero or several candidates leave the call unresolved, and
    // the list then belongs to the call through has_tmp and must not be released.
    vifRef first = ioCandidates != kVifEmptyList ? vif_Word(ioCandidates, 1) : 0;
    if (first == 0 || vif_Word(first, 1) != 0) {
        vifSet_has_tmp(call, ioCandidates);
        return call;
    }
    vifNode function = vif_Word(first, 3);
    // The call must refer to the function itself, so an indexed function declaration is replaced
    // by the function it names before constraint and evaluation time are read.
    if (vif_KindOf(function) == va_indexed_func_decl)
        function = vifGet_has_func_name(function);
    vifSet_has_func_name(call, function);
    vifSet_has_constraint(call, vifGet_has_constraint(function));
    vifSet_has_evaluation_time(call, vifGet_has_evaluation_time(function));
    // The association list that follows makes the associations; defaults would report the
    // formals it associates as missing.
    if (!inActualsFollow)
        sem_BuildDefaultCallAssociations(call, function);
    vif_FreeVolatileList(ioCandidates);
    return call;
}

vifNode sem_NewDefaultAssociation(vifNode inParameter, vifNode inSubprogram, uint32_t inPosition) {
    vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
    vifSet_has_formal(association, sem_NewUsedObject(inParameter, vifGet_has_srcpos(inParameter)));
    vifNode actual = kVifNullNode;
    vifNode initial = vifGet_has_default(inParameter);
    if (initial == kVifNullNode) {
        actual = vif_AllocPermanentNode(va_unconnected);
    } else {
        // The default is copied, so clearing the position changes this call's actual and not the
        // parameter's declaration.
        vif_CopyTree(initial, actual);
        if (vif_HasAttribute(actual, vifAttr_has_srcpos))
            vifSet_has_srcpos(actual, 0);
    }
    // An impure call in a default is checked at the position of the call that uses it, not where
    // the parameter is declared.
    if (vif_KindOf(actual) == va_func_call)
        sem_CheckImpureCall(actual, inPosition);
    vifSet_has_actual(association, actual);
    bool function = vif_IsMember(va_FUNC_DEF, vif_KindOf(inSubprogram));
    const char *subprogram = vif_Text(vifGet_has_simple_name(vifGet_has_id(inSubprogram)));
    const char *name = vif_Text(vifGet_has_simple_name(vifGet_has_id(inParameter)));
    // A variable parameter of mode in may be left out, other variable parameters may not, and a
    // signal parameter may not in any mode. The association is still returned after a report.
    int objectClass = vifGet_has_class(inParameter);
    if (objectClass == vifEnum::Variable_Object && vifGet_has_mode(inParameter) != vifEnum::In_Mode)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Formal parameter %s of %s %s must be associated to a variable", name,
                   function ? "function" : "procedure", subprogram);
    else if (objectClass == vifEnum::Signal_Object)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Formal parameter %s of %s %s must be associated to a signal", name,
                   function ? "function" : "procedure", subprogram);
    return association;
}

void sem_BuildDefaultCallAssociations(vifNode inCall, vifNode inSubprogram) {
    // A subprogram without parameters leaves has_assoc_s of the call untouched.
    vifList parameters = vifGet_has_param_s(inSubprogram);
    if (parameters == kVifEmptyList || vif_Word(parameters, 1) == 0)
        return;
    vifList associations = kVifEmptyList;
    // One association per parameter, in declaration order, each positioned at the call so that
    // reports point at the caller.
    vif_ForEachElement(parameters, [&](vifNode inParameter) {
        vif_Append(associations, va_complete_association_of_formal,
                   sem_NewDefaultAssociation(inParameter, inSubprogram, vifGet_has_srcpos(inCall)));
    });
    vifSet_has_assoc_s(inCall, associations);
}
