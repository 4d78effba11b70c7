// VHDL-AMS step limit specifications: limit quantity_list : type_mark with real_expression. Each
// quantity, or each scalar part of a composite quantity, takes at most one specification.
#include "vhdl_analyser/semantics_sm/steplim.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/spectree.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Reads one step limit specification and links it to the quantities it covers.
// sem_ParseStepLimitSpec takes the name list, the type mark and the value in that order, then
// either walks the current declaration list, for 'all' and 'others', or handles the listed names
// one at a time. The walk sets the link on a quantity directly, while a listed name is attached
// through the spectree code, driven by kStepLimitTree. Both ways give a quantity a link node of
// its own that refers to the one shared specification node.
bool steplim_IsQuantityDeclaration(vifNode inNode) {
    switch (vif_KindOf(inNode)) {
    case va_free_quantity_decl:
    case va_across_quantity_decl:
    case va_through_quantity_decl:
    case va_noise_source_quantity_decl:
    case va_spectrum_source_quantity_decl:
        return true;
    default:
        return false;
    }
}

std::string steplim_QuantityName(vifNode inQuantity) {
    return vif_Text(vifGet_has_simple_name(vifGet_has_id(inQuantity)));
}

void steplim_ReportAssociated(vifNode inQuantity, uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition,
               "A step limit specification is already associated with the quantity %s",
               steplim_QuantityName(inQuantity).c_str());
}

// Ties the spectree code to step limits: the node kinds and attributes to work on, the test for a
// quantity that can hold a limit, and the report for a second specification.
const SpecTree kStepLimitTree = {va_quantity_spec_agg,         va_quantity_spec_assoc,
                                 vifAttr_has_qty_spec_s,       vifAttr_has_associated_qty_spec,
                                 vifAttr_has_step_limit_specs, steplim_IsQuantityDeclaration,
                                 steplim_ReportAssociated,     "semantics_va/steplim"};

// A new link for each use lets several quantities share one specification: three listed names give
// three links to the same specification node.
vifNode steplim_NewLink(vifNode inSpecification) {
    vifNode link = vif_AllocPermanentNode(va_quantity_step_limit_spec);
    vifSet_has_step_limit_spec(link, inSpecification);
    return link;
}

// The quantities of the declarative part of the type mark, for 'all' and 'others'.
void steplim_ApplyToAllQuantities(const SpecList &inList, vifNode inSpecification) {
    vif_ForEachElement(gAnalysis.currentDeclarationList, [&](vifNode inItem) {
        // The subtype is compared by node, so a quantity declared with another subtype of the same
        // base type is passed over.
        if (!steplim_IsQuantityDeclaration(inItem) ||
            vifGet_is_subtype(vifGet_has_constraint(inItem)) != inList.typeMark)
            return;
        // A quantity that already has a specification keeps it. Under 'others' this passes
        // silently; under 'all' it is an error, reported at the position of the list.
        if (vifGet_has_step_limit_specs(inItem) == kVifNullNode)
            vifSet_has_step_limit_specs(inItem, steplim_NewLink(inSpecification));
        else if (inList.all)
            steplim_ReportAssociated(inItem, inList.position);
    });
}

// The checks of one listed name, then its link to the specification (when there is one).
void steplim_ApplyToName(const SpecList &inList, const SpecListName &inName,
                         vifNode inSpecification) {
    if (!spectree_CheckName(inList, inName))
        return;
    vifNode quantity = sem_DenotedQuantity(inName.name);
    // A quantity can be visible here and yet belong to an enclosing declarative part, so the scope
    // that declared it is compared with the construct being analysed.
    if (vifGet_has_enclosing_scope(quantity) != gAnalysis.currentConstruct) {
        msg_Report(SEVERITY_ERROR, inName.position,
                   "Step limit specification of a quantity must be in the declarative part where "
                   "this quantity is declared");
        return;
    }
    // A port keeps no step limit: one given to it would be lost, so it is refused.
    if (!steplim_IsQuantityDeclaration(quantity)) {
        msg_Report(SEVERITY_ERROR, inName.position,
                   "A step limit specification cannot be given to the port quantity %s",
                   steplim_QuantityName(quantity).c_str());
        return;
    }
    // The checks above run even without a specification node, so errors in the names are still
    // reported; there is just nothing to attach.
    if (inSpecification != kVifNullNode)
        spectree_Attach(kStepLimitTree, inName.name, steplim_NewLink(inSpecification),
                        inName.position, true, quantity);
}

} // namespace

void sem_ParseStepLimitSpec() {
    SpecList limit;
    spectree_ParseList(limit, sem_DenotedQuantity,
                       "Expecting quantity name in step limit specification");
    sem_Require(TOKEN_WITH);
    vifNode specification = spectree_ParseValue(va_step_limit_spec, gAnalysis.realType);
    // With 'all' or 'others' there are no single names to check, so without a value or a valid
    // type mark nothing is left to do.
    if (limit.all || limit.others) {
        if (specification != kVifNullNode && limit.typeMarkOk)
            steplim_ApplyToAllQuantities(limit, specification);
        return;
    }
    if (!limit.typeMarkOk)
        return;
    for (const SpecListName &name : limit.names)
        steplim_ApplyToName(limit, name, specification);
}
