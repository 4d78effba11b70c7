// Binding indications. The configuration item being bound is lastDeclaration; its binding node
// is put in the instance state, where the entity aspect and the map aspects of instances record
// what they find. Incremental binding groups the configured instances by the configuration
// specification that bound them first: each group beyond the first becomes a component
// configuration of its own, and the map aspects are read again for it from marked tokens.
#include "vhdl_analyser/semantics_sm/bindind.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/cstaflb.h"
#include "vhdl_analyser/semantics_sm/entasp.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

struct BindingState {
    vifNode item = kVifNullNode;    // the configuration_spec or component_config bound
    vifNode binding = kVifNullNode; // its binding_indication
    bool incremental = false;
    // Component configurations made for the instances of further primary bindings, and the
    // configuration specifications that bound them.
    std::vector<vifNode> groups;
    std::vector<vifNode> primaries;
    size_t cursor = 0;
    vifNode primary = kVifNullNode; // the specification whose binding is being completed
    bool mismatch = false;
    bool componentScope = false;
};

BindingState gBinding;

bool bindind_IsItem(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_configuration_spec || kind == va_component_config;
}

std::string bindind_Text(vifNode inEntry) {
    return inEntry != kVifNullNode ? vif_Text(vifGet_has_simple_name(inEntry)) : std::string();
}

// The binding takes over what the specification's binding bound.
void bindind_Adopt(vifNode ioBinding, vifNode inSpecification) {
    vifNode primary = vifGet_has_binding(inSpecification);
    if (primary == kVifNullNode)
        return;
    // The name is the architecture's by text: its strings are copied into this unit.
    vifNode name = vifGet_has_bound_body_name(primary);
    if (name != kVifNullNode) {
        SymbolEntry copy = vif_AllocPermanentNode(va_symbol_entry_in_table);
        vifSet_has_name_prefix(copy, vifGet_has_name_prefix(name));
        vifSet_has_simple_name(copy, vif_NewString(vif_Text(vifGet_has_simple_name(name))));
        vifRef written = vifGet_has_real_name(name);
        if (written != 0)
            vifSet_has_real_name(copy, vif_NewString(vif_Text(written)));
        name = copy;
    }
    vifSet_has_bound_body_name(ioBinding, name);
    vifSet_has_bound_body(ioBinding, vifGet_has_bound_body(primary));
    vifSet_has_bound_config(ioBinding, vifGet_has_bound_config(primary));
    vifNode entity = vifGet_has_bound_entity(primary);
    vifSet_has_bound_entity(ioBinding, entity);
    // Its formals are looked up by name: its unit joins the symbol table.
    if (entity != kVifNullNode) {
        vifNode declaration = kVifNullNode, root = kVifNullNode;
        libact_LoadUnitForName(bindind_LibraryOf(entity),
                               bindind_Text(vifGet_has_id(entity)).c_str(), declaration, root);
    }
}

void bindind_Drop() {
    if (gBinding.item != kVifNullNode)
        vifSet_has_binding(gBinding.item, kVifNullNode);
    gBinding.binding = kVifNullNode;
    gInstance.node = kVifNullNode;
}

// The maps of a binding default to the entity's formals associated with the component's by
// simple name; in incremental binding the generic map is the primary binding's.
vifList bindind_DefaultMap(bool inGenerics) {
    vifNode binding = gBinding.binding;
    if (gBinding.incremental) {
        // The ports stay associated by the primary binding: a copy would read as a second
        // association of each of them when the unit is printed back.
        if (!inGenerics || gBinding.primary == kVifNullNode)
            return kVifEmptyList;
        vifNode primary = vifGet_has_binding(gBinding.primary);
        vifList copy = kVifEmptyList;
        if (primary != kVifNullNode)
            vif_CopyList(vifGet_has_generic_assoc_s(primary), copy);
        return copy;
    }
    vifNode entity = vifGet_has_bound_entity(binding);
    vifNode component = vifGet_has_component(gBinding.item);
    return inGenerics ? sem_DefaultAssociationsByName(vifGet_has_generic_s(entity),
                                                      vifGet_has_generic_s(component),
                                                      vifGet_has_srcpos(gBinding.item))
                      : sem_DefaultAssociationsByName(vifGet_has_port_s(entity),
                                                      vifGet_has_port_s(component),
                                                      vifGet_has_srcpos(gBinding.item));
}

// A group for the instances of a further specification: a component configuration like the
// item, with a binding of its own that adopts the specification's.
size_t bindind_GroupOf(vifNode inSpecification) {
    for (size_t g = 0; g < gBinding.primaries.size(); g++)
        if (gBinding.primaries[g] == inSpecification)
            return g;
    vifNode item = gBinding.item;
    vifNode group = vif_AllocPermanentNode(va_component_config);
    vifSet_has_srcpos(group, vifGet_has_srcpos(item));
    vifSet_has_component(group, vifGet_has_component(item));
    vifSet_has_configured_CI_s(group, vif_NewList(va_comp_instantiate_stm));
    vifNode binding = vif_AllocPermanentNode(va_binding_indication);
    bindind_Adopt(binding, inSpecification);
    vifSet_has_binding(group, binding);
    vifNode first = gBinding.binding;
    if (vifGet_has_bound_entity(binding) != vifGet_has_bound_entity(first) ||
        bindind_Text(vifGet_has_bound_body_name(binding)) !=
            bindind_Text(vifGet_has_bound_body_name(first)))
        gBinding.mismatch = true;
    gBinding.groups.push_back(group);
    gBinding.primaries.push_back(inSpecification);
    return gBinding.groups.size() - 1;
}

// A generic or port map aspect at 'generic' or 'port', against the binding's entity; read
// without analysis when nothing is bound.
void bindind_ParseMaps(bool inBuilt) {
    inBuilt = inBuilt && gBinding.componentScope;
    if (lex_TokenCode == TOKEN_GENERIC) {
        gInstance.node = inBuilt ? gBinding.binding : kVifNullNode;
        sem_ParseGenericMapAspect();
        sem_DefaultPortMap();
    }
    if (lex_TokenCode == TOKEN_PORT) {
        gInstance.node = inBuilt ? gBinding.binding : kVifNullNode;
        sem_ParsePortMapAspect();
    }
}

} // namespace

SymbolEntry bindind_LibraryOf(vifNode inUnit) {
    vifNode library = vifGet_has_enclosing_scope(inUnit);
    std::string name = library != kVifNullNode ? bindind_Text(vifGet_has_id(library)) : "";
    SymbolEntry entry =
        name.empty() || name == "WORK" ? kVifNullNode : symtab_FindGlobal(name.c_str());
    return entry != kVifNullNode ? entry : gAnalysis.workLibraryEntry;
}

bool sem_BeginBindingIndication() {
    BindingState &state = gBinding;
    state = BindingState();
    vifNode item = gAnalysis.lastDeclaration;
    if (!bindind_IsItem(item)) {
        gInstance.node = kVifNullNode;
        return false;
    }
    state.item = item;
    state.binding = vif_AllocPermanentNode(va_binding_indication);
    vifSet_has_binding(item, state.binding);
    gInstance = InstanceState();
    gInstance.kind = INSTANCE_UNIT;
    gInstance.node = state.binding;
    gInstance.unit = vifGet_has_component(item);
    return true;
}

bool sem_CheckIncrementalBinding() {
    BindingState &state = gBinding;
    state.incremental = true;
    vifNode item = state.item;
    if (item == kVifNullNode) {
        state.incremental = false;
        bindind_Drop();
        return false;
    }
    if (vif_KindOf(item) == va_configuration_spec) {
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
                   "Entity aspect is not optional in a configuration specification");
        state.incremental = false;
        bindind_Drop();
        return false;
    }
    bool legal = true;
    vifNode first = kVifNullNode;
    vifList kept = vif_NewList(va_comp_instantiate_stm);
    vif_ForEachElement(vifGet_has_configured_CI_s(item), [&](vifNode inInstance) {
        vifNode specification = vifGet_has_config_spec(inInstance);
        if (specification == kVifNullNode) {
            msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(item),
                       "Illegal incremental binding for instance %s: no primary binding "
                       "indication found",
                       sem_LabelText(inInstance).c_str());
            legal = false;
            return;
        }
        if (!legal)
            return;
        if (first == kVifNullNode) {
            first = specification;
            state.primary = specification;
            bindind_Adopt(state.binding, specification);
        }
        if (specification == first) {
            vif_Append(kept, va_comp_instantiate_stm, inInstance);
            return;
        }
        vifNode group = state.groups[bindind_GroupOf(specification)];
        vifList instances = vifGet_has_configured_CI_s(group);
        vif_Append(instances, va_comp_instantiate_stm, inInstance);
        vifSet_has_configured_CI_s(group, instances);
    });
    if (!legal) {
        state.groups.clear();
        state.primaries.clear();
        state.mismatch = false;
        bindind_Drop();
        return false;
    }
    if (!state.groups.empty())
        vifSet_has_configured_CI_s(item, kept);
    return true;
}

bool sem_DefaultMapAspects() {
    BindingState &state = gBinding;
    vifNode binding = state.binding;
    if (binding == kVifNullNode || vifGet_has_bound_entity(binding) == kVifNullNode ||
        vifGet_has_component(state.item) == kVifNullNode)
        return false;
    // The actuals of the maps name the component's generics and ports.
    symtab_PushScope(vifGet_has_id(vifGet_has_component(state.item)));
    state.componentScope = true;
    if (lex_TokenCode == TOKEN_GENERIC)
        return true;
    vifSet_has_generic_assoc_s(binding, bindind_DefaultMap(true));
    if (lex_TokenCode == TOKEN_PORT)
        return true;
    vifSet_has_port_assoc_s(binding, bindind_DefaultMap(false));
    return true;
}

void sem_DefaultPortMap() {
    if (lex_TokenCode == TOKEN_PORT || !gBinding.componentScope)
        return;
    vifSet_has_port_assoc_s(gBinding.binding, bindind_DefaultMap(false));
}

bool sem_EndBindingIndication() {
    BindingState &state = gBinding;
    if (state.componentScope) {
        symtab_PopConstructlessScope();
        state.componentScope = false;
    }
    if (state.cursor >= state.groups.size()) {
        state.groups.clear();
        state.primaries.clear();
        state.cursor = 0;
        return false;
    }
    vifNode group = state.groups[state.cursor];
    state.primary = state.primaries[state.cursor];
    state.cursor++;
    vif_Append(gAnalysis.currentDeclarationList, va_CONFIG_ITEM, group);
    state.item = group;
    state.binding = vifGet_has_binding(group);
    gInstance.node = state.binding;
    return true;
}

// Stays set after the rule, for the checks of the component configuration it bound.
bool sem_IncrementalBindingActive() {
    return gBinding.incremental;
}

bool sem_TakeBindingMismatch() {
    bool mismatch = gBinding.mismatch;
    gBinding.mismatch = false;
    return mismatch;
}

void sem_ParseBindingIndication() {
    AnalysisState &analysis = gAnalysis;
    vifNode item = analysis.lastDeclaration;
    bool declarativePart = analysis.inDeclarativePart;
    analysis.inDeclarativePart = false;
    bool built = sem_BeginBindingIndication();
    int32_t mark = -1;
    if (lex_TokenCode != TOKEN_USE) {
        sem_Require93();
        if (built) {
            sem_CheckIncrementalBinding();
            if (!gBinding.groups.empty())
                mark = lex_MarkTokens();
        }
    } else {
        lex_NextToken();
        sem_ParseEntityAspect();
    }
    built = built && gBinding.binding != kVifNullNode;
    if (built)
        sem_DefaultMapAspects();
    for (;;) {
        bindind_ParseMaps(built);
        if (!built || !sem_EndBindingIndication())
            break;
        lex_ReplayTokens(mark);
        sem_DefaultMapAspects();
    }
    if (mark >= 0)
        lex_UnmarkTokens();
    gInstance.node = kVifNullNode;
    analysis.lastDeclaration = item;
    analysis.inDeclarativePart = declarativePart;
}

void sem_ParseEntityAspect() {
    static const int16_t aspects[] = {TOKEN_ENTITY, TOKEN_CONFIGURATION, TOKEN_OPEN, 0};
    gInstance.node = gBinding.binding;
    vifList candidates = sem_NewScratchList();
    vifNode name = kVifNullNode;
    int modeClass = MODE_ENTITY_SPEC;
    switch (lex_TokenCode) {
    case TOKEN_ENTITY:
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        gAnalysis.expressionPosition = lex_TokenPosition();
        sem_ParseNameList(candidates, name, modeClass);
        entasp_AnalyzeEntityAspect(name, candidates, modeClass);
        if (lex_TokenCode == TOKEN_LEFT_PAREN) {
            lex_NextToken();
            sem_Expect(TOKEN_IDENTIFIER);
            entasp_SetArchitectureName();
            lex_NextToken();
            sem_Require(TOKEN_RIGHT_PAREN);
        }
        break;
    case TOKEN_CONFIGURATION:
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        gAnalysis.expressionPosition = lex_TokenPosition();
        sem_ParseNameList(candidates, name, modeClass);
        entasp_AnalyzeConfigurationAspect(name, candidates, modeClass);
        break;
    case TOKEN_OPEN:
        lex_NextToken();
        entasp_CheckOpenAspect();
        break;
    default:
        sem_SyntaxError(aspects);
    }
    sem_FreeScratchList(candidates);
}
