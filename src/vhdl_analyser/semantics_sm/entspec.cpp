// Entity specifications of attribute specifications: the named entities a specification
// decorates, for explicit designators, ALL and OTHERS, with the checks that an entity takes an
// attribute of a name once and none that its class predefines.
#include "vhdl_analyser/semantics_sm/entspec.h"

#include <cctype>
#include <string>
#include <vector>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/tokens.h"
#include "vhdl_analyser/semantics_sm/attdcsp.h"
#include "vhdl_analyser/semantics_sm/compspe.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/text.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The declaration an entity specification decorates for a found one, or null.
using EntityFilter = vifNode (*)(vifNode);

// The bit a specification for ALL or OTHERS of the class sets in its scope.
uint32_t entspec_ClassBit(int16_t inClass) {
    // Classes without a bit here, among them labels and the design unit classes, give 0, which
    // leaves the scope's flags unchanged when it is or-ed in.
    switch (inClass) {
    case TOKEN_PROCEDURE:
        return ALL_SPEC_PROCEDURE;
    case TOKEN_FUNCTION:
        return ALL_SPEC_FUNCTION;
    case TOKEN_TYPE:
        return ALL_SPEC_TYPE;
    case TOKEN_SUBTYPE:
        return ALL_SPEC_SUBTYPE;
    case TOKEN_CONSTANT:
        return ALL_SPEC_CONSTANT;
    case TOKEN_SIGNAL:
        return ALL_SPEC_SIGNAL;
    case TOKEN_VARIABLE:
        return ALL_SPEC_VARIABLE;
    case TOKEN_COMPONENT:
        return ALL_SPEC_COMPONENT;
    case TOKEN_LITERAL:
        return ALL_SPEC_LITERAL;
    case TOKEN_UNITS:
        return ALL_SPEC_UNITS;
    case TOKEN_GROUP:
        return ALL_SPEC_GROUP;
    case TOKEN_FILE:
        return ALL_SPEC_FILE;
    case TOKEN_TERMINAL:
        return ALL_SPEC_TERMINAL;
    case TOKEN_QUANTITY:
        return ALL_SPEC_QUANTITY;
    default:
        return 0;
    }
}

// The specification being applied and the kind or class its entity class searches.
struct EntitySpecState {
    // Reset by entspec_CheckSpecEffect at the start of each specification. The attribute name is
    // what both conflict checks compare with, and the count of decorated entities decides whether
    // the "no effect" warning is due. The searched kind stays 0 for classes that have a filter of
    // their own.
    vifNode specification = kVifNullNode;
    std::string attributeName;
    int searchedKind = 0;
    int decorated = 0;
};

// Shared because an EntityFilter receives nothing but the declaration: the kind to search for
// reaches entspec_MatchEntityClass through this state.
EntitySpecState gEntitySpec;

vifNode entspec_MatchEntityClass(vifNode inDeclaration) {
    if (inDeclaration == kVifNullNode)
        return kVifNullNode;
    // A used object stands for its definition, so the definition is what gets tested and returned
    // for decoration.
    if (vif_KindOf(inDeclaration) == va_general_used_object)
        inDeclaration = vifGet_has_obj_def(inDeclaration);
    int kind = vif_KindOf(inDeclaration);
    int searched = gEntitySpec.searchedKind;
    // The searched kind can be one exact kind, such as va_entity_decl, or a class of kinds, such
    // as va_FUNC_DEF; equality covers the first and membership the second.
    return kind == searched || vif_IsMember(searched, kind) ? inDeclaration : kVifNullNode;
}

// Gives an empty string for a declaration without an id, so messages can be built without a test
// at the caller.
std::string entspec_SimpleName(vifNode inDeclaration) {
    SymbolEntry entry = vif_HasAttribute(inDeclaration, vifAttr_has_id)
                            ? vifGet_has_id(inDeclaration)
                            : kVifNullNode;
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

// The region is the name prefix of the declaration's symbol entry. Comparing it with the current
// region tells whether the entity was declared in the same declarative part as the specification.
SymbolEntry entspec_RegionOf(vifNode inDeclaration) {
    SymbolEntry entry = vif_HasAttribute(inDeclaration, vifAttr_has_id)
                            ? vifGet_has_id(inDeclaration)
                            : kVifNullNode;
    return entry != kVifNullNode ? vifGet_has_name_prefix(entry) : kVifNullNode;
}

// Callers must have passed the entity through entspec_MayDecorate, or have just given it an
// attribute list, since the list is read here without a test. Counting the decoration is what
// keeps entspec_NoEffect quiet.
void entspec_Decorate(vifNode inDeclaration) {
    vifList list = vifGet_has_user_att_s(inDeclaration);
    vif_Append(list, va_attribute_spec, gEntitySpec.specification);
    vifSet_has_user_att_s(inDeclaration, list);
    gEntitySpec.decorated++;
}

// The decoration test of one entity: no attribute of the name yet, none predefined for it.
bool entspec_MayDecorate(vifNode inDeclaration, uint32_t inPosition, bool inReport) {
    // An entity whose kind holds no attribute list is passed over without a message.
    if (!vif_HasAttribute(inDeclaration, vifAttr_has_user_att_s))
        return false;
    // The user attribute test comes first and a failure skips the second, so one entity yields at
    // most one of the two errors. inReport silences the first test only; a clash with a predefined
    // attribute is reported in either case.
    return sem_CheckUserAttributeConflict(inDeclaration, inPosition, inReport) &&
           sem_CheckPredefinedAttributeConflict(inDeclaration, inPosition);
}

void entspec_NoEffect() {
    if (gEntitySpec.decorated == 0)
        msg_Report(SEVERITY_WARNING, gDesignators.position,
                   "The current attribute specification has no effect...");
}

// For these classes ALL and OTHERS can mean just one entity, the library unit under analysis, so
// entspec_ApplyToAll does not search the declaration list for them.
bool entspec_IsDesignUnitClass(int16_t inClass) {
    return inClass == TOKEN_ENTITY || inClass == TOKEN_ARCHITECTURE ||
           inClass == TOKEN_CONFIGURATION || inClass == TOKEN_PACKAGE;
}

// The entity class as messages show it, in lower case.
std::string entspec_ClassText() {
    std::string text = gDesignators.entityClassText;
    for (char &c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// ALL or OTHERS: every entity of the class in the current declarative part.
void entspec_ApplyToAll(EntityFilter inFilter) {
    const AnalysisState &state = gAnalysis;
    const DesignatorList &list = gDesignators;
    // Under ALL an entity that already has the attribute is an error; under OTHERS it is one of
    // those specified before, and is skipped silently.
    bool report = list.all;
    int16_t entityClass = list.entityClass;
    auto consider = [&](vifNode inFound) {
        vifNode declaration = inFilter(inFound);
        if (declaration != kVifNullNode && entspec_MayDecorate(declaration, list.position, report))
            entspec_Decorate(declaration);
    };
    if (entspec_IsDesignUnitClass(entityClass)) {
        vifNode unit = state.libraryUnitNode;
        // The unit must be of the named class and also be the innermost construct. ENTITY with ALL
        // inside an architecture fails the filter, and a specification in a process or block fails
        // the second test.
        if (inFilter(unit) == kVifNullNode || state.currentConstruct != unit) {
            msg_Report(SEVERITY_ERROR, list.position,
                       "Attribute specification of a design unit must be in the declarative part "
                       "of this unit");
            return;
        }
        // Under ALL the refusal has already been reported, so the warning below is left to OTHERS,
        // whose user attribute test is silent.
        if (entspec_MayDecorate(unit, list.position, report))
            entspec_Decorate(unit);
        else if (list.others)
            msg_Report(SEVERITY_WARNING, list.position,
                       "The current attribute specification has no effect...");
        return;
    }
    vifList items = state.currentDeclarationList;
    // Literals and units are not items of the declarative part themselves: they hang on their type
    // declarations, so the types are picked out by kind and opened.
    if (entityClass == TOKEN_LITERAL || entityClass == TOKEN_UNITS) {
        int typeKind = entityClass == TOKEN_LITERAL ? va_enum_type_decl : va_physical_type_decl;
        vif_ForEachElement(items, [&](vifNode inItem) {
            if (vif_KindOf(inItem) != typeKind)
                return;
            if (entityClass == TOKEN_LITERAL) {
                vif_ForEachElement(vifGet_has_enumeral_s(inItem), consider);
            } else {
                // The base unit is kept apart from the list of secondary units and has to be
                // considered on its own.
                consider(vifGet_has_base(inItem));
                vif_ForEachElement(vifGet_has_secondary_s(inItem), consider);
            }
        });
        entspec_NoEffect();
        return;
    }
    // Aliases are left out, so ALL and OTHERS reach an entity through its own declaration. Items
    // of other classes are dropped by the filter inside consider.
    vif_ForEachElement(items, [&](vifNode inItem) {
        if (vif_KindOf(inItem) != va_alias_decl)
            consider(inItem);
    });
    // Implicit declarations of the construct are kept in a separate list and take the same test.
    vifNode construct = state.currentConstruct;
    if (vif_HasAttribute(construct, vifAttr_has_implicit_decl_s))
        vif_ForEachElement(vifGet_has_implicit_decl_s(construct), consider);
    bool signalLike = entityClass == TOKEN_SIGNAL || entityClass == TOKEN_TERMINAL ||
                      entityClass == TOKEN_QUANTITY;
    // Ports, generics and parameters belong to the construct rather than to its declaration list,
    // so the object classes search those lists too.
    if (signalLike || entityClass == TOKEN_VARIABLE || entityClass == TOKEN_CONSTANT) {
        int kind = vif_KindOf(construct);
        if (signalLike && (kind == va_entity_decl || kind == va_block_stm))
            vif_ForEachElement(vifGet_has_port_s(construct), consider);
        if (entityClass == TOKEN_CONSTANT && vif_HasAttribute(construct, vifAttr_has_generic_s))
            vif_ForEachElement(vifGet_has_generic_s(construct), consider);
        // A subprogram body's parameters are found through the node it names. They can be signals,
        // variables or constants, so the list is offered for each of these classes and the filter
        // keeps the right ones.
        if (vif_IsMember(va_SUBP_BODY, kind))
            vif_ForEachElement(vifGet_has_param_s(vifGet_has_name(construct)), consider);
    }
    entspec_NoEffect();
}

// "An attribute named '%s is already associated with the function(s) :" and the profiles.
void entspec_ReportOverloadConflicts(const std::vector<vifNode> &inRefused, uint32_t inPosition) {
    // The list must not be empty. The kind of its first element chooses the word used for the
    // whole list.
    int kind = vif_KindOf(inRefused.front());
    const char *what = vif_IsMember(va_FUNC_DEF, kind)   ? "function(s)"
                       : vif_IsMember(va_PROC_DEF, kind) ? "procedure(s)"
                                                         : "literal(s)";
    msg_Report(SEVERITY_ERROR, inPosition,
               "An attribute named '%s is already associated with the %s %s",
               gEntitySpec.attributeName.c_str(), what, ":");
    int number = 1;
    // One numbered line per refused declaration, shown at the place of that declaration and not at
    // the specification, so each profile can be found in the source.
    for (vifNode declaration : inRefused)
        msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(declaration), "%d) %s", number++,
                   messages_ProfileText(declaration).c_str());
    if (gAnalysis.languageIs93)
        msg_Report(SEVERITY_NOTE, inPosition,
                   "[New in VHDL'93] You may use a signature to disambiguate overloadable "
                   "declarations");
}

// One declaration an explicit designator names.
void entspec_ApplyToOne(vifNode inDeclaration, EntityFilter inFilter,
                        const SpecificationDesignator &inDesignator) {
    const AnalysisState &state = gAnalysis;
    // The filter may return another node than the one looked up, for example the definition behind
    // a used object; from here on only its result is used.
    vifNode declaration = inFilter(inDeclaration);
    if (declaration == kVifNullNode) {
        msg_Report(SEVERITY_ERROR, inDesignator.position, "%s is not of the entity class %s",
                   inDesignator.name.c_str(), entspec_ClassText().c_str());
        return;
    }
    if (!entspec_MayDecorate(declaration, inDesignator.position, true))
        return;
    // A library unit is accepted only within its own declarative part. The region test further
    // down is for declarations inside a unit, so units are settled before it.
    if (vif_IsMember(va_LIBRARY_UNIT_ITEM, vif_KindOf(declaration))) {
        if (declaration != state.libraryUnitNode || state.currentConstruct != declaration) {
            msg_Report(SEVERITY_ERROR, inDesignator.position,
                       "Attribute specification of a design unit must be in the declarative part "
                       "of this unit");
            return;
        }
        entspec_Decorate(declaration);
        return;
    }
    SymbolEntry region = entspec_RegionOf(declaration);
    if (region == state.currentRegion) {
        entspec_Decorate(declaration);
        return;
    }
    // Outside plain '93, a secondary unit may also decorate what its primary unit declares, for
    // example an architecture naming a port of its entity. Such an item is listed in the
    // specification as external too, because its declaration lies in another unit.
    bool extended = !state.languageIs93 || state.languageIsAms;
    if (extended && state.isSecondaryUnit && region == state.primaryUnitEntry) {
        vifList external = vifGet_has_extern_attr_item_s(gEntitySpec.specification);
        vif_Append(external, va_ITEM, declaration);
        vifSet_has_extern_attr_item_s(gEntitySpec.specification, external);
        entspec_Decorate(declaration);
        return;
    }
    msg_Report(SEVERITY_ERROR, inDesignator.position,
               "Attribute specification of an object must be in the declarative part where this "
               "object is declared");
}

// The declaration an alias finally names, or null (reported) for a part of an object.
vifNode entspec_FollowAlias(vifNode inDeclaration, uint32_t inPosition) {
    // Taken before the chain is followed, so that the message names the alias the user wrote and
    // not what it leads to.
    std::string aliasName = entspec_SimpleName(inDeclaration);
    // An alias can name another alias: with A for B and B for signal S, the loop ends at S.
    // Reaching an indexed name, slice, record element or allocated object on the way ends it with
    // a report, as an attribute belongs to a whole object.
    while (vif_KindOf(inDeclaration) == va_alias_decl) {
        inDeclaration = vifGet_has_aliased_object(inDeclaration);
        int kind = vif_KindOf(inDeclaration);
        if (kind == va_indexed || kind == va_slice || kind == va_selected_element ||
            kind == va_allocated) {
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Illegal attributed name: %s is an alias that denotes a subelement or "
                       "slice of an object",
                       aliasName.c_str());
            return kVifNullNode;
        }
    }
    return inDeclaration;
}

// Looks the name up and acts on how many declarations are visible: one is applied strictly, while
// several are first narrowed by the signature and, if still several, decorated together.
void entspec_ApplyToDesignator(const SpecificationDesignator &inDesignator, EntityFilter inFilter) {
    const AnalysisState &state = gAnalysis;
    uint32_t position = inDesignator.position;
    vifList found = kVifEmptyList;
    int result = sem_LookupVisible(inDesignator.name.c_str(), found);
    if (result == LOOKUP_CONFLICT) {
        msg_Report(SEVERITY_ERROR, position,
                   "Name %s is unknown: possible declarations exist but are hidden...",
                   inDesignator.name.c_str());
    } else if (result == LOOKUP_UNKNOWN) {
        msg_Report(SEVERITY_ERROR, position, "Name %s is unknown", inDesignator.name.c_str());
    } else if (result == LOOKUP_SINGLE) {
        // A signature tells overloads apart, so it is refused when the name has a single
        // declaration, and nothing is decorated.
        if (inDesignator.signature != kVifEmptyList)
            msg_Report(SEVERITY_ERROR, position, "Signature is not allowed at this place");
        else if (vifNode declaration = entspec_FollowAlias(vif_FirstElement(found), position))
            entspec_ApplyToOne(declaration, inFilter, inDesignator);
    } else if (result == LOOKUP_OVERLOADED) {
        // Narrows the found list in place. Without a signature all the overloads stay candidates.
        if (inDesignator.signature != kVifEmptyList)
            sem_FilterBySignature(found, inDesignator.signature);
        std::vector<vifNode> candidates;
        vif_ForEachElement(found, [&](vifNode inCandidate) { candidates.push_back(inCandidate); });
        if (candidates.empty()) {
            msg_Report(SEVERITY_ERROR, position,
                       "Several subprograms named %s exist, but no-one matches",
                       inDesignator.name.c_str());
        } else if (candidates.size() == 1) {
            if (vifNode declaration = entspec_FollowAlias(candidates.front(), position))
                entspec_ApplyToOne(declaration, inFilter, inDesignator);
        } else {
            // Several overloads remain, so the attribute goes to each one of the class declared in
            // the current region; others are passed over silently. The user attribute test is kept
            // quiet and its refusals gathered into one report. With two functions F here, one
            // already carrying the attribute, the other is decorated and the first is listed as
            // number 1.
            std::vector<vifNode> refused;
            for (vifNode candidate : candidates) {
                vifNode declaration = inFilter(candidate);
                if (declaration == kVifNullNode ||
                    entspec_RegionOf(declaration) != state.currentRegion)
                    continue;
                if (entspec_MayDecorate(declaration, position, false))
                    entspec_Decorate(declaration);
                else
                    refused.push_back(declaration);
            }
            if (!refused.empty())
                entspec_ReportOverloadConflicts(refused, position);
        }
    } else {
        sem_RuleNotImplemented("semantics_sm/entspec", __LINE__);
    }
    // The branches above have no early return, so the list is released whatever the lookup gave.
    vif_FreeVolatileList(found);
}

// A label of the current statement part: decorated, or declared ahead of its statement.
void entspec_AttachToLabel(const std::string &inName, uint32_t inPosition, bool inExplicit) {
    AnalysisState &state = gAnalysis;
    SymbolEntry entry = declare_Find(inName.c_str());
    vifNode existing = declare_Definition(entry);
    // The name is already defined. A label takes the attribute if it has none of that name yet; no
    // second label is created in either case.
    if (entry != kVifNullNode && existing != kVifNullNode) {
        if (vif_KindOf(existing) == va_label_decl &&
            sem_CheckUserAttributeConflict(existing, inPosition, true))
            entspec_Decorate(existing);
        return;
    }
    // An entry that exists without a definition is reused; a new one is entered in the current
    // region only when there is none.
    if (entry == kVifNullNode)
        entry = symtab_Enter(state.currentRegion, inName.c_str());
    // The label's statement comes later than the declarative part, so the declaration is made now.
    // Entry and label point to each other, so a later search for the name finds this node, and the
    // attribute list is created before entspec_Decorate reads it.
    vifNode label = vif_AllocPermanentNode(va_label_decl);
    vifSet_has_id(label, entry);
    vifSet_has_def(entry, label);
    vifSet_has_enclosing_scope(label, state.currentConstruct);
    vifSet_has_srcpos(label, inPosition);
    vifSet_has_user_att_s(label, vif_NewList(va_attribute_spec));
    entspec_Decorate(label);
    // A label named by the user is recorded as a reference and counted in its scope, one count for
    // each push. Labels found by the look-ahead were read from the source itself and are not
    // recorded.
    if (inExplicit) {
        symtab_PushReference(gScopes.LabelReferenceStack, label);
        gScopes.scopes[static_cast<size_t>(gScopes.depth)].labelRefs++;
    }
}

// Filled by entspec_CollectLabelAhead during the scan; entspec_ApplyToLabels empties it before and
// after use, so no name carries over to the next specification.
std::vector<std::string> gLabelsAhead;

// The name is upper-cased, quoted text excepted, before it serves as a key for the symbol search.
void entspec_CollectLabelAhead(const char *inText) {
    gLabelsAhead.push_back(text_UpcaseUnquoted(inText));
}

void entspec_ApplyToLabels() {
    const DesignatorList &list = gDesignators;
    if (!list.all && !list.others) {
        for (const SpecificationDesignator &designator : list.designators)
            entspec_AttachToLabel(designator.name, designator.position, true);
        return;
    }
    // For ALL and OTHERS the labels are not declared yet, so the scanner looks ahead for them. The
    // names are collected first and attached once the look-ahead is over.
    gLabelsAhead.clear();
    lex_LookAheadLabels(entspec_CollectLabelAhead);
    for (const std::string &name : gLabelsAhead)
        entspec_AttachToLabel(name, list.position, false);
    gLabelsAhead.clear();
    entspec_NoEffect();
}

} // namespace

// Runs once a specification has been read: it must be the last declaration and gDesignators must
// hold its designators and entity class. The class selects a filter, the filter is applied to
// labels, to all entities or to each designator, and the designators are freed on every way out.
void entspec_CheckSpecEffect() {
    DesignatorList &list = gDesignators;
    EntitySpecState &spec = gEntitySpec;
    // Clears the count and the searched kind left by the previous specification.
    spec = EntitySpecState();
    spec.specification = gAnalysis.lastDeclaration;
    vifNode attribute = vifGet_has_attribute_def(spec.specification);
    // Without a resolved attribute there is no name to check conflicts with, so nothing is
    // decorated.
    if (attribute == kVifNullNode) {
        compspe_FreeDesignators();
        return;
    }
    spec.attributeName = vif_Text(vifGet_has_simple_name(vifGet_has_id(attribute)));
    // The default filter compares node kinds with searchedKind. The object classes below replace
    // it with a filter of their own, and labels use a null filter, which sends them to
    // entspec_ApplyToLabels.
    EntityFilter filter = entspec_MatchEntityClass;
    switch (list.entityClass) {
    case TOKEN_ARCHITECTURE:
        spec.searchedKind = va_architecture_body;
        break;
    case TOKEN_COMPONENT:
        spec.searchedKind = va_component_decl;
        break;
    case TOKEN_CONFIGURATION:
        spec.searchedKind = va_configuration_decl;
        break;
    case TOKEN_ENTITY:
        spec.searchedKind = va_entity_decl;
        break;
    case TOKEN_FUNCTION:
        spec.searchedKind = va_FUNC_DEF;
        break;
    case TOKEN_GROUP:
        spec.searchedKind = va_group_decl;
        break;
    case TOKEN_LITERAL:
        spec.searchedKind = va_ENUMERATION_LITERAL;
        break;
    case TOKEN_PACKAGE:
        spec.searchedKind = va_package_decl;
        break;
    case TOKEN_PROCEDURE:
        spec.searchedKind = va_PROC_DEF;
        break;
    case TOKEN_SUBTYPE:
        spec.searchedKind = va_SUBTYPE_DECL;
        break;
    case TOKEN_TYPE:
        spec.searchedKind = va_TYPE_DECL;
        break;
    case TOKEN_UNITS:
        spec.searchedKind = va_phy_unit_decl;
        break;
    case TOKEN_CONSTANT:
        filter = sem_DenotedConstant;
        break;
    case TOKEN_SIGNAL:
        filter = sem_DenotedSignal;
        break;
    case TOKEN_VARIABLE:
        filter = sem_DenotedVariable;
        break;
    case TOKEN_FILE:
        filter = sem_DenotedFile;
        break;
    case TOKEN_TERMINAL:
        filter = sem_DenotedTerminal;
        break;
    case TOKEN_QUANTITY:
        filter = sem_DenotedQuantity;
        break;
    case TOKEN_LABEL:
        filter = nullptr;
        break;
    default:
        sem_RuleNotImplemented("semantics_sm/entspec", __LINE__);
        compspe_FreeDesignators();
        return;
    }
    if (filter == nullptr)
        entspec_ApplyToLabels();
    else if (list.all || list.others)
        entspec_ApplyToAll(filter);
    else
        for (const SpecificationDesignator &designator : list.designators)
            entspec_ApplyToDesignator(designator, filter);
    // The scope remembers that ALL or OTHERS was given for the class, even when no entity was
    // decorated.
    if (list.all || list.others)
        gScopes.scopes[static_cast<size_t>(gScopes.depth)].allSpecFlags |=
            entspec_ClassBit(list.entityClass);
    compspe_FreeDesignators();
}

// True when the entity is free to take the attribute. The name compared is that of the
// specification being applied, so the call depends on entspec_CheckSpecEffect having set it, and
// the declaration must be of a kind that has an attribute list.
bool sem_CheckUserAttributeConflict(vifNode inDeclaration, uint32_t inPosition, bool inReport) {
    const EntitySpecState &spec = gEntitySpec;
    vifList list = vifGet_has_user_att_s(inDeclaration);
    bool clash = false;
    vif_ForEachElement(list, [&](vifNode inSpecification) {
        vifNode attribute = vifGet_has_attribute_def(inSpecification);
        // Attributes are compared by simple name and not by declaration: two different attributes
        // both called A clash on one entity. Once a clash is found the remaining comparisons are
        // skipped.
        clash = clash ||
                (attribute != kVifNullNode &&
                 vif_Text(vifGet_has_simple_name(vifGet_has_id(attribute))) == spec.attributeName);
    });
    if (clash && inReport)
        msg_Report(SEVERITY_ERROR, inPosition,
                   "An attribute named '%s is already associated with the %s %s",
                   spec.attributeName.c_str(), entspec_ClassText().c_str(),
                   entspec_SimpleName(inDeclaration).c_str());
    return !clash;
}

namespace {

// The attributes are indexes into the table of predefined names. The comparison is exact, so the
// name must be in the same case as the table.
bool entspec_NameIn(const std::string &inName, std::initializer_list<int> inAttributes) {
    for (int attribute : inAttributes)
        if (inName == kPredefinedAttributeNames[attribute])
            return true;
    return false;
}

bool entspec_IsSignalAttribute(const std::string &inName) {
    return entspec_NameIn(inName, {vifEnum::Delayed_Attr, vifEnum::Stable_Attr, vifEnum::Quiet_Attr,
                                   vifEnum::Transaction_Attr, vifEnum::Event_Attr,
                                   vifEnum::Active_Attr, vifEnum::Last_Event_Attr,
                                   vifEnum::Last_Active_Attr, vifEnum::Last_Value_Attr});
}

// Adds the range, reverse range and length attributes to the four bounds that scalar types have as
// well.
bool entspec_IsArrayAttribute(const std::string &inName) {
    return entspec_NameIn(inName, {vifEnum::Left_Attr, vifEnum::Right_Attr, vifEnum::High_Attr,
                                   vifEnum::Low_Attr, vifEnum::Range_Attr,
                                   vifEnum::Reverse_Range_Attr, vifEnum::Length_Attr});
}

bool entspec_IsScalarAttribute(const std::string &inName) {
    return entspec_NameIn(
        inName, {vifEnum::Left_Attr, vifEnum::Right_Attr, vifEnum::High_Attr, vifEnum::Low_Attr});
}

bool entspec_IsDiscreteAttribute(const std::string &inName) {
    return entspec_NameIn(inName,
                          {vifEnum::Pos_Attr, vifEnum::Val_Attr, vifEnum::Succ_Attr,
                           vifEnum::Pred_Attr, vifEnum::Leftof_Attr, vifEnum::Rightof_Attr});
}

// Reports and returns false, so that a caller can refuse the attribute in a single return
// statement.
bool entspec_PredefinedClash(const char *inWhat, vifNode inDeclaration, uint32_t inPosition) {
    msg_Report(
        SEVERITY_ERROR, inPosition, "Predefined attribute '%s is already associated with %s %s",
        gEntitySpec.attributeName.c_str(), inWhat, entspec_SimpleName(inDeclaration).c_str());
    return false;
}

} // namespace

// True when the class of the entity predefines no attribute of this name. The class comes from the
// specification, not from the declaration, so the result is meaningful only while that
// specification is being applied.
bool sem_CheckPredefinedAttributeConflict(vifNode inDeclaration, uint32_t inPosition) {
    const std::string &name = gEntitySpec.attributeName;
    int16_t entityClass = gDesignators.entityClass;
    if (entityClass == TOKEN_SIGNAL && entspec_IsSignalAttribute(name))
        return entspec_PredefinedClash("signal", inDeclaration, inPosition);
    if (entityClass == TOKEN_SIGNAL || entityClass == TOKEN_CONSTANT ||
        entityClass == TOKEN_VARIABLE) {
        // Set when the array type was reached through an access type. Such an object is a pointer
        // and not an array, so 'LENGTH is refused for an array variable but accepted for a pointer
        // to one.
        bool throughAccess = false;
        bool array = sem_DeclarationOfKind(inDeclaration, va_constrained_array_type_decl,
                                           throughAccess) != kVifNullNode ||
                     sem_DeclarationOfKind(inDeclaration, va_unconstrained_array_type_decl,
                                           throughAccess) != kVifNullNode;
        if (array && !throughAccess && entspec_IsArrayAttribute(name))
            return entspec_PredefinedClash("array object", inDeclaration, inPosition);
        // Objects are finished here: the scalar tests below concern types and subtypes, so an
        // integer constant may take a user attribute named LEFT.
        return true;
    }
    // Other classes, such as components or functions, are not checked against predefined names.
    if (entityClass != TOKEN_TYPE && entityClass != TOKEN_SUBTYPE)
        return true;
    // Refused for any type or subtype, whatever its kind, so it is tested before the type is
    // looked at.
    if (name == kPredefinedAttributeNames[vifEnum::Base_Attr])
        return entspec_PredefinedClash("subtype", inDeclaration, inPosition);
    vifNode constraint = vif_HasAttribute(inDeclaration, vifAttr_has_constraint)
                             ? vifGet_has_constraint(inDeclaration)
                             : kVifNullNode;
    vifNode type = constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
    int kind = vif_KindOf(type);
    // Physical types are counted with the discrete ones because 'POS, 'VAL and the related
    // attributes apply to them too.
    bool discrete = kind == va_enum_type_decl || kind == va_integer_type_decl ||
                    kind == va_univ_integer_type_decl || kind == va_physical_type_decl;
    // Floating types have bounds but no positions: for a real type LEFT is refused while POS goes
    // through.
    bool scalar = discrete || kind == va_floating_type_decl || kind == va_univ_real_type_decl;
    if (scalar && entspec_IsScalarAttribute(name))
        return entspec_PredefinedClash("scalar subtype", inDeclaration, inPosition);
    if (discrete && entspec_IsDiscreteAttribute(name))
        return entspec_PredefinedClash("discrete or physical subtype", inDeclaration, inPosition);
    // An unconstrained array type counts once an index constraint is in effect. For a subtype
    // BIT_VECTOR(7 downto 0) LENGTH is refused, while for an unconstrained array type itself it is
    // accepted.
    bool constrainedArray =
        kind == va_constrained_array_type_decl ||
        (kind == va_unconstrained_array_type_decl &&
         vif_KindOf(sem_EffectiveConstraint(constraint)) == va_index_constraint);
    if (constrainedArray && entspec_IsArrayAttribute(name))
        return entspec_PredefinedClash("constrained array subtype", inDeclaration, inPosition);
    return true;
}
