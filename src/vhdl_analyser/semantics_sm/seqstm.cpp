// Sequential statements: the sequence rule, the dispatch on a statement's first token and the
// rules and nodes of each statement. Loops are kept on a stack so that next and exit find the
// loop they leave; a subprogram body being analysed is what return statements check against.
#include "vhdl_analyser/semantics_sm/seqstm.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/assign.h"
#include "vhdl_analyser/semantics_sm/breaks.h"
#include "vhdl_analyser/semantics_sm/casestm.h"
#include "vhdl_analyser/semantics_sm/chkvar.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/isstatic.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/typedecl.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Reads sequential statements from the scanner's token stream and builds their nodes in the same
// pass. A sequence picks the owner's statement list, then alternates one dispatched statement with
// its semicolon until a token no longer starts a statement; compound statements come back to it
// through seq_Nested. The routines share the current list, position and region in gAnalysis, the
// assignment being read in gAssignment, the open loops, and the owning body. Order matters
// throughout: a node takes the position of the current token, so it is normally made before its
// keyword is skipped. This table of start tokens ends with 0.
const int16_t kSeqStatementStarts[] = {TOKEN_LEFT_PAREN,
                                       TOKEN_ASSERT,
                                       TOKEN_CASE,
                                       TOKEN_EXIT,
                                       TOKEN_FOR,
                                       TOKEN_IF,
                                       TOKEN_LOOP,
                                       TOKEN_NEXT,
                                       TOKEN_NULL,
                                       TOKEN_REPORT,
                                       TOKEN_RETURN,
                                       TOKEN_WAIT,
                                       TOKEN_WHILE,
                                       TOKEN_BREAK,
                                       TOKEN_IDENTIFIER,
                                       TOKEN_STRING,
                                       0};

namespace {

const char *const kSeqLabelIn87 = "[Legal in VHDL'93] Label is not allowed in VHDL'87";

// The loops enclosing the statement being read, innermost last, with their labels.
struct LoopFrame {
    // The va_loop_stm node that a next or exit is linked to.
    vifNode loop;
    std::string label;
};
// A loop is on this stack only while its body is read, so its own while condition or range is
// parsed before it is pushed.
std::vector<LoopFrame> gLoops;

// The subprogram body or process whose statements are being read.
vifNode gStatementPartOwner = kVifNullNode;

// Reads the pending label, so it runs before the label is attached to a statement. The message
// goes to the position of the last declaration, not to the current token.
void seq_Label87() {
    AnalysisState &state = gAnalysis;
    if (state.pendingLabel && !state.languageIs93)
        msg_Report(SEVERITY_FAILURE, msg_NodePosition(state.lastDeclaration), "%s", kSeqLabelIn87);
}

// A statement node of the kind at the current position, labelled and appended.
vifNode seq_NewStatement(int inKind) {
    AnalysisState &state = gAnalysis;
    seq_Label87();
    vifNode statement = vif_AllocPermanentNode(inKind);
    // The position is that of the current token. Callers therefore come here before skipping the
    // keyword, or overwrite the position afterwards as the assignments do.
    vifSet_has_srcpos(statement, lex_TokenPosition());
    vifSet_has_enclosing_scope(statement, state.currentConstruct);
    sem_AttachPendingLabel(statement);
    // Appending here, before any nested part is read, keeps the list in source order; the nested
    // statements go to the lists of their own owners.
    vif_Append(state.currentStatementList, va_ITEM, statement);
    return statement;
}

// An expression from the current token, analysed against the expected type mark; null after a
// message.
vifNode seq_ExpressionOfType(vifNode inExpected) {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    gAnalysis.expressionPosition = lex_TokenPosition();
    // The candidate interpretations live in a scratch list that must last until the analysis has
    // chosen among them, and is freed right after.
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // A null type means there is no context to resolve against, as for a case selector or the
    // expression of a misplaced return.
    vifNode expression = inExpected != kVifNullNode
                             ? sem_AnalyzeExpressionOfType(candidates, node, modeClass, inExpected)
                             : exputil_AnalyzeExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    return expression;
}

vifNode seq_Condition() {
    return seq_ExpressionOfType(gAnalysis.booleanType);
}

// Statements into the owner's list; the enclosing list is current again afterwards.
void seq_Nested(vifNode inOwner) {
    // sem_ParseSequenceOfStatements leaves the inner list current. Without this copy, the
    // statements after an "end if" would be appended to the last branch.
    vifList enclosing = gAnalysis.currentStatementList;
    if (sem_TokenIn(kSeqStatementStarts))
        sem_ParseSequenceOfStatements(inOwner);
    else if (vifGet_has_stm_s(inOwner) == kVifEmptyList)
        vifSet_has_stm_s(inOwner, vif_NewList(va_SEQUENTIAL_STM));
    gAnalysis.currentStatementList = enclosing;
}

// The closing identifier of an if, case or loop statement, against the statement's label.
void seq_ClosingLabel(const char *inWord) {
    // The closing name is optional, and it is checked while it is still the current token.
    if (lex_TokenCode != TOKEN_IDENTIFIER)
        return;
    sem_CheckEndStatementLabel(inWord);
    lex_NextToken();
}

// Called before END is consumed, so the end position is that of the END keyword and not of the
// token after it.
void seq_EndPosition(vifNode inStatement) {
    vifSet_has_end_srcpos(inStatement, lex_TokenPosition());
}

// The severity expression of an assertion or report, else the given literal of SEVERITY_LEVEL
// (its position in the type).
void seq_SeverityOrDefault(vifNode inStatement, int inDefaultPosition) {
    AnalysisState &state = gAnalysis;
    if (lex_TokenCode == TOKEN_SEVERITY) {
        lex_NextToken();
        vifSet_has_severity_exp(inStatement, seq_ExpressionOfType(state.severityLevelType));
        return;
    }
    // When the severity type is not available, the statement simply keeps no severity expression.
    vifNode severity = state.severityLevelType;
    if (severity == kVifNullNode)
        return;
    vifNode literal = kVifNullNode;
    int position = 0;
    // The walk visits the whole enumeration and picks by count. With position 2 the counter runs
    // 0, 1, 2 and the third literal, ERROR in the standard SEVERITY_LEVEL, is taken.
    vif_ForEachElement(vifGet_has_enumeral_s(severity), [&](vifNode inLit) {
        if (position++ == inDefaultPosition)
            literal = inLit;
    });
    // The default has no text of its own in the source, so the reference to the literal borrows
    // the statement's position.
    if (literal != kVifNullNode)
        vifSet_has_severity_exp(inStatement,
                                sem_NewUsedObject(literal, vifGet_has_srcpos(inStatement)));
}

void seq_ParseAssertion() {
    vifNode statement = seq_NewStatement(va_assertion_stm);
    // sem_ParseAssertionParts starts at the condition, so the keyword has to be skipped first.
    lex_NextToken();
    sem_ParseAssertionParts(statement);
}

void seq_ParseReport() {
    sem_Require93();
    vifNode statement = seq_NewStatement(va_report_stm);
    lex_NextToken();
    vifSet_has_report_exp(statement, seq_ExpressionOfType(gAnalysis.stringType));
    // Position 0 is NOTE, the language's default for a report statement; an assertion defaults to
    // position 2 instead.
    seq_SeverityOrDefault(statement, 0);
}

// One loop serves "if", "elsif" and "else", since each starts with a keyword to skip. "if a then
// .. elsif b then .. else .. end if" gives three alternatives, the last without a condition.
void seq_ParseIf() {
    vifNode statement = seq_NewStatement(va_if_stm);
    vifList alternatives = vif_NewList(va_cond_alternative);
    vifSet_has_alternative_s(statement, alternatives);
    bool more = true;
    while (more) {
        vifNode alternative = vif_AllocPermanentNode(va_cond_alternative);
        vifSet_has_srcpos(alternative, lex_TokenPosition());
        if (lex_TokenCode == TOKEN_ELSE) {
            lex_NextToken();
            // The else branch is the last one: an "elsif" after it stops the loop and then fails
            // the test for END.
            more = false;
        } else {
            lex_NextToken();
            vifSet_has_condition(alternative, seq_Condition());
            sem_Require(TOKEN_THEN);
        }
        vif_Append(alternatives, va_cond_alternative, alternative);
        // The alternative, not the if statement, owns the nested statements.
        seq_Nested(alternative);
        more = more && (lex_TokenCode == TOKEN_ELSIF || lex_TokenCode == TOKEN_ELSE);
    }
    seq_EndPosition(statement);
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_IF);
    seq_ClosingLabel("If");
}

void seq_ParseCase() {
    vifNode statement = seq_NewStatement(va_case_stm);
    // Kept because the tokens move on, while casestm_EndChoices needs the place where the case
    // began once all alternatives are read.
    uint32_t position = lex_TokenPosition();
    lex_NextToken();
    // The selector is kept even when its subtype is not locally static: the choices are then
    // checked against its base type.
    vifNode selector = seq_ExpressionOfType(kVifNullNode);
    vifSet_has_case_exp(statement, selector);
    sem_Require(TOKEN_IS);
    // Collects the choices across the alternatives: opened with the selector before the first
    // "when", extended by each one, and closed to give the alternative list.
    CaseChoices choices;
    casestm_BeginChoices(choices, selector);
    // Only tests the token and leaves it for the loop, which skips it itself. A case without any
    // alternative is thus an error.
    sem_Expect(TOKEN_WHEN);
    while (lex_TokenCode == TOKEN_WHEN) {
        lex_NextToken();
        // Looked at before the alternative is made, because both its creation and the reading of
        // its choices depend on it.
        bool others = lex_TokenCode == TOKEN_OTHERS;
        vifNode alternative = casestm_NewAlternative(choices, others);
        casestm_ParseChoices(choices, alternative, others);
        sem_Require(TOKEN_ARROW);
        seq_Nested(alternative);
    }
    vifSet_has_alternative_s(statement, casestm_EndChoices(choices, position));
    seq_EndPosition(statement);
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_CASE);
    seq_ClosingLabel("Case");
}

// The label of a loop: written, or generated for an unlabelled loop.
std::string seq_LoopLabel(vifNode inLoop) {
    vifNode label = vifGet_has_label(inLoop);
    if (label != kVifNullNode)
        return vif_Text(vifGet_has_simple_name(vifGet_has_id(label)));
    AnalysisState &state = gAnalysis;
    std::string generated = "_P" + std::to_string(state.nextProcessLabel++);
    // Entered in the region around the loop, which seq_ParseLoop has not yet replaced.
    SymbolEntry entry = symtab_Enter(state.currentRegion, generated.c_str());
    label = sem_NewLabel(entry, state.currentConstruct);
    // Label and loop are linked both ways, as later steps reach the label's entry through the
    // loop.
    vifSet_has_labeled_stm(label, inLoop);
    vifSet_has_label(inLoop, label);
    return generated;
}

void seq_ParseLoop() {
    AnalysisState &state = gAnalysis;
    vifNode loop = seq_NewStatement(va_loop_stm);
    std::string label = seq_LoopLabel(loop);
    // The scope is opened before the iteration scheme is read, so that a loop parameter is
    // declared inside the loop and disappears with it.
    symtab_PushScope(vifGet_has_id(vifGet_has_label(loop)));
    // Saved for the end of the loop, since nested loops replace the current region in the same
    // way.
    SymbolEntry enclosingRegion = state.currentRegion;
    state.currentRegion = vifGet_has_id(vifGet_has_label(loop));
    // A plain "loop" takes neither branch and keeps no scheme.
    if (lex_TokenCode == TOKEN_WHILE) {
        lex_NextToken();
        vifNode scheme = vif_AllocPermanentNode(va_while_iteration);
        vifSet_has_enclosing_scope(scheme, loop);
        vifSet_has_condition(scheme, seq_Condition());
        vifSet_has_scheme(loop, scheme);
    } else if (lex_TokenCode == TOKEN_FOR) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        vifNode parameter = vif_AllocPermanentNode(va_for_iteration);
        vifSet_has_srcpos(parameter, lex_TokenPosition());
        vifSet_has_enclosing_scope(parameter, loop);
        // The parameter changes with each iteration, so its value must not count as known at
        // analysis time.
        vifSet_has_evaluation_time(parameter, vifEnum::Dynamic_Evaluation);
        // The text is copied now, because the parameter is declared only after its range, when the
        // scanner has long left the name.
        std::string name = sem_TokenText();
        lex_NextToken();
        sem_Require(TOKEN_IN);
        sem_ParseRangeConstraint();
        // The range parser returns nothing and leaves its result in gPendingRange, so it is
        // fetched before another range can be read.
        vifNode range = gPendingRange.range;
        vifSet_has_constraint(parameter, range);
        // Declared only now: the range may not name the parameter.
        SymbolEntry entry = symtab_Enter(state.currentRegion, name.c_str());
        // The entry and the parameter refer to each other: a lookup by name reaches the
        // declaration, and the declaration its name.
        vifSet_has_id(parameter, entry);
        vifSet_has_def(entry, parameter);
        vifSet_has_scheme(loop, parameter);
    }
    sem_Require(TOKEN_LOOP);
    // Pushed only around the body; the pop must match it, or a later next or exit would bind to a
    // loop already closed.
    gLoops.push_back({loop, label});
    seq_Nested(loop);
    gLoops.pop_back();
    seq_EndPosition(loop);
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_LOOP);
    // The region goes back before the scope is closed, so nothing is entered in the finished loop
    // from here on.
    state.currentRegion = enclosingRegion;
    symtab_PopConstructlessScope();
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        std::string closing = sem_TokenText();
        // A VHDL identifier starts with a letter, or with a backslash when extended, so the prefix
        // "_P" marks a label made by seq_LoopLabel.
        bool generated = label.compare(0, 2, "_P") == 0;
        if (!state.languageIs93)
            sem_Require93();
        else if (generated)
            msg_Report(SEVERITY_ERROR, 0, "Loop has end label %s but no begin label",
                       closing.c_str());
        else if (closing != label)
            msg_Report(SEVERITY_ERROR, 0, "Loop labels do not match : %s & %s", closing.c_str(),
                       label.c_str());
        // The name is skipped whichever check failed, so that the caller finds the semicolon.
        lex_NextToken();
    }
}

// next and exit: the loop they leave and their condition.
void seq_ParseNextOrExit(bool inExit) {
    vifNode statement = seq_NewStatement(inExit ? va_exit_stm : va_next_stm);
    uint32_t position = lex_TokenPosition();
    lex_NextToken();
    // Without a label the statement leaves the innermost loop, which is the last on the stack.
    vifNode loop = gLoops.empty() ? kVifNullNode : gLoops.back().loop;
    if (gLoops.empty())
        msg_Report(SEVERITY_ERROR, position, "%s statement is only allowed within a loop statement",
                   inExit ? "Exit" : "Next");
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        std::string label = sem_TokenText();
        // A written label replaces that default altogether: if no enclosing loop bears it, the
        // statement is linked to no loop rather than to the innermost one.
        loop = kVifNullNode;
        // Searched from the inside out. With A around B, "exit A" compares B first and then finds
        // A; of two equal labels the inner one wins.
        for (auto frame = gLoops.rbegin(); frame != gLoops.rend(); ++frame)
            if (frame->label == label) {
                loop = frame->loop;
                break;
            }
        // Outside any loop the message above has already been given, so the label is not reported
        // as well.
        if (loop == kVifNullNode && !gLoops.empty())
            msg_Report(SEVERITY_ERROR, 0, "%s is not the label of an enclosing loop statement",
                       label.c_str());
        lex_NextToken();
    }
    vifSet_has_loop_stm(statement, loop);
    if (lex_TokenCode == TOKEN_WHEN) {
        lex_NextToken();
        vifSet_has_condition(statement, seq_Condition());
    }
}

void seq_ParseReturn() {
    AnalysisState &state = gAnalysis;
    vifNode statement = seq_NewStatement(va_return_stm);
    uint32_t position = lex_TokenPosition();
    lex_NextToken();
    // Null in a process, even though the process also owns its statements.
    vifNode body = sem_EnclosingBody();
    bool expression = sem_StartsExpression();
    if (body == kVifNullNode) {
        msg_Report(SEVERITY_ERROR, position,
                   "Return statement is only allowed within a subprogram body");
        // The misplaced expression is still read and analysed, without an expected type, so that
        // parsing goes on at the semicolon.
        if (expression)
            seq_ExpressionOfType(kVifNullNode);
        return;
    }
    // Set for procedures and functions alike, and also when the function's return lacks its
    // expression; a return outside a body does not count.
    state.returnSeen = true;
    vifNode subprogram = vifGet_has_name(body);
    if (vif_KindOf(body) == va_proc_body) {
        if (expression) {
            msg_Report(SEVERITY_ERROR, position,
                       "Return statement in a procedure body must not have an expression");
            seq_ExpressionOfType(kVifNullNode);
        }
        return;
    }
    if (!expression) {
        msg_Report(SEVERITY_ERROR, position,
                   "Return statement in a function body must have an expression");
        return;
    }
    // The function's result subtype is the expected type and so helps to choose among overloaded
    // meanings of the expression.
    vifNode result = vifGet_has_constraint(subprogram);
    vifSet_has_return_exp(statement, seq_ExpressionOfType(result));
}

// The clauses are optional but their order is fixed: on, until, for. A clause out of order is left
// unread for the caller's semicolon test.
void seq_ParseWait() {
    vifNode statement = sem_MakeWaitStatement();
    lex_NextToken();
    // ON is not skipped here, because sem_ParseSensitivityList begins by skipping the token before
    // the first name.
    if (lex_TokenCode == TOKEN_ON)
        sem_ParseSensitivityList(statement);
    if (lex_TokenCode == TOKEN_UNTIL) {
        lex_NextToken();
        vifSet_has_condition(statement, seq_Condition());
    }
    // Does the steps of seq_ExpressionOfType itself, because the timeout analysis also takes the
    // wait statement.
    if (lex_TokenCode == TOKEN_FOR) {
        lex_NextToken();
        if (!sem_StartsExpression())
            sem_SyntaxError(kSemExpressionStarts);
        gAnalysis.expressionPosition = lex_TokenPosition();
        vifList candidates = sem_NewScratchList();
        vifNode node = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseExpression(candidates, node, modeClass);
        sem_AnalyzeTimeoutExpression(candidates, node, modeClass, statement);
        sem_FreeScratchList(candidates);
    }
}

// ':=' or '<=' after a target (checked by the caller: null when illegal).
void seq_ParseAssignment(vifNode inTarget) {
    AnalysisState &state = gAnalysis;
    if (lex_TokenCode == TOKEN_ASSIGN) {
        lex_NextToken();
        vifNode statement = kVifNullNode;
        if (inTarget != kVifNullNode) {
            statement = seq_NewStatement(va_variable_assign_stm);
            // The current token is already past ":=", so the position set by seq_NewStatement is
            // replaced with that of the target.
            vifSet_has_srcpos(statement, msg_NodePosition(inTarget));
        }
        // Filled in before the source is parsed, so that the routines reading the right-hand side
        // find the assignment they belong to.
        gAssignment.statement = statement;
        gAssignment.target = inTarget;
        if (!sem_StartsExpression())
            sem_SyntaxError(kSemExpressionStarts);
        state.expressionPosition = lex_TokenPosition();
        vifList candidates = sem_NewScratchList();
        vifNode node = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseExpression(candidates, node, modeClass);
        if (inTarget != kVifNullNode) {
            vifNode source = exputil_AnalyzeExpression(candidates, node, modeClass);
            // The types are compared only when the source came out as a usable expression, which
            // avoids a second message after a failed analysis.
            if (source != kVifNullNode && modeClass > NAME_ERROR)
                chkvar_EndVariableAssignment(sem_CheckAssignmentTypes(inTarget, source));
        }
        sem_FreeScratchList(candidates);
        return;
    }
    sem_Expect(TOKEN_LESS_EQUAL);
    lex_NextToken();
    vifNode statement = kVifNullNode;
    if (inTarget != kVifNullNode) {
        statement = seq_NewStatement(va_signal_assign_stm);
        vifSet_has_srcpos(statement, msg_NodePosition(inTarget));
        vifSet_has_signal_name(statement, inTarget);
    }
    // sem_ParseWaveform takes no argument and finds the statement to fill here, so this must come
    // before it.
    gAssignment.statement = statement;
    gAssignment.target = inTarget;
    sem_ParseDelayMechanism(statement);
    sem_ParseWaveform();
}

// A statement that starts with a name: a procedure call, an assignment or a label.
void seq_ParseNamed() {
    AnalysisState &state = gAnalysis;
    // The name is parsed differently as a target and as a procedure call, so the scanner looks
    // ahead for the kind before the first token is consumed.
    bool assignment = lex_LookAheadStatementKind() != 0;
    uint32_t position = lex_TokenPosition();
    state.expressionPosition = position;
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = assignment ? MODE_EXPRESSION : MODE_PROCEDURE_CALL;
    sem_ParseName(candidates, node, modeClass);
    // The class comes back changed by the parser. For "L: x := 1" it is NAME_LABEL; the colon is
    // then skipped and the dispatcher entered again for the labelled statement, whose semicolon is
    // left to the sequence loop.
    if (modeClass == NAME_LABEL) {
        sem_FreeScratchList(candidates);
        sem_Require(TOKEN_COLON);
        if (!sem_TokenIn(kSeqStatementStarts))
            sem_SyntaxError(kSeqStatementStarts);
        sem_ParseSequentialStatements();
        return;
    }
    if (lex_TokenCode == TOKEN_ASSIGN || lex_TokenCode == TOKEN_LESS_EQUAL) {
        const char *kind =
            lex_TokenCode == TOKEN_ASSIGN ? "variable assignment" : "signal assignment";
        // This shared field is written wherever an expression starts, so it is set back to the
        // start of the name before the target is checked.
        state.expressionPosition = position;
        vifNode target = chcktarg_CheckTargetName(node, modeClass, kind);
        sem_FreeScratchList(candidates);
        seq_ParseAssignment(target);
        return;
    }
    state.expressionPosition = position;
    switch (modeClass) {
    case NAME_OVERLOADED:
    case NAME_DECLARATION:
        // A procedure call does not pass through seq_NewStatement, which makes this check for most
        // other statements, so it is made here.
        seq_Label87();
        sem_MakeProcedureCall(candidates);
        break;
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, position, "Signature is not allowed at this place");
        break;
    case NAME_EXPRESSION:
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, position, "Illegal name: expecting procedure call");
        break;
    default:
        break;
    }
    sem_FreeScratchList(candidates);
}

// A target in parentheses gives no hint of the assignment's kind in advance: both operators are
// accepted after it, and seq_ParseAssignment then decides by the token.
void seq_ParseAggregateTarget() {
    AnalysisState &state = gAnalysis;
    uint32_t position = lex_TokenPosition();
    state.expressionPosition = position;
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseAggregateOrParenthesized(candidates, node, modeClass);
    static const int16_t assignments[] = {TOKEN_ASSIGN, TOKEN_LESS_EQUAL, 0};
    if (!sem_TokenIn(assignments))
        sem_SyntaxError(assignments);
    vifNode target = chcktarg_CheckTargetName(node, modeClass, "assignment");
    sem_FreeScratchList(candidates);
    seq_ParseAssignment(target);
}

} // namespace

// The token before the first name must be current on entry. Each round skips one token and reads
// one name: for "on a, b" it skips "on", reads a, skips the comma and reads b.
void sem_ParseSensitivityList(vifNode inOwner) {
    static const int16_t nameStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
    // Comes before the names, which proc_AnalyzeSensitivityName appends to the current name list.
    sem_NewNameList(inOwner);
    do {
        lex_NextToken();
        if (!sem_TokenIn(nameStarts))
            sem_SyntaxError(nameStarts);
        gAnalysis.expressionPosition = lex_TokenPosition();
        vifList candidates = sem_NewScratchList();
        vifNode name = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseName(candidates, name, modeClass);
        proc_AnalyzeSensitivityName(exputil_AnalyzeExpression(candidates, name, modeClass));
        sem_FreeScratchList(candidates);
    } while (lex_TokenCode == TOKEN_COMMA);
}

void proc_AnalyzeSensitivityName(vifNode inName) {
    if (inName == kVifNullNode)
        return;
    vifNode signal = sem_DenotedSignal(inName);
    if (signal == kVifNullNode) {
        // For a used name the message is about the declared object, so it can say which variable
        // or constant stands where a signal is needed.
        vifNode object =
            vif_KindOf(inName) == va_general_used_object ? vifGet_has_obj_def(inName) : inName;
        if (vif_IsMember(va_OBJECT_ITEM, vif_KindOf(object)))
            msg_Report(SEVERITY_ERROR, 0,
                       "%s is not a signal: only signal names are allowed in sensivity list",
                       vif_Text(vifGet_has_simple_name(vifGet_has_id(object))));
        else
            msg_Report(SEVERITY_ERROR, 0, "Expecting signal name in sensivity list");
        return;
    }
    // A result of 0 means the signal may not be referenced here, and the name stays out of the
    // list.
    if (sem_CheckObjectReference(signal, msg_NodePosition(inName)) == 0)
        return;
    // Appended before the static test, so a name that is not static is reported but remains in the
    // list.
    vif_Append(gAnalysis.currentNameList, va_NAME_EXP, inName);
    if (!isstatic_IsStaticPrefix(inName))
        msg_Report(SEVERITY_ERROR, 0, "Actual signal must have a static name");
}

// Expects the first token of the condition; the report and severity parts are optional and must
// come in that order.
void sem_ParseAssertionParts(vifNode ioAssertion) {
    vifSet_has_assert_exp(ioAssertion, seq_Condition());
    if (lex_TokenCode == TOKEN_REPORT) {
        lex_NextToken();
        vifSet_has_report_exp(ioAssertion, seq_ExpressionOfType(gAnalysis.stringType));
    }
    seq_SeverityOrDefault(ioAssertion, 2);
}

// Accepts "transport", "inertial", "reject t inertial" or nothing; with nothing the statement is
// left as it is. A null statement only has its tokens consumed.
void sem_ParseDelayMechanism(vifNode inStatement) {
    AnalysisState &state = gAnalysis;
    if (lex_TokenCode == TOKEN_TRANSPORT) {
        if (inStatement != kVifNullNode)
            vifSet_has_transport(inStatement, 1);
        lex_NextToken();
    } else if (lex_TokenCode == TOKEN_REJECT || lex_TokenCode == TOKEN_INERTIAL) {
        sem_Require93();
        if (lex_TokenCode == TOKEN_REJECT) {
            lex_NextToken();
            vifNode reject = seq_ExpressionOfType(state.timeType);
            if (inStatement != kVifNullNode)
                vifSet_has_reject_time(inStatement, reject);
            // Tests for "inertial" without skipping it, so that the one skip below serves both
            // "reject 2 ns inertial" and a plain "inertial".
            sem_Expect(TOKEN_INERTIAL);
        }
        lex_NextToken();
    }
}

void sem_ParseWaveform() {
    AnalysisState &state = gAnalysis;
    gAssignment.nullElement = false;
    // The waveform belongs to the alternative if one is being read, else to the statement. Both
    // are null after an illegal target, and the elements are then read without a list to hold
    // them.
    vifNode owner =
        gAssignment.alternative != kVifNullNode ? gAssignment.alternative : gAssignment.statement;
    if (owner != kVifNullNode)
        vifSet_has_waveform_s(owner, vif_NewList(va_WAVEFORM_ELEM));
    do {
        // False on the first round, when the caller stands at the first element; later rounds
        // begin at the comma that kept the loop going.
        if (lex_TokenCode == TOKEN_COMMA)
            lex_NextToken();
        vifList candidates = sem_NewScratchList();
        vifNode node = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        state.expressionPosition = lex_TokenPosition();
        sem_ParseWaveformElement(candidates, node, modeClass);
        sem_FreeScratchList(candidates);
    } while (lex_TokenCode == TOKEN_COMMA);
    // Checked once the waveform has settled the type of an aggregate target.
    chksign_CheckGuardedTargets();
}

void sem_ParseSubprogramDeclarativePart(const int16_t *inItemStarts) {
    while (sem_TokenIn(inItemStarts))
        sem_ParseSubprogramItem();
    // The scope is examined only after the last item, since a full type or a body may follow its
    // first declaration anywhere in the part.
    const Scope &top = gScopes.scopes[static_cast<size_t>(gScopes.depth)];
    if (top.openIncompleteTypes != 0)
        sem_CheckIncompleteTypes();
    if (top.openSubprogramBodies != 0)
        sem_ReportMissingBodies();
}

void sem_ParseSequenceOfStatements(vifNode inOwner) {
    AnalysisState &state = gAnalysis;
    // A list that is already there is kept, and new statements are added at its end.
    if (vifGet_has_stm_s(inOwner) == kVifEmptyList)
        vifSet_has_stm_s(inOwner, vif_NewList(va_SEQUENTIAL_STM));
    state.currentStatementList = vifGet_has_stm_s(inOwner);
    // A statement part that an error ended left its loops behind.
    if (state.sequentialDepth == 0)
        gLoops.clear();
    // Restored at the end, so a body or process inside another one gives way to the outer owner
    // again.
    vifNode enclosingOwner = gStatementPartOwner;
    int kind = vif_KindOf(inOwner);
    // Branches and loops do not become the owner, so a return deep inside nested ifs still finds
    // its function or procedure.
    if (kind == va_func_body || kind == va_proc_body || kind == va_process_stm)
        gStatementPartOwner = inOwner;
    state.sequentialDepth++;
    NestingGuard guard;
    do {
        // Set again for each statement, because reading the one before may have made another list
        // current.
        state.currentStatementList = vifGet_has_stm_s(inOwner);
        sem_ParseSequentialStatements();
        sem_Require(TOKEN_SEMICOLON);
    } while (sem_TokenIn(kSeqStatementStarts));
    state.sequentialDepth--;
    gStatementPartOwner = enclosingOwner;
}

vifNode sem_EnclosingBody() {
    int kind = vif_KindOf(gStatementPartOwner);
    return kind == va_func_body || kind == va_proc_body ? gStatementPartOwner : kVifNullNode;
}

// Reads exactly one statement and leaves its semicolon, so that seq_ParseNamed can call it again
// after a label.
void sem_ParseSequentialStatements() {
    // Cleared so that no statement, target or alternative of an earlier assignment is taken up by
    // sem_ParseWaveform.
    gAssignment = CurrentAssignment();
    switch (lex_TokenCode) {
    case TOKEN_LEFT_PAREN:
        seq_ParseAggregateTarget();
        break;
    case TOKEN_ASSERT:
        seq_ParseAssertion();
        break;
    case TOKEN_CASE:
        seq_ParseCase();
        break;
    case TOKEN_EXIT:
    case TOKEN_NEXT:
        seq_ParseNextOrExit(lex_TokenCode == TOKEN_EXIT);
        break;
    case TOKEN_FOR:
    case TOKEN_LOOP:
    case TOKEN_WHILE:
        seq_ParseLoop();
        break;
    case TOKEN_IF:
        seq_ParseIf();
        break;
    case TOKEN_NULL:
        // The node is made while NULL is still current, which gives it the keyword's position;
        // there is nothing else to record.
        seq_NewStatement(va_null_stm);
        lex_NextToken();
        break;
    case TOKEN_REPORT:
        seq_ParseReport();
        break;
    case TOKEN_RETURN:
        seq_ParseReturn();
        break;
    case TOKEN_WAIT:
        seq_ParseWait();
        break;
    case TOKEN_IDENTIFIER:
    // An operator symbol is written as a string, so a name may begin with one.
    case TOKEN_STRING:
        seq_ParseNamed();
        break;
    case TOKEN_BREAK:
        sem_ParseBreakStatement();
        break;
    default:
        sem_SyntaxError(kSeqStatementStarts);
    }
}
