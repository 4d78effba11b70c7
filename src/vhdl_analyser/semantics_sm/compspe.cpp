// Designator lists of specifications, and configuration specifications up to their binding.
#include "vhdl_analyser/semantics_sm/compspe.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/bindind.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// The one list being parsed, shared by the functions below: sem_BeginDesignatorList resets it, the
// parser adds to it token by token, and compspe_AnalyzeComponentSpec uses it up. It owns the
// signature lists of its designators, so it is to be emptied through compspe_FreeDesignators.
DesignatorList gDesignators;

namespace {

const char *const kCompspeSource = "semantics_sm/compspe";

// Gives an empty string for a null declaration or one without an identifier, so messages can use
// the result without testing it.
std::string compspe_Name(vifNode inDeclaration) {
    SymbolEntry entry = inDeclaration != kVifNullNode ? vifGet_has_id(inDeclaration) : kVifNullNode;
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

// Word 0 of a list is its element kind. A list of va_int_32_value is the marker that
// compspe_AnalyzeComponentSpec records for ALL or OTHERS in place of label names.
bool compspe_IsMarkerList(vifList inList) {
    return inList != kVifEmptyList && vif_Word(inList, 0) == static_cast<uint32_t>(va_int_32_value);
}

// The label references an explicit instantiation list waits with: volatile labels by name.
vifList compspe_LabelReferences() {
    vifList references = kVifEmptyList;
    for (const SpecificationDesignator &designator : gDesignators.designators) {
        // The symbol entry is made here and not looked up, so such a label can be compared with
        // others by its text only, as compspe_Names does.
        SymbolEntry entry = vif_NewVolatileNode(va_symbol_entry_in_table);
        vifSet_has_simple_name(entry, vif_NewString(designator.name.c_str()));
        vifNode label = vif_NewVolatileNode(va_label_decl);
        vifSet_has_id(label, entry);
        vifSet_has_srcpos(label, designator.position);
        vif_AppendVolatile(references, va_label_decl, label);
    }
    return references;
}

// Whether the earlier specification's label list names the label.
bool compspe_Names(vifList inReferences, const std::string &inLabel) {
    bool found = false;
    vif_ForEachElement(inReferences, [&](vifNode inReference) {
        found = found || (inReference != kVifNullNode && compspe_Name(inReference) == inLabel);
    });
    return found;
}

// The current list against the earlier specifications of the region for the same component:
// false when the specification is not to be recorded.
bool compspe_CheckEarlierSpecs(vifNode inComponent) {
    DesignatorList &list = gDesignators;
    std::string component = compspe_Name(inComponent);
    const ReferenceStack &stack = gScopes.ConfigurationSpecStack;
    int32_t count = gScopes.scopes[static_cast<size_t>(gScopes.depth)].configSpecs;
    bool stopped = false;
    // The specifications of the current region are the top entries of the stack. With top 7 and
    // count 3 the loop visits slots 5, 6 and 7; with count 0 it does not run.
    for (int32_t slot = stack.top - count + 1; slot <= stack.top; slot++) {
        vifNode earlier = stack.items[static_cast<size_t>(slot)];
        if (vifGet_has_component(earlier) != inComponent)
            continue;
        vifList names = vifGet_has_tmp(earlier);
        // An earlier ALL or OTHERS has taken every remaining instance of the component, so any
        // later specification for it is refused at once.
        if (compspe_IsMarkerList(names)) {
            msg_Report(SEVERITY_ERROR, list.position,
                       "Illegal configuration specification: all instances of component %s are "
                       "already configured",
                       component.c_str());
            return false;
        }
        // ALL conflicts with each instance named earlier. The loop goes on after the messages so
        // that conflicts with other specifications are reported too, and stopped makes the final
        // result false.
        if (list.all) {
            vif_ForEachElement(names, [&](vifNode inReference) {
                if (inReference != kVifNullNode)
                    msg_Report(SEVERITY_ERROR, list.position,
                               "Instance %s of component %s has already been configured",
                               compspe_Name(inReference).c_str(), component.c_str());
            });
            stopped = true;
            continue;
        }
        // OTHERS means the instances not yet named, so earlier explicit lists are no conflict.
        if (list.others)
            continue;
        // Labels already configured are reported and dropped, and the rest stay. If L1 was
        // configured earlier, the list L1, L2 is recorded as L2 alone, and the result is still
        // true.
        std::vector<SpecificationDesignator> kept;
        for (const SpecificationDesignator &designator : list.designators) {
            if (compspe_Names(names, designator.name))
                msg_Report(SEVERITY_ERROR, designator.position,
                           "Instance %s of component %s has already been configured",
                           designator.name.c_str(), component.c_str());
            else
                kept.push_back(designator);
        }
        list.designators = kept;
    }
    return !stopped;
}

} // namespace

void sem_BeginDesignatorList() {
    // Must come before the assignment below, which would overwrite the references to the signature
    // lists without freeing them.
    compspe_FreeDesignators();
    DesignatorList &list = gDesignators;
    list = DesignatorList();
    list.position = lex_TokenPosition();
    // The token is only looked at, not consumed; the parser moves past ALL or OTHERS itself.
    list.all = lex_TokenCode == TOKEN_ALL;
    list.others = lex_TokenCode == TOKEN_OTHERS;
}

// Takes the current token without advancing, so the caller must call it before reading the next
// one.
void sem_AddDesignator() {
    SpecificationDesignator designator;
    designator.name = vif_Text(lex_CopyTokenUpper());
    designator.position = lex_TokenPosition();
    // A string literal names an operator. On success the text handed back by
    // sem_CheckOperatorSymbol replaces the name; otherwise the designator is still added after the
    // message.
    if (lex_TokenCode == TOKEN_STRING) {
        std::string text = designator.name;
        int valid = 0;
        sem_CheckOperatorSymbol(text, valid);
        if (valid == 0)
            msg_Report(SEVERITY_ERROR, designator.position, "Name %s is unknown",
                       designator.name.c_str());
        else
            designator.name = text;
    }
    gDesignators.designators.push_back(designator);
}

// The signature belongs to the designator added last, so this must run before the next one is
// added. Without a designator or a pending signature nothing happens.
void sem_SetDesignatorSignature() {
    PendingSignature &signature = gSignature;
    std::vector<SpecificationDesignator> &designators = gDesignators.designators;
    if (designators.empty() || !signature.pending)
        return;
    vif_FreeVolatileList(designators.back().signature);
    designators.back().signature = signature.types;
    // Ownership has passed to the designator. Clearing the reference keeps the same list from
    // being held, and later freed, in two places.
    signature.types = kVifEmptyList;
    signature.pending = false;
}

void sem_SetEntityClass() {
    gDesignators.entityClass = lex_TokenCode;
    gDesignators.entityClassText = vif_Text(lex_CopyTokenUpper());
}

// Frees the signature lists and empties the designators, but leaves the all and others flags as
// they are; a second call finds nothing left to free.
void compspe_FreeDesignators() {
    for (SpecificationDesignator &designator : gDesignators.designators)
        vif_FreeVolatileList(designator.signature);
    gDesignators.designators.clear();
}

void sem_ParseConfigurationSpec() {
    // Cleared while the specification is parsed and set to true at the end, whatever it was
    // before, so this must be called from a declarative part.
    gAnalysis.inDeclarationContext = false;
    // Comes first because compspe_AnalyzeComponentSpec finds the specification through
    // gAnalysis.lastDeclaration.
    compspe_BeginConfigurationSpec();
    sem_ParseComponentSpecification();
    if (lex_TokenCode == TOKEN_GENERIC || lex_TokenCode == TOKEN_PORT || lex_TokenCode == TOKEN_USE)
        sem_ParseBindingIndication();
    else
        // 'for L : C;' is '93 syntax but binds nothing.
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
                   "Entity aspect is not optional in a configuration specification");
    gAnalysis.inDeclarationContext = true;
}

void compspe_BeginConfigurationSpec() {
    AnalysisState &state = gAnalysis;
    vifNode specification = vif_AllocPermanentNode(va_configuration_spec);
    vifSet_has_srcpos(specification, lex_TokenPosition());
    vifList instances = vif_NewList(va_comp_instantiate_stm);
    // The list starts with a volatile placeholder instance, so that the component can be recorded
    // on its first element before any real instance is known.
    vif_Append(instances, va_comp_instantiate_stm, vif_NewVolatileNode(va_comp_instantiate_stm));
    vifSet_has_configured_CI_s(specification, instances);
    // Appended before anything is parsed, so the specification stays among the declarations even
    // when its component turns out to be wrong.
    vif_Append(state.currentDeclarationList, va_ITEM, specification);
    state.lastDeclaration = specification;
}

void sem_ParseComponentSpecification() {
    static const int16_t listStarts[] = {TOKEN_ALL, TOKEN_OTHERS, TOKEN_IDENTIFIER, 0};
    sem_BeginDesignatorList();
    if (lex_TokenCode == TOKEN_ALL || lex_TokenCode == TOKEN_OTHERS) {
        lex_NextToken();
    } else {
        if (lex_TokenCode != TOKEN_IDENTIFIER)
            sem_SyntaxError(listStarts);
        sem_AddDesignator();
        lex_NextToken();
        // Each pass consumes the comma, insists on an identifier, adds it and moves on, so a
        // trailing comma is an error.
        while (lex_TokenCode == TOKEN_COMMA) {
            lex_NextToken();
            sem_Expect(TOKEN_IDENTIFIER);
            sem_AddDesignator();
            lex_NextToken();
        }
    }
    sem_Require(TOKEN_COLON);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_ENTITY_SPEC;
    // Saved before sem_ParseName moves the scanner past the start of the name.
    gAnalysis.expressionPosition = lex_TokenPosition();
    sem_ParseName(candidates, node, modeClass);
    compspe_AnalyzeComponentSpec(candidates, node, modeClass);
    // The candidates are freed only after the analysis, which reads the component from them.
    sem_FreeScratchList(candidates);
}

// Accepts a name only if it denotes one component declaration. inSource names the caller's source
// in the report about an unexpected class.
vifNode compspe_DeclaredComponent(vifList inCandidates, vifNode inNode, int inClass,
                                  uint32_t inPosition, const char *inSource) {
    switch (inClass) {
    // No message is added here for these classes; the null result alone tells the caller to stop.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    case NAME_DECLARATION: {
        // The first candidate takes precedence, and the node is used only when the list is empty.
        vifNode declaration = vif_FirstElement(inCandidates);
        if (declaration == kVifNullNode)
            declaration = inNode;
        if (vif_KindOf(declaration) == va_component_decl)
            return declaration;
        msg_Report(SEVERITY_ERROR, inPosition, "%s must denote a declared component",
                   compspe_Name(declaration).c_str());
        return kVifNullNode;
    }
    case NAME_OVERLOADED:
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, inPosition, "%s must denote a declared component",
                   compspe_Name(vif_FirstElement(inCandidates)).c_str());
        return kVifNullNode;
    // These classes have no declaration whose name could be quoted, so the message uses a fixed
    // text.
    case NAME_EXPRESSION:
    case NAME_RANGE:
    case NAME_PROCEDURE_CALL:
    case NAME_LABEL:
        msg_Report(SEVERITY_ERROR, inPosition, "%s must denote a declared component",
                   "Current name");
        return kVifNullNode;
    default:
        sem_RuleNotImplemented(inSource, __LINE__);
        return kVifNullNode;
    }
}

void compspe_AnalyzeComponentSpec(vifList inCandidates, vifNode inNode, int inClass) {
    vifNode component = compspe_DeclaredComponent(inCandidates, inNode, inClass,
                                                  lex_TokenPosition(), kCompspeSource);
    vifNode specification = gAnalysis.lastDeclaration;
    // The null test must come first, as the check needs a component. The check may also shorten
    // gDesignators, so the labels are collected only after it. On failure the specification gets
    // no component and is not pushed for later checks.
    if (component == kVifNullNode || !compspe_CheckEarlierSpecs(component)) {
        compspe_FreeDesignators();
        return;
    }
    DesignatorList &list = gDesignators;
    vifList names = kVifEmptyList;
    if (list.all || list.others) {
        // The marker stores the position of the list, and its element kind is what
        // compspe_IsMarkerList recognises in later specifications.
        vifNode marker = vif_NewVolatileNode(va_int_32_value);
        vifSet_has_int_32(marker, static_cast<int32_t>(list.position));
        vif_AppendVolatile(names, va_int_32_value, marker);
    } else {
        names = compspe_LabelReferences();
    }
    // Safe to empty only now, because the label references were built from the designators above.
    compspe_FreeDesignators();
    vifSet_has_tmp(specification, names);
    vifSet_has_component(vif_FirstElement(vifGet_has_configured_CI_s(specification)), component);
    vifSet_has_component(specification, component);
    // The push and the counter belong together: compspe_CheckEarlierSpecs takes the top
    // configSpecs entries of the stack as those of the region, so one without the other would make
    // it visit the wrong ones.
    symtab_PushReference(gScopes.ConfigurationSpecStack, specification);
    gScopes.scopes[static_cast<size_t>(gScopes.depth)].configSpecs++;
}
