// The reverse analyser's design units: banner, context clause, unit frames and configuration
// items, and the names printed as short as the regions and use clauses open at that point allow.
#include <algorithm>
#include <cstring>

#include "vhdl_analyser/semantics_sm/inspect.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/reverse.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// These two only set the starting capacity of the scope and use clause vectors; deeper nesting or
// more clauses still work, because push_back grows them.
constexpr size_t kReverseFirstScopes = 40;
constexpr size_t kReverseFirstUses = 100;

void reverse_ResetScopes() {
    gReverse.scopes.clear();
    gReverse.scopes.reserve(kReverseFirstScopes);
    gReverse.uses.clear();
    gReverse.uses.reserve(kReverseFirstUses);
}

// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity
// reserved by reverse_ResetScopes.
void reverse_FreeScopes() {
    std::vector<vifNode>().swap(gReverse.scopes);
    std::vector<vifNode>().swap(gReverse.uses);
}

// Records clauses for the visibility search without printing them, unlike reverse_PrintUseClause.
// Elements of another kind in the list are skipped.
void reverse_PushUseClauses(vifList inClauses) {
    vif_ForEachElement(inClauses, [](vifNode inClause) {
        if (vif_KindOf(inClause) == va_use_clause)
            gReverse.uses.push_back(inClause);
    });
}

// An architecture stands for its entity, a package body for its package.
vifNode reverse_PrimaryOf(vifNode inRegion) {
    int kind = vif_KindOf(inRegion);
    if (kind == va_architecture_body)
        return vifGet_has_entity_name(inRegion);
    if (kind == va_package_body)
        return vifGet_has_name(inRegion);
    return inRegion;
}

// A statement's region is its label's; a subprogram body's is the region of the declaration
// that it completes or of the one that heads it.
bool reverse_ScopeIsRegion(vifNode inScope, vifNode inRegion) {
    int kind = vif_KindOf(inRegion);
    // A label answers on its own here and never reaches the comparisons below, so a label matches
    // only the scope of the statement it heads.
    if (kind == va_label_decl)
        return vifGet_has_labeled_stm(inRegion) == inScope;
    if (vif_IsMember(va_SUBP_DEF, kind) && reverse_Attr(inRegion, vifAttr_has_body_decl) == inScope)
        return true;
    // The primary is tried in both directions because either side may be the secondary unit: an
    // open architecture matches a region that is its entity, and an open entity matches a region
    // that is its architecture.
    return inScope == inRegion || reverse_PrimaryOf(inScope) == inRegion ||
           reverse_PrimaryOf(inRegion) == inScope;
}

bool reverse_IsSubprogram(vifNode inNode) {
    return vif_IsMember(va_SUBP_DEF, vif_KindOf(inNode)) ||
           vif_IsMember(va_SUBP_BODY, vif_KindOf(inNode));
}

// The declaration a subprogram body completes, or the node itself.
vifNode reverse_SpecificationOf(vifNode inNode) {
    if (vif_IsMember(va_SUBP_BODY, vif_KindOf(inNode)))
        return vifGet_has_name(inNode);
    return inNode;
}

// Two different entries of the same simple name whose profiles are equal or of which one has
// none; a subprogram and its own body are one, and so are the parameters of a body's heading
// and of the declaration it completes.
bool reverse_IsHomograph(SymbolEntry inA, SymbolEntry inB) {
    // Null entries are never homographs, so callers can pass the result of an attribute lookup
    // without testing it first.
    if (inA == kVifNullNode || inB == kVifNullNode || inA == inB)
        return false;
    if (strcmp(vif_Text(vifGet_has_simple_name(inA)), vif_Text(vifGet_has_simple_name(inB))) != 0)
        return false;
    // Both sides are reduced to their specification, so that a body and its declaration compare as
    // the same node. The two attribute tests after it cover a declaration against the node that
    // heads its body.
    vifNode a = reverse_SpecificationOf(vifGet_has_def(inA));
    vifNode b = reverse_SpecificationOf(vifGet_has_def(inB));
    if (a != kVifNullNode && b != kVifNullNode &&
        (a == b || reverse_Attr(a, vifAttr_has_spec_param_decl) == b ||
         reverse_Attr(b, vifAttr_has_spec_param_decl) == a))
        return false;
    // An empty profile on either side makes equal names clash whatever the other side is. Only
    // when both have profiles can they coexist as overloads, namely when the profiles differ.
    vifList profileA = vifGet_has_profile_s(inA), profileB = vifGet_has_profile_s(inB);
    if (profileA == kVifEmptyList || profileB == kVifEmptyList)
        return true;
    return symtab_ProfilesEqual(profileA, profileB);
}

bool reverse_ListHasHomograph(vifList inList, SymbolEntry inEntry) {
    bool found = false;
    vif_ForEachElement(inList, [&](vifNode inItem) {
        // The walk can't be cut short from inside the callback, so the flag stops further
        // comparisons once a match is known.
        if (!found)
            found = reverse_IsHomograph(reverse_Attr(inItem, vifAttr_has_id), inEntry);
    });
    return found;
}

// Whether the scope's generics, ports, parameters or declarations hold a homograph of the entry.
bool reverse_ScopeHasHomograph(vifNode inScope, SymbolEntry inEntry) {
    // Parameters are read from the specification and declarations from the scope itself, since for
    // a subprogram body the two lists hang on different nodes.
    vifNode specification = reverse_SpecificationOf(inScope);
    return reverse_ListHasHomograph(reverse_Attr(inScope, vifAttr_has_generic_s), inEntry) ||
           reverse_ListHasHomograph(reverse_Attr(inScope, vifAttr_has_port_s), inEntry) ||
           reverse_ListHasHomograph(reverse_Attr(specification, vifAttr_has_param_s), inEntry) ||
           reverse_ListHasHomograph(reverse_Attr(inScope, vifAttr_has_decl_s), inEntry);
}

// Searches from the innermost scope outwards to index inDown, inclusive. With three open scopes,
// inDown 1 examines indexes 2 and 1 and leaves out 0, while inDown 0 examines all three.
bool reverse_OpenScopesHaveHomograph(size_t inDown, SymbolEntry inEntry) {
    const std::vector<vifNode> &scopes = gReverse.scopes;
    for (size_t s = scopes.size(); s > inDown; s--)
        if (reverse_ScopeHasHomograph(scopes[s - 1], inEntry))
            return true;
    return false;
}

bool reverse_IsOverloadable(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    return vif_IsMember(va_ENUMERATION_LITERAL, kind) || reverse_IsSubprogram(inDeclaration);
}

// Tells whether two overloadable declarations can compete for the same use: literal with literal,
// function with function, procedure with procedure. A literal and a function are not the same kind
// here, because the last test demands a subprogram for inB.
bool reverse_SameOverloadKind(vifNode inA, vifNode inB) {
    if (vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(inA)))
        return vif_IsMember(va_ENUMERATION_LITERAL, vif_KindOf(inB));
    // Whether a body is a function is decided on the declaration it completes, as the class test
    // is made for definitions and not for bodies.
    bool functionA = vif_IsMember(va_FUNC_DEF, vif_KindOf(reverse_SpecificationOf(inA)));
    bool functionB = vif_IsMember(va_FUNC_DEF, vif_KindOf(reverse_SpecificationOf(inB)));
    return reverse_IsSubprogram(inB) && functionA == functionB;
}

// The library unit a use clause makes visible with ".all"; null for a clause of one item.
vifNode reverse_UsedUnit(vifNode inClause) {
    vifNode name = vifGet_has_name(inClause);
    if (vif_KindOf(name) == va_design_unit)
        return vifGet_has_unit(name);
    return kVifNullNode;
}

// The text of a clause's name without ".all". A clause that points to a design unit is named after
// the library unit inside it, and a clause without a name falls back to its library.
std::string reverse_UsedName(vifNode inClause) {
    vifNode name = vifGet_has_name(inClause);
    if (vif_KindOf(name) == va_design_unit)
        return msg_ExpandedName(vifGet_has_unit(name));
    return name != kVifNullNode ? msg_ExpandedName(name)
                                : msg_ExpandedName(vifGet_has_library(inClause));
}

// Counts the different declarations that the open use clauses offer for this name. 0 means hidden
// or not offered, 1 means the simple name is enough, and more than 1 means it is ambiguous. For
// example, two clauses for the declaration's own package give 1, but another package with an
// overload of equal profile raises it to 2, so the caller prints a longer name.
int reverse_UseClauseCandidates(vifNode inDeclaration, SymbolEntry inEntry, vifNode inRegion) {
    std::vector<vifNode> candidates;
    auto add = [&](vifNode inCandidate) {
        // Duplicates are dropped because the result is a count: the same declaration reached
        // through two clauses must not look ambiguous.
        if (std::find(candidates.begin(), candidates.end(), inCandidate) == candidates.end())
            candidates.push_back(inCandidate);
    };
    std::string name = vif_Text(vifGet_has_simple_name(inEntry));
    for (vifNode clause : gReverse.uses) {
        vifNode used = vifGet_has_name(clause);
        // A clause may point to the declaration or to its symbol table entry, so both are
        // compared.
        if (used == inDeclaration || used == inEntry) {
            add(inDeclaration);
            continue;
        }
        vifNode unit = reverse_UsedUnit(clause);
        if (unit == kVifNullNode) {
            // A clause of a single item of another region hides D when it is no overload.
            SymbolEntry usedEntry = vif_KindOf(used) == va_symbol_entry_in_table
                                        ? used
                                        : reverse_Attr(used, vifAttr_has_id);
            if (usedEntry != kVifNullNode && usedEntry != inEntry &&
                name == vif_Text(vifGet_has_simple_name(usedEntry))) {
                vifNode other = vifGet_has_def(usedEntry);
                // If both are overloadable, the clause neither hides the declaration nor adds a
                // candidate, and the search goes on. If either is not, the simple name can't be
                // used and the whole search ends with 0.
                if (!reverse_IsOverloadable(other) || !reverse_IsOverloadable(inDeclaration))
                    return 0;
            }
            continue;
        }
        std::string unitName = reverse_SimpleName(unit);
        if (unitName == "WORK" || unitName == "STD")
            continue;
        // The clause opens the very region that holds the declaration, so there is no need to
        // search its declarations. The primary is compared too, for a unit that is the body of
        // that region.
        if (unit == inRegion || reverse_PrimaryOf(unit) == inRegion) {
            add(inDeclaration);
            continue;
        }
        // The unit is a different region, so it can only do harm: a declaration of the same name
        // hides ours when either is not overloadable, and becomes a rival candidate when kind and
        // profile agree. An overload with another profile changes nothing.
        bool hidden = false;
        vif_ForEachElement(reverse_Attr(unit, vifAttr_has_decl_s), [&](vifNode inItem) {
            SymbolEntry other = reverse_Attr(inItem, vifAttr_has_id);
            if (hidden || other == kVifNullNode || other == inEntry ||
                name != vif_Text(vifGet_has_simple_name(other)))
                return;
            if (!reverse_IsOverloadable(inItem) || !reverse_IsOverloadable(inDeclaration))
                hidden = true;
            else if (reverse_SameOverloadKind(inDeclaration, inItem) &&
                     symtab_ProfilesEqual(vifGet_has_profile_s(other),
                                          vifGet_has_profile_s(inEntry)))
                add(inItem);
        });
        if (hidden)
            return 0;
    }
    return static_cast<int>(candidates.size());
}

// The keyword that reverse_PrintDesignUnit hands to the header comment search. Both package kinds
// share the default, and the trailing space is part of the text.
const char *reverse_UnitKeyword(int inKind) {
    switch (inKind) {
    case va_architecture_body:
        return "architecture ";
    case va_configuration_decl:
        return "configuration ";
    case va_entity_decl:
        return "entity ";
    default:
        return "package ";
    }
}

// The unit keyword is repeated after "end" only for REVERSE_VHDL93_MAX: an entity E ends with "end
// entity E;" there and with "end E;" for the other kinds.
void reverse_PrintEnd(const char *inKeyword, const std::string &inName, const char *inClose) {
    reverse_NewLine();
    reverse_Print("end %s%s%s", gReverse.kind == REVERSE_VHDL93_MAX ? inKeyword : "",
                  inName.c_str(), inClose);
}

void reverse_PrintDeclarativePart(vifNode inUnit, vifList inDeclarations, int inContext) {
    if (reverse_IsEmpty(inDeclarations))
        return;
    gReverse.indentation += 2;
    reverse_PrintDeclaration(inUnit, inDeclarations, inContext);
    reverse_CloseDeclarativeList(inDeclarations);
    gReverse.indentation -= 2;
}

// Prints a generic or port clause and nothing at all for an empty list. It changes the
// indentation, grouping and current list of the shared state and must put all three back, since
// the declarative part that follows relies on them.
void reverse_PrintInterfaceClause(vifNode inUnit, vifList inList, const char *inOpening,
                                  int inContext) {
    ReverseState &state = gReverse;
    if (reverse_IsEmpty(inList))
        return;
    state.indentation += 2;
    bool grouping = state.grouping;
    state.grouping = false;
    // The comments of the clause were stored with the unit's declarations.
    vifList declarations = reverse_Attr(inUnit, vifAttr_has_decl_s);
    vifList savedList = state.currentList;
    // The comment printing works on the current list, so the declarations take its place while the
    // clause is printed.
    state.currentList = declarations;
    if (reverse_PrintCommentsBetween(declarations, state.currentLine,
                                     reverse_LineOf(vif_FirstElement(inList), state.currentLine)))
        reverse_NewLine();
    reverse_NewLine();
    reverse_Print("%s", inOpening);
    reverse_PrintInterfaceList(inList, true, inContext);
    reverse_NewLine();
    reverse_Print(");");
    // The indentation is lowered before the line break, so that the break already belongs to the
    // outer level.
    state.indentation -= 2;
    reverse_NewLine();
    state.grouping = grouping;
    state.currentList = savedList;
}

void reverse_PrintEntity(vifNode inUnit, int inContext) {
    ReverseState &state = gReverse;
    // The current line is the lower bound of each comment search, so it has to be set to the
    // unit's own line before any clause is printed.
    state.currentLine = reverse_LineOf(inUnit, 0);
    std::string name = reverse_SimpleName(inUnit);
    reverse_NewLine();
    reverse_Print("entity %s is ", name.c_str());
    reverse_NewLine();
    reverse_PrintInterfaceClause(inUnit, vifGet_has_generic_s(inUnit), "generic(", inContext);
    reverse_PrintInterfaceClause(inUnit, vifGet_has_port_s(inUnit), "port(", inContext);
    reverse_PrintDeclarativePart(inUnit, vifGet_has_decl_s(inUnit), inContext);
    vifList statements = vifGet_has_stm_s(inUnit);
    int32_t endLine = reverse_EndLineOf(inUnit, state.currentLine);
    // The "begin" part is printed when there are real statements, or when the list holds comments
    // alone and comments are wanted. An entity without either goes straight to its end.
    if (!reverse_IsCommentOnlyList(statements) ||
        (!reverse_IsEmpty(statements) && state.comments)) {
        vifRef first = reverse_FirstCell(statements);
        // Looks for the first cell that is not a comment, so that the comments before it can be
        // printed ahead of "begin". If there is none, the unit's end line is the bound.
        while (first != 0 && reverse_IsComment(reverse_CellNode(first)))
            first = reverse_NextCell(first);
        reverse_PrintCommentsBetween(statements, state.currentLine,
                                     first != 0 ? reverse_LineOf(reverse_CellNode(first), 0)
                                                : endLine);
        reverse_NewLine();
        reverse_Print("begin ");
        reverse_NewLine();
        state.indentation += 2;
        reverse_PrintStatement(statements, inContext);
        // Without a statement part, the comments left between the last declaration and the end
        // line have no later place to go and are printed here from the declaration list.
        state.indentation -= 2;
    } else if (state.comments && reverse_PrintCommentsBetween(vifGet_has_decl_s(inUnit),
                                                              state.currentLine, endLine)) {
        reverse_NewLine();
    }
    reverse_PrintEnd("entity ", name, ";");
}

void reverse_PrintArchitecture(vifNode inUnit, int inContext) {
    ReverseState &state = gReverse;
    state.currentLine = reverse_LineOf(inUnit, 0);
    vifNode entity = vifGet_has_entity_name(inUnit);
    // The architecture sees what its entity sees, so the entity's use clauses and region are
    // opened before any name is printed. The architecture itself is already on the stack from
    // reverse_PrintDesignUnit. Nothing is popped here, as reverse_FreeScopes drops the whole stack
    // at the end.
    reverse_PushUseClauses(reverse_Attr(entity, vifAttr_has_use_clause_s));
    if (entity != kVifNullNode)
        reverse_PushScope(entity);
    std::string name = reverse_SimpleName(inUnit);
    reverse_NewLine();
    reverse_Print("architecture %s of %s is ", name.c_str(), reverse_SimpleName(entity).c_str());
    reverse_NewLine();
    reverse_PrintDeclarativePart(inUnit, vifGet_has_decl_s(inUnit), inContext);
    reverse_NewLine();
    reverse_Print("begin ");
    reverse_NewLine();
    state.indentation += 2;
    reverse_PrintStatement(vifGet_has_stm_s(inUnit), inContext);
    state.indentation -= 2;
    reverse_PrintEnd("architecture ", name, " ;");
}

// Prints a package or its body. A body takes its name from the package it completes, and opens
// that package's use clauses and region first, so that names declared there come out short.
void reverse_PrintPackage(vifNode inUnit, bool inBody, int inContext) {
    ReverseState &state = gReverse;
    state.currentLine = reverse_LineOf(inUnit, 0) + 1;
    vifNode package = inUnit;
    if (inBody) {
        package = vifGet_has_name(inUnit);
        reverse_PushUseClauses(reverse_Attr(package, vifAttr_has_use_clause_s));
        if (package != kVifNullNode)
            reverse_PushScope(package);
    }
    std::string name = reverse_SimpleName(package);
    vifList declarations = vifGet_has_decl_s(inUnit);
    reverse_NewLine();
    reverse_Print("package %s%s is ", inBody ? "body " : "", name.c_str());
    // The comment on the heading's own line must follow "is" before the line break; otherwise it
    // would move to a line of its own.
    reverse_PrintTrailingComment(declarations, inUnit);
    reverse_NewLine();
    reverse_PrintDeclarativePart(inUnit, declarations, inContext);
    reverse_PrintEnd(inBody ? "package body " : "package ", name, ";");
}

void reverse_PrintConfiguration(vifNode inUnit, int inContext) {
    ReverseState &state = gReverse;
    state.currentLine = reverse_LineOf(inUnit, 0);
    std::string name = reverse_SimpleName(inUnit);
    vifList declarations = vifGet_has_decl_s(inUnit);
    reverse_NewLine();
    reverse_Print("configuration %s of %s is ", name.c_str(),
                  reverse_SimpleName(vifGet_has_entity_name(inUnit)).c_str());
    reverse_PrintTrailingComment(declarations, inUnit);
    state.indentation += 2;
    vifNode block = vifGet_has_config(inUnit);
    // Comments between the heading and the block configuration are printed first. All comments of
    // a configuration are taken from its declaration list, which is why that list is passed down
    // to the nested items.
    reverse_PrintCommentsBetween(declarations, state.currentLine,
                                 reverse_LineOf(block, state.currentLine));
    if (!reverse_IsEmpty(declarations)) {
        reverse_PrintDeclaration(inUnit, declarations, inContext);
        reverse_NewLine();
    }
    if (block != kVifNullNode)
        reverse_PrintConfigurationItem(block, declarations, inContext);
    state.indentation -= 2;
    reverse_NewLine();
    // Comments after the last item, up to the end of the unit, must come out before the closing
    // "end".
    reverse_PrintCommentsBetween(declarations, state.currentLine,
                                 reverse_EndLineOf(inUnit, state.currentLine) + 1);
    reverse_Print("end %s%s;", state.kind == REVERSE_VHDL93_MAX ? "configuration " : "",
                  name.c_str());
}

// The labels of the instances a configuration names, separated by ",".
void reverse_PrintInstanceLabels(vifList inInstances) {
    bool first = true;
    vif_ForEachElement(inInstances, [&](vifNode inInstance) {
        if (!first) {
            reverse_Print(",");
            // A long list breaks only after a comma once the column has passed 79, so a label is
            // never split.
            if (gReverse.column > 79)
                reverse_NewLine();
        }
        first = false;
        reverse_Print("%s",
                      reverse_SimpleName(reverse_Attr(inInstance, vifAttr_has_label)).c_str());
    });
}

// Prints the entity aspect, if wanted, and then the generic and port maps that are not empty.
// Without the aspect only the maps appear, which suits a component configuration that adds to an
// existing specification.
void reverse_PrintBindingIndication(vifNode inBinding, bool inPrintAspect, int inContext) {
    ReverseState &state = gReverse;
    if (inPrintAspect) {
        vifNode entity = vifGet_has_bound_entity(inBinding);
        vifNode configuration = vifGet_has_bound_config(inBinding);
        // A bound configuration takes precedence over a bound entity, and with neither the binding
        // is printed as open.
        if (configuration != kVifNullNode) {
            reverse_Print("use configuration %s ",
                          reverse_UnitQualifiedName(configuration).c_str());
        } else if (entity != kVifNullNode) {
            reverse_Print("use entity %s", reverse_UnitQualifiedName(entity).c_str());
            SymbolEntry body = vifGet_has_bound_body_name(inBinding);
            // The architecture name goes in parentheses after the entity: entity E bound to body A
            // gives "use entity E(A)", with E qualified as far as needed.
            if (body != kVifNullNode)
                reverse_Print("(%s) ", reverse_SimpleName(body).c_str());
            else
                reverse_Print(" ");
        } else {
            reverse_Print("use open ");
        }
    }
    // The first pass handles the generic map and the second the port map, the order the language
    // demands.
    for (int map = 0; map < 2; map++) {
        vifList associations =
            map == 0 ? vifGet_has_generic_assoc_s(inBinding) : vifGet_has_port_assoc_s(inBinding);
        if (reverse_IsEmpty(associations))
            continue;
        reverse_NewLine();
        state.indentation += 2;
        reverse_Print(map == 0 ? "generic map" : "port map");
        reverse_PrintAssociation(associations, inContext);
        state.indentation -= 2;
    }
}

} // namespace

// Opens a region for the visibility search; the last one pushed counts as the innermost. Callers
// that open a region for a nested part must pop it again afterwards.
void reverse_PushScope(vifNode inRegion) {
    gReverse.scopes.push_back(inRegion);
}

// Popping an empty stack does nothing, since pop_back on an empty vector would be undefined.
void reverse_PopScope() {
    if (!gReverse.scopes.empty())
        gReverse.scopes.pop_back();
}

// Changes only the letters A to Z, independent of the locale; other characters stay as they are.
std::string reverse_LowerCase(const std::string &inName) {
    std::string lower = inName;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Tells whether the simple name alone denotes the entry at this point of the output. Callers must
// compare with 1: 0 means hidden or out of reach, and larger values from the use clause search
// mean ambiguous. An entry without a declaration or prefix counts as visible, since there is
// nothing to qualify it with.
int reverse_IsDirectlyVisible(SymbolEntry inEntry) {
    vifNode declaration = vifGet_has_def(inEntry);
    SymbolEntry prefix = vifGet_has_name_prefix(inEntry);
    if (declaration == kVifNullNode || prefix == kVifNullNode)
        return 1;
    // A library unit stands for its own region; anything else belongs to the region that its name
    // prefix denotes.
    vifNode region = vif_IsMember(va_LIBRARY_UNIT_ITEM, vif_KindOf(declaration))
                         ? declaration
                         : vifGet_has_def(prefix);
    const std::vector<vifNode> &scopes = gReverse.scopes;
    for (size_t s = scopes.size(); s > 0; s--) {
        vifNode scope = scopes[s - 1];
        if (reverse_ScopeIsRegion(scope, region)) {
            // The region is open, so a homograph in it or in a scope further in makes the simple
            // name unusable. With three scopes and the region at index 1, indexes 2 and 1 are
            // searched. For a subprogram the search covers every open scope, including those
            // outside the region.
            size_t down = reverse_IsSubprogram(declaration) ? 0 : s - 1;
            return reverse_OpenScopesHaveHomograph(down, inEntry) ? 0 : 1;
        }
        // On the way out to the region, a scope whose own name is a homograph hides the entry as
        // well.
        if (reverse_IsHomograph(reverse_Attr(scope, vifAttr_has_id), inEntry))
            return 0;
    }
    // The region is not open, so only a use clause can make the entry visible, and a homograph in
    // any open scope takes precedence over that.
    if (reverse_OpenScopesHaveHomograph(0, inEntry))
        return 0;
    return reverse_UseClauseCandidates(declaration, inEntry, region);
}

// Puts prefixes in front until the leading name is directly visible. An item X in package P of
// library L becomes "X", then "P.X" if X is not visible, then "L.P.X" if P is not visible either.
// Each round tests the prefix just added, not the original entry. The argument may be a
// declaration or its entry; without an entry the result is empty.
std::string reverse_UnitQualifiedName(vifNode inDeclarationOrEntry) {
    SymbolEntry entry = inDeclarationOrEntry;
    if (vif_KindOf(entry) != va_symbol_entry_in_table)
        entry = reverse_Attr(entry, vifAttr_has_id);
    if (entry == kVifNullNode)
        return std::string();
    std::string name = vif_Text(vifGet_has_simple_name(entry));
    while (reverse_IsDirectlyVisible(entry) != 1) {
        SymbolEntry prefix = vifGet_has_name_prefix(entry);
        if (prefix == kVifNullNode)
            break;
        std::string part = vif_Text(vifGet_has_simple_name(prefix));
        if (part.find('/') != std::string::npos)
            break;
        // Such a part is cut to what follows its last '$': in "_S2$F" the '$' is at index 3, so
        // the text from index 4, "F", is kept. Without a '$', rfind gives npos, adding 1 wraps to
        // 0 and the whole part stays.
        if (part.compare(0, 2, "_S") == 0)
            part = part.substr(part.rfind('$') + 1);
        name = part + "." + name;
        entry = prefix;
    }
    return name;
}

void reverse_PrintUseClause(vifNode inClause) {
    vifNode name = vifGet_has_name(inClause);
    int kind = vif_KindOf(name);
    // A clause for a whole unit or library gets ".all"; one for a single item does not.
    bool all = name == kVifNullNode || kind == va_design_unit || kind == va_design_library;
    std::string used = reverse_UsedName(inClause);
    bool standard = used == "STD.STANDARD" && all;
    // A source that names STD.STANDARD itself holds the clause twice: it is printed once, so
    // that the printed text analysed again prints the same.
    bool repeated = false;
    for (vifNode earlier : gReverse.uses)
        repeated = repeated || (standard && vifGet_has_name(earlier) == name);
    // The clause is recorded even when it is not printed, because name shortening depends on it.
    // This must come after the loop above, or the clause would find itself and count as repeated.
    gReverse.uses.push_back(inClause);
    if (standard) {
        if (!gReverse.omitImplicit && !repeated) {
            reverse_NewLine();
            reverse_Print("-- use STD.STANDARD.all;");
        }
        return;
    }
    reverse_NewLine();
    reverse_Print("use %s%s;", used.c_str(), all ? ".all" : "");
}

// Prints the library and use clauses. It has to run before the unit is printed, because
// reverse_PrintUseClause also records the clauses that later names are shortened by.
void reverse_PrintContextClause(vifNode inDesignUnit) {
    ReverseState &state = gReverse;
    if (!state.omitImplicit)
        reverse_NewLine();
    bool firstOther = true;
    vif_ForEachElement(vifGet_has_referenced_lib_s(inDesignUnit), [&](vifNode inLibrary) {
        std::string name = reverse_SimpleName(inLibrary);
        // Every design unit has STD and WORK implicitly, so they are shown as comments at most,
        // and left out altogether when implicit items are omitted.
        if (name == "STD" || name == "WORK") {
            if (!state.omitImplicit) {
                reverse_NewLine();
                reverse_Print("-- library %s;", name.c_str());
            }
            return;
        }
        // When implicit items are omitted, the line break at the top is skipped, so the first
        // library that is really printed supplies it.
        if (state.omitImplicit && firstOther)
            reverse_NewLine();
        firstOther = false;
        reverse_NewLine();
        reverse_Print("library %s;", name.c_str());
    });
    reverse_NewLine();
    vifList clauses = vifGet_has_import_s(inDesignUnit);
    vif_ForEachElement(clauses, reverse_PrintUseClause);
    if (!reverse_IsEmpty(clauses))
        reverse_NewLine();
}

// Prints one block configuration, component configuration or configuration specification, and
// calls itself for nested levels. Each path must leave the scope stack and the indentation as it
// found them, since the caller goes on with the next item.
void reverse_PrintConfigurationItem(vifNode inItem, vifList inCommentList, int inContext) {
    ReverseState &state = gReverse;
    reverse_NewLine();
    int kind = vif_KindOf(inItem);
    if (kind == va_block_config) {
        state.currentLine = reverse_LineOf(inItem, state.currentLine);
        vifNode block = vifGet_has_block(inItem);
        // A block configuration for an architecture uses the architecture's name; for a block or
        // generate statement it uses the label.
        std::string name = vif_KindOf(block) == va_architecture_body ? reverse_SimpleName(block)
                                                                     : reverse_LabelOf(block);
        reverse_Print("for %s", name.c_str());
        // The configured block is the innermost region until the matching pop after "end for;", so
        // its items are printed with short names.
        reverse_PushScope(block);
        reverse_PrintTrailingComment(inCommentList, inItem);
        vifNode index = vifGet_has_index_spec(inItem);
        if (index != kVifNullNode) {
            reverse_Print("(");
            // A constraint is printed as a range and any other index specification as an
            // expression.
            if (vif_IsMember(va_CONSTRAINT, vif_KindOf(index)))
                reverse_PrintRange(index);
            else
                reverse_ExpressionImage(index, inContext);
            reverse_Print(") ");
        } else {
            reverse_Print(" ");
        }
        state.indentation += 2;
        vif_ForEachElement(vifGet_has_imported_name_s(inItem), reverse_PrintUseClause);
        vif_ForEachElement(vifGet_has_next_level_s(inItem), [&](vifNode inNext) {
            if (reverse_IsComment(inNext) || inNext == kVifNullNode)
                return;
            // Comments that stand before the nested item in the source are printed ahead of it, up
            // to its line.
            reverse_PrintCommentsBetween(inCommentList, state.currentLine,
                                         reverse_LineOf(inNext, state.currentLine));
            reverse_PrintConfigurationItem(inNext, inCommentList, inContext);
        });
        state.indentation -= 2;
        reverse_NewLine();
        reverse_Print("end for;");
        reverse_PrintTrailingComment(inCommentList, inItem, true);
        reverse_PopScope();
        return;
    }
    vifList instances = vifGet_has_configured_CI_s(inItem);
    // Without instances there is nothing to put after "for", so a comment takes the item's place.
    // The return comes before any scope or indentation change, so nothing needs undoing.
    if (reverse_IsEmpty(instances)) {
        reverse_Print("-- here was a useless configuration specification with all or others");
        return;
    }
    // A specification ends at its semicolon, while a component configuration may hold a nested
    // block and is closed with "end for;".
    bool specification = kind == va_configuration_spec;
    reverse_Print("for ");
    state.indentation += 2;
    reverse_PrintInstanceLabels(instances);
    vifNode component = vifGet_has_component(inItem);
    reverse_Print(": %s ", reverse_UnitQualifiedName(component).c_str());
    reverse_PushScope(component);
    vifNode binding = vifGet_has_binding(inItem);
    if (binding != kVifNullNode) {
        // If the first instance already has a configuration specification, a component
        // configuration leaves the aspect out and prints only its maps. A specification prints it
        // in any case.
        bool ownSpecification = vifGet_has_config_spec(vif_FirstElement(instances)) != kVifNullNode;
        reverse_PrintBindingIndication(binding, specification || !ownSpecification, inContext);
    }
    reverse_Print(";");
    reverse_PrintTrailingComment(inCommentList, inItem);
    if (!specification) {
        vifNode next = vifGet_has_next_level(inItem);
        if (next != kVifNullNode) {
            vifNode entity =
                binding != kVifNullNode ? vifGet_has_bound_entity(binding) : kVifNullNode;
            // The nested block lies in an architecture of the bound entity, so the entity's region
            // is opened around it. The pop below has the same condition, to keep the stack
            // balanced.
            if (entity != kVifNullNode)
                reverse_PushScope(entity);
            reverse_PrintConfigurationItem(next, inCommentList, inContext);
            if (entity != kVifNullNode)
                reverse_PopScope();
        }
    }
    reverse_PopScope();
    state.indentation -= 2;
    if (!specification) {
        reverse_NewLine();
        reverse_Print("end for;");
    }
}

// Prints a whole design unit to the file: banner, header comments, context clause, unit and
// trailer comments. Both error returns come before reverse_ResetScopes, so the vectors have not
// been reserved by then.
void reverse_PrintDesignUnit(vifNode inRoot, FILE *inFile, int inRequestedKind, int inContext) {
    ReverseState &state = gReverse;
    // The state is global, so it is replaced as a whole; otherwise indentation, lines or kind from
    // the previous unit would carry over.
    state = ReverseState();
    state.output = inFile;
    state.comments = gSession.mCommand.mComments;
    state.omitImplicit = gSession.mCommand.mExceptionRule != 0;
    if (vif_KindOf(inRoot) != va_design_unit) {
        fputs("-- VIF Error: Root node must be of type <design_unit>\n", inFile);
        return;
    }
    state.kind = inRequestedKind;
    state.unitIs93 = vifGet_has_hdl_kind(inRoot) != vifEnum::VHDL87_Kind;
    // REVERSE_SAME follows the unit's own standard but chooses only between the 87 form and the
    // minimal 93 form. The keywords after "end" therefore need REVERSE_VHDL93_MAX to be requested.
    if (inRequestedKind == REVERSE_SAME)
        state.kind = vifGet_has_hdl_kind(inRoot) != 0 ? REVERSE_VHDL93_MIN : REVERSE_VHDL87;
    fprintf(inFile, "\n%s", std::string(72, '-').c_str());
    fprintf(inFile, "\n--%s", kReverseBannerText);
    fprintf(inFile, "\n%s", std::string(72, '-').c_str());
    vifNode unit = vifGet_has_unit(inRoot);
    int kind = vif_KindOf(unit);
    // A null unit is accepted: its context clause is still printed, but no unit frame.
    if (unit != kVifNullNode && !vif_IsMember(va_LIBRARY_UNIT_ITEM, kind)) {
        fputs("-- VIF Error: <has_unit> node must be of class <LIBRARY_UNIT_ITEM>\n", inFile);
        return;
    }
    state.unit = unit;
    reverse_ResetScopes();
    vifNode primary = kind == va_architecture_body ? vifGet_has_entity_name(unit)
                      : kind == va_package_body    ? vifGet_has_name(unit)
                                                   : kVifNullNode;
    // The context clause of an entity or package also applies to its architecture or body. Its use
    // clauses are recorded but not printed here, as they stand in the primary unit's text.
    if (primary != kVifNullNode)
        reverse_PushUseClauses(vifGet_has_import_s(vifGet_has_root(primary)));
    int32_t keywordLine = 0;
    if (state.comments)
        keywordLine = reverse_PrintHeaderComments(unit, reverse_UnitKeyword(kind));
    reverse_PrintContextClause(inRoot);
    if (unit != kVifNullNode) {
        // The unit must be open before its frame is printed, so that its own declarations are
        // found as directly visible.
        reverse_PushScope(unit);
        state.grouping = true;
        switch (kind) {
        case va_entity_decl:
            reverse_PrintEntity(unit, inContext);
            break;
        case va_architecture_body:
            reverse_PrintArchitecture(unit, inContext);
            break;
        case va_package_decl:
        case va_package_body:
            reverse_PrintPackage(unit, kind == va_package_body, inContext);
            break;
        default:
            reverse_PrintConfiguration(unit, inContext);
            break;
        }
        if (state.comments && keywordLine != 0) {
            int32_t span = reverse_EndLineOf(unit, 0) - reverse_LineOf(unit, 0);
            reverse_PrintTrailerComments(unit, keywordLine + std::max(span, 0));
        }
        reverse_NewLine();
    }
    reverse_FreeScopes();
    fflush(inFile);
}

// Loads the unit by name and prints it. If it can't be loaded, T_FileAbort is thrown before
// anything is written to the file.
void reverse_UnitToVhdl(const std::string &inLibrary, const std::string &inUnit, FILE *inFile,
                        int inKind, int &outValue) {
    vifNode root = session_LoadUnitByName(inLibrary, inUnit);
    if (root == kVifNullNode)
        throw T_FileAbort();
    reverse_PrintDesignUnit(root, inFile, inKind, outValue);
}
