// Concurrent statements after their label or from their keyword. A name-started statement is
// classed by looking ahead to its end (assignment, simultaneous statement, else an instance or
// a call); the assignments build their node only for a legal target, and read the rest without
// effect otherwise.
#include "vhdl_analyser/semantics_sm/concrules.h"

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/assign.h"
#include "vhdl_analyser/semantics_sm/blockstm.h"
#include "vhdl_analyser/semantics_sm/breaks.h"
#include "vhdl_analyser/semantics_sm/casestm.h"
#include "vhdl_analyser/semantics_sm/chkvar.h"
#include "vhdl_analyser/semantics_sm/concstm.h"
#include "vhdl_analyser/semantics_sm/cstaflb.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/generate.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/procstm.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/seqstm.h"
#include "vhdl_analyser/semantics_sm/simstm.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Token lists end in 0. This one serves only the syntax error report: the test before that report
// is sem_StartsExpression, which accepts more than an identifier.
const int16_t kConcNameStarts[] = {TOKEN_IDENTIFIER, 0};
const int16_t kConcTargetStarts[] = {TOKEN_LEFT_PAREN, TOKEN_IDENTIFIER, TOKEN_STRING, 0};
const int16_t kConcAfterIfCondition[] = {TOKEN_GENERATE, TOKEN_USE, 0};

// A concurrent statement node at the position, in the current statement list, labelled.
vifNode conc_NewStatement(int inKind, uint32_t inPosition) {
    AnalysisState &state = gAnalysis;
    vifNode statement = vif_AllocPermanentNode(inKind);
    vifSet_has_srcpos(statement, inPosition);
    // The scope is the construct being read at this moment, so a statement node has to be made
    // before any nested construct changes currentConstruct.
    vifSet_has_enclosing_scope(statement, state.currentConstruct);
    vifSet_has_postponed(statement, state.postponedSeen ? 1 : 0);
    // The node joins the list before its parts are known. Callers fill in the rest through the
    // returned node, so a failure later in the rule leaves a partly filled statement in the list.
    vif_Append(state.currentStatementList, va_ITEM, statement);
    sem_AttachPendingLabel(statement);
    return statement;
}

// Both assignment forms call this before reading a waveform, so it also covers the token after an
// 'else' or after the ',' between selected waveforms.
void conc_RequireWaveformStart() {
    if (!sem_TokenIn(kSemWaveformStarts))
        sem_SyntaxError(kSemWaveformStarts);
}

// After '<=': [ guarded ] [ delay mechanism ].
void conc_ParseAssignmentOptions(vifNode inStatement) {
    // 'guarded' is consumed before the guard is resolved, so the delay mechanism below starts at
    // its own first token in either case.
    if (lex_TokenCode == TOKEN_GUARDED) {
        lex_NextToken();
        chksign_ResolveGuard();
    }
    // The statement is null when a conditional assignment was dropped for its target. The tokens
    // still have to be read, so the call is made all the same.
    sem_ParseDelayMechanism(inStatement);
}

// Reads one condition from its first token and gives the expression analysed as boolean. The token
// after it stays current, and the caller tests it for 'else'.
vifNode conc_ParseCondition() {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    // Later reports on the expression take their position from this field, so it is set while the
    // first token of the expression is still current.
    gAnalysis.expressionPosition = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // The parser fills the candidates and this call settles them against the boolean type, so the
    // scratch list may be freed only afterwards.
    vifNode condition =
        sem_AnalyzeExpressionOfType(candidates, node, modeClass, gAnalysis.booleanType);
    sem_FreeScratchList(candidates);
    return condition;
}

// The statement after a label that starts with a name or an expression.
void conc_ParseNameStatement() {
    int modeClass = MODE_NONE;
    // This has to run before the name is parsed: it gives the mode to parse in and sets
    // signalTargetStatement and simultaneousStatement, which decide how the leading name is
    // checked. For "s <= a;" the mode is MODE_EXPRESSION and only signalTargetStatement is set.
    concstm_ClassifyStatement(modeClass);
    gAnalysis.expressionPosition = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode name = kVifNullNode;
    sem_ParseSimpleExpression(candidates, name, modeClass);
    // The checked name travels on in gLeadingName and not in a return value. The assignment and
    // simultaneous rules below read it there, so nothing may reset it in between.
    cstaflb_AnalyzeComponentInstanceOrCall(name, candidates, modeClass, false);
    sem_FreeScratchList(candidates);
    // The token that ended the name picks the rule here, since the class returned by the
    // look-ahead is not kept.
    if (lex_TokenCode == TOKEN_LESS_EQUAL)
        sem_ParseConditionalAssignment();
    else if (lex_TokenCode == TOKEN_DOUBLE_EQUAL)
        sem_ParseSimpleSimultaneous();
    else
        cstaflb_ParseInstanceMaps();
}

// if condition generate ... or if condition use ... (simultaneous if).
void conc_ParseIfStatement() {
    AnalysisState &state = gAnalysis;
    // The position of 'if' is taken before the keyword is consumed, because the generate form
    // needs it after the whole condition has been read.
    uint32_t position = lex_TokenPosition();
    state.currentPosition = position;
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    state.expressionPosition = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode condition = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    // The condition is only parsed here. Which statement it belongs to is known at the next token,
    // so the candidates stay open until then.
    sem_ParseExpression(candidates, condition, modeClass);
    if (!sem_TokenIn(kConcAfterIfCondition))
        sem_SyntaxError(kConcAfterIfCondition);
    // With 'use' the condition is settled as boolean here and becomes the first alternative. With
    // 'generate' the raw candidates are handed on and the generate rule deals with them.
    if (lex_TokenCode == TOKEN_USE) {
        vifNode statement = kVifNullNode;
        vifList alternatives = sem_BeginSimultaneousIf(statement);
        sem_AddConditionAlternative(
            sem_AnalyzeExpressionOfType(candidates, condition, modeClass, state.booleanType),
            alternatives);
        sem_ParseSimultaneousIf(statement);
    } else {
        sem_ParseIfGenerate(candidates, condition, modeClass, position);
    }
    // Freed after both branches, because the generate rule still receives the candidate list.
    sem_FreeScratchList(candidates);
}

// { waveform when choices , } waveform when choices
void conc_ParseSelectedWaveforms(vifNode inStatement, CaseChoices &ioChoices) {
    for (;;) {
        conc_RequireWaveformStart();
        // The waveform comes before its choices: it is read into an alternative for values and
        // moves to the others alternative when 'others' follows.
        vifNode alternative = casestm_NewAlternative(ioChoices, false);
        // The waveform rule finds its destination through gAssignment.alternative. It is set for
        // the waveform alone and cleared again before the choices, so that reading them cannot add
        // to it.
        gAssignment.alternative = inStatement != kVifNullNode ? alternative : kVifNullNode;
        sem_ParseWaveform();
        gAssignment.alternative = kVifNullNode;
        sem_Require(TOKEN_WHEN);
        bool others = lex_TokenCode == TOKEN_OTHERS;
        if (others) {
            // For "a when "00", b when others" the first pass leaves a in its value alternative.
            // In the second pass b is read into a value alternative too, then moved to a new
            // others alternative, which is the one the choices are parsed for.
            vifNode waveform = vifGet_has_waveform_s(alternative);
            alternative = casestm_NewAlternative(ioChoices, true);
            vifSet_has_waveform_s(alternative, waveform);
        }
        casestm_ParseChoices(ioChoices, alternative, others);
        // The list ends at the first token that is not a comma. That token is left for the caller.
        if (lex_TokenCode != TOKEN_COMMA)
            return;
        lex_NextToken();
    }
}

} // namespace

void sem_ParseLabeledStatement() {
    switch (lex_TokenCode) {
    // These keywords go on to the second switch in sem_ParseKeywordStatement with the token still
    // current. A keyword added here needs a case there too, or it is read as a selected
    // assignment.
    case TOKEN_ASSERT:
    case TOKEN_CASE:
    case TOKEN_IF:
    case TOKEN_IMPURE:
    case TOKEN_PROCESS:
    case TOKEN_PURE:
    case TOKEN_WITH:
    case TOKEN_BREAK:
    case TOKEN_PROCEDURAL:
        sem_ParseKeywordStatement();
        return;
    case TOKEN_BLOCK:
        sem_ParseBlockStatement();
        return;
    case TOKEN_COMPONENT:
    case TOKEN_CONFIGURATION:
    case TOKEN_ENTITY:
        sem_ParseDirectInstantiation();
        return;
    case TOKEN_FOR:
        sem_ParseForGenerate();
        return;
    default:
        // The left side of a simultaneous statement may be a full expression, so whatever can
        // start one is let through here and classed by the look-ahead.
        if (!sem_StartsExpression())
            sem_SyntaxError(kConcNameStarts);
        conc_ParseNameStatement();
        return;
    }
}

// The keyword is not consumed here: the called rules start at it and take the statement position
// from it.
void sem_ParseKeywordStatement() {
    AnalysisState &state = gAnalysis;
    switch (lex_TokenCode) {
    case TOKEN_ASSERT:
        sem_ParseConcurrentAssertion();
        return;
    case TOKEN_IF:
        // The flag is cleared before the rule runs, so a value left by an earlier declaration does
        // not reach an if, case, procedural or break statement.
        state.impureFunction = false;
        conc_ParseIfStatement();
        return;
    case TOKEN_CASE:
    case TOKEN_IMPURE:
    case TOKEN_PURE:
    case TOKEN_PROCEDURAL:
        state.impureFunction = false;
        ams_ParseSimultaneousStatement();
        return;
    case TOKEN_BREAK:
        state.impureFunction = false;
        sem_ParseBreakStatement();
        return;
    case TOKEN_PROCESS:
        sem_ParseProcessStatement();
        return;
    // From sem_ParseLabeledStatement only 'with' arrives here, the other keywords of its list
    // having their own cases above.
    default:
        sem_ParseSelectedAssignmentStart();
        return;
    }
}

void sem_ParseConditionalAssignment() {
    AnalysisState &state = gAnalysis;
    // A null target means that the leading name was refused as a target. No node is built then,
    // but the rest is still parsed, so that the parser ends up behind the whole statement.
    vifNode target = gLeadingName.node;
    vifNode statement = kVifNullNode;
    if (target != kVifNullNode) {
        statement = conc_NewStatement(va_conditional_signal_assign_stm, msg_NodePosition(target));
        vifSet_has_conditional_waveform_s(statement, vif_NewList(va_conditional_waveform_alt));
    }
    // A dropped statement takes no label.
    state.pendingLabel = false;
    // The record is global, so it is cleared first to keep fields of an earlier assignment out of
    // this one, and cleared again at the end.
    gAssignment = CurrentAssignment();
    gAssignment.statement = statement;
    gAssignment.target = target;
    lex_NextToken();
    conc_ParseAssignmentOptions(statement);
    for (;;) {
        conc_RequireWaveformStart();
        vifNode alternative = kVifNullNode;
        if (statement != kVifNullNode) {
            alternative = vif_AllocPermanentNode(va_conditional_waveform_alt);
            // The position of an alternative is the first token of its waveform, so it is taken
            // before the waveform is read.
            vifSet_has_srcpos(alternative, lex_TokenPosition());
            vifList alternatives = vifGet_has_conditional_waveform_s(statement);
            vif_Append(alternatives, va_conditional_waveform_alt, alternative);
            // The append works on a local list variable, so the list is stored back for the node
            // to hold what the append left.
            vifSet_has_conditional_waveform_s(statement, alternatives);
        }
        gAssignment.alternative = alternative;
        sem_ParseWaveform();
        // A waveform without 'when' is the last one and its alternative keeps no condition. "s <=
        // a when c else b;" gives two alternatives, the second without a condition, and leaves the
        // loop here.
        if (lex_TokenCode != TOKEN_WHEN)
            break;
        lex_NextToken();
        // The condition is parsed and analysed even for a dropped statement, so errors in it are
        // still reported. Only storing it depends on the alternative.
        vifNode condition = conc_ParseCondition();
        if (alternative != kVifNullNode)
            vifSet_has_condition(alternative, condition);
        if (lex_TokenCode != TOKEN_ELSE) {
            // A last waveform with a condition but no 'else' is allowed from VHDL-93 on, hence the
            // language check. "s <= a when c;" ends here with one conditional alternative.
            sem_Require93();
            break;
        }
        lex_NextToken();
    }
    gAssignment = CurrentAssignment();
}

void sem_ParseSimpleSimultaneous() {
    // The left side was parsed and analysed before '==' was reached, so its node and class are
    // taken from gLeadingName.
    ams_ParseSimpleSimultaneousRest(gLeadingName.node, gLeadingName.nameClass, false);
}

void sem_NewSimultaneousNull() {
    AnalysisState &state = gAnalysis;
    // Built without conc_NewStatement, since it differs in several points: the scope is
    // currentRegionNode, the list class is va_SIMULTANEOUS_STM and no postponed mark is set. The
    // position comes from currentPosition, which the caller must have set, as no token is read
    // here.
    vifNode statement = vif_AllocPermanentNode(va_simultaneous_null_stm);
    vifSet_has_srcpos(statement, state.currentPosition);
    vifSet_has_enclosing_scope(statement, state.currentRegionNode);
    sem_AttachPendingLabel(statement);
    vif_Append(state.currentStatementList, va_SIMULTANEOUS_STM, statement);
}

void sem_ParseSelectedAssignmentStart() {
    AnalysisState &state = gAnalysis;
    uint32_t position = lex_TokenPosition();
    lex_NextToken();
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    // Unlike the conditional form, the node is made and labelled before the target is read, so the
    // statement is in the list whatever the target check gives.
    vifNode statement = conc_NewStatement(va_selected_signal_assign_stm, position);
    gAssignment = CurrentAssignment();
    gAssignment.statement = statement;
    state.expressionPosition = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // The selector is kept even when its subtype is not locally static: the choices are then
    // checked against its base type.
    vifNode selector = exputil_AnalyzeExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    vifSet_has_select_exp(statement, selector);
    CaseChoices choices;
    // The choices are checked against the selector, so it has to be analysed before this call,
    // which in turn comes before any choice is read.
    casestm_BeginChoices(choices, selector);
    choices.selected = true;
    sem_Require(TOKEN_SELECT);
    if (!sem_TokenIn(kConcTargetStarts))
        sem_SyntaxError(kConcTargetStarts);
    state.expressionPosition = lex_TokenPosition();
    vifList targetCandidates = sem_NewScratchList();
    vifNode target = kVifNullNode;
    int targetClass = MODE_EXPRESSION;
    // A '(' starts an aggregate target. A name or an operator symbol goes through the name rule.
    if (lex_TokenCode == TOKEN_LEFT_PAREN)
        sem_ParseAggregateOrParenthesized(targetCandidates, target, targetClass);
    else
        sem_ParseName(targetCandidates, target, targetClass);
    // '<=' is only checked here and is consumed further down, after the target has been checked.
    sem_Expect(TOKEN_LESS_EQUAL);
    gAssignment.target = chcktarg_CheckTargetName(target, targetClass, "signal assignment");
    sem_FreeScratchList(targetCandidates);
    lex_NextToken();
    conc_ParseAssignmentOptions(statement);
    conc_ParseSelectedWaveforms(statement, choices);
    // The alternatives gather in the choices record during the loop and reach the statement only
    // here. The position is that of 'with'.
    vifSet_has_selected_waveform_s(statement, casestm_EndChoices(choices, position));
    gAssignment = CurrentAssignment();
}

void sem_ParseConcurrentAssertion() {
    AnalysisState &state = gAnalysis;
    uint32_t position = lex_TokenPosition();
    lex_NextToken();
    // Two nodes are built: this inner assertion holds the parts, and the concurrent statement
    // wraps it. Both carry the position of 'assert'.
    vifNode assertion = vif_AllocPermanentNode(va_assertion_stm);
    vifSet_has_srcpos(assertion, position);
    vifSet_has_enclosing_scope(assertion, state.currentConstruct);
    sem_ParseAssertionParts(assertion);
    // The wrapper is made after the parts are read. It, and not the inner assertion, takes the
    // label and the place in the statement list.
    vifNode statement = conc_NewStatement(va_concurrent_assertion_stm, position);
    vifSet_has_assertion_stm(statement, assertion);
}
