// Array shapes of locally static values and the unconstrained view of constrained array types.
#include "vhdl_analyser/semantics_sm/shapes.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/ranges.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Compares the lengths of locally static index ranges: those of an array value against its target,
// and those of the two operands of a predefined logical operator. The comparisons work on
// effective constraints, one dimension at a time, and only report; a constraint that is not
// locally static gets no length comparison. The relax and restore functions work as a pair that
// swaps the ranges of a constrained array type for volatile wrappers and back. They share the
// has_tmp mark of the index constraint, 1 while the wrappers are in place, and the array check
// reads the same mark.
bool shapes_LocallyStatic(vifNode inNode) {
    return inNode != kVifNullNode && vif_HasAttribute(inNode, vifAttr_has_evaluation_time) &&
           vifGet_has_evaluation_time(inNode) == vifEnum::Locally_Static_Evaluation;
}

// The ranges of an index range list, whose elements are ranges or subtype indications.
std::vector<vifNode> shapes_Ranges(vifList inList) {
    std::vector<vifNode> ranges;
    vif_ForEachElement(inList,
                       [&](vifNode inElement) { ranges.push_back(sem_ConstraintOf(inElement)); });
    return ranges;
}

// Only an implicitly declared operator counts. A user's own overload of the same symbol gives
// false, whatever its operator code, so the rules for predefined operators are not applied to it.
bool shapes_IsPredefined(vifNode inOperator, std::initializer_list<int> inCodes) {
    if (vif_KindOf(inOperator) != va_implicit_operator_decl)
        return false;
    int code = vifGet_has_operator(inOperator);
    for (int wanted : inCodes)
        if (code == wanted)
            return true;
    return false;
}

// The subject of the size mismatch message. A null expression counts as an aggregate. An object x
// gives "Object x", and an object without an id gives "Object " with nothing after it.
std::string shapes_ValueWord(vifNode inExpression) {
    int kind = vif_KindOf(inExpression);
    if (inExpression == kVifNullNode || vif_IsMember(va_AGGREGATE, kind))
        return "Aggregate";
    if (kind == va_slice)
        return "Slice";
    if (kind == va_general_used_object) {
        vifNode object = vifGet_has_obj_def(inExpression);
        SymbolEntry entry =
            vif_HasAttribute(object, vifAttr_has_id) ? vifGet_has_id(object) : kVifNullNode;
        return std::string("Object ") +
               (entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "");
    }
    return "Value";
}

} // namespace

void sem_CheckArrayShape(vifNode inExpression, vifNode inTargetConstraint) {
    if ((inExpression != kVifNullNode && !vif_IsMember(va_NAME_EXP, vif_KindOf(inExpression))) ||
        !shapes_LocallyStatic(inTargetConstraint))
        return;
    vifNode own = inExpression != kVifNullNode ? vifGet_has_constraint(inExpression) : kVifNullNode;
    // A concatenation takes its bounds from its operands, not from its target.
    if (vif_KindOf(inExpression) == va_binary_operation && vif_KindOf(own) == va_non_constraint &&
        shapes_IsPredefined(vifGet_has_func_name(inExpression), {vifEnum::Concatenate}))
        return;
    uint32_t position = inExpression != kVifNullNode ? msg_NodePosition(inExpression) : 0;
    vifNode target = sem_EffectiveConstraint(inTargetConstraint);
    vifNode value = sem_EffectiveConstraint(own);
    // There is no return after this report. Whether lengths are compared as well depends below on
    // the value's own constraint.
    if (target == kVifNullNode ||
        vif_IsMember(va_BOUNDED_FORM_RANGE_CONSTRAINT, vif_KindOf(target)))
        sem_ReportOutOfRange(inExpression, target, "current", "constraint", position);
    if (vif_KindOf(value) != va_index_constraint || !shapes_LocallyStatic(value))
        return;
    std::vector<vifNode> valueRanges = shapes_Ranges(vifGet_has_index_range_s(value));
    // An unconstrained target, or one in its relaxed view (has_tmp 1), fixes no length, so each
    // value range only has to fit its index range. With an index range of 0 to 3, a value of 5
    // elements is reported and one of 4 is not.
    if (vif_KindOf(target) != va_index_constraint || vifGet_has_tmp(target) == 1) {
        vifNode type = target != kVifNullNode ? vifGet_is_type(target) : kVifNullNode;
        std::vector<vifNode> typeRanges;
        if (vif_KindOf(type) == va_unconstrained_array_type_decl)
            typeRanges = shapes_Ranges(vifGet_has_index_range_s(type));
        else if (vif_KindOf(target) == va_index_constraint)
            typeRanges = shapes_Ranges(vifGet_has_index_range_s(target));
        for (size_t i = 0; i < valueRanges.size() && i < typeRanges.size(); i++)
            if (!sem_RangeLengthFits(valueRanges[i], typeRanges[i]))
                msg_Report(SEVERITY_ERROR, position,
                           "Array length is longer than unconstrained array index length");
        return;
    }
    std::vector<vifNode> targetRanges = shapes_Ranges(vifGet_has_index_range_s(target));
    // A different number of dimensions does not end the check. The loop below runs over the
    // shorter list, so the leading dimensions that both sides have are still compared.
    if (valueRanges.size() != targetRanges.size())
        msg_Report(SEVERITY_ERROR, position, "Expression does not have same dimension as target");
    std::string word = shapes_ValueWord(inExpression);
    // Lengths count here, not bounds or direction: 7 downto 0 matches 1 to 8, as both hold 8
    // elements. Each dimension that differs gives its own message.
    for (size_t i = 0; i < valueRanges.size() && i < targetRanges.size(); i++)
        if (!sem_SameRangeLength(valueRanges[i], targetRanges[i]))
            msg_Report(SEVERITY_ERROR, position,
                       "%s index size does not match target subtype index size", word.c_str());
}

void sem_CheckLogicalOperandLengths(vifNode inOperator, vifNode inLeft, vifNode inRight,
                                    uint32_t inPosition) {
    if (!shapes_IsPredefined(inOperator,
                             {vifEnum::Built_In_And, vifEnum::Built_In_Nand, vifEnum::Built_In_Nor,
                              vifEnum::Built_In_Or, vifEnum::Built_In_Xor, vifEnum::Built_In_Xnor}))
        return;
    vifNode left = sem_ConstraintOf(inLeft);
    vifNode right = sem_ConstraintOf(inRight);
    if (inLeft == kVifNullNode || inRight == kVifNullNode || !shapes_LocallyStatic(left) ||
        !shapes_LocallyStatic(right))
        return;
    left = sem_EffectiveConstraint(left);
    right = sem_EffectiveConstraint(right);
    if (vif_KindOf(left) != va_index_constraint || vif_KindOf(right) != va_index_constraint)
        return;
    // The first index range is enough, because the predefined logical operators are defined for
    // one-dimensional arrays only.
    vifNode leftRange = sem_ConstraintOf(vif_FirstElement(vifGet_has_index_range_s(left)));
    vifNode rightRange = sem_ConstraintOf(vif_FirstElement(vifGet_has_index_range_s(right)));
    if (!sem_SameRangeLength(leftRange, rightRange))
        msg_Report(SEVERITY_ERROR, inPosition,
                   "Array operands of predefined logical operator must have the same length");
}

// Gives each index subtype a va_non_constraint wrapper in place of its range. The mark makes a
// second call do nothing; without it the wrappers would be wrapped again, and one restore would
// take off only the outer layer.
void sem_RelaxIndexConstraint(vifNode inConstrainedArrayType) {
    vifNode index = vifGet_has_constraint(inConstrainedArrayType);
    if (vif_KindOf(index) != va_index_constraint || vifGet_has_tmp(index) == 1)
        return;
    vif_ForEachElement(vifGet_has_index_range_s(index), [&](vifNode inElement) {
        // A plain range is itself the constraint and has no inner one to swap. The restore skips
        // the same elements.
        if (vif_IsMember(va_CONSTRAINT, vif_KindOf(inElement)))
            return;
        vifNode range = vifGet_has_constraint(inElement);
        // A range that carries no evaluation time is taken as dynamic. Both new nodes get the
        // level, so tests for static evaluation see the wrapper as they would the range.
        int level = vif_HasAttribute(range, vifAttr_has_evaluation_time)
                        ? vifGet_has_evaluation_time(range)
                        : vifEnum::Dynamic_Evaluation;
        vifNode subtype = vif_NewVolatileNode(va_general_subtype_decl);
        // The original range is kept here while the view is on; the restore takes it back from
        // this node.
        vifSet_has_constraint(subtype, range);
        vifSet_has_evaluation_time(subtype, level);
        vifNode wrapper = vif_NewVolatileNode(va_non_constraint);
        vifSet_is_type(wrapper, range != kVifNullNode ? vifGet_is_type(range) : kVifNullNode);
        vifSet_is_subtype(wrapper, subtype);
        vifSet_has_tmp(wrapper, 1);
        vifSet_has_evaluation_time(wrapper, level);
        vifSet_has_constraint(inElement, wrapper);
    });
    vifSet_has_tmp(index, 1);
}

void sem_RestoreIndexConstraint(vifNode inConstrainedArrayType) {
    vifNode index = vifGet_has_constraint(inConstrainedArrayType);
    if (vif_KindOf(index) != va_index_constraint || vifGet_has_tmp(index) != 1)
        return;
    vif_ForEachElement(vifGet_has_index_range_s(index), [&](vifNode inElement) {
        if (vif_IsMember(va_CONSTRAINT, vif_KindOf(inElement)))
            return;
        vifNode wrapper = vifGet_has_constraint(inElement);
        // Only a wrapper marked by the relax function is undone, so a constraint that was there
        // before is neither replaced nor freed.
        if (vif_KindOf(wrapper) != va_non_constraint || vifGet_has_tmp(wrapper) != 1)
            return;
        vifNode subtype = vifGet_is_subtype(wrapper);
        // The range must be read out of the subtype before that node is freed, and the element
        // must stop pointing to the wrapper before the wrapper goes.
        vifSet_has_constraint(inElement, vifGet_has_constraint(subtype));
        vif_FreeVolatileNode(subtype);
        vif_FreeVolatileNode(wrapper);
    });
    // Cleared last, once the ranges are back, so that the next relax call works again.
    vifSet_has_tmp(index, 0);
}
