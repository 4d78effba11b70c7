// Allocators: new followed by a type mark, a constrained subtype indication or a qualified
// expression. The allocator's access type is left open, as null's is, until its context settles
// it.
#include "vhdl_analyser/semantics_sm/alloc.h"

#include <algorithm>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/objtdcl.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

namespace {

// The designated subtype of the allocator from what the name rule read, or null after a
// message; outClass is the allocator's class then.
vifNode alloc_DesignatedSubtype(vifList inCandidates, vifNode inNode, int inClass,
                                uint32_t inPosition, vifNode &outQualified, int &outClass) {
    // Stays NAME_ILLEGAL for the type mark errors reported below, while the signature and default
    // cases change it to NAME_ERROR. The caller reads it only when the result is null.
    outClass = NAME_ILLEGAL;
    switch (inClass) {
    case NAME_DECLARATION:
    case NAME_OVERLOADED: {
        // The first candidate stands for the name, and the node serves when the candidate list is
        // empty.
        vifNode typeMark = vif_FirstElement(inCandidates);
        if (typeMark == kVifNullNode)
            typeMark = inNode;
        if (!vif_IsMember(va_TYPE_MARK_DECL, vif_KindOf(typeMark))) {
            msg_Report(SEVERITY_ERROR, inPosition, "Allocator error: %s is not a type mark",
                       msg_ExpandedName(typeMark).c_str());
            return kVifNullNode;
        }
        // Both tests are needed because a constrained subtype of an unconstrained array still has
        // that array as its base type. With STRING as the mark, new STRING is rejected, but a
        // subtype declared as STRING(1 to 4) carries a constraint and passes.
        vifNode base = sem_BaseTypeOf(typeMark);
        if (vif_KindOf(base) == va_unconstrained_array_type_decl &&
            vif_KindOf(sem_EffectiveConstraint(vifGet_has_constraint(typeMark))) ==
                va_non_constraint) {
            msg_Report(SEVERITY_ERROR, inPosition,
                       "Allocator error: subtype indication %s is unconstrained",
                       msg_ExpandedName(typeMark).c_str());
            return kVifNullNode;
        }
        return subtind_NewNonConstraint(typeMark, base);
    }
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, inPosition, "Signature is not allowed at this place");
        outClass = NAME_ERROR;
        return kVifNullNode;
    case NAME_EXPRESSION: {
        if (vif_KindOf(inNode) != va_qualified) {
            msg_Report(SEVERITY_ERROR, inPosition, "Allocator error: %s is not a type mark",
                       "name");
            return kVifNullNode;
        }
        outQualified = inNode;
        // The allocator gets its own copy of the constraint tree, because the qualified expression
        // stays in use as the initial value and keeps the original.
        vifNode copy = kVifNullNode;
        vif_CopyTree(vifGet_has_constraint(inNode), copy);
        return copy;
    }
    // The name rule has already built the constrained subtype here, so its node is used as it
    // stands.
    case NAME_RANGE:
        return inNode;
    default:
        outClass = NAME_ERROR;
        return kVifNullNode;
    }
}

} // namespace

void alloc_ParseAllocator(vifList &, vifNode &ioNode, int &ioModeClass) {
    // Taken before the token advances, so the messages and the allocator's source position point
    // at 'new' and not at the type mark.
    uint32_t position = lex_TokenPosition();
    gAnalysis.expressionPosition = position;
    lex_NextToken();
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    vifNode allocator = vif_AllocPermanentNode(va_allocator);
    vifSet_has_srcpos(allocator, position);
    vifNode node = kVifNullNode;
    // Goes into the name rule as a mode and comes back as a name class: 12 on entry becomes 6,
    // NAME_EXPRESSION, when a qualified expression was read.
    int modeClass = MODE_SUBTYPE_INDICATION;
    vifList candidates = sem_NewScratchList();
    sem_ParseName(candidates, node, modeClass);
    vifNode qualified = kVifNullNode;
    int failed = NAME_ILLEGAL;
    vifNode designated =
        alloc_DesignatedSubtype(candidates, node, modeClass, position, qualified, failed);
    // The candidates may be freed only now, since the designated subtype is chosen from them.
    sem_FreeScratchList(candidates);
    if (designated == kVifNullNode) {
        ioNode = kVifNullNode;
        ioModeClass = failed;
        return;
    }
    vifSet_has_value_constraint(allocator, designated);
    // Borrows the constraint of the null literal's placeholder type, which matches every access
    // type, so the context can still settle the real one.
    vifSet_has_constraint(allocator, vifGet_has_constraint(sem_NullLiteralType));
    // A qualified expression is itself the initial value; without one, the object starts with the
    // default value of the designated subtype.
    vifSet_has_init_val(
        allocator, qualified != kVifNullNode ? qualified : sem_DefaultValueOfSubtype(designated));
    // The allocator is never rated below globally static: a qualified operand with a lower value
    // is raised to that level, and one with a higher value keeps its own.
    int operand = qualified != kVifNullNode ? vifGet_has_evaluation_time(qualified)
                                            : vifEnum::Globally_Static_Evaluation;
    vifSet_has_evaluation_time(allocator,
                               std::max<int>(operand, vifEnum::Globally_Static_Evaluation));
    ioNode = allocator;
    ioModeClass = NAME_EXPRESSION;
}
