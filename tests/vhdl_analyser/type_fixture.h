// Types, subtypes and constraints built by code in package P for the type and shape queries.
#pragma once

#include <initializer_list>
#include <utility>

#include "expression_fixture.h"

class TypeTest : public ExpressionTest {
protected:
    static vifNode nonConstraint(vifNode inType, vifNode inSubtype) {
        vifNode node = vif_AllocPermanentNode(va_non_constraint);
        vifSet_is_type(node, inType);
        vifSet_is_subtype(node, inSubtype);
        return node;
    }
    static vifNode subtype(vifNode inConstraint) {
        vifNode node = vif_AllocPermanentNode(va_general_subtype_decl);
        vifSet_has_constraint(node, inConstraint);
        return node;
    }
    static vifNode indication(vifNode inConstraint) {
        vifNode node = vif_AllocPermanentNode(va_subtype_indicator);
        vifSet_has_constraint(node, inConstraint);
        return node;
    }
    // An array type of the dimensions over the element type mark; unconstrained unless asked.
    static vifNode arrayOf(vifNode inElementMark, int inDimensions = 1,
                           bool inConstrained = false) {
        vifNode type = vif_AllocPermanentNode(inConstrained ? va_constrained_array_type_decl
                                                            : va_unconstrained_array_type_decl);
        vifSet_has_dimension(type, inDimensions);
        vifNode element = vifGet_has_constraint(inElementMark);
        vifSet_has_elem_subtype(type,
                                indication(nonConstraint(vifGet_is_type(element), inElementMark)));
        vifSet_has_constraint(type, nonConstraint(type, type));
        return type;
    }
    static vifNode typeNode(int inKind) {
        vifNode type = vif_AllocPermanentNode(inKind);
        vifSet_has_constraint(type, nonConstraint(type, type));
        return type;
    }
    // A locally static index constraint of the array type with INTEGER ranges.
    static vifNode indexConstraint(vifNode inType,
                                   std::initializer_list<std::pair<int, int>> inRanges) {
        vifNode index = vif_AllocPermanentNode(va_index_constraint);
        vifSet_is_type(index, inType);
        vifSet_is_subtype(index, inType);
        vifSet_has_evaluation_time(index, vifEnum::Locally_Static_Evaluation);
        vifList ranges = kVifEmptyList;
        for (auto [left, right] : inRanges)
            vif_Append(ranges, va_subtype_indicator,
                       indication(range(integer(left), integer(right))));
        vifSet_has_index_range_s(index, ranges);
        return index;
    }
    // A constrained array type of INTEGER elements with the INTEGER index ranges.
    static vifNode constrainedArray(std::initializer_list<std::pair<int, int>> inRanges) {
        vifNode type = arrayOf(gAnalysis.integerType, static_cast<int>(inRanges.size()), true);
        vifSet_has_constraint(type, indexConstraint(type, inRanges));
        return type;
    }
};
