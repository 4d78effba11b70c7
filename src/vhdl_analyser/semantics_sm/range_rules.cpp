// The discrete-range rule: the first operand decides between a bounded range, a range
// attribute or subtype, and a type mark with its own range constraint; an error leaves a range
// of INTEGER so that what is built on it still has a discrete type.
#include "vhdl_analyser/semantics_sm/range_rules.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// sem_SyntaxError gets this table as a bare pointer with no length, so the closing 0 has to stay
// last.
const int16_t kAfterRange[] = {TOKEN_LEFT_PAREN, TOKEN_PLUS,       TOKEN_MINUS, TOKEN_ABS,
                               TOKEN_NEW,        TOKEN_NOT,        TOKEN_NULL,  TOKEN_IDENTIFIER,
                               TOKEN_INTEGER,    TOKEN_FLOAT,      TOKEN_BASED, TOKEN_CHARACTER,
                               TOKEN_STRING,     TOKEN_BIT_STRING, TOKEN_BOX,   0};

// Only looks at the current token and leaves it in place; range_ParseBound is what steps over it.
// Callers read 0 as "no second bound follows".
int range_Direction() {
    return lex_TokenCode == TOKEN_TO ? 1 : lex_TokenCode == TOKEN_DOWNTO ? 2 : 0;
}

// The second bound after 'to' or 'downto', read into the caller's variables.
void range_ParseBound(vifList &outList, vifNode &outNode, int &outClass) {
    // The current token is still 'to' or 'downto' here, so it is skipped before the bound is read.
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kAfterRange);
    // The list passes to the caller, which must release it with sem_FreeScratchList even when the
    // bound is then left unchecked.
    outList = sem_NewScratchList();
    outNode = kVifNullNode;
    outClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(outList, outNode, outClass);
}

void range_SetPending(vifNode inRange) {
    gPendingRange.range = inRange;
    gPendingRange.set = true;
}

} // namespace

// For a declaration name the result is word 3 of the first candidate. An empty list or a zero
// first candidate falls back to the node, so the lookup never goes through a null entry.
vifNode sem_RangeOperand(vifList inCandidates, vifNode inNode, int inClass) {
    if (inClass != NAME_DECLARATION || inCandidates == kVifEmptyList ||
        vif_Word(inCandidates, 1) == 0)
        return inNode;
    return vif_Word(vif_Word(inCandidates, 1), 3);
}

vifNode sem_ParseRangeOfTypeMark(vifNode inTypeMark, int &ioResult, bool inBoxAllowed) {
    rrange_CheckRangeName(ioResult);
    lex_NextToken();
    if (lex_TokenCode == TOKEN_BOX && inBoxAllowed) {
        // The box flag is raised before the type mark's result is looked at, so a reader of the
        // pending range sees that a box was written even when the error flag is set too.
        gPendingRange.box = true;
        lex_NextToken();
        if (ioResult == RANGE_ERROR) {
            gPendingRange.error = true;
            return kVifNullNode;
        }
        return rrange_NewTypeMarkRange(inTypeMark);
    }
    return sem_ParseRangeBounds(inTypeMark, ioResult);
}

vifNode sem_ParseRangeBounds(vifNode inTypeMark, int &ioResult) {
    if (!sem_StartsExpression())
        sem_SyntaxError(kAfterRange);
    vifList list = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(list, node, modeClass);
    // Must come after the first bound is parsed, since only then can the current token be the
    // direction. In 7 downto 0, the 7 is consumed, direction becomes 2, and range_ParseBound skips
    // 'downto' and reads 0.
    int direction = range_Direction();
    vifNode range = kVifNullNode;
    // Under RANGE_ERROR the analysis is skipped but the parsing is not, so the tokens of both
    // bounds are still consumed and the parser stays in step with the source.
    if (ioResult != RANGE_ERROR)
        rrange_CheckRangeInSubtype(list, sem_RangeOperand(list, node, modeClass), modeClass,
                                   inTypeMark, ioResult, direction, range);
    sem_FreeScratchList(list);
    if (direction != 0) {
        vifList rightList = kVifEmptyList;
        vifNode right = kVifNullNode;
        int rightClass = NAME_ERROR;
        range_ParseBound(rightList, right, rightClass);
        if (ioResult != RANGE_ERROR)
            rrange_ConstrainByRange(rightList, sem_RangeOperand(rightList, right, rightClass),
                                    rightClass, inTypeMark, direction, range);
        sem_FreeScratchList(rightList);
    }
    return ioResult == RANGE_ERROR ? kVifNullNode : range;
}

// The result goes out through gPendingRange rather than a return value. The first operand is
// parsed and analysed before it is known whether it is a left bound, a whole range or a type mark;
// the direction and the token after it then select the branch.
void sem_ParseRangeConstraint() {
    AnalysisState &state = gAnalysis;
    gPendingRange.error = false;
    gPendingRange.box = false;
    vifList list = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(list, node, modeClass);
    vifNode operand = sem_RangeOperand(list, node, modeClass);
    vifList bounds = kVifEmptyList;
    vifNode left = kVifNullNode;
    vifNode range = kVifNullNode;
    int result = RANGE_ERROR;
    int direction = 0;
    bool rangeSet = false;
    rrange_AnalyzeRange(list, operand, modeClass, bounds, left, result, direction, range, rangeSet);
    if (result == RANGE_ERROR)
        rrange_SetRangeType(state.integerType);
    bool built = result != RANGE_ERROR;
    // A direction means the right bound has to be read even if the left one failed. In that case
    // built is false and the right operand is parsed without being analysed.
    if (direction != 0) {
        vifList rightList = kVifEmptyList;
        vifNode right = kVifNullNode;
        int rightClass = NAME_ERROR;
        range_ParseBound(rightList, right, rightClass);
        if (built && rrange_AnalyzeConstraint(
                         rightList, sem_RangeOperand(rightList, right, rightClass), rightClass,
                         bounds, left, result, direction, range, kVifNullNode, false) == 0) {
            rrange_SetRangeType(state.integerType);
            built = false;
        } else if (built) {
            range_SetPending(range);
        }
        sem_FreeScratchList(rightList);
    } else if (lex_TokenCode == TOKEN_RANGE) {
        // The operand just analysed serves as the type mark. A null return covers every failure
        // there, so built is simply recomputed from it.
        range = sem_ParseRangeOfTypeMark(operand, result, true);
        built = range != kVifNullNode;
        if (built)
            range_SetPending(range);
    }
    // Freed only now because the analysis of the right bound still takes the candidates gathered
    // for the left one.
    vif_FreeVolatileList(bounds);
    sem_FreeScratchList(list);
    if (!built)
        gPendingRange.error = true;
}
