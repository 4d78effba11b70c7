// Deferred checks of a statement part and default bindings. A configuration specification waits
// on the ConfigurationSpecStack with its instantiation list in has_tmp (label references, or one
// marker element for 'all' or 'others') and its component on the placeholder that opens
// has_configured_CI_s; each labelled statement is matched against it when it is built, and what
// is left is reported when the part ends.
#include "vhdl_analyser/semantics_sm/confspec.h"

#include <set>
#include <string>

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// A null declaration, or one without a symbol entry, gives empty text, so callers can compare and
// print the result without a test of their own.
std::string confspec_Name(vifNode inDeclaration) {
    SymbolEntry entry = inDeclaration != kVifNullNode ? vifGet_has_id(inDeclaration) : kVifNullNode;
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

// The component a specification configures, held by the placeholder that opens its list.
vifNode confspec_Component(vifNode inSpec) {
    // The component is normally read from the first element of the list, be it the placeholder or
    // an instance that replaced it. With an empty list it is read from the specification itself.
    vifNode first = vif_FirstElement(vifGet_has_configured_CI_s(inSpec));
    return first != kVifNullNode ? vifGet_has_component(first) : vifGet_has_component(inSpec);
}

// The stack slots of scope inScope: its entries lie below those of the scopes above it.
void confspec_ScopeSlots(const ReferenceStack &inStack, int32_t inScope, bool inSpecs,
                         int32_t &outFirst, int32_t &outLast) {
    // Scopes keep only counts, so the slots are found by stepping down from the top of the stack.
    // With top 5, one entry in the scope above and two in this one, above is 1, outLast is 4 and
    // outFirst is 3.
    int32_t above = 0;
    for (int32_t s = inScope + 1; s <= gScopes.depth; s++) {
        const Scope &scope = gScopes.scopes[static_cast<size_t>(s)];
        above += inSpecs ? scope.configSpecs : scope.labelRefs;
    }
    const Scope &own = gScopes.scopes[static_cast<size_t>(inScope)];
    outLast = inStack.top - above;
    // A scope without entries gets outFirst one past outLast, so the callers' loops do not run.
    // inSpecs has to match the stack passed in, since it selects which count is used.
    outFirst = outLast - (inSpecs ? own.configSpecs : own.labelRefs) + 1;
}

// The instance is bound to the specification: it takes the place of an unlabelled placeholder,
// else it joins the list.
void confspec_Bind(vifNode inSpec, vifNode inInstance) {
    vifSet_has_config_spec(inInstance, inSpec);
    vifList instances = vifGet_has_configured_CI_s(inSpec);
    vifNode first = vif_FirstElement(instances);
    // A first element without a label is still the placeholder. It may be overwritten because the
    // callers bind only instances of the same component, so confspec_Component finds the same
    // answer in the instance.
    if (first != kVifNullNode && vifGet_has_label(first) == kVifNullNode) {
        // The element is replaced in its cell (word 3 of the first cell), so the list itself does
        // not change and need not be stored back.
        vif_Word(vif_Word(instances, 1), 3) = inInstance;
        return;
    }
    vif_Append(instances, va_comp_instantiate_stm, inInstance);
    vifSet_has_configured_CI_s(inSpec, instances);
}

// An instantiation list of 'all' or 'others': a list of class int_32_value whose one element,
// the marker, holds the position of the keyword and is cleared once the specification has bound
// an instance.
bool confspec_IsAllList(vifList inList) {
    // Word 0 of a list is its class. The test looks at the class alone, so it stays true after the
    // marker has been cleared.
    return inList != kVifEmptyList && vif_Word(inList, 0) == static_cast<uint32_t>(va_int_32_value);
}

bool confspec_MarkerPresent(vifList inList) {
    // True only while an 'all' or 'others' specification has bound nothing, which is what the
    // check at the end of the part asks.
    return confspec_IsAllList(inList) && vif_FirstElement(inList) != kVifNullNode;
}

} // namespace

// Matches one labelled statement against the configuration specifications of scope inScope, from
// the oldest slot to the newest. Other statements than instances are matched as well, because a
// specification may wrongly name their label.
void sem_BindConfigurations(vifNode inLabel, int32_t inScope) {
    // The labels of sequential statements name no component instance to bind.
    if (gAnalysis.sequentialDepth > 0)
        return;
    vifNode statement = vifGet_has_labeled_stm(inLabel);
    bool instance = vif_KindOf(statement) == va_comp_instantiate_stm;
    std::string label = confspec_Name(inLabel);
    int32_t first = 0, last = 0;
    confspec_ScopeSlots(gScopes.ConfigurationSpecStack, inScope, true, first, last);
    for (int32_t slot = first; slot <= last; slot++) {
        vifNode spec = gScopes.ConfigurationSpecStack.items[static_cast<size_t>(slot)];
        vifList names = vifGet_has_tmp(spec);
        vifNode component = confspec_Component(spec);
        // The kind is tested first, so the component is read only from an instance. Components are
        // compared as nodes, while labels below are compared by their text.
        bool ofComponent = instance && vifGet_has_component(statement) == component;
        if (confspec_IsAllList(names)) {
            // An instance that already has a specification is passed over. With "for u1 : c"
            // before "for others : c", u1 is bound by the first and skipped by the second, which
            // then takes u2.
            if (!ofComponent || vifGet_has_config_spec(statement) != kVifNullNode)
                continue;
            confspec_Bind(spec, statement);
            // Clearing the marker records that the specification had an effect. It goes on binding
            // later instances, since the list class still tells what it is.
            if (confspec_MarkerPresent(names))
                vif_Word(vif_Word(names, 1), 3) = kVifNullNode;
            continue;
        }
        for (vifRef cell = names != kVifEmptyList ? vif_Word(names, 1) : 0; cell != 0;
             cell = vif_Word(cell, 1)) {
            vifNode reference = vif_Word(cell, 3);
            // A cleared element was settled by an earlier label and is skipped.
            if (reference == kVifNullNode || confspec_Name(reference) != label)
                continue;
            // The label matches, so the statement has to be an instance of the specification's
            // component. Otherwise the error is placed at the label in the specification and not
            // at the statement.
            if (ofComponent)
                confspec_Bind(spec, statement);
            else
                msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(reference),
                           "%s must be the label of an instantiation statement of component %s",
                           label.c_str(), confspec_Name(component).c_str());
            // Cleared whether bound or reported, so that sem_CheckConfigurationSpecs does not
            // report the same reference a second time.
            vif_Word(cell, 3) = kVifNullNode;
            break;
        }
    }
    // Asked after all slots have been tried, as a later specification may still have bound the
    // instance.
    if (instance && vifGet_has_config_spec(statement) == kVifNullNode)
        msg_Report(SEVERITY_NOTE, vifGet_has_srcpos(inLabel),
                   "No configuration has been specified for instance %s of component %s",
                   label.c_str(), confspec_Name(vifGet_has_component(statement)).c_str());
}

// Works on the innermost scope, so it has to run after the last statement of the part has been
// matched and before that scope is closed.
void sem_CheckConfigurationSpecs() {
    int32_t first = 0, last = 0;
    confspec_ScopeSlots(gScopes.ConfigurationSpecStack, gScopes.depth, true, first, last);
    for (int32_t slot = first; slot <= last; slot++) {
        vifNode spec = gScopes.ConfigurationSpecStack.items[static_cast<size_t>(slot)];
        vifList names = vifGet_has_tmp(spec);
        std::string component = confspec_Name(confspec_Component(spec));
        if (confspec_MarkerPresent(names)) {
            // The marker holds the position of the keyword as its integer value, so the warning
            // points at 'all' or 'others'.
            msg_Report(SEVERITY_WARNING,
                       static_cast<uint32_t>(vifGet_has_int_32(vif_FirstElement(names))),
                       "The current configuration specification has no effect...");
            // Nothing was bound, so the list still holds the placeholder. A new empty list takes
            // its place, and the placeholder does not stay behind as a configured instance.
            vifSet_has_configured_CI_s(spec, vif_NewList(va_comp_instantiate_stm));
        } else if (!confspec_IsAllList(names)) {
            // References that are still set matched no label of the part. Those bound or already
            // reported are null by now.
            vif_ForEachElement(names, [&](vifNode inReference) {
                if (inReference != kVifNullNode)
                    msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(inReference),
                               "%s must be the label of an instantiation statement of component %s",
                               confspec_Name(inReference).c_str(), component.c_str());
            });
        }
        // The list is volatile, so it is freed here and has_tmp is emptied at once, leaving no
        // reference to freed storage in the node.
        vif_FreeVolatileList(names);
        vifSet_has_tmp(spec, kVifEmptyList);
    }
}

void sem_CheckStatementLabels() {
    int32_t first = 0, last = 0;
    // The false selects the label reference counts, which belong to LabelReferenceStack.
    confspec_ScopeSlots(gScopes.LabelReferenceStack, gScopes.depth, false, first, last);
    std::string region = sem_RegionNameText(gAnalysis.currentRegionName);
    for (int32_t slot = first; slot <= last; slot++) {
        vifNode reference = gScopes.LabelReferenceStack.items[static_cast<size_t>(slot)];
        // A reference gets its statement when the label is met, so one without a statement at the
        // end of the part names a label that was not found. Null slots are skipped.
        if (reference != kVifNullNode && vifGet_has_labeled_stm(reference) == kVifNullNode)
            msg_Report(SEVERITY_ERROR, vifGet_has_srcpos(reference),
                       "%s must be the label of some statement in the statement part of %s",
                       confspec_Name(reference).c_str(), region.c_str());
    }
}

vifNode sem_NewMapDefaultAssociation(vifNode inFormal, uint32_t inPosition) {
    vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
    vifSet_has_formal(association, sem_NewUsedObject(inFormal, inPosition));
    vifNode initial = vifGet_has_default(inFormal);
    vifNode actual = kVifNullNode;
    // Without a default the formal is associated with an unconnected node at the given position.
    if (initial == kVifNullNode) {
        actual = vif_AllocPermanentNode(va_unconnected);
        vifSet_has_srcpos(actual, inPosition);
    } else {
        // The default is copied, so that the association has a tree of its own and changes to it
        // do not reach the declaration.
        vif_CopyTree(initial, actual);
        // Only the root of the copy has its position set to 0, and only if its kind has that
        // attribute at all.
        if (vif_HasAttribute(actual, vifAttr_has_srcpos))
            vifSet_has_srcpos(actual, 0);
    }
    vifSet_has_actual(association, actual);
    return association;
}

vifList sem_BuildDefaultAssociations(vifList inInterfaces, uint32_t inPosition) {
    // No interfaces gives the empty list value and not a new list without elements.
    // sem_DefaultAssociationsByName differs here and returns a new list in any case.
    if (vif_FirstElement(inInterfaces) == kVifNullNode)
        return kVifEmptyList;
    vifList associations = vif_NewList(va_complete_association_of_formal);
    vif_ForEachElement(inInterfaces, [&](vifNode inFormal) {
        vif_Append(associations, va_complete_association_of_formal,
                   sem_NewMapDefaultAssociation(inFormal, inPosition));
        // The check comes after the append, so the association is in the list whatever the check
        // reports.
        lstasso1_CheckUnassociated(inFormal, inPosition, true);
    });
    return associations;
}

vifList sem_DefaultAssociationsByName(vifList inFormals, vifList inActuals, uint32_t inPosition) {
    // Collects the actuals that found a formal. The second pass reports the others: with formals a
    // and b and actuals a and c, a is paired, b gets a default association and c is reported.
    std::set<vifNode> used;
    vifList associations = vif_NewList(va_complete_association_of_formal);
    vif_ForEachElement(inFormals, [&](vifNode inFormal) {
        std::string name = confspec_Name(inFormal);
        vifNode match = kVifNullNode;
        vif_ForEachElement(inActuals, [&](vifNode inActual) {
            // The loop cannot be left early, so the test for null keeps the first actual of that
            // name.
            if (match == kVifNullNode && confspec_Name(inActual) == name)
                match = inActual;
        });
        bool port = vif_KindOf(inFormal) == va_port_decl;
        if (match == kVifNullNode) {
            vifNode association = sem_NewMapDefaultAssociation(inFormal, inPosition);
            // The general default is adjusted here. A port is left unconnected even if it has a
            // default, a generic without a default gets a null actual, and a generic with one
            // keeps the copy.
            if (port)
                vifSet_has_actual(association, vif_AllocPermanentNode(va_unconnected));
            else if (vifGet_has_default(inFormal) == kVifNullNode)
                vifSet_has_actual(association, kVifNullNode);
            vif_Append(associations, va_complete_association_of_formal, association);
            lstasso1_CheckOpenElement(inFormal, inPosition, true);
            // Leaves the lambda only, so the loop goes on with the next formal.
            return;
        }
        vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
        vifSet_has_formal(association, sem_NewUsedObject(inFormal, inPosition));
        vifSet_has_actual(association, sem_NewUsedObject(match, inPosition));
        vif_Append(associations, va_complete_association_of_formal, association);
        // The association is already in the list at this point, so a type mismatch is reported but
        // the pairing stays.
        if (!sem_TypesMatch(sem_TypeOfNode(inFormal), sem_TypeOfNode(match))) {
            msg_BeginGroup();
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Mismatch between type %s of formal %s and type %s of actual",
                       msg_ExpandedName(sem_TypeOfNode(inFormal)).c_str(), name.c_str(),
                       msg_ExpandedName(sem_TypeOfNode(match)).c_str());
            msg_SemanticError(inFormal, "Formal %s is associated with actual of different type...",
                              name.c_str());
            msg_EndGroup();
        }
        // Modes are checked for ports only, and terminals are left out because they have no mode.
        if (port && vifGet_has_class(inFormal) != vifEnum::Terminal_Object)
            lstasso1_CheckModes(inFormal, match, inPosition);
        // Recorded even after a mismatch, so the actual does not get a second report as having no
        // formal.
        used.insert(match);
    });
    vif_ForEachElement(inActuals, [&](vifNode inActual) {
        if (used.count(inActual) != 0)
            return;
        msg_BeginGroup();
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Cannot find formal with the same simple name as actual %s",
                   confspec_Name(inActual).c_str());
        msg_SemanticError(inActual, "The %s is not associated in configuration...",
                          lstasso1_InterfaceText(inActual).c_str());
        msg_EndGroup();
    });
    return associations;
}

void sem_CheckComponentActualsUsed(vifList inComponentInterfaces, vifList inAssociations) {
    // The rule is applied only when the language is not VHDL-93.
    if (gAnalysis.languageIs93)
        return;
    // The first interface stands for the whole list, which holds either generics or ports. In the
    // extended language generics are exempt.
    if (gAnalysis.languageExtended &&
        vif_KindOf(vif_FirstElement(inComponentInterfaces)) == va_generic_param_decl)
        return;
    std::set<vifNode> named;
    vif_ForEachElement(inAssociations, [&](vifNode inAssociation) {
        vifNode actual = vifGet_has_actual(inAssociation);
        // A conversion wraps the actual, so the converted expression is taken to reach the object
        // it names.
        int kind = vif_KindOf(actual);
        if (kind == va_conversion_function_on_assoc || kind == va_type_conversion_on_assoc)
            actual = vifGet_has_converted_exp(actual);
        // The actual is reduced to its interface object, so that the set can be compared with the
        // declarations by node below.
        if (actual != kVifNullNode)
            named.insert(sem_InterfaceObjectOfFormal(actual));
    });
    // An interface missing from the set was not used by any association. It is reported at its own
    // declaration, with the second message in the same group.
    vif_ForEachElement(inComponentInterfaces, [&](vifNode inInterface) {
        if (named.count(inInterface) != 0)
            return;
        msg_BeginGroup();
        msg_Report(SEVERITY_ERROR, msg_NodePosition(inInterface),
                   "Actual %s of component has not been associated in current configuration",
                   confspec_Name(inInterface).c_str());
        msg_SemanticError(inInterface, "The %s is not associated in configuration...",
                          lstasso1_InterfaceText(inInterface).c_str());
        msg_EndGroup();
    });
}
