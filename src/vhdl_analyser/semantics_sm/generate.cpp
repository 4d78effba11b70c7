// Generate statements: the region of the label, the for and if schemes, and the body with its
// optional declarative part, read like a block's.
#include "vhdl_analyser/semantics_sm/generate.h"

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/blockstm.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The generate statement of the innermost open region.
vifNode generate_Current() {
    // Meaningful only after sem_BeginGenerateStatement has made the new statement the current
    // construct; the scheme functions rely on that to attach their node to the right statement.
    return gAnalysis.currentConstruct;
}

// 'pure' or 'impure' opens a declarative part only when 'function' follows; otherwise it starts
// a simultaneous or procedural statement.
bool generate_PureFunctionFollows() {
    // Looks one token ahead and rewinds, so the caller finds 'pure' or 'impure' current again
    // whatever the answer. The mark has to be released after the replay.
    int32_t mark = lex_MarkTokens();
    lex_NextToken();
    bool function = lex_TokenCode == TOKEN_FUNCTION;
    lex_ReplayTokens(mark);
    lex_UnmarkTokens();
    return function;
}

bool generate_DeclarativePartFollows() {
    // These two words need the lookahead because the first token alone does not settle the case;
    // other tokens are decided by sem_StartsBlockItem.
    if (lex_TokenCode == TOKEN_PURE || lex_TokenCode == TOKEN_IMPURE)
        return generate_PureFunctionFollows();
    return sem_StartsBlockItem();
}

} // namespace

void sem_BeginGenerateStatement() {
    AnalysisState &state = gAnalysis;
    // The label is taken to be the last declaration made, so nothing else may be declared between
    // the label and this call. The enclosing construct is saved here as well, because
    // currentConstruct is overwritten below.
    vifNode label = state.lastDeclaration;
    vifNode enclosing = state.currentConstruct;
    vifNode statement = vif_AllocPermanentNode(va_generate_stm);
    // The message does not stop the rule: the statement is still built, so its body can be read
    // and analysed.
    if (state.postponedSeen)
        msg_Report(SEVERITY_ERROR, state.postponedPosition,
                   "Concurrent statement %s may not be postponed", "generate statement");
    vif_Append(state.currentStatementList, va_CONCURRENT_STM, statement);
    vifSet_has_labeled_stm(label, statement);
    vifSet_has_label(statement, label);
    state.pendingLabel = false;
    SymbolEntry region = vifGet_has_id(label);
    symtab_PushScope(region);
    state.currentRegionName = vif_Text(vifGet_has_simple_name(region));
    state.currentConstruct = statement;
    state.currentRegionNode = statement;
    // Both lists start empty so that declarations inside the generate statement collect separately
    // from those of the enclosing region.
    state.currentDeclarationList = kVifEmptyList;
    state.currentImplicitDeclarationList = kVifEmptyList;
    sem_BindConfigurations(label, gScopes.depth - 1);
    vifSet_has_enclosing_scope(statement, enclosing);
    vifSet_has_srcpos(statement, state.currentPosition);
    // In the other units the guard of the enclosing construct is handed on. Each generate
    // statement copies it from its direct parent, so a generate nested in a generate inside a
    // guarded block still gets the block's guard. The attribute test is needed because not every
    // kind of enclosing node has one.
    if (state.unitKind == 1)
        msg_Report(SEVERITY_ERROR, state.currentPosition,
                   "No generate statement may appear in the entity statement part");
    else if (vif_HasAttribute(enclosing, vifAttr_has_guard))
        vifSet_has_guard(statement, vifGet_has_guard(enclosing));
}

vifNode sem_BeginForGeneration() {
    AnalysisState &state = gAnalysis;
    SymbolEntry entry = symtab_Enter(state.currentRegion, sem_TokenText());
    vifSet_has_real_name(entry, lex_CopyTokenText());
    // Keeps the parameter out of sight while its own range is read: in "for i in 0 to i" the
    // second i does not denote the parameter. sem_EndForGeneration ends this.
    declare_HideUntilEnd(entry);
    vifNode parameter = vif_AllocPermanentNode(va_for_generation);
    vifSet_has_evaluation_time(parameter, vifEnum::Globally_Static_Evaluation);
    vifSet_has_id(parameter, entry);
    vifSet_has_enclosing_scope(parameter, generate_Current());
    vifSet_has_srcpos(parameter, lex_TokenPosition());
    vifSet_has_def(entry, parameter);
    vifSet_has_scheme(generate_Current(), parameter);
    return parameter;
}

void sem_EndForGeneration(vifNode inParameter) {
    vifSet_has_constraint(inParameter, gPendingRange.range);
    // A parameter without a good range has its name hidden, so that the body does not work with a
    // parameter lacking a usable constraint. This covers both a reported error and a range that
    // was never produced.
    if (gPendingRange.error || gPendingRange.range == kVifNullNode)
        declare_HideName(vifGet_has_id(inParameter));
    sem_ResetHiddenEntries();
}

vifNode sem_MakeIfGeneration(vifList &ioCandidates, vifNode inCondition, int inClass) {
    // The condition is null when the analysis fails; the scheme is still created and attached, so
    // the statement has a scheme node in either case.
    vifNode condition =
        sem_AnalyzeExpressionOfType(ioCandidates, inCondition, inClass, gAnalysis.booleanType);
    vifNode scheme = vif_AllocPermanentNode(va_if_generation);
    vifSet_has_condition(scheme, condition);
    vifSet_has_scheme(generate_Current(), scheme);
    return scheme;
}

void sem_ParseGenerateBody() {
    AnalysisState &state = gAnalysis;
    NestingGuard nesting;
    // Fetched before the body is read, because nested statements make themselves the current
    // construct; the end label must be checked against this statement.
    vifNode statement = generate_Current();
    sem_Require(TOKEN_GENERATE);
    state.inDeclarativePart = true;
    // Three forms are accepted: 'begin' at once, declarations closed by a mandatory 'begin', or
    // statements straight away with no 'begin' at all. Declarations are allowed only from VHDL'93
    // on.
    if (lex_TokenCode == TOKEN_BEGIN) {
        lex_NextToken();
    } else if (generate_DeclarativePartFollows()) {
        sem_Require93();
        sem_ParseBlockDeclarativePart();
        sem_Require(TOKEN_BEGIN);
    }
    state.inDeclarativePart = false;
    sem_ParseArchitectureStatementPart();
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_GENERATE);
    // The closing label is optional, and it is checked while its token is still current.
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckBlockEndLabel(statement);
        lex_NextToken();
    }
    sem_EndGenerateStatement();
}

void sem_EndGenerateStatement() {
    sem_SetCurrentPosition();
    sem_CloseStatementRegion(gAnalysis.currentConstruct);
}

void sem_ParseForGenerate() {
    AnalysisState &state = gAnalysis;
    sem_BeginGenerateStatement();
    state.inDeclarativePart = true;
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    // The region has to be open by now, since the parameter is entered in the current region and
    // attached to the current construct.
    vifNode parameter = sem_BeginForGeneration();
    lex_NextToken();
    sem_Require(TOKEN_IN);
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    sem_ParseRangeConstraint();
    sem_EndForGeneration(parameter);
    sem_Expect(TOKEN_GENERATE);
    sem_ParseGenerateBody();
}

void sem_ParseIfGenerate(vifList &ioCandidates, vifNode inCondition, int inClass,
                         uint32_t inIfPosition) {
    // The condition was already parsed when this rule is reached, but it is analysed only after
    // the region is open, because sem_MakeIfGeneration attaches its scheme to the current
    // construct.
    sem_CheckLabelBeforeIf(inIfPosition);
    sem_BeginGenerateStatement();
    gAnalysis.inDeclarativePart = true;
    sem_MakeIfGeneration(ioCandidates, inCondition, inClass);
    sem_ParseGenerateBody();
}
