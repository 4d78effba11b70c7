// Aggregates and parenthesised expressions: a look-ahead over the parenthesis decides; an
// aggregate's associations are parsed and checked for their order, then kept in a provisional
// aggregate of the placeholder aggregate type.
#include "vhdl_analyser/semantics_sm/aggregates.h"

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Reads what follows an opening parenthesis and gives back either the inner expression or a
// provisional aggregate. sem_ParseAggregateOrParenthesized lets the look-ahead decide, then reads
// the elements one by one into an AggregateRead, whose association list grows with each good
// element. A named element first gathers its choices in a ChoiceList, which become one association
// before the arrow is read. After a bad element the reading goes on, so that the parser stays in
// step, and the result is dropped at the end. gAggChoiceLeftOnly links agg_AnalyzeChoice, which
// makes a range with its left bound, to agg_ParseChoice, which adds the right one.
bool gAggChoiceLeftOnly = false;

namespace {

const char *const kAfterOthers = "Aggregate error: no association allowed after \"others\" "
                                 "association";
// The closing 0 ends the list, which is passed on without a length.
const int16_t kChoiceStarts[] = {TOKEN_LEFT_PAREN, TOKEN_PLUS,       TOKEN_MINUS,  TOKEN_ABS,
                                 TOKEN_NEW,        TOKEN_NOT,        TOKEN_NULL,   TOKEN_IDENTIFIER,
                                 TOKEN_INTEGER,    TOKEN_FLOAT,      TOKEN_BASED,  TOKEN_CHARACTER,
                                 TOKEN_STRING,     TOKEN_BIT_STRING, TOKEN_OTHERS, 0};

// One aggregate being read.
struct AggregateRead {
    vifList associations = kVifEmptyList;
    // Set by a bad element or a wrong order. Later elements are still read, but the list is freed
    // at the end and no aggregate is made.
    bool failed = false;
    // Set even when the named element itself failed, so a positional element after it is still
    // reported.
    bool namedSeen = false;
    bool closed = false; // an others association was appended: nothing may follow
};

// The choices of one named element.
struct ChoiceList {
    vifList choices = kVifEmptyList;
    // Set for a rejected others too. A choice read after an accepted others is caught later, in
    // agg_FinishChoices.
    bool othersSeen = false;
    uint32_t othersPosition = 0;
    bool failed = false;
};

// The report goes to gAnalysis.currentPosition, so the caller has to move that to the offending
// element first.
void agg_Fail(AggregateRead &ioAggregate, const char *inText) {
    msg_Report(SEVERITY_ERROR, gAnalysis.currentPosition, "%s", inText);
    ioAggregate.failed = true;
}

// An expression (or, with the simple-expression rule, a bound) read on a fresh list and
// analysed; its class given back.
vifNode agg_ParseAnalysed(void (*inRule)(vifList &, vifNode &, int &), int &outClass) {
    if (!sem_StartsExpression())
        sem_SyntaxError(kChoiceStarts);
    // The candidates live for this one expression: it is analysed while they exist, and the list
    // is freed before the node is returned, so the caller's own candidates are not mixed with
    // them.
    vifList candidates = sem_NewScratchList();
    vifNode expression = kVifNullNode;
    outClass = MODE_EXPRESSION;
    inRule(candidates, expression, outClass);
    expression = exputil_AnalyzeExpression(candidates, expression, outClass);
    sem_FreeScratchList(candidates);
    return expression;
}

// The discrete range that a choice starting with a name or bound may be.
vifNode agg_AnalyzeChoice(vifList &ioCandidates, vifNode inNode, int &ioState) {
    // A flag left from an earlier choice would let a later `to` complete the wrong node, so the
    // analysis of a choice starts with it cleared.
    gAggChoiceLeftOnly = false;
    if (ioState <= NAME_ERROR)
        return kVifNullNode;
    // What was read as a formal name is taken as a string literal here, built from the text and
    // position kept in gAnalysis.
    if (ioState == NAME_FORMAL) {
        ioState = NAME_EXPRESSION;
        return name0_NewStringLiteral(gAnalysis.pendingFormalName.c_str(),
                                      gAnalysis.pendingFormalPosition);
    }
    // An arrow or bar right after the choice means that it stands alone: the 3 of `3 =>` is
    // returned as it is, while the 3 of `3 to 5` goes on to the range analysis.
    bool single = lex_TokenCode == TOKEN_ARROW || lex_TokenCode == TOKEN_BAR;
    if (single && ioState != NAME_RANGE)
        return inNode;
    vifList bounds = kVifEmptyList;
    vifNode expression = kVifNullNode;
    vifNode range = kVifNullNode;
    int result = RANGE_ERROR;
    int direction = 0;
    bool rangeSet = false;
    rrange_AnalyzeRange(ioCandidates, inNode, ioState, bounds, expression, result, direction, range,
                        rangeSet);
    vifNode choice = kVifNullNode;
    switch (result) {
    case RANGE_ERROR:
        ioState = NAME_ERROR;
        break;
    case RANGE_TYPE_MARK:
    case RANGE_ATTRIBUTE:
        choice = range;
        // With `range` still to come the name is only a type mark: the class becomes
        // NAME_DECLARATION and agg_ParseChoice reads the range. Otherwise the type or attribute is
        // itself the range.
        ioState = lex_TokenCode == TOKEN_RANGE ? NAME_DECLARATION : NAME_RANGE;
        if (lex_TokenCode == TOKEN_RANGE)
            choice = inNode;
        break;
    default: {
        vifNode left = expression;
        // An overloaded left bound comes back as a set of meanings and has to be analysed to an
        // expression before it can enter the range.
        if (result == RANGE_BOUND_SET) {
            int boundClass = NAME_OVERLOADED;
            left = exputil_AnalyzeExpression(bounds, inNode, boundClass);
        }
        // For `7 downto 0` this makes a descending range with 7 on the left; the flag tells
        // agg_ParseChoice that the 0 is still to be filled in.
        choice = agg_NewRangeChoice(left, direction);
        gAggChoiceLeftOnly = true;
        ioState = NAME_RANGE;
        break;
    }
    }
    vif_FreeVolatileList(bounds);
    return choice;
}

// One choice of a named element: a value, a discrete range or others.
vifNode agg_ParseChoice(vifList &ioCandidates, int &outState, uint32_t &outOthersPosition) {
    // An others choice yields no node; its state and position alone carry it to agg_AddChoice.
    if (lex_TokenCode == TOKEN_OTHERS) {
        outOthersPosition = lex_TokenPosition();
        outState = kAggOthers;
        lex_NextToken();
        return kVifNullNode;
    }
    if (!sem_StartsExpression())
        sem_SyntaxError(kChoiceStarts);
    vifNode node = kVifNullNode;
    int state = MODE_CHOICE;
    sem_ParseSimpleExpression(ioCandidates, node, state);
    vifNode choice = agg_AnalyzeChoice(ioCandidates, node, state);
    if (lex_TokenCode == TOKEN_RANGE) {
        vifNode typeMark = choice != kVifNullNode ? choice : node;
        // Word 1 of a list is its first cell and word 3 of a cell is its element, so this takes
        // the first candidate as the type mark.
        if (state == NAME_DECLARATION && vif_Word(ioCandidates, 1) != 0)
            typeMark = vif_Word(vif_Word(ioCandidates, 1), 3);
        int result = state == NAME_DECLARATION ? RANGE_TYPE_MARK : RANGE_ERROR;
        choice = sem_ParseRangeOfTypeMark(typeMark, result, false);
        state = choice != kVifNullNode ? NAME_RANGE : NAME_ERROR;
    } else if (lex_TokenCode == TOKEN_TO || lex_TokenCode == TOKEN_DOWNTO) {
        lex_NextToken();
        int rightClass = NAME_ERROR;
        // The right bound is read even when the left one failed, so that the parser moves past it.
        // A `to` after something that is not a pending range makes the choice an error.
        vifNode right = agg_ParseAnalysed(sem_ParseSimpleExpression, rightClass);
        if (gAggChoiceLeftOnly && rightClass > NAME_ERROR && state > NAME_ERROR)
            agg_SetChoiceRightBound(choice, right);
        else
            state = NAME_ERROR;
        gAggChoiceLeftOnly = false;
    }
    outState = state;
    return choice;
}

// Adds a parsed choice to the element's list.
void agg_AddChoice(ChoiceList &ioList, vifList &ioCandidates, vifNode inChoice, int inState,
                   uint32_t inOthersPosition) {
    if (inState == kAggOthers) {
        // `others | others` stops at the first test and `1 | others` at the second. The reverse,
        // `others | 1`, passes here and is caught by agg_FinishChoices.
        if (ioList.othersSeen) {
            msg_Report(SEVERITY_ERROR, inOthersPosition, "%s", kAfterOthers);
            ioList.failed = true;
        } else if (ioList.choices != kVifEmptyList) {
            msg_Report(SEVERITY_ERROR, inOthersPosition,
                       "Aggregate error: \"others\" allowed as unique choice in element "
                       "association");
            ioList.failed = true;
        }
        ioList.othersSeen = true;
        ioList.othersPosition = inOthersPosition;
        return;
    }
    int state = inState;
    vifNode choice = inChoice;
    if (state >= NAME_DECLARATION && state <= NAME_EXPRESSION)
        choice = exputil_AnalyzeExpression(ioCandidates, choice, state);
    if (state >= NAME_DECLARATION && state <= NAME_RANGE && choice != kVifNullNode)
        vif_AppendVolatile(ioList.choices, va_CHOICE, choice);
    else
        ioList.failed = true;
}

// The association a named element's choices make, or null after an error.
vifNode agg_FinishChoices(ChoiceList &ioList, uint32_t inPosition) {
    if (ioList.failed)
        return kVifNullNode;
    if (ioList.othersSeen) {
        if (ioList.choices != kVifEmptyList) {
            msg_Report(SEVERITY_ERROR, gAnalysis.currentPosition, "%s", kAfterOthers);
            return kVifNullNode;
        }
        // The expression is null because the arrow has not been read yet; agg_ParseNamedElement
        // sets it afterwards.
        return agg_NewOthersAssociation(kVifNullNode, ioList.othersPosition);
    }
    if (ioList.choices == kVifEmptyList)
        return kVifNullNode;
    vifNode association = vif_NewVolatileNode(va_named_agg_assoc);
    // The choices take the field in which positional and others associations keep their position,
    // so the position goes into is_associated_up_to as an integer value.
    vifSet_has_tmp(association, ioList.choices);
    vifSet_is_associated_up_to(association, sem_NewIntegerValue(static_cast<int32_t>(inPosition)));
    return association;
}

// A named element: choices, '=>' and the expression.
void agg_ParseNamedElement(AggregateRead &ioAggregate) {
    uint32_t position = lex_TokenPosition();
    ChoiceList list;
    for (;;) {
        vifList candidates = sem_NewScratchList();
        int state = NAME_ERROR;
        uint32_t othersPosition = 0;
        vifNode choice = agg_ParseChoice(candidates, state, othersPosition);
        // In an aggregate that has already failed, an others choice is dropped without a further
        // report. If it was the only choice, the empty list makes agg_FinishChoices return null.
        if (!(ioAggregate.failed && state == kAggOthers))
            agg_AddChoice(list, candidates, choice, state, othersPosition);
        sem_FreeScratchList(candidates);
        if (lex_TokenCode != TOKEN_BAR)
            break;
        lex_NextToken();
    }
    vifNode association = agg_FinishChoices(list, position);
    sem_Require(TOKEN_ARROW);
    int expressionClass = NAME_ERROR;
    // The expression is read whatever became of the choices, otherwise its tokens would be left
    // over for the next element.
    vifNode expression = agg_ParseAnalysed(sem_ParseExpression, expressionClass);
    ioAggregate.namedSeen = true;
    if (association == kVifNullNode || expressionClass <= NAME_ERROR) {
        ioAggregate.failed = true;
        return;
    }
    vifSet_has_associated_exp(association, expression);
    vif_AppendVolatile(ioAggregate.associations, va_AGG_ASSOC, association);
    if (vif_KindOf(association) == va_others_agg_assoc)
        ioAggregate.closed = true;
}

// A positional element: its expression analysed.
void agg_ParsePositionalElement(AggregateRead &ioAggregate) {
    uint32_t position = lex_TokenPosition();
    int expressionClass = NAME_ERROR;
    vifNode expression = agg_ParseAnalysed(sem_ParseExpression, expressionClass);
    if (expressionClass <= NAME_ERROR) {
        ioAggregate.failed = true;
        return;
    }
    vifNode association = vif_NewVolatileNode(va_positional_agg_assoc);
    vifSet_has_tmp(association, position);
    vifSet_has_associated_exp(association, expression);
    vif_AppendVolatile(ioAggregate.associations, va_AGG_ASSOC, association);
}

// Before the next element: nothing after others, no positional element after a named one.
int agg_CheckAssociationOrder(AggregateRead &ioAggregate) {
    int kind = lex_LookAheadChoiceOrRange();
    // Moved to the coming element before the checks, because agg_Fail reports at this position.
    gAnalysis.currentPosition = lex_TokenPosition();
    // The others test comes first: after `(others => 0, 5)` both conditions hold, and only the
    // message about others is given.
    if (ioAggregate.closed)
        agg_Fail(ioAggregate, kAfterOthers);
    else if (kind != AGG_ELEMENT_NAMED && ioAggregate.namedSeen)
        agg_Fail(ioAggregate,
                 "Aggregate error: positional association may not follow named association");
    return kind;
}

} // namespace

vifList agg_NewAssociationList() {
    return kVifEmptyList;
}

vifNode agg_NewArrayAggregate(vifList inAssociations, uint32_t inPosition) {
    vifNode aggregate = vif_AllocPermanentNode(primary_AggregateSizedKind());
    // The kind used for the allocation is replaced at once: the node is tagged as a named array
    // aggregate even when its elements are positional.
    vif_RetagNode(va_named_array_agg, aggregate);
    vifSet_has_assoc_s(aggregate, inAssociations);
    vifSet_has_constraint(aggregate, vifGet_has_constraint(sem_AggregateType));
    vifSet_has_srcpos(aggregate, inPosition);
    return aggregate;
}

vifNode agg_NewOthersAssociation(vifNode inExpression, uint32_t inPosition) {
    vifNode association = vif_NewVolatileNode(va_others_agg_assoc);
    vifSet_has_tmp(association, inPosition);
    vifSet_has_associated_exp(association, inExpression);
    return association;
}

vifNode agg_NewRangeChoice(vifNode inLeft, int inDirection) {
    // Direction 2 makes a descending range; another value, 1 included, makes an ascending one.
    bool descending = inDirection == 2;
    vifNode range = vif_NewVolatileNode(descending ? va_descending_range_constraint
                                                   : va_ascending_range_constraint);
    vifSet_has_direction(range, descending ? vifEnum::VIF_Direction_Descending
                                           : vifEnum::VIF_Direction_Ascending);
    vifSet_has_left_bound(range, inLeft);
    vifSet_has_tmp(range, static_cast<vifRef>(-1));
    return range;
}

void agg_SetChoiceRightBound(vifNode ioRange, vifNode inRight) {
    vifSet_has_right_bound(ioRange, inRight);
}

void sem_ParseAggregateOrParenthesized(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    uint32_t position = lex_TokenPosition();
    sem_Require(TOKEN_LEFT_PAREN);
    int kind = lex_LookAheadChoiceOrRange();
    // A single expression uses the caller's candidate list and class directly, so an overloaded
    // name in parentheses can keep its meanings for the context to choose from.
    if (kind == AGG_ELEMENT_LAST) {
        sem_ParseExpression(ioCandidates, ioNode, ioModeClass);
        sem_Require(TOKEN_RIGHT_PAREN);
        return;
    }
    AggregateRead aggregate;
    aggregate.associations = agg_NewAssociationList();
    for (;;) {
        // A last positional element, such as the 2 in `(1, 2)`, can come as AGG_ELEMENT_LAST
        // because the closing parenthesis is next; it takes the positional branch too.
        if (kind == AGG_ELEMENT_NAMED)
            agg_ParseNamedElement(aggregate);
        else
            agg_ParsePositionalElement(aggregate);
        if (lex_TokenCode != TOKEN_COMMA)
            break;
        lex_NextToken();
        kind = agg_CheckAssociationOrder(aggregate);
    }
    sem_Require(TOKEN_RIGHT_PAREN);
    // The association list is handed to the aggregate only on success, so this path has to free
    // it.
    if (aggregate.failed) {
        vif_FreeVolatileList(aggregate.associations);
        ioNode = kVifNullNode;
        ioModeClass = NAME_ERROR;
        return;
    }
    ioNode = agg_NewArrayAggregate(aggregate.associations, position);
    ioModeClass = NAME_EXPRESSION;
}
