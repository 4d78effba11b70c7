// The expression levels below the name rule: logical operators, relations, shifts, signs and
// adding operators, multiplying operators, factors and primaries. Each level builds its
// operation node when it meets the operator, reads the next operand, and narrows the operator's
// candidates by the analysed operands while no error has been reported.
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/alloc.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/primary.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Zero ends each token list. This list has the signs that kFactorStarts lacks: a relation, shift
// or logical operator may be followed by a signed operand, as in a = -b, while a + -b and a * -b
// are syntax errors.
const int16_t kSemExpressionStarts[] = {
    TOKEN_LEFT_PAREN, TOKEN_PLUS,      TOKEN_MINUS,      TOKEN_ABS,        TOKEN_NEW,
    TOKEN_NOT,        TOKEN_NULL,      TOKEN_IDENTIFIER, TOKEN_INTEGER,    TOKEN_FLOAT,
    TOKEN_BASED,      TOKEN_CHARACTER, TOKEN_STRING,     TOKEN_BIT_STRING, 0};
namespace {

const int16_t *const kExpressionStarts = kSemExpressionStarts;
const int16_t kFactorStarts[] = {TOKEN_LEFT_PAREN,
                                 TOKEN_ABS,
                                 TOKEN_NEW,
                                 TOKEN_NOT,
                                 TOKEN_NULL,
                                 TOKEN_IDENTIFIER,
                                 TOKEN_INTEGER,
                                 TOKEN_FLOAT,
                                 TOKEN_BASED,
                                 TOKEN_CHARACTER,
                                 TOKEN_STRING,
                                 TOKEN_BIT_STRING,
                                 0};
// Leaves out ABS and NOT as well, so neither may follow another of them or ** without parentheses.
const int16_t kPrimaryStarts[] = {TOKEN_LEFT_PAREN,
                                  TOKEN_NEW,
                                  TOKEN_NULL,
                                  TOKEN_IDENTIFIER,
                                  TOKEN_INTEGER,
                                  TOKEN_FLOAT,
                                  TOKEN_BASED,
                                  TOKEN_CHARACTER,
                                  TOKEN_STRING,
                                  TOKEN_BIT_STRING,
                                  0};
const int16_t kRelationalOperators[] = {
    TOKEN_EQUAL,      TOKEN_NOT_EQUAL,     TOKEN_LESS, TOKEN_GREATER,
    TOKEN_LESS_EQUAL, TOKEN_GREATER_EQUAL, 0};
const int16_t kShiftOperators[] = {TOKEN_SLL, TOKEN_SRL, TOKEN_SLA, TOKEN_SRA,
                                   TOKEN_ROL, TOKEN_ROR, 0};
const int16_t kLogicalOperators[] = {TOKEN_AND,  TOKEN_OR,  TOKEN_XOR, TOKEN_XNOR,
                                     TOKEN_NAND, TOKEN_NOR, 0};
const int16_t kAddingOperators[] = {TOKEN_PLUS, TOKEN_MINUS, TOKEN_AMPERSAND, 0};
const int16_t kMultiplyingOperators[] = {TOKEN_STAR, TOKEN_SLASH, TOKEN_MOD, TOKEN_REM, 0};

using OperandRule = void (*)(vifList &, vifNode &, int &);

// The result of a level handed to its caller: the candidates go up unless the result is an
// expression or a range.
void expr_Deliver(vifList &ioOwn, vifList &ioCaller, int inClass) {
    // An expression or range is already decided. For other results the candidates are still open,
    // so they are copied to the caller's list before this level's own list is freed, and an outer
    // operator can choose among them.
    if (inClass != NAME_EXPRESSION && inClass != NAME_RANGE)
        vif_ForEachElement(ioOwn, [&](vifNode inCandidate) {
            vif_AppendVolatile(ioCaller, va_ITEM, inCandidate);
        });
    sem_FreeScratchList(ioOwn);
}

// One operator of a binary level with the current token as operator: the left operand analysed
// (when it has not been), the operation made, the operator consumed, the right operand read by
// the rule in the caller's mode and, while no error was reported, analysed and the operator
// resolved. The operation becomes the left operand.
void expr_BinaryStep(vifList &ioList, vifNode &ioLeft, int &ioClass, bool &ioAnalysed,
                     OperandRule inRule, const int16_t *inRightStarts, int inMode) {
    // A level with no operator leaves its operand open; the first operator forces the analysis,
    // and ioAnalysed keeps a longer chain from analysing the result again.
    if (!ioAnalysed && ioClass > NAME_ERROR) {
        ioLeft = exputil_AnalyzeExpression(ioList, ioLeft, ioClass);
        ioAnalysed = true;
    }
    int status = ioClass;
    uint32_t position = 0;
    // Made while the operator is still the current token; lex_NextToken below moves past it.
    vifNode operation = sem_MakeBinaryOperation(status, position);
    lex_NextToken();
    if (!sem_TokenIn(inRightStarts))
        sem_SyntaxError(inRightStarts);
    vifList rightList = sem_NewScratchList();
    vifNode right = kVifNullNode;
    int rightClass = inMode;
    // The right operand is read even when the left one has failed, so that the scanner gets past
    // it.
    inRule(rightList, right, rightClass);
    if (status > NAME_ERROR && ioClass > NAME_ERROR) {
        right = exputil_AnalyzeExpression(rightList, right, rightClass);
        if (rightClass > NAME_ERROR) {
            const vifNode operands[] = {ioLeft, right};
            sem_ResolveOperator(operation, operands, 2, status, position);
            // The finished operation takes the left place, which groups from the left: a - b - c
            // becomes (a - b) - c. A failed right operand hands up its own error class and leaves
            // ioLeft as it was.
            ioLeft = operation;
            ioClass = status;
        } else {
            ioClass = rightClass;
        }
    } else if (status <= NAME_ERROR) {
        ioClass = status;
    }
    // Once the operator has been handled the candidates of both operands are spent. The left list
    // stays in use by the caller for the next step.
    sem_FreeScratchList(rightList);
    sem_FreeScratchList(ioList);
}

// How often a level's operators may follow each other.
enum OperatorRepeat {
    REPEAT_ONCE, // relations and shifts: one operator at most
    REPEAT_SAME, // logical operators: the first one again (nand and nor once)
    REPEAT_ANY,  // multiplying operators: any of them
};

// A level of the form operand { operator operand }.
void expr_ParseBinaryLevel(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass,
                           OperandRule inOperand, const int16_t *inOperators,
                           const int16_t *inRightStarts, OperatorRepeat inRepeat) {
    // Kept apart from modeClass, because the operand rules overwrite their mode with the class of
    // the result and later operands need the original mode.
    int mode = ioModeClass;
    vifList list = sem_NewScratchList();
    int modeClass = mode;
    vifNode node = kVifNullNode;
    inOperand(list, node, modeClass);
    // Later operands move the shared expressionPosition, so the first operand's position is saved
    // here and put back after the loop.
    uint32_t position = gAnalysis.expressionPosition;
    bool analysed = false;
    if (sem_TokenIn(inOperators)) {
        int16_t first = lex_TokenCode;
        // NAND and NOR are not associative and so are not repeated. For the others the first
        // operator has to recur: a and b and c is read whole, while a and b or c stops before or
        // and leaves that token to the caller.
        bool again = inRepeat == REPEAT_ANY ||
                     (inRepeat == REPEAT_SAME && first != TOKEN_NAND && first != TOKEN_NOR);
        do
            expr_BinaryStep(list, node, modeClass, analysed, inOperand, inRightStarts, mode);
        while (again &&
               (inRepeat == REPEAT_ANY ? sem_TokenIn(inOperators) : lex_TokenCode == first));
    }
    gAnalysis.expressionPosition = position;
    ioNode = node;
    ioModeClass = modeClass;
    expr_Deliver(list, ioCandidates, modeClass);
}

// The first designator's unit after an abstract literal.
vifNode expr_PhysicalUnit(int &ioClass) {
    vifList unitList = sem_NewScratchList();
    vifNode unitNode = kVifNullNode;
    int unitClass = MODE_EXPRESSION;
    // The unit's name would move expressionPosition; restoring it keeps the position where it was
    // before the unit.
    uint32_t position = gAnalysis.expressionPosition;
    sem_ParseName(unitList, unitNode, unitClass);
    gAnalysis.expressionPosition = position;
    vifNode unit = kVifNullNode;
    if (unitClass > NAME_ERROR) {
        unit = primary_CheckPhysicalUnit(unitList, unitNode, unitClass);
    }
    // A bad unit spoils the whole literal. A good unit does not lift an error that the number
    // itself has set.
    if (unitClass <= NAME_ERROR)
        ioClass = NAME_ERROR;
    sem_FreeScratchList(unitList);
    return unit;
}

void expr_ParseNumericLiteral(vifNode &ioNode, int &ioClass) {
    vifNode value = primary_NumericTokenValue();
    lex_NextToken();
    ioClass = value != kVifNullNode ? NAME_EXPRESSION : NAME_ERROR;
    vifNode unit = kVifNullNode;
    // A name right after the number is taken as a physical unit, as in 5 ns. Without one, unit
    // stays null and the literal is a plain number.
    if (lex_TokenCode == TOKEN_IDENTIFIER || lex_TokenCode == TOKEN_STRING)
        unit = expr_PhysicalUnit(ioClass);
    if (ioClass > NAME_ERROR)
        ioNode = primary_NewNumericLiteral(unit, value, ioClass);
}

void expr_ParseCharacterLiteral(vifList &ioCandidates, int &ioClass) {
    std::string text = vif_Text(lex_CopyTokenText());
    uint32_t position = lex_TokenPosition();
    // No node is made: a hit is passed on through the candidates, and even a single one is classed
    // as overloaded, so that the context does the choosing. Each failure has its own class, and
    // the token is consumed in every case.
    switch (primary_LookupCharacterLiteral(ioCandidates)) {
    case LOOKUP_SINGLE:
    case LOOKUP_OVERLOADED:
        ioClass = NAME_OVERLOADED;
        break;
    case LOOKUP_CONFLICT:
        msg_Report(SEVERITY_ERROR, position,
                   "Name %s is unknown: possible declarations exist but are hidden...",
                   text.c_str());
        ioClass = NAME_HIDDEN;
        break;
    case LOOKUP_ILLEGAL:
        msg_Report(SEVERITY_ERROR, position, "Use of name %s is illegal at this place",
                   text.c_str());
        ioClass = NAME_ILLEGAL;
        break;
    default:
        msg_Report(SEVERITY_ERROR, position, "Name %s is unknown", text.c_str());
        ioClass = NAME_ERROR;
        break;
    }
    lex_NextToken();
}

} // namespace

bool sem_StartsExpression() {
    return sem_TokenIn(kExpressionStarts);
}

bool sem_StartsFactor() {
    return sem_TokenIn(kFactorStarts);
}

// Top of the chain of levels: each one passes the next as its operand rule, down to
// sem_ParsePrimary, and so the nesting of calls gives the operators their precedence.
void sem_ParseExpression(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    expr_ParseBinaryLevel(ioCandidates, ioNode, ioModeClass, sem_ParseRelation, kLogicalOperators,
                          kExpressionStarts, REPEAT_SAME);
}

void sem_ParseRelation(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    expr_ParseBinaryLevel(ioCandidates, ioNode, ioModeClass, sem_ParseShiftExpression,
                          kRelationalOperators, kExpressionStarts, REPEAT_ONCE);
    // Set once the whole relation has been read, when expressionPosition again holds the position
    // of its first operand.
    gAnalysis.currentPosition = gAnalysis.expressionPosition;
}

void sem_ParseShiftExpression(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    expr_ParseBinaryLevel(ioCandidates, ioNode, ioModeClass, sem_ParseSimpleExpression,
                          kShiftOperators, kExpressionStarts, REPEAT_ONCE);
}

// A sign belongs to the first term: -a * b is -(a * b), and -a + b is (-a) + b. The adding
// operators share one loop and may be mixed.
void sem_ParseSimpleExpression(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    int mode = ioModeClass;
    vifNode sign = kVifNullNode;
    int signStatus = NAME_EXPRESSION;
    uint32_t signPosition = 0;
    bool signed_ = lex_TokenCode == TOKEN_PLUS || lex_TokenCode == TOKEN_MINUS;
    if (signed_) {
        sign = sem_MakeUnaryOperation(signStatus, signPosition);
        lex_NextToken();
    }
    if (!sem_TokenIn(kFactorStarts))
        sem_SyntaxError(kFactorStarts);
    vifList list = sem_NewScratchList();
    int modeClass = mode;
    vifNode node = kVifNullNode;
    sem_ParseTerm(list, node, modeClass);
    uint32_t position = gAnalysis.expressionPosition;
    bool analysed = false;
    // Without a sign or adding operator the term goes up unanalysed with its candidates, so that
    // the surrounding expression can still decide them.
    if (signed_ || sem_TokenIn(kAddingOperators)) {
        node = exputil_AnalyzeExpression(list, node, modeClass);
        analysed = true;
        if (signed_ && modeClass > NAME_ERROR) {
            // An error in making the sign's operation outranks a good operand; its class goes up
            // and the operator is not resolved.
            if (signStatus <= NAME_ERROR) {
                modeClass = signStatus;
            } else {
                const vifNode operands[] = {node};
                sem_ResolveOperator(sign, operands, 1, signStatus, signPosition);
                node = sign;
                modeClass = signStatus;
            }
            sem_FreeScratchList(list);
        }
    }
    while (sem_TokenIn(kAddingOperators))
        expr_BinaryStep(list, node, modeClass, analysed, sem_ParseTerm, kFactorStarts, mode);
    // The position of the first term, not that of a sign before it.
    gAnalysis.expressionPosition = position;
    ioNode = node;
    ioModeClass = modeClass;
    expr_Deliver(list, ioCandidates, modeClass);
}

void sem_ParseTerm(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    expr_ParseBinaryLevel(ioCandidates, ioNode, ioModeClass, sem_ParseFactor, kMultiplyingOperators,
                          kFactorStarts, REPEAT_ANY);
}

void sem_ParseFactor(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    int mode = ioModeClass;
    // Taken before ABS or NOT is consumed, so the factor's position is that of its first token,
    // whatever nested expressions do to expressionPosition.
    uint32_t start = lex_TokenPosition();
    vifList list = sem_NewScratchList();
    int modeClass = mode;
    vifNode node = kVifNullNode;
    if (lex_TokenCode == TOKEN_ABS || lex_TokenCode == TOKEN_NOT) {
        int status = NAME_EXPRESSION;
        uint32_t position = 0;
        vifNode operation = sem_MakeUnaryOperation(status, position);
        lex_NextToken();
        if (!sem_TokenIn(kPrimaryStarts))
            sem_SyntaxError(kPrimaryStarts);
        // ABS and NOT take one primary and this branch does not look for **, so abs a ** b is not
        // read as a single factor.
        sem_ParsePrimary(list, node, modeClass);
        node = exputil_AnalyzeExpression(list, node, modeClass);
        if (status <= NAME_ERROR) {
            modeClass = status;
        } else if (modeClass > NAME_ERROR) {
            const vifNode operands[] = {node};
            sem_ResolveOperator(operation, operands, 1, status, position);
            node = operation;
            modeClass = status;
        }
        sem_FreeScratchList(list);
    } else if (sem_TokenIn(kPrimaryStarts)) {
        sem_ParsePrimary(list, node, modeClass);
        // Chains of ** are accepted and grouped from the left.
        bool analysed = false;
        while (lex_TokenCode == TOKEN_POWER)
            expr_BinaryStep(list, node, modeClass, analysed, sem_ParsePrimary, kPrimaryStarts,
                            mode);
    } else {
        sem_SyntaxError(kFactorStarts);
    }
    gAnalysis.expressionPosition = start;
    ioNode = node;
    ioModeClass = modeClass;
    expr_Deliver(list, ioCandidates, modeClass);
}

void sem_ParsePrimary(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    // Lives until the primary is complete, so it spans the nested expressions that parentheses,
    // allocators and names read recursively.
    NestingGuard nesting;
    switch (lex_TokenCode) {
    case TOKEN_LEFT_PAREN:
        sem_ParseAggregateOrParenthesized(ioCandidates, ioNode, ioModeClass);
        return;
    case TOKEN_NEW:
        alloc_ParseAllocator(ioCandidates, ioNode, ioModeClass);
        return;
    case TOKEN_NULL:
        ioNode = primary_NewNullLiteral(ioModeClass);
        lex_NextToken();
        return;
    case TOKEN_IDENTIFIER:
    // A string is read as a name because it can be an operator symbol, as in "+"(a, b), as well as
    // a literal.
    case TOKEN_STRING:
        sem_ParseName(ioCandidates, ioNode, ioModeClass);
        return;
    case TOKEN_INTEGER:
    case TOKEN_FLOAT:
    case TOKEN_BASED:
        expr_ParseNumericLiteral(ioNode, ioModeClass);
        return;
    case TOKEN_CHARACTER:
        expr_ParseCharacterLiteral(ioCandidates, ioModeClass);
        return;
    case TOKEN_BIT_STRING:
        ioNode = primary_BitStringValue(ioModeClass);
        lex_NextToken();
        return;
    default:
        sem_SyntaxError(kPrimaryStarts);
    }
}
