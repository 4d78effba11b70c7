// The element associations of aggregates as the '(' primary reads them: choices, positional,
// named and others associations, the order they must keep, and the provisional aggregate whose
// type the context settles later.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Look-ahead kinds of an element.
enum AggregateElementKind {
    AGG_ELEMENT_LAST = -1, // the closing parenthesis comes first
    AGG_ELEMENT_POSITIONAL = 0,
    AGG_ELEMENT_NAMED = 1,
};

// Choice states beyond the name classes: an others choice.
constexpr int kAggOthers = 14;

// The pending range of a choice: a range of which only the left bound is known yet.
extern bool gAggChoiceLeftOnly;

vifList agg_NewAssociationList();
vifNode agg_NewArrayAggregate(vifList inAssociations, uint32_t inPosition);
vifNode agg_NewOthersAssociation(vifNode inExpression, uint32_t inPosition);
// The range choice of the direction (1 'to', 2 'downto') with its left bound.
vifNode agg_NewRangeChoice(vifNode inLeft, int inDirection);
void agg_SetChoiceRightBound(vifNode ioRange, vifNode inRight);
