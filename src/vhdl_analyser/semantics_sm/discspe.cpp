// Disconnection specifications: disconnect signal_list : type_mark after time_expression. Each
// guarded signal, or each scalar part of a composite one, takes at most one specification.
#include "vhdl_analyser/semantics_sm/discspe.h"

#include <algorithm>
#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/spectree.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

bool discspe_IsSignalDeclaration(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    // Ports are signals too, but they have a declaration kind of their own.
    return kind == va_signal_decl || kind == va_port_decl;
}

std::string discspe_SignalName(vifNode inSignal) {
    return vif_Text(vifGet_has_simple_name(vifGet_has_id(inSignal)));
}

void discspe_ReportAssociated(vifNode inSignal, uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition,
               "A disconnection specification is already associated with the signal %s",
               discspe_SignalName(inSignal).c_str());
}

// The shared specification-tree code gets from this table the node kinds and attributes to build
// with, the test for a signal declaration and the report for a second specification. The
// initialisers are positional and must follow the field order of SpecTree.
const SpecTree kDisconnectionTree = {va_signal_spec_agg,           va_signal_spec_assoc,
                                     vifAttr_has_spec_s,           vifAttr_has_associated_spec,
                                     vifAttr_has_disconnect_specs, discspe_IsSignalDeclaration,
                                     discspe_ReportAssociated,     "semantics_ar/discspe"};

vifNode discspe_NewLink(vifNode inSpecification) {
    // Each signal gets a link node of its own, while the links of one statement share a single
    // specification node.
    vifNode link = vif_AllocPermanentNode(va_signal_disconnect_spec);
    vifSet_has_disconnection_spec(link, inSpecification);
    return link;
}

// 'all' (reporting signals specified already) and 'others' (skipping them): every guarded
// signal of the type mark in the declarations, then the ports of an entity or block.
void discspe_ApplyToSignals(const SpecList &inList, vifNode inSpecification) {
    auto apply = [&](vifNode inItem) {
        // The kind is tested first because a declaration list also holds other items. The type
        // mark is compared as a node, so a signal declared with a different subtype is passed over
        // even when the base type is the same.
        if (!discspe_IsSignalDeclaration(inItem) || vifGet_has_guarded_kind(inItem) == 0 ||
            vifGet_is_subtype(vifGet_has_constraint(inItem)) != inList.typeMark)
            return;
        if (vifGet_has_disconnect_specs(inItem) == kVifNullNode)
            vifSet_has_disconnect_specs(inItem, discspe_NewLink(inSpecification));
        else if (inList.all)
            discspe_ReportAssociated(inItem, inList.position);
    };
    vif_ForEachElement(gAnalysis.currentDeclarationList, apply);
    vifNode construct = gAnalysis.currentConstruct;
    int kind = vif_KindOf(construct);
    // Ports are kept apart from the declarations, so they need a second pass. In other constructs
    // the declaration list is the whole search.
    if (kind == va_entity_decl || kind == va_block_stm)
        vif_ForEachElement(vifGet_has_port_s(construct), apply);
}

// The checks of one listed name, then its link to the specification (when there is one).
void discspe_ApplyToName(const SpecList &inList, const SpecListName &inName,
                         vifNode inSpecification) {
    if (!spectree_CheckName(inList, inName))
        return;
    vifNode signal = sem_DenotedSignal(inName.name);
    // The region that declares the signal must be the current one, so a signal from an enclosing
    // region is refused before its guard is looked at.
    if (vifGet_has_name_prefix(vifGet_has_id(signal)) != gAnalysis.currentRegion) {
        msg_Report(SEVERITY_ERROR, inName.position,
                   "Disconnection specification of a signal must be in the declarative part "
                   "where this signal is declared");
        return;
    }
    if (vifGet_has_guarded_kind(signal) == 0) {
        msg_Report(SEVERITY_ERROR, inName.position,
                   "Illegal disconnection specification: %s is not a guarded signal",
                   discspe_SignalName(signal).c_str());
        return;
    }
    // The specification is null when its value was wrong. The checks above have still run by then,
    // so mistakes in the names are reported in the same pass.
    if (inSpecification != kVifNullNode)
        spectree_Attach(kDisconnectionTree, inName.name, discspe_NewLink(inSpecification),
                        inName.position, true, signal);
}

} // namespace

void sem_ParseDisconnectionSpec() {
    SpecList list;
    spectree_ParseList(list, sem_DenotedSignal,
                       "Expecting signal name in disconnection specification");
    sem_Require(TOKEN_AFTER);
    // The value is parsed even when the list was faulty, so that the rule still ends on the
    // semicolon.
    vifNode specification = spectree_ParseValue(va_disconnection_spec, gAnalysis.timeType);
    if (list.all || list.others) {
        if (specification != kVifNullNode && list.typeMarkOk)
            discspe_ApplyToSignals(list, specification);
        // The mark is remembered even if the time value was wrong; sem_IsDisconnectedTypeMark asks
        // whether such a specification was written, not whether it was valid.
        if (list.typeMarkOk)
            gScopes.scopes[static_cast<size_t>(gScopes.depth)].disconnectedTypeMarks.push_back(
                list.typeMark);
        return;
    }
    if (!list.typeMarkOk)
        return;
    for (const SpecListName &name : list.names)
        discspe_ApplyToName(list, name, specification);
}

bool sem_IsDisconnectedTypeMark(vifNode inTypeMark) {
    const std::vector<vifNode> &marks =
        gScopes.scopes[static_cast<size_t>(gScopes.depth)].disconnectedTypeMarks;
    return std::find(marks.begin(), marks.end(), inTypeMark) != marks.end();
}
