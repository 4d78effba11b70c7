// Simultaneous statements: simple ones (with their purity and tolerance), null statements, and
// the simultaneous if, case and procedural statements with the statement parts of their
// alternatives.
#include "vhdl_analyser/semantics_sm/simstm.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/casestm.h"
#include "vhdl_analyser/semantics_sm/concrules.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/natures.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/seqstm.h"
#include "vhdl_analyser/semantics_sm/simultaneous.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The declarative items of a procedural: those of a subprogram but files.
const int16_t kSimstmProceduralItemStarts[] = {TOKEN_ALIAS,     TOKEN_ATTRIBUTE,
                                               TOKEN_CONSTANT,  TOKEN_FUNCTION,
                                               TOKEN_GROUP,     TOKEN_IMPURE,
                                               TOKEN_PROCEDURE, TOKEN_PURE,
                                               TOKEN_SHARED,    TOKEN_SUBTYPE,
                                               TOKEN_TYPE,      TOKEN_USE,
                                               TOKEN_VARIABLE,  0};

// Serves both as the loop condition of a statement part and as the list of expected tokens in
// syntax errors. A token that is not in it, such as 'end', 'elsif', 'else' or 'when', ends the
// part and is left to the rule that opened it.
const int16_t kSimstmStarts[] = {TOKEN_CASE,       TOKEN_IF,         TOKEN_IMPURE,     TOKEN_PURE,
                                 TOKEN_PROCEDURAL, TOKEN_LEFT_PAREN, TOKEN_PLUS,       TOKEN_MINUS,
                                 TOKEN_ABS,        TOKEN_NOT,        TOKEN_NULL,       TOKEN_NEW,
                                 TOKEN_IDENTIFIER, TOKEN_INTEGER,    TOKEN_FLOAT,      TOKEN_BASED,
                                 TOKEN_CHARACTER,  TOKEN_STRING,     TOKEN_BIT_STRING, 0};

// The rest of a simple simultaneous statement after its left side (read into the list):
// '==' simple_expression [tolerance string_expression], or a null statement when no '=='
// follows.
void simstm_CompleteSimple(vifList inLeft, vifNode inLeftNode, int inLeftClass, bool inImpure) {
    vifList left = inLeft;
    int leftClass = inLeftClass;
    // The left side was read before it was known what the statement is. Without '==' its
    // candidates are dropped, and the list is freed on this path too.
    if (lex_TokenCode != TOKEN_DOUBLE_EQUAL) {
        sem_NewSimultaneousNull();
        sem_FreeScratchList(left);
        return;
    }
    // Names and overloaded literals become expressions whose meanings each side settles.
    vifNode leftNode = exputil_AnalyzeExpression(left, inLeftNode, leftClass);
    ams_ParseSimpleSimultaneousRest(leftNode, leftClass, inImpure);
    sem_FreeScratchList(left);
}

// Reads a simple statement from its first token and leaves the ';' to the caller. The purity only
// reaches a statement that has '=='; a null statement takes none.
void simstm_ParseSimple(bool inImpure) {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    // 'null' is the null statement, not a literal of an expression that nothing would own.
    if (lex_TokenCode == TOKEN_NULL) {
        lex_NextToken();
        sem_NewSimultaneousNull();
        return;
    }
    vifList left = sem_NewScratchList();
    vifNode leftNode = kVifNullNode;
    int leftClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(left, leftNode, leftClass);
    simstm_CompleteSimple(left, leftNode, leftClass, inImpure);
}

// The statement node of a simultaneous if, case or procedural statement at the current
// position, labelled and appended to the current statement list.
vifNode simstm_NewStatement(int inKind) {
    AnalysisState &state = gAnalysis;
    vifNode statement = vif_AllocPermanentNode(inKind);
    vifSet_has_srcpos(statement, state.currentPosition);
    vifSet_has_enclosing_scope(statement, state.currentConstruct);
    sem_AttachPendingLabel(statement);
    vif_Append(state.currentStatementList, va_SIMULTANEOUS_STM, statement);
    return statement;
}

// The simultaneous statement part of one alternative, which is the region of its statements
// meanwhile; the enclosing region and list are current again afterwards.
void simstm_ParseAlternativePart(vifNode inAlternative) {
    AnalysisState &state = gAnalysis;
    // Both are saved because sem_EnterAlternative replaces the region and starts a new statement
    // list. Alternatives may nest, and each level puts back its own pair, so a statement after an
    // inner 'end use' lands in the list of the outer alternative.
    vifNode region = state.currentRegionNode;
    vifList statements = state.currentStatementList;
    sem_EnterAlternative(inAlternative);
    sem_ParseSimultaneousStatementPart();
    state.currentRegionNode = region;
    state.currentStatementList = statements;
}

// A condition of a simultaneous if statement, analysed as BOOLEAN.
vifNode simstm_ParseCondition() {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    vifNode condition = kVifNullNode;
    // When the condition could not be read, the result stays null. The callers add the alternative
    // all the same, so the statements that follow have a node to belong to.
    if (modeClass > NAME_ERROR)
        condition = sem_AnalyzeExpressionOfType(candidates, node, modeClass,
                                                vifGet_has_constraint(gAnalysis.booleanType));
    sem_FreeScratchList(candidates);
    return condition;
}

// The statement node joins the current list before its condition is read. sem_Expect leaves 'use'
// as the current token, because sem_ParseSimultaneousIf begins by stepping over it.
void simstm_ParseIf() {
    lex_NextToken();
    vifNode statement = kVifNullNode;
    vifList alternatives = sem_BeginSimultaneousIf(statement);
    sem_AddConditionAlternative(simstm_ParseCondition(), alternatives);
    sem_Expect(TOKEN_USE);
    sem_ParseSimultaneousIf(statement);
}

// A name that does not start a simultaneous statement of the part: the statement is refused
// and skipped to its ';', the rest of the part is still read.
void simstm_RefuseStatement(uint32_t inPosition) {
    msg_Report(SEVERITY_ERROR, inPosition,
               "Illegal statement : a simultaneous statement is expected here");
    // A ';' inside parentheses does not end the statement: in "p(a; b);" the skip stops at the
    // second one. A ')' without its '(' is ignored, so the depth does not go below 0.
    int depth = 0;
    // The end of input also stops the skip, since a ';' may never come. The ';' itself stays
    // current for the sem_Require of the statement part.
    while (!lex_EndOfInputFlag && !(depth == 0 && lex_TokenCode == TOKEN_SEMICOLON)) {
        if (lex_TokenCode == TOKEN_LEFT_PAREN)
            depth++;
        else if (lex_TokenCode == TOKEN_RIGHT_PAREN && depth > 0)
            depth--;
        lex_NextToken();
    }
}

} // namespace

// Called with '==' as the current token and the left side already analysed. The status starts as
// the class of the left side and drops to NAME_ERROR when the right side fails, so the final check
// learns of an error on either side.
void ams_ParseSimpleSimultaneousRest(vifNode inLeft, int inLeftClass, bool inImpure) {
    int status = inLeftClass;
    vifNode statement = sem_BeginSimpleSimultaneous(status);
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    // The right side and the tolerance are read even when no statement node was made; otherwise
    // the parser would not reach the ';'.
    vifList right = sem_NewScratchList();
    vifNode rightNode = kVifNullNode;
    int rightClass = MODE_EXPRESSION;
    sem_ParseSimpleExpression(right, rightNode, rightClass);
    rightNode = exputil_AnalyzeExpression(right, rightNode, rightClass);
    if (rightClass <= NAME_ERROR)
        status = NAME_ERROR;
    // The tolerance aspect is the rule that subtype indications use too, so its result arrives in
    // gSubtypeIndication and is copied to where the simultaneous rules keep theirs.
    if (lex_TokenCode == TOKEN_TOLERANCE) {
        sem_ParseToleranceAspect();
        gSimultaneous.tolerance = gSubtypeIndication.tolerance;
    }
    // Purity, tolerance, label and both sides are set first and the check comes last. The two
    // sides are handed over in gSimultaneous, not as arguments.
    if (statement != kVifNullNode) {
        if (inImpure)
            vifSet_has_pureness(statement, vifEnum::Impure);
        sem_SetSimultaneousTolerance(statement);
        sem_AttachPendingLabel(statement);
        gSimultaneous.left = inLeft;
        gSimultaneous.right = rightNode;
        sem_CheckSimpleSimultaneous(statement, status);
    }
    sem_FreeScratchList(right);
}

void ams_ParseSimultaneousStatement() {
    // Set before the dispatch because simstm_NewStatement and the procedural rule take the
    // position of their node from it. After a label this is the position of the statement, not of
    // the label.
    gAnalysis.currentPosition = lex_TokenPosition();
    switch (lex_TokenCode) {
    case TOKEN_CASE:
        sem_ParseSimultaneousCase();
        return;
    case TOKEN_IF:
        simstm_ParseIf();
        return;
    case TOKEN_PROCEDURAL:
        lex_NextToken();
        sem_ParseProceduralStatement(false);
        return;
    case TOKEN_IMPURE:
    case TOKEN_PURE: {
        // Must be read before the next token replaces the keyword. 'pure' gives false, the same as
        // writing neither word.
        bool impure = lex_TokenCode == TOKEN_IMPURE;
        lex_NextToken();
        if (lex_TokenCode == TOKEN_PROCEDURAL) {
            lex_NextToken();
            sem_ParseProceduralStatement(impure);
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

// Replaces the current region and statement list without saving them; simstm_ParseAlternativePart
// does the saving and the restoring around it.
void sem_EnterAlternative(vifNode inNode) {
    AnalysisState &state = gAnalysis;
    state.currentRegionNode = inNode;
    sem_BeginConcurrentStatementList();
}

void sem_ParseSimultaneousStatementPart() {
    AnalysisState &state = gAnalysis;
    sem_BeginConcurrentStatementList();
    while (sem_TokenIn(kSimstmStarts)) {
        // Cleared for each statement, so a label that was not taken up cannot pass to the next
        // one.
        state.pendingLabel = false;
        // A token that cannot start an expression cannot start a label either, so the statement is
        // read directly. 'null' does start an expression but is a statement of its own here.
        if (!sem_StartsExpression() || lex_TokenCode == TOKEN_NULL) {
            ams_ParseSimultaneousStatement();
            sem_Require(TOKEN_SEMICOLON);
            continue;
        }
        uint32_t position = lex_TokenPosition();
        state.currentPosition = position;
        vifList left = sem_NewScratchList();
        vifNode leftNode = kVifNullNode;
        int leftClass = MODE_EXPRESSION;
        // A label and the left side of a simple statement both begin with a name, so an expression
        // is read first and the token after it decides. In "L1: a == b;" the first read gives L1
        // and ':' makes it a label; in "a == b;" the token '==' keeps a as the left side.
        sem_ParseSimpleExpression(left, leftNode, leftClass);
        if (lex_TokenCode == TOKEN_COLON && leftClass == NAME_LABEL) {
            sem_FreeScratchList(left);
            lex_NextToken();
            // A label must be followed by a statement. Without this test a label before 'end'
            // would go on into the dispatch.
            if (!sem_TokenIn(kSimstmStarts))
                sem_SyntaxError(kSimstmStarts);
            ams_ParseSimultaneousStatement();
        } else if (lex_TokenCode == TOKEN_LESS_EQUAL || lex_TokenCode == TOKEN_ASSIGN ||
                   lex_TokenCode == TOKEN_LEFT_PAREN) {
            sem_FreeScratchList(left);
            simstm_RefuseStatement(position);
        } else {
            // No purity word can stand before this statement, since 'pure' and 'impure' took the
            // branch above.
            simstm_CompleteSimple(left, leftNode, leftClass, false);
        }
        // Ends labelled, simple and refused statements alike; the skip of a refused one stops in
        // front of this ';'.
        sem_Require(TOKEN_SEMICOLON);
    }
}

vifList sem_BeginSimultaneousIf(vifNode &outStatement) {
    outStatement = simstm_NewStatement(va_simultaneous_if_stm);
    vifList alternatives = vif_NewList(va_cond_alternative);
    vifSet_has_alternative_s(outStatement, alternatives);
    return alternatives;
}

// A null condition takes the position of the current statement instead of its own. The alternative
// must be appended even then, because the callers open the statement part of the last element of
// the list.
void sem_AddConditionAlternative(vifNode inCondition, vifList ioAlternatives) {
    vifNode alternative = vif_AllocPermanentNode(va_cond_alternative);
    uint32_t position =
        inCondition != kVifNullNode ? msg_NodePosition(inCondition) : gAnalysis.currentPosition;
    vifSet_has_srcpos(alternative, position);
    vifSet_has_condition(alternative, inCondition);
    vif_Append(ioAlternatives, va_cond_alternative, alternative);
}

// Expects 'use' as the current token and the first alternative already in the list: it steps over
// the one and reads the statements of the other. The ';' stays with the caller.
void sem_ParseSimultaneousIf(vifNode ioStatement) {
    vifList alternatives = vifGet_has_alternative_s(ioStatement);
    lex_NextToken();
    simstm_ParseAlternativePart(vif_LastElement(alternatives));
    while (lex_TokenCode == TOKEN_ELSIF) {
        lex_NextToken();
        sem_AddConditionAlternative(simstm_ParseCondition(), alternatives);
        sem_Require(TOKEN_USE);
        simstm_ParseAlternativePart(vif_LastElement(alternatives));
    }
    // The 'else' alternative gets no condition. It is read at most once and after the 'elsif'
    // branches; an 'elsif' behind it fails at the 'end' required below.
    if (lex_TokenCode == TOKEN_ELSE) {
        vifNode alternative = vif_AllocPermanentNode(va_cond_alternative);
        vifSet_has_srcpos(alternative, lex_TokenPosition());
        vif_Append(alternatives, va_cond_alternative, alternative);
        lex_NextToken();
        simstm_ParseAlternativePart(alternative);
    }
    // Taken before 'end' is consumed, so the end position is that of the 'end' keyword.
    vifSet_has_end_srcpos(ioStatement, lex_TokenPosition());
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_USE);
    // The closing label is optional, and is compared only when written.
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckEndStatementLabel("If");
        lex_NextToken();
    }
}

void sem_ParseSimultaneousCase() {
    AnalysisState &state = gAnalysis;
    // The choices and nested statements are not concurrent statements of the region: their
    // labels bind no instance.
    int depth = state.sequentialDepth;
    state.sequentialDepth = 1;
    vifNode statement = simstm_NewStatement(va_simultaneous_case_stm);
    // Kept in a local because the statements nested in the alternatives overwrite the current
    // position, while casestm_EndChoices needs the position of this case statement.
    uint32_t position = state.currentPosition;
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    vifNode selector = exputil_AnalyzeExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    vifSet_has_case_exp(statement, selector);
    sem_Require(TOKEN_USE);
    CaseChoices choices;
    // The choices are set up from the selector, so the selector has to be analysed before the
    // first 'when' is read.
    casestm_BeginChoices(choices, selector);
    // At least one alternative is needed. The token stays current, and the loop consumes it.
    sem_Expect(TOKEN_WHEN);
    while (lex_TokenCode == TOKEN_WHEN) {
        lex_NextToken();
        // 'others' is only looked at here, not consumed, because both the new alternative and the
        // reading of its choices need to know of it.
        bool others = lex_TokenCode == TOKEN_OTHERS;
        vifNode alternative = casestm_NewAlternative(choices, others);
        casestm_ParseChoices(choices, alternative, others);
        sem_Require(TOKEN_ARROW);
        simstm_ParseAlternativePart(alternative);
        // Set again after each part, so the next choices are read at depth 1 whatever its
        // statements left behind.
        state.sequentialDepth = 1;
    }
    vifSet_has_alternative_s(statement, casestm_EndChoices(choices, position));
    vifSet_has_end_srcpos(statement, lex_TokenPosition());
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_CASE);
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckEndStatementLabel("Case");
        lex_NextToken();
    }
    // Puts back the depth found on entry: 1 for a case nested in another, and the value of the
    // surrounding region for the outermost.
    state.sequentialDepth = depth;
}

// Called after 'procedural' has been consumed. It builds the node, opens a scope under its label,
// reads the declarations and the body, and then puts back the saved state field by field. The ';'
// is left to the caller.
void sem_ParseProceduralStatement(bool inImpure) {
    AnalysisState &state = gAnalysis;
    // An unlabelled procedural gets a label of the counter that unlabelled processes share.
    vifNode label = kVifNullNode;
    if (state.pendingLabel) {
        label = state.lastDeclaration;
    } else {
        // With the counter at 3 the label is "_P3" and the next unlabelled one gets "_P4". A
        // written label leaves the counter alone.
        std::string generated = "_P" + std::to_string(state.nextProcessLabel++);
        label = sem_NewLabel(symtab_Enter(state.currentRegion, generated.c_str()),
                             state.currentConstruct);
    }
    bool written = state.pendingLabel;
    // The region of the procedural closes back to the enclosing one, whatever node owns it.
    vifNode enclosingNode = state.currentRegionNode;
    vifList enclosingStatements = state.currentStatementList;
    vifList enclosingDeclarations = state.currentDeclarationList;
    vifList enclosingImplicit = state.currentImplicitDeclarationList;
    std::string enclosingName = state.currentRegionName;
    vifNode statement = vif_AllocPermanentNode(va_simultaneous_procedural_stm);
    vifSet_has_srcpos(statement, state.currentPosition);
    vifSet_has_enclosing_scope(statement, state.currentConstruct);
    vifSet_has_pureness(statement, inImpure ? vifEnum::Impure : vifEnum::Pure);
    // Reported only; the statement is still built and its body read.
    if (state.postponedSeen)
        msg_Report(SEVERITY_ERROR, state.postponedPosition,
                   "Concurrent statement %s may not be postponed",
                   "simultaneous procedural statement");
    // Has to come before the body is read, while the current list is still that of the enclosing
    // region.
    vif_Append(state.currentStatementList, va_SIMULTANEOUS_STM, statement);
    if (written) {
        sem_AttachPendingLabel(statement);
    } else {
        // A generated label was never pending, so label and statement are linked to each other
        // here by hand.
        vifSet_has_labeled_stm(label, statement);
        vifSet_has_label(statement, label);
    }
    symtab_PushScope(vifGet_has_id(label));
    state.currentRegionName = vif_Text(vifGet_has_simple_name(vifGet_has_id(label)));
    state.currentConstruct = statement;
    state.currentRegionNode = statement;
    // Starts empty so that implicit declarations of the procedural do not join those of the
    // enclosing region, whose list is put back at the end.
    state.currentImplicitDeclarationList = kVifEmptyList;
    if (lex_TokenCode == TOKEN_IS)
        lex_NextToken();
    // A declaration list is opened only when an item is there. The declaration flag is cleared
    // afterwards because statements follow.
    if (sem_TokenIn(kSimstmProceduralItemStarts)) {
        sem_OpenDeclarationList();
        sem_ParseSubprogramDeclarativePart(kSimstmProceduralItemStarts);
        state.inDeclarationContext = false;
    }
    sem_Require(TOKEN_BEGIN);
    // A body without statements gets an empty list, so the statement list is set in either case.
    if (sem_TokenIn(kSeqStatementStarts))
        sem_ParseSequenceOfStatements(statement);
    else
        vifSet_has_stm_s(statement, vif_NewList(va_SEQUENTIAL_STM));
    // Set once more because reading the body may have moved the current construct.
    state.currentConstruct = statement;
    vifSet_has_end_srcpos(statement, lex_TokenPosition());
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_PROCEDURAL);
    // The closing label is not compared.
    if (lex_TokenCode == TOKEN_IDENTIFIER)
        lex_NextToken();
    // Closes the scope opened under the label, so the names declared inside are no longer visible
    // to the statements that follow.
    symtab_PopScope();
    // The enclosing construct is read back from the node, where it was stored before the change;
    // the other fields come from the locals saved on entry.
    state.currentConstruct = vifGet_has_enclosing_scope(statement);
    state.currentRegionNode = enclosingNode;
    state.currentStatementList = enclosingStatements;
    state.currentDeclarationList = enclosingDeclarations;
    state.currentImplicitDeclarationList = enclosingImplicit;
    state.currentRegionName = enclosingName;
}
