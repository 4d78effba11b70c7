// Simple simultaneous statements: each side is typed by the other, an overloaded side by the
// other's type, and both must share a base type.
#include "vhdl_analyser/semantics_sm/simultaneous.h"

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// sem_BeginSimpleSimultaneous resets only the tolerance, so left and right have to be set for each
// statement before sem_CheckSimpleSimultaneous reads them.
SimultaneousSides gSimultaneous;

namespace {

vifNode simultaneous_Subtype(vifNode inSide) {
    return inSide != kVifNullNode && vif_HasAttribute(inSide, vifAttr_has_constraint)
               ? vifGet_has_constraint(inSide)
               : kVifNullNode;
}

// One side typed by the other; null after a failure.
vifNode simultaneous_TypeSide(vifNode inSide, vifNode inOther) {
    // When no interpretation fits the other side's type, the overloaded side comes back unchanged
    // rather than null, so the caller carries on to the base type comparison.
    if (sem_IsOverloaded(inSide)) {
        vifNode chosen = sem_ResolveForType(inSide, sem_TypeOfNode(inOther));
        if (chosen == kVifNullNode)
            return inSide;
        vifNode settled = sem_CheckExpressionType(inSide, chosen);
        if (settled == kVifNullNode ||
            sem_CheckReadAccess(settled, vifGet_has_srcpos(settled)) == 0)
            return kVifNullNode;
        sem_CheckArrayShape(settled, simultaneous_Subtype(inOther));
        return settled;
    }
    return sem_ResolveExpression(inSide, simultaneous_Subtype(inOther));
}

} // namespace

vifNode sem_BeginSimpleSimultaneous(int &ioStatus) {
    // A lower status is left as it is, so sem_CheckSimpleSimultaneous, which acts on
    // NAME_EXPRESSION alone, later skips the statement and its null node.
    if (ioStatus < NAME_DECLARATION)
        return kVifNullNode;
    AnalysisState &state = gAnalysis;
    vifNode statement = vif_AllocPermanentNode(va_simple_simultaneous_stm);
    vifSet_has_srcpos(statement, state.currentPosition);
    vifSet_has_enclosing_scope(statement, state.currentRegionNode);
    vifSet_has_pureness(statement, vifEnum::Pure);
    gSimultaneous.tolerance = kVifNullNode;
    ioStatus = NAME_EXPRESSION;
    return statement;
}

void sem_CheckSimpleSimultaneous(vifNode ioStatement, int inStatus) {
    if (inStatus != NAME_EXPRESSION || gSimultaneous.left == kVifNullNode ||
        gSimultaneous.right == kVifNullNode)
        return;
    uint32_t position = vifGet_has_srcpos(ioStatement);
    vifNode left = gSimultaneous.left;
    vifNode right = gSimultaneous.right;
    // One overloaded side can take its type from the other, but two have nothing to start from.
    if (sem_IsOverloaded(left) && sem_IsOverloaded(right)) {
        msg_Report(SEVERITY_ERROR, position, "Left and right expressions are ambiguous");
        return;
    }
    // The order matters: the right side is settled first, and the left is then typed by the
    // settled right, not by the node that was read.
    right = simultaneous_TypeSide(right, left);
    if (right == kVifNullNode)
        return;
    left = simultaneous_TypeSide(left, right);
    if (left == kVifNullNode)
        return;
    vifNode leftBase = sem_EffectiveConstraint(simultaneous_Subtype(left));
    vifNode rightBase = sem_EffectiveConstraint(simultaneous_Subtype(right));
    // A side without a base type counts as incompatible and gets the same message.
    if (leftBase == kVifNullNode || rightBase == kVifNullNode ||
        !sem_TypesMatch(leftBase, rightBase)) {
        msg_Report(SEVERITY_ERROR, position,
                   "Simple simultaneous statement error : left and righ expressions are of "
                   "incompatible base types");
        return;
    }
    // Sides are stored and the statement appended only after every check, so a refused statement
    // never enters the list.
    vifSet_has_left_exp(ioStatement, left);
    vifSet_has_right_exp(ioStatement, right);
    vif_Append(gAnalysis.currentStatementList, va_SIMULTANEOUS_STM, ioStatement);
    // The right side was typed before the left was settled, hence this shape check against the
    // final left; its result does not affect the statement.
    sem_CheckArrayShape(right, simultaneous_Subtype(left));
}

void sem_SetSimultaneousTolerance(vifNode ioStatement) {
    if (gSimultaneous.tolerance != kVifNullNode)
        vifSet_has_tolerance(ioStatement, gSimultaneous.tolerance);
}
