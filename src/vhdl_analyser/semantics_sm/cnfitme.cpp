// Component configurations. The labels of an item are read before it is known whether it
// configures a component or a block; the first label then names the block. The instances of a
// component configuration come from the statements of the block the enclosing block
// configuration configures.
#include "vhdl_analyser/semantics_sm/cnfitme.h"

#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/bindind.h"
#include "vhdl_analyser/semantics_sm/blkconf.h"
#include "vhdl_analyser/semantics_sm/compspe.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const char *const kCnfitmeSource = "semantics_sm/cnfitme";

// The text and position come from the token itself, so messages can quote the label even when the
// name lookup found something that is not a label.
struct ItemLabel {
    vifNode declaration = kVifNullNode;
    uint32_t position = 0;
    std::string name;
};

struct ConfigurationItemState {
    // Kept in source order, because the first entry is the one that names the block when the item
    // proves to be a block configuration.
    std::vector<ItemLabel> labels;
    bool all = false;
    bool others = false;
    uint32_t position = 0;
    vifNode node = kVifNullNode; // the component_config built, or null
};

// State of the item being read, shared by the functions below. cnfitme_BeginItem resets it,
// cnfitme_ReadLabel fills the labels, cnfitme_AnalyzeComponentConfiguration sets the node, and
// cnfitme_CheckBindings reads both. There is one instance and no stack, so a nested item that
// starts through cnfitme_BeginItem replaces what the outer one held.
ConfigurationItemState gItem;

// Gives an empty string for a null declaration, one without an identifier attribute, or one whose
// symbol entry is null, so the result can go straight into a message.
std::string cnfitme_Name(vifNode inDeclaration) {
    if (inDeclaration == kVifNullNode || !vif_HasAttribute(inDeclaration, vifAttr_has_id))
        return std::string();
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

// One label of the instantiation list: a name followed by ',' or ':' declares nothing here.
void cnfitme_ReadLabel(bool inValid) {
    // The token's text and position must be taken first, since sem_ParseNameList moves past the
    // name. The caller then decides on the token that follows.
    AnalysisState &state = gAnalysis;
    ItemLabel label;
    label.name = sem_TokenText();
    label.position = lex_TokenPosition();
    blkconf_RecordBlockName(label.name, label.position);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = inValid ? MODE_ENTITY_SPEC : MODE_NONE;
    // The flag is set only while this name is parsed and then put back to its former value, so an
    // enclosing specification list is not disturbed.
    bool specificationList = state.readingSpecificationList;
    state.readingSpecificationList = true;
    sem_ParseNameList(candidates, node, modeClass);
    state.readingSpecificationList = specificationList;
    // The first candidate wins; the node returned by the parser serves only when the candidate
    // list is empty. Both are read before the scratch list is freed.
    label.declaration = vif_FirstElement(candidates);
    if (label.declaration == kVifNullNode)
        label.declaration = node;
    sem_FreeScratchList(candidates);
    // A name that failed to resolve leaves no entry, so the later steps can rely on a label's
    // declaration not being null. With an invalid enclosing configuration nothing is stored and
    // the tokens are merely consumed.
    if (inValid && modeClass > NAME_ERROR && label.declaration != kVifNullNode)
        gItem.labels.push_back(label);
}

// The instance a label declaration labels, or null.
vifNode cnfitme_LabelledInstance(vifNode inDeclaration) {
    if (vif_KindOf(inDeclaration) != va_label_decl)
        return kVifNullNode;
    vifNode statement = vifGet_has_labeled_stm(inDeclaration);
    return vif_KindOf(statement) == va_comp_instantiate_stm ? statement : kVifNullNode;
}

// Two grouped messages: the error at the new configuration's position, then a second one at the
// node passed as inEarlier.
void cnfitme_ReportDouble(uint32_t inPosition, vifNode inInstance, vifNode inEarlier) {
    std::string label = sem_LabelText(inInstance);
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, inPosition, "Double configuration of %s %s", "component",
               label.c_str());
    msg_SemanticError(inEarlier, "%s %s was already bound", "component", label.c_str());
    msg_EndGroup();
}

// The node joins the current declaration list as soon as it is made. From then on
// cnfitme_CheckOtherConfigurations meets it there along with the other items, which is why that
// check gives different answers before and after this call.
vifNode cnfitme_NewComponentConfiguration(vifNode inComponent) {
    vifNode node = vif_AllocPermanentNode(va_component_config);
    vifSet_has_component(node, inComponent);
    vifSet_has_srcpos(node, gItem.position);
    vif_Append(gAnalysis.currentDeclarationList, va_CONFIG_ITEM, node);
    return node;
}

} // namespace

void cnfitme_BeginItem(bool inAll, bool inOthers) {
    // Assigning a fresh state drops labels, flags and node left by the item before;
    // cnfitme_CheckBindings does not clear the labels on its early returns.
    gItem = ConfigurationItemState();
    gItem.all = inAll;
    gItem.others = inOthers;
    gItem.position = lex_TokenPosition();
    // Instances bound to different architectures concern only the item that bound them.
    sem_TakeBindingMismatch();
}

void cnfitme_ParseConfigurationItem(bool inValid) {
    static const int16_t afterLabel[] = {
        TOKEN_COMMA, TOKEN_COLON, TOKEN_LEFT_PAREN, TOKEN_END, TOKEN_FOR, TOKEN_USE, 0};
    cnfitme_ReadLabel(inValid);
    // The token after the first label decides. A comma or colon means an instantiation list, so a
    // component configuration; a parenthesis, 'end', 'for' or 'use' means a block configuration,
    // and the label stays in gItem for cnfitme_TakeBlockLabel.
    switch (lex_TokenCode) {
    case TOKEN_COMMA:
    case TOKEN_COLON:
        while (lex_TokenCode == TOKEN_COMMA) {
            lex_NextToken();
            sem_Expect(TOKEN_IDENTIFIER);
            cnfitme_ReadLabel(inValid);
        }
        // sem_Expect checks the colon but leaves it current; cnfitme_ParseComponentConfiguration
        // starts by stepping over it. Consuming it here would lose the component name.
        sem_Expect(TOKEN_COLON);
        cnfitme_ParseComponentConfiguration(inValid);
        return;
    case TOKEN_LEFT_PAREN:
    case TOKEN_END:
    case TOKEN_FOR:
    case TOKEN_USE:
        sem_ParseBlockConfiguration(inValid);
        return;
    default:
        sem_SyntaxError(afterLabel);
    }
}

void cnfitme_ParseComponentConfiguration(bool inValid) {
    static const int16_t componentStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
    AnalysisState &state = gAnalysis;
    lex_NextToken();
    if (!sem_TokenIn(componentStarts))
        sem_SyntaxError(componentStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = inValid ? MODE_EXPRESSION : MODE_NONE;
    // Recorded before the name is parsed, because the analysis step hands this position on when it
    // resolves the component.
    state.expressionPosition = lex_TokenPosition();
    sem_ParseName(candidates, node, modeClass);
    cnfitme_AnalyzeComponentConfiguration(inValid, candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    state.lastDeclaration = gItem.node;
    if (lex_TokenCode == TOKEN_GENERIC || lex_TokenCode == TOKEN_PORT ||
        lex_TokenCode == TOKEN_USE) {
        sem_ParseBindingIndication();
        // Runs after the binding indication is parsed, since the label case looks at the binding
        // of the new node. Without a binding indication no check for double configuration is made
        // here.
        cnfitme_CheckBindings(inValid);
        sem_Require(TOKEN_SEMICOLON);
    } else if (lex_TokenCode == TOKEN_SEMICOLON) {
        lex_NextToken();
    }
    if (lex_TokenCode == TOKEN_FOR) {
        state.lastDeclaration = gItem.node;
        // Last use of gItem in this function comes before this call: the nested block
        // configuration may hold items of its own, which would overwrite it.
        sem_ParseBlockConfigurationStart(inValid);
    }
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_FOR);
    sem_Expect(TOKEN_SEMICOLON);
    lex_NextToken();
}

void cnfitme_AnalyzeComponentConfiguration(bool inValid, vifList inCandidates, vifNode inNode,
                                           int inClass) {
    // Cleared first so that each early return below leaves null, which makes cnfitme_CheckBindings
    // do nothing.
    gItem.node = kVifNullNode;
    if (!inValid)
        return;
    vifNode component = compspe_DeclaredComponent(inCandidates, inNode, inClass,
                                                  gAnalysis.expressionPosition, kCnfitmeSource);
    if (component == kVifNullNode)
        return;
    vifList selected = vif_NewList(va_comp_instantiate_stm);
    bool any = false;
    if (gItem.all || gItem.others) {
        // With 'all' or 'others' the instances come from the configured block's statements,
        // compared by component node and not by name.
        vif_ForEachElement(vifGet_has_stm_s(blkconf_ConfiguredBlock()), [&](vifNode inStatement) {
            if (vif_KindOf(inStatement) != va_comp_instantiate_stm ||
                vifGet_has_component(inStatement) != component)
                return;
            // 'others' leaves out instances that an earlier item of the list configures. The new
            // node is made only after this loop, so it cannot count against itself. 'all' keeps
            // such instances, and cnfitme_CheckBindings reports them as double.
            if (gItem.others && !cnfitme_CheckOtherConfigurations(inStatement, false, 0))
                return;
            vif_Append(selected, va_comp_instantiate_stm, inStatement);
            any = true;
        });
        if (!any) {
            msg_Report(SEVERITY_WARNING, gItem.position,
                       "The current component configuration has no effect...");
            return;
        }
        gItem.node = cnfitme_NewComponentConfiguration(component);
        vifSet_has_configured_CI_s(gItem.node, selected);
        return;
    }
    if (gItem.labels.empty())
        return;
    vifNode node = cnfitme_NewComponentConfiguration(component);
    // Each label is judged by itself: a wrong one is reported and skipped, and the rest are still
    // selected. With u1 of the right component and u2 of another, u1 alone is configured.
    for (const ItemLabel &label : gItem.labels) {
        vifNode declaration = label.declaration;
        vifSet_has_srcpos(node, label.position);
        if (vif_KindOf(declaration) != va_label_decl) {
            msg_Report(SEVERITY_ERROR, label.position, "Expecting %s label instead of %s",
                       "component instantiation", cnfitme_Name(declaration).c_str());
            continue;
        }
        vifNode statement = vifGet_has_labeled_stm(declaration);
        if (vif_KindOf(statement) != va_comp_instantiate_stm) {
            msg_Report(SEVERITY_ERROR, label.position, "Expecting %s label instead of %s",
                       "component instantiation", label.name.c_str());
            continue;
        }
        if (vifGet_has_component(statement) != component) {
            msg_Report(SEVERITY_ERROR, label.position,
                       "%s must be the label of an instantiation statement of component %s",
                       label.name.c_str(), cnfitme_Name(component).c_str());
            continue;
        }
        vif_Append(selected, va_comp_instantiate_stm, statement);
        any = true;
    }
    if (any)
        vifSet_has_configured_CI_s(node, selected);
    // With no usable label the item counts as having no node, so the binding checks are passed
    // over.
    gItem.node = any ? node : kVifNullNode;
}

void cnfitme_CheckBindings(bool inValid) {
    vifNode node = gItem.node;
    if (!inValid || node == kVifNullNode)
        return;
    // An incremental binding may complete what a configuration specification bound, so that
    // specification is then not reported as a double.
    bool incremental = sem_IncrementalBindingActive();
    if (gItem.all) {
        vif_ForEachElement(vifGet_has_configured_CI_s(node), [&](vifNode inInstance) {
            if (!incremental)
                cnfitme_CheckSpecificationBinding(inInstance, true, gItem.position);
            cnfitme_CheckOtherConfigurations(inInstance, true, gItem.position);
        });
        return;
    }
    // Nothing to check for 'others': the selection already left out instances configured by
    // another item.
    if (gItem.others)
        return;
    vifNode binding = vifGet_has_binding(node);
    if (binding != kVifNullNode && vifGet_has_bound_entity(binding) != kVifNullNode &&
        !incremental) {
        for (const ItemLabel &label : gItem.labels) {
            vifNode instance = cnfitme_LabelledInstance(label.declaration);
            if (instance == kVifNullNode)
                continue;
            cnfitme_CheckSpecificationBinding(instance, true, label.position);
            cnfitme_CheckOtherConfigurations(instance, true, label.position);
        }
    }
    gItem.labels.clear();
}

bool cnfitme_CheckSpecificationBinding(vifNode inInstance, bool inReport, uint32_t inPosition) {
    vifNode specification = vifGet_has_config_spec(inInstance);
    vifNode binding =
        specification != kVifNullNode ? vifGet_has_binding(specification) : kVifNullNode;
    // A specification counts as binding the instance only when its binding names an entity. A
    // missing specification, a missing binding or one without an entity leaves the instance free.
    if (binding == kVifNullNode || vifGet_has_bound_entity(binding) == kVifNullNode)
        return true;
    if (inReport)
        cnfitme_ReportDouble(inPosition, inInstance, specification);
    return false;
}

bool cnfitme_CheckOtherConfigurations(vifNode inInstance, bool inReport, uint32_t inPosition) {
    // The first match is not an error, because after the node is built the item being checked is
    // itself in the list. A second match is the double: an instance in two items, or one label
    // given twice in the same item, is reported once. Called before the node exists, the result
    // simply tells whether the instance is still free.
    bool seen = false;
    vif_ForEachElement(gAnalysis.currentDeclarationList, [&](vifNode inItem) {
        if (vif_KindOf(inItem) != va_component_config)
            return;
        vif_ForEachElement(vifGet_has_configured_CI_s(inItem), [&](vifNode inConfigured) {
            if (inConfigured != inInstance)
                return;
            if (seen && inReport)
                cnfitme_ReportDouble(inPosition, inInstance, inItem);
            seen = true;
        });
    });
    return !seen;
}

bool cnfitme_TakeBlockLabel(vifNode &outDeclaration, uint32_t &outPosition, std::string &outName) {
    if (gItem.labels.empty())
        return false;
    // The values are copied out before the list is emptied. When there is no label the outputs are
    // left untouched.
    outDeclaration = gItem.labels.front().declaration;
    outPosition = gItem.labels.front().position;
    outName = gItem.labels.front().name;
    gItem.labels.clear();
    return true;
}
