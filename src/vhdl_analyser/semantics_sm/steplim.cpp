// VHDL-AMS step limit specifications: limit quantity_list : type_mark with real_expression. Each
// quantity, or each scalar part of a composite quantity, takes at most one specification; the
// parts a specification reaches are recorded on the quantity as a tree of keyed associations (an
// index value or a record element's position per level), kept in the order of the index range.
#include "vhdl_analyser/semantics_sm/steplim.h"

#include <string>
#include <utility>
#include <vector>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/chkvar.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const char *const kSteplimSource = "semantics_va/steplim";

struct StepLimitName {
    vifNode name = kVifNullNode;
    uint32_t position = 0;
};

struct StepLimitState {
    uint32_t position = 0;
    bool all = false;
    bool others = false;
    std::vector<StepLimitName> names;
    vifNode typeMark = kVifNullNode;
    bool typeMarkOk = false;
};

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

vifNode steplim_NewLink(vifNode inSpecification) {
    vifNode link = vif_AllocPermanentNode(va_quantity_step_limit_spec);
    vifSet_has_step_limit_spec(link, inSpecification);
    return link;
}

vifNode steplim_NewAggregate() {
    vifNode aggregate = vif_AllocPermanentNode(va_quantity_spec_agg);
    vifSet_has_qty_spec_s(aggregate, vif_NewList(va_quantity_spec_assoc));
    return aggregate;
}

// Whether the index range of the dimension of the array name's prefix ascends (the default when
// it cannot be told).
bool steplim_Ascending(vifNode inPrefix, int inDimension) {
    vifNode arrayType = kVifNullNode;
    bool fromIndexConstraint = false;
    vifList ranges =
        sem_ArrayIndexConstraint(vifGet_has_constraint(inPrefix), arrayType, fromIndexConstraint);
    vifNode range = kVifNullNode;
    int dimension = 0;
    vif_ForEachElement(ranges, [&](vifNode inIndicator) {
        if (dimension++ == inDimension)
            range = vifGet_has_constraint(inIndicator);
    });
    vifNode normal = range != kVifNullNode ? sem_NormalizeRange(range) : kVifNullNode;
    return vif_KindOf(normal) != va_descending_range_constraint;
}

// The association of the key in the level's list, inserted in key order when absent; outNew
// tells which.
vifNode steplim_Association(vifNode ioLevel, int64_t inKey, bool inAscending, bool &outNew) {
    std::vector<vifNode> associations;
    vifNode found = kVifNullNode;
    size_t place = SIZE_MAX;
    vif_ForEachElement(vifGet_has_qty_spec_s(ioLevel), [&](vifNode inAssociation) {
        int64_t key = vifGet_has_int_32(vifGet_is_associated_to(inAssociation));
        if (key == inKey)
            found = inAssociation;
        else if (place == SIZE_MAX && (inAscending ? key > inKey : key < inKey))
            place = associations.size();
        associations.push_back(inAssociation);
    });
    outNew = found == kVifNullNode;
    if (!outNew)
        return found;
    vifNode key = vif_AllocPermanentNode(va_int_32_value);
    vifSet_has_int_32(key, static_cast<int32_t>(inKey));
    vifNode association = vif_AllocPermanentNode(va_quantity_spec_assoc);
    vifSet_is_associated_to(association, key);
    associations.insert(place == SIZE_MAX ? associations.end()
                                          : associations.begin() + static_cast<long>(place),
                        association);
    vifList list = vif_NewList(va_quantity_spec_assoc);
    for (vifNode element : associations)
        vif_Append(list, va_quantity_spec_assoc, element);
    vifSet_has_qty_spec_s(ioLevel, list);
    return association;
}

// One keyed step below the level: the link for the final key, else the next level.
vifNode steplim_Descend(vifNode inLevel, int64_t inKey, bool inAscending, bool inFinal,
                        vifNode inLink, vifNode inQuantity, uint32_t inPosition) {
    if (vif_KindOf(inLevel) != va_quantity_spec_agg) {
        steplim_ReportAssociated(inQuantity, inPosition);
        return kVifNullNode;
    }
    bool created = false;
    vifNode association = steplim_Association(inLevel, inKey, inAscending, created);
    if (!created) {
        if (inFinal) {
            steplim_ReportAssociated(inQuantity, inPosition);
            return kVifNullNode;
        }
        return vifGet_has_associated_qty_spec(association);
    }
    vifNode content = inFinal ? inLink : steplim_NewAggregate();
    vifSet_has_associated_qty_spec(association, content);
    return inFinal ? association : content;
}

vifNode steplim_Attach(vifNode inTarget, vifNode inLink, uint32_t inPosition, bool inFinal,
                       vifNode inQuantity);

// The level of the prefix of an indexed name or slice, below any slices.
vifNode steplim_PrefixLevel(vifNode inName, vifNode &outPrefix, vifNode inLink, uint32_t inPosition,
                            vifNode inQuantity) {
    vifNode prefix = vifGet_has_prefix(inName);
    while (vif_KindOf(prefix) == va_slice)
        prefix = vifGet_has_prefix(prefix);
    outPrefix = prefix;
    return steplim_Attach(prefix, inLink, inPosition, false, inQuantity);
}

vifNode steplim_Attach(vifNode inTarget, vifNode inLink, uint32_t inPosition, bool inFinal,
                       vifNode inQuantity) {
    int kind = vif_KindOf(inTarget);
    if (kind == va_general_used_object || steplim_IsQuantityDeclaration(inTarget)) {
        vifNode held = vifGet_has_step_limit_specs(inQuantity);
        if (inFinal) {
            if (held != kVifNullNode) {
                steplim_ReportAssociated(inQuantity, inPosition);
                return kVifNullNode;
            }
            vifSet_has_step_limit_specs(inQuantity, inLink);
            return inLink;
        }
        if (held == kVifNullNode) {
            held = steplim_NewAggregate();
            vifSet_has_step_limit_specs(inQuantity, held);
        }
        return held;
    }
    switch (kind) {
    case va_alias_decl:
        return kVifNullNode;
    case va_indexed: {
        vifNode prefix = kVifNullNode;
        vifNode level = steplim_PrefixLevel(inTarget, prefix, inLink, inPosition, inQuantity);
        if (level == kVifNullNode)
            return kVifNullNode;
        std::vector<vifNode> indexes;
        vif_ForEachElement(vifGet_has_index_exp_s(inTarget),
                           [&](vifNode inIndex) { indexes.push_back(inIndex); });
        for (size_t i = 0; i < indexes.size() && level != kVifNullNode; i++) {
            int64_t key = 0;
            if (!chkvar_StaticInteger(indexes[i], key)) {
                msg_Report(SEVERITY_ERROR, inPosition, "Expression must be locally static");
                return kVifNullNode;
            }
            bool last = i + 1 == indexes.size();
            level = steplim_Descend(level, key, steplim_Ascending(prefix, static_cast<int>(i)),
                                    inFinal && last, inLink, inQuantity, inPosition);
        }
        return level;
    }
    case va_selected_element: {
        vifNode level =
            steplim_Attach(vifGet_has_prefix(inTarget), inLink, inPosition, false, inQuantity);
        if (level == kVifNullNode)
            return kVifNullNode;
        return steplim_Descend(level, vifGet_has_int_32(vifGet_has_suffix(inTarget)), true, inFinal,
                               inLink, inQuantity, inPosition);
    }
    case va_slice: {
        vifNode prefix = kVifNullNode;
        vifNode level = steplim_PrefixLevel(inTarget, prefix, inLink, inPosition, inQuantity);
        if (level == kVifNullNode)
            return kVifNullNode;
        if (vif_KindOf(level) != va_quantity_spec_agg) {
            steplim_ReportAssociated(inQuantity, inPosition);
            return kVifNullNode;
        }
        vifNode range = sem_NormalizeRange(vifGet_has_index_range(inTarget));
        int64_t left = 0, right = 0;
        if (range == kVifNullNode || !chkvar_StaticInteger(vifGet_has_left_bound(range), left) ||
            !chkvar_StaticInteger(vifGet_has_right_bound(range), right)) {
            msg_Report(SEVERITY_ERROR, inPosition, "Expression must be locally static");
            return kVifNullNode;
        }
        bool ascending = vif_KindOf(range) != va_descending_range_constraint;
        int64_t step = ascending ? 1 : -1;
        // Any index of the slice already specified refuses the whole slice.
        bool overlap = false;
        vif_ForEachElement(vifGet_has_qty_spec_s(level), [&](vifNode inAssociation) {
            int64_t key = vifGet_has_int_32(vifGet_is_associated_to(inAssociation));
            overlap =
                overlap || (ascending ? key >= left && key <= right : key <= left && key >= right);
        });
        if (overlap) {
            steplim_ReportAssociated(inQuantity, inPosition);
            return kVifNullNode;
        }
        vifNode result = inLink;
        bool created = false;
        for (int64_t index = left; ascending ? index <= right : index >= right; index += step) {
            result = steplim_Association(level, index, steplim_Ascending(prefix, 0), created);
            vifSet_has_associated_qty_spec(result, inLink);
        }
        return result;
    }
    default:
        sem_RuleNotImplemented(kSteplimSource, __LINE__);
        return kVifNullNode;
    }
}

// A quantity name of the list, analysed and kept unless a message refused it.
void steplim_AddQuantityName(StepLimitState &ioState) {
    uint32_t position = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseName(candidates, node, modeClass);
    vifNode name = exputil_AnalyzeExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    if (modeClass <= NAME_ERROR || name == kVifNullNode)
        return;
    if (sem_DenotedQuantity(name) == kVifNullNode) {
        msg_Report(SEVERITY_ERROR, position, "Expecting quantity name in step limit specification");
        return;
    }
    ioState.names.push_back({name, position});
}

void steplim_SetTypeMark(StepLimitState &ioState) {
    static const int16_t typeMarkStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
    if (!sem_TokenIn(typeMarkStarts))
        sem_SyntaxError(typeMarkStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBTYPE_INDICATION;
    sem_ParseName(candidates, node, modeClass);
    filedef_AnalyzeTypeMark(candidates, node, modeClass, false);
    sem_FreeScratchList(candidates);
    ioState.typeMark = gPendingTypeMark.typeMark;
    ioState.typeMarkOk = gPendingTypeMark.accepted;
}

// The quantities of the declarative part of the type mark, for 'all' and 'others'.
void steplim_ApplyToAllQuantities(const StepLimitState &inState, vifNode inSpecification) {
    vif_ForEachElement(gAnalysis.currentDeclarationList, [&](vifNode inItem) {
        if (!steplim_IsQuantityDeclaration(inItem) ||
            vifGet_is_subtype(vifGet_has_constraint(inItem)) != inState.typeMark)
            return;
        if (vifGet_has_step_limit_specs(inItem) == kVifNullNode)
            vifSet_has_step_limit_specs(inItem, steplim_NewLink(inSpecification));
        else if (inState.all)
            steplim_ReportAssociated(inItem, inState.position);
    });
}

// The checks of one listed name, then its link to the specification (when there is one).
void steplim_ApplyToName(const StepLimitState &inState, const StepLimitName &inName,
                         vifNode inSpecification) {
    const AnalysisState &state = gAnalysis;
    vifNode subtype = vifGet_is_subtype(vifGet_has_constraint(inName.name));
    if (subtype != inState.typeMark) {
        msg_Report(SEVERITY_ERROR, inName.position,
                   "Type mark %s of signal is not the same as specified type mark %s",
                   msg_ExpandedName(subtype).c_str(), msg_ExpandedName(inState.typeMark).c_str());
        return;
    }
    if (!isstatic_IsStaticName(inName.name)) {
        msg_Report(SEVERITY_ERROR, inName.position, "Expression must be locally static");
        return;
    }
    vifNode quantity = sem_DenotedQuantity(inName.name);
    if (vifGet_has_enclosing_scope(quantity) != state.currentConstruct) {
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
    if (inSpecification != kVifNullNode)
        steplim_Attach(inName.name, steplim_NewLink(inSpecification), inName.position, true,
                       quantity);
}

} // namespace

void sem_ParseStepLimitSpec() {
    AnalysisState &state = gAnalysis;
    StepLimitState limit;
    limit.position = lex_TokenPosition();
    if (lex_TokenCode == TOKEN_ALL || lex_TokenCode == TOKEN_OTHERS) {
        limit.all = lex_TokenCode == TOKEN_ALL;
        limit.others = !limit.all;
        lex_NextToken();
    } else {
        state.readingSpecificationList = true;
        steplim_AddQuantityName(limit);
        while (lex_TokenCode == TOKEN_COMMA) {
            lex_NextToken();
            steplim_AddQuantityName(limit);
        }
        state.readingSpecificationList = false;
    }
    sem_Require(TOKEN_COLON);
    steplim_SetTypeMark(limit);
    sem_Require(TOKEN_WITH);
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    uint32_t position = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    vifNode expression = kVifNullNode;
    if (modeClass > NAME_ERROR)
        expression = sem_AnalyzeExpressionOfType(candidates, node, modeClass,
                                                 vifGet_has_constraint(state.realType));
    sem_FreeScratchList(candidates);
    vifNode specification = kVifNullNode;
    if (expression != kVifNullNode) {
        vifNode node = vif_AllocPermanentNode(va_step_limit_spec);
        vifSet_has_srcpos(node, position);
        vifSet_has_value_exp(node, expression);
        vif_Append(state.currentDeclarationList, va_ITEM, node);
        if (vifGet_has_evaluation_time(expression) > vifEnum::Globally_Static_Evaluation)
            msg_Report(SEVERITY_ERROR, position, "Expression must be static");
        else
            specification = node;
    }
    if (limit.all || limit.others) {
        if (specification != kVifNullNode && limit.typeMarkOk)
            steplim_ApplyToAllQuantities(limit, specification);
        return;
    }
    if (!limit.typeMarkOk)
        return;
    for (const StepLimitName &name : limit.names)
        steplim_ApplyToName(limit, name, specification);
}
