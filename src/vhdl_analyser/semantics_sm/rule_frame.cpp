// The rule frame: token tests and requirements, language-kind checks, labels and closing
// names, and the frames of statement parts, block declarative parts and one concurrent
// statement. A rule is called with its first token current and returns on the token after it.
#include "vhdl_analyser/semantics_sm/rule_frame.h"

#include <string>
#include <vector>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/concrules.h"
#include "vhdl_analyser/semantics_sm/concstm.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/typedecl.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The checks that report VHDL'93 syntax in an older language kind share this text and pass it
// through "%s", so it is an argument and not a format.
const char *const kFrameLegalIn93 = "[Legal in VHDL'93] Syntax error";

// Tokens that start a concurrent or simultaneous statement of a statement part.
const int16_t kFrameStatementStarts[] = {
    TOKEN_LEFT_PAREN, TOKEN_PLUS,       TOKEN_MINUS,      TOKEN_ABS,        TOKEN_ASSERT,
    TOKEN_CASE,       TOKEN_IF,         TOKEN_IMPURE,     TOKEN_NEW,        TOKEN_NOT,
    TOKEN_NULL,       TOKEN_POSTPONED,  TOKEN_PROCESS,    TOKEN_PURE,       TOKEN_WITH,
    TOKEN_BREAK,      TOKEN_PROCEDURAL, TOKEN_IDENTIFIER, TOKEN_INTEGER,    TOKEN_FLOAT,
    TOKEN_BASED,      TOKEN_CHARACTER,  TOKEN_STRING,     TOKEN_BIT_STRING, 0};

// Statements that start with a keyword.
const int16_t kFrameKeywordStatements[] = {TOKEN_ASSERT,     TOKEN_CASE, TOKEN_IF,   TOKEN_IMPURE,
                                           TOKEN_PROCESS,    TOKEN_PURE, TOKEN_WITH, TOKEN_BREAK,
                                           TOKEN_PROCEDURAL, 0};

// What may follow a label and its ':'.
const int16_t kFrameLabeledStarts[] = {TOKEN_LEFT_PAREN,
                                       TOKEN_PLUS,
                                       TOKEN_MINUS,
                                       TOKEN_ABS,
                                       TOKEN_ASSERT,
                                       TOKEN_BLOCK,
                                       TOKEN_CASE,
                                       TOKEN_COMPONENT,
                                       TOKEN_CONFIGURATION,
                                       TOKEN_ENTITY,
                                       TOKEN_FOR,
                                       TOKEN_IF,
                                       TOKEN_IMPURE,
                                       TOKEN_NEW,
                                       TOKEN_NOT,
                                       TOKEN_NULL,
                                       TOKEN_PROCESS,
                                       TOKEN_PURE,
                                       TOKEN_WITH,
                                       TOKEN_BREAK,
                                       TOKEN_PROCEDURAL,
                                       TOKEN_IDENTIFIER,
                                       TOKEN_INTEGER,
                                       TOKEN_FLOAT,
                                       TOKEN_BASED,
                                       TOKEN_CHARACTER,
                                       TOKEN_STRING,
                                       TOKEN_BIT_STRING,
                                       0};

// Storage behind the pointer that sem_TokenText returns; the next call overwrites it.
std::string gFrameTokenText;

// The last element of a list, null for an empty one.
vifNode frame_LastElement(vifList inList) {
    // Word 2 of a non-empty list leads straight to its last cell, and word 3 of that cell to the
    // element, so the list need not be walked.
    vifRef last = inList != kVifEmptyList ? vif_Word(inList, 2) : 0;
    return last != 0 ? vif_Word(last, 3) : kVifNullNode;
}

// A statement that starts with a name or an expression: the leading name is read, then what
// follows it decides the statement.
void frame_ParseNameStatement() {
    int modeClass = MODE_NONE;
    // The classification looks ahead from the start of the statement, so it must run before a
    // token is consumed. Its result is needed again after the statement has been parsed.
    int kind = concstm_ClassifyStatement(modeClass);
    // The look-ahead stops at the first ';', which may end a statement inside a labelled
    // process ("p: process begin null;"): only 'null' itself makes a simultaneous null.
    bool nullStatement = lex_TokenCode == TOKEN_NULL;
    vifList candidates = kVifEmptyList;
    if (nullStatement) {
        // A leading 'null' holds no name to analyse, so the candidate list stays empty on this
        // path.
        lex_NextToken();
    } else {
        vifNode name = kVifNullNode;
        sem_ParseSimpleExpression(candidates, name, modeClass);
        // This runs before the next token is examined, so it is also called for a name that then
        // turns out to be a label.
        concstm_AnalyzeCallOrTarget(name, modeClass, candidates);
    }
    switch (lex_TokenCode) {
    case TOKEN_COLON:
        // sem_CheckLabelBeforeIf relies on this flag to tell a labelled 'if' from a bare one.
        gAnalysis.labelSeen = true;
        lex_NextToken();
        // Here 'postponed' stands after the label; the one before a statement is handled in
        // sem_ParseConcurrentStatement.
        if (lex_TokenCode == TOKEN_POSTPONED) {
            sem_Require93();
            sem_MarkPostponed();
            lex_NextToken();
        }
        if (!sem_TokenIn(kFrameLabeledStarts))
            sem_SyntaxError(kFrameLabeledStarts);
        // The test is repeated for the token after the label. In "l: null;" the first test saw an
        // identifier and gave false, and this one gives true; in "p: process begin null;" it sees
        // 'process' and stays false, so the inner null makes no simultaneous statement.
        nullStatement = lex_TokenCode == TOKEN_NULL;
        sem_ParseLabeledStatement();
        break;
    case TOKEN_LESS_EQUAL:
        sem_ParseConditionalAssignment();
        break;
    case TOKEN_DOUBLE_EQUAL:
        sem_ParseSimpleSimultaneous();
        break;
    // With any other token the statement is the name itself, already analysed above. The token
    // stays current for the caller, which checks for the ';'.
    default:
        break;
    }
    if (kind == LEADING_SIMULTANEOUS_NULL && nullStatement)
        sem_NewSimultaneousNull();
    // The candidates are needed until the name has been analysed and are released here on every
    // path that returns.
    vif_FreeVolatileList(candidates);
}

} // namespace

// Tokens that start a block declarative item.
const int16_t kFrameBlockItemStarts[] = {
    TOKEN_ALIAS,      TOKEN_ATTRIBUTE, TOKEN_COMPONENT, TOKEN_CONSTANT,
    TOKEN_DISCONNECT, TOKEN_FILE,      TOKEN_FOR,       TOKEN_FUNCTION,
    TOKEN_GROUP,      TOKEN_IMPURE,    TOKEN_PROCEDURE, TOKEN_PURE,
    TOKEN_SHARED,     TOKEN_SIGNAL,    TOKEN_SUBTYPE,   TOKEN_TYPE,
    TOKEN_USE,        TOKEN_VARIABLE,  TOKEN_NATURE,    TOKEN_TERMINAL,
    TOKEN_QUANTITY,   TOKEN_SUBNATURE, TOKEN_LIMIT,     0};

// The result is empty both for a node kind that cannot carry a label and for a statement whose
// label is null, so callers need not tell the two apart.
std::string sem_LabelText(vifNode inStatement) {
    if (!vif_HasAttribute(inStatement, vifAttr_has_label))
        return std::string();
    vifNode label = vifGet_has_label(inStatement);
    return label != kVifNullNode ? vif_Text(vifGet_has_simple_name(vifGet_has_id(label)))
                                 : std::string();
}

bool sem_TokenIn(const int16_t *inCodes) {
    // Code 0 ends the list and therefore cannot itself be tested for.
    for (const int16_t *code = inCodes; *code != 0; code++)
        if (lex_TokenCode == *code)
            return true;
    return false;
}

void sem_SyntaxError(const int16_t *inExpected) {
    // The position is stored before the error is raised, because the error is fatal and later
    // statements cannot be relied on.
    gAnalysis.expectedPosition = lex_TokenPosition();
    lex_SyntaxError(lex_TokenCode, nullptr, 0, inExpected);
}

// The two sets are tested separately, and the merged list is built just for the failure, so the
// normal path allocates nothing.
void sem_ExpectOneOf(std::initializer_list<int16_t> inFirst, const int16_t *inMore) {
    for (int16_t code : inFirst)
        if (lex_TokenCode == code)
            return;
    if (sem_TokenIn(inMore))
        return;
    std::vector<int16_t> expected(inFirst);
    for (const int16_t *code = inMore; *code != 0; code++)
        expected.push_back(*code);
    // sem_SyntaxError reads up to a 0, which the initializer list does not carry.
    expected.push_back(0);
    sem_SyntaxError(expected.data());
}

void sem_Expect(int16_t inCode) {
    // The position is recorded on success too, so after a passed check it names the token that was
    // required.
    gAnalysis.expectedPosition = lex_TokenPosition();
    if (lex_TokenCode != inCode) {
        const int16_t expected[] = {inCode, 0};
        sem_SyntaxError(expected);
    }
}

void sem_Require(int16_t inCode) {
    // The check must come first: once the scanner has advanced, the required token can no longer
    // be tested.
    sem_Expect(inCode);
    lex_NextToken();
}

// The pointer stays valid until the next call. Callers that need the text beyond that, such as the
// closing name checks below, copy it into a string.
const char *sem_TokenText() {
    gFrameTokenText = vif_Text(lex_CopyTokenUpper());
    return gFrameTokenText.c_str();
}

// Reports an error and returns, so the caller goes on parsing the construct as if it were allowed.
void sem_Require93() {
    if (!gAnalysis.languageIs93)
        msg_Report(SEVERITY_ERROR, 0, "%s", kFrameLegalIn93);
}

// The counterpart of sem_Require93: the error is given when the language is VHDL'93, and older
// kinds pass silently.
void sem_Reject87Syntax() {
    if (gAnalysis.languageIs93)
        msg_Report(SEVERITY_ERROR, 0, "[Old syntax VHDL'87] Syntax error");
}

void sem_CheckClosingSubprogramKind(bool inBodyIsFunction) {
    if (!gAnalysis.languageIs93) {
        msg_Report(SEVERITY_ERROR, 0, "%s", kFrameLegalIn93);
        // In the older language the closing kind is itself the error, so a mismatch is not
        // reported on top of it.
        return;
    }
    // Any token other than 'function' counts as closing a procedure, so the caller must have made
    // sure that one of the two is current.
    bool closesFunction = lex_TokenCode == TOKEN_FUNCTION;
    if (closesFunction != inBodyIsFunction)
        msg_Report(SEVERITY_ERROR, 0,
                   "Closing subprogram kind does not match declaration subprogram kind");
}

// Links the label and its symbol entry in both directions. The labelled statement does not exist
// yet; sem_AttachPendingLabel adds it later. The position is the current analysis position, not
// that of the current token.
vifNode sem_NewLabel(SymbolEntry inEntry, vifNode inConstruct) {
    vifNode label = vif_AllocPermanentNode(va_label_decl);
    vifSet_has_id(label, inEntry);
    vifSet_has_def(inEntry, label);
    vifSet_has_enclosing_scope(label, inConstruct);
    vifSet_has_srcpos(label, gAnalysis.currentPosition);
    return label;
}

// Does nothing unless a label is pending. The label is taken from lastDeclaration, so this must
// run before another declaration replaces it there.
void sem_AttachPendingLabel(vifNode inStatement) {
    if (gAnalysis.pendingLabel) {
        vifNode label = gAnalysis.lastDeclaration;
        vifSet_has_labeled_stm(label, inStatement);
        vifSet_has_label(inStatement, label);
        // Clearing the flag keeps the next statement from taking the same label.
        gAnalysis.pendingLabel = false;
        // The binding comes after both links are set, so the label already leads to its statement.
        sem_BindConfigurations(label, gScopes.depth);
    }
}

void sem_CheckEndLabel() {
    // The token text is upper-cased, so a closing "alu" is compared as "ALU" and matches a unit
    // name stored in upper case.
    std::string closing = sem_TokenText();
    if (closing != gAnalysis.unitName)
        msg_Report(SEVERITY_ERROR, 0, "End label (%s) does not match unit name (%s)",
                   closing.c_str(), gAnalysis.unitName.c_str());
}

void sem_CheckUnitEndLabel() {
    // Units of kind 4 are compared with primaryUnitName; the other kinds use unitName through
    // sem_CheckEndLabel.
    if (gAnalysis.unitKind != 4) {
        sem_CheckEndLabel();
        return;
    }
    std::string closing = sem_TokenText();
    if (closing != gAnalysis.primaryUnitName)
        msg_Report(SEVERITY_ERROR, 0, "End label (%s) does not match unit name (%s)",
                   closing.c_str(), gAnalysis.primaryUnitName.c_str());
}

void sem_CheckClosingIdentifier(const char *inConstruct) {
    if (!gAnalysis.languageIs93) {
        msg_Report(SEVERITY_ERROR, 0, "%s", kFrameLegalIn93);
        return;
    }
    std::string closing = sem_TokenText();
    // The construct being closed must still be the last declaration, since its name is read from
    // there.
    vifNode declaration = gAnalysis.lastDeclaration;
    // A declaration without an entry yields an empty name, which then fails the comparison with
    // the closing identifier.
    SymbolEntry entry =
        vif_HasAttribute(declaration, vifAttr_has_id) ? vifGet_has_id(declaration) : kVifNullNode;
    std::string declared = entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : "";
    if (closing != declared)
        msg_Report(SEVERITY_ERROR, 0, "%s identifiers do not match: %s & %s", inConstruct,
                   closing.c_str(), declared.c_str());
}

void sem_CheckEndStatementLabel(const char *inConstruct) {
    if (!gAnalysis.languageIs93) {
        msg_Report(SEVERITY_ERROR, 0, "%s", kFrameLegalIn93);
        return;
    }
    std::string closing = sem_TokenText();
    // The statement being closed must already be the last one in the current list; otherwise the
    // label of its predecessor would be compared.
    std::string label = sem_LabelText(frame_LastElement(gAnalysis.currentStatementList));
    if (label.empty())
        msg_Report(SEVERITY_ERROR, 0, "%s has end label %s but no begin label", inConstruct,
                   closing.c_str());
    else if (label != closing)
        msg_Report(SEVERITY_ERROR, 0, "%s identifiers do not match: %s & %s", inConstruct,
                   closing.c_str(), label.c_str());
}

void sem_CheckLabelBeforeIf(uint32_t inPosition) {
    // The caller supplies the position, because the 'if' need not be the current token any more.
    // Unlike the other label checks here, this one reports a failure and not an error.
    if (!gAnalysis.labelSeen)
        msg_Report(SEVERITY_FAILURE, inPosition,
                   "Syntax error : received 'if'\n          while expecting : LABEL");
}

// Must be called while 'postponed' is still the current token, because its position is kept; both
// callers in this file advance afterwards.
void sem_MarkPostponed() {
    gAnalysis.postponedSeen = true;
    gAnalysis.postponedPosition = lex_TokenPosition();
}

void sem_SetNodePositionHere(vifNode inNode) {
    // The current position moves even when the node kind has no end position to set.
    gAnalysis.currentPosition = lex_TokenPosition();
    if (vif_HasAttribute(inNode, vifAttr_has_end_srcpos))
        vifSet_has_end_srcpos(inNode, gAnalysis.currentPosition);
}

void sem_SetCurrentPosition() {
    sem_SetNodePositionHere(gAnalysis.currentConstruct);
}

// The new list is both attached to the node and made current, so names added to the current list
// land in the node. A node without has_sensitive_s must have has_sensitivity_s.
void sem_NewNameList(vifNode inNode) {
    vifList names = vif_NewList(va_NAME_EXP);
    gAnalysis.currentNameList = names;
    if (vif_HasAttribute(inNode, vifAttr_has_sensitive_s))
        vifSet_has_sensitive_s(inNode, names);
    else
        vifSet_has_sensitivity_s(inNode, names);
}

bool sem_StartsConcurrentStatement() {
    return sem_TokenIn(kFrameStatementStarts);
}

bool sem_StartsBlockItem() {
    return sem_TokenIn(kFrameBlockItemStarts);
}

// Like sem_OpenBlockDeclarations, but it also drops the current implicit declaration list, so the
// one of the surrounding construct is not used by mistake.
void sem_OpenDeclarationList() {
    sem_OpenBlockDeclarations();
    gAnalysis.currentImplicitDeclarationList = kVifEmptyList;
}

void sem_BeginConcurrentStatementList() {
    vifNode region = gAnalysis.currentRegionNode;
    vifList statements = vifGet_has_stm_s(region);
    // An existing list is reused, so a second call for the same region appends to its statements
    // and does not discard them.
    if (statements == kVifEmptyList) {
        statements = vif_NewList(va_CONCURRENT_STM);
        vifSet_has_stm_s(region, statements);
    }
    gAnalysis.currentStatementList = statements;
}

void sem_ParseArchitectureStatementPart() {
    sem_BeginConcurrentStatementList();
    // The loop ends at the first token that cannot start a statement and leaves it current.
    // Judging whether that token is legal is up to the caller.
    while (sem_StartsConcurrentStatement()) {
        sem_ParseConcurrentStatement();
        sem_Require(TOKEN_SEMICOLON);
    }
}

namespace {

// The current construct's declaration list, created on first use, takes the declarations.
void frame_OpenDeclarations() {
    vifNode construct = gAnalysis.currentConstruct;
    vifList declarations = vifGet_has_decl_s(construct);
    if (declarations == kVifEmptyList) {
        declarations = vif_NewList(va_ITEM);
        vifSet_has_decl_s(construct, declarations);
    }
    gAnalysis.currentDeclarationList = declarations;
}

} // namespace

// Unlike the block variant, this leaves inDeclarationContext as it is.
void sem_OpenSubprogramDeclarations() {
    frame_OpenDeclarations();
    gAnalysis.currentImplicitDeclarationList = kVifEmptyList;
}

void sem_OpenBlockDeclarations() {
    frame_OpenDeclarations();
    gAnalysis.inDeclarationContext = true;
}

// An empty part is legal: the list is still created and the closing checks still run.
void sem_ParseBlockDeclarativePart() {
    sem_OpenBlockDeclarations();
    while (sem_StartsBlockItem())
        sem_ParseBlockItem();
    sem_CloseBlockDeclarations();
}

void sem_CloseBlockDeclarations() {
    // The checks concern the innermost scope, so the scope of the block must still be open here.
    const Scope &top = gScopes.scopes[gScopes.depth];
    if (top.openIncompleteTypes != 0)
        sem_CheckIncompleteTypes();
    if (top.openSubprogramBodies != 0)
        sem_ReportMissingBodies();
    gAnalysis.inDeclarationContext = false;
}

void sem_ParseConcurrentStatement() {
    // These flags describe one statement. Without the reset, a label or 'postponed' of the
    // previous statement would count for this one.
    gAnalysis.signalTargetStatement = false;
    gAnalysis.postponedSeen = false;
    gAnalysis.labelSeen = false;
    if (lex_TokenCode == TOKEN_POSTPONED) {
        sem_Require93();
        sem_MarkPostponed();
        lex_NextToken();
    }
    // Expressions are tested first because a name can begin a label, a call or an assignment,
    // which the first token alone cannot tell apart.
    if (sem_StartsExpression())
        frame_ParseNameStatement();
    else if (sem_TokenIn(kFrameKeywordStatements))
        sem_ParseKeywordStatement();
    else
        sem_SyntaxError(kFrameStatementStarts);
}

void sem_CloseStatementRegion(vifNode inConstruct) {
    AnalysisState &state = gAnalysis;
    // This reference is used up to the pop below; afterwards the depth has changed and it no
    // longer stands for the innermost scope.
    const Scope &top = gScopes.scopes[static_cast<size_t>(gScopes.depth)];
    if (top.labelRefs != 0)
        sem_CheckStatementLabels();
    if (top.configSpecs != 0)
        sem_CheckConfigurationSpecs();
    // The enclosing construct is made current only after the checks, which still run with the
    // inner one.
    state.currentConstruct = inConstruct;
    symtab_PopScope();
    vifNode construct = state.currentConstruct;
    state.currentImplicitDeclarationList = vif_HasAttribute(construct, vifAttr_has_implicit_decl_s)
                                               ? vifGet_has_implicit_decl_s(construct)
                                               : kVifEmptyList;
}

void sem_AnalyzeTimeoutExpression(vifList &ioCandidates, vifNode inExpression, int inClass,
                                  vifNode inWait) {
    // A timeout of type REAL (VHDL-AMS) is no error of the first attempt.
    bool enabled = gMessages.mEnabled;
    // Messages are silenced for the first attempt and then set back to their former state, not
    // simply switched on, so a caller that had silenced them keeps its silence.
    gMessages.mEnabled = false;
    // The first attempt works on a copy, so the second starts from the original class whatever the
    // first does to its argument.
    int timeClass = inClass;
    vifNode timeout =
        sem_AnalyzeExpressionOfType(ioCandidates, inExpression, timeClass, gAnalysis.timeType);
    gMessages.mEnabled = enabled;
    if (timeout == kVifNullNode)
        timeout =
            sem_AnalyzeExpressionOfType(ioCandidates, inExpression, inClass, gAnalysis.realType);
    // When both attempts fail, the time limit is set to null.
    vifSet_has_time_limit(inWait, timeout);
}
