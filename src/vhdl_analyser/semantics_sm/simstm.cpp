// One statement of a simultaneous statement part.
#include "vhdl_analyser/semantics_sm/simstm.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/concrules.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/natures.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/simultaneous.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const int16_t kSimstmStarts[] = {TOKEN_CASE,       TOKEN_IF,         TOKEN_IMPURE,     TOKEN_PURE,
                                 TOKEN_PROCEDURAL, TOKEN_LEFT_PAREN, TOKEN_PLUS,       TOKEN_MINUS,
                                 TOKEN_ABS,        TOKEN_NOT,        TOKEN_NULL,       TOKEN_NEW,
                                 TOKEN_IDENTIFIER, TOKEN_INTEGER,    TOKEN_FLOAT,      TOKEN_BASED,
                                 TOKEN_CHARACTER,  TOKEN_STRING,     TOKEN_BIT_STRING, 0};

// simple_expression == simple_expression [tolerance string_expression], or a null statement
// when no '==' follows the first expression.
void simstm_ParseSimple(bool inImpure) {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList left = sem_NewScratchList();
    vifNode leftNode = kVifNullNode;
    int leftClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(left, leftNode, leftClass);
    if (lex_TokenCode != TOKEN_DOUBLE_EQUAL) {
        sem_NewSimultaneousNull();
        sem_FreeScratchList(left);
        return;
    }
    // Names and overloaded literals become expressions whose meanings each side settles.
    leftNode = exputil_AnalyzeExpression(left, leftNode, leftClass);
    ams_ParseSimpleSimultaneousRest(leftNode, leftClass, inImpure);
    sem_FreeScratchList(left);
}

} // namespace

void ams_ParseSimpleSimultaneousRest(vifNode inLeft, int inLeftClass, bool inImpure) {
    vifNode leftNode = inLeft;
    int status = inLeftClass;
    vifNode statement = sem_BeginSimpleSimultaneous(status);
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList right = sem_NewScratchList();
    vifNode rightNode = kVifNullNode;
    int rightClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(right, rightNode, rightClass);
    rightNode = exputil_AnalyzeExpression(right, rightNode, rightClass);
    if (rightClass <= NAME_ERROR)
        status = NAME_ERROR;
    if (lex_TokenCode == TOKEN_TOLERANCE) {
        sem_ParseToleranceAspect();
        gSimultaneous.tolerance = gSubtypeIndication.tolerance;
    }
    if (statement != kVifNullNode) {
        if (inImpure)
            vifSet_has_pureness(statement, vifEnum::Impure);
        sem_SetSimultaneousTolerance(statement);
        sem_AttachPendingLabel(statement);
        gSimultaneous.left = leftNode;
        gSimultaneous.right = rightNode;
        sem_CheckSimpleSimultaneous(statement, status);
    }
    sem_FreeScratchList(right);
}

void ams_ParseSimultaneousStatement() {
    gAnalysis.currentPosition = lex_TokenPosition();
    switch (lex_TokenCode) {
    case TOKEN_CASE:
    case TOKEN_IF:
    case TOKEN_PROCEDURAL:
        // STANDIN: simultaneous case, if and procedural statements come with the statement
        // rules.
        sem_RuleNotImplemented();
        return;
    case TOKEN_IMPURE:
    case TOKEN_PURE: {
        bool impure = lex_TokenCode == TOKEN_IMPURE;
        lex_NextToken();
        if (lex_TokenCode == TOKEN_PROCEDURAL) {
            sem_RuleNotImplemented();
            return;
        }
        simstm_ParseSimple(impure);
        return;
    }
    default:
        if (!sem_StartsExpression())
            sem_SyntaxError(kSimstmStarts);
        simstm_ParseSimple(false);
        return;
    }
}
