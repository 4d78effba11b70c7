// Break statements, sequential and concurrent, and break elements. An element whose quantity names
// fail is not built and its value is not analysed; the unit then carries the error.
#include "vhdl_analyser/semantics_sm/breaks.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/seqstm.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Ends with 0, which marks the end of the token list. A string is accepted because a VHDL name may
// be an operator symbol.
const int16_t kBreakNameStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};

// A port counts only when its class says quantity, since ports of other classes share the same
// node kind. For the other declarations the kind alone decides.
bool breaks_IsQuantity(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    if (kind == va_port_decl)
        return vifGet_has_class(inDeclaration) == vifEnum::Quantity_Object;
    return kind == va_free_quantity_decl || kind == va_across_quantity_decl ||
           kind == va_through_quantity_decl || kind == va_spectrum_source_quantity_decl ||
           kind == va_noise_source_quantity_decl;
}

// The declaration a name refers to, for the messages.
std::string breaks_DeclarationName(vifNode inName) {
    // The name is reduced to its root first, so an indexed name is reported by the declaration it
    // starts from. Each missing link gives an empty string, which leaves the name blank in the
    // message.
    vifNode root = sem_RootNameOfPrefix(inName);
    vifNode object =
        vif_KindOf(root) == va_general_used_object ? vifGet_has_obj_def(root) : kVifNullNode;
    if (object == kVifNullNode || !vif_HasAttribute(object, vifAttr_has_id) ||
        vifGet_has_id(object) == kVifNullNode)
        return "";
    return vif_Text(vifGet_has_simple_name(vifGet_has_id(object)));
}

// The quantity name after 'for' (a selector names a quantity by its declaration) or before '=>'
// (any name of a quantity or of part of one); null after a message.
vifNode breaks_ParseQuantityName(bool inSelector) {
    if (!sem_TokenIn(kBreakNameStarts))
        sem_SyntaxError(kBreakNameStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseName(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    uint32_t position = gAnalysis.expressionPosition;
    // Scores that mark a failed name return null without a message from here. An expression is
    // tested further, and whatever else a name can be, such as one that has no value, gets the
    // general message.
    switch (modeClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return kVifNullNode;
    case NAME_EXPRESSION: {
        vifNode denoted = sem_DenotedQuantity(node);
        bool ok = denoted != kVifNullNode;
        // A selector has to be the whole name of a quantity: the root must be the node itself.
        // With a quantity q, "q" is accepted after 'for', while "q(1)" has q as its root and is
        // refused there, though it may stand before '=>'.
        if (ok && inSelector) {
            vifNode root = sem_RootNameOfPrefix(node);
            ok = root == node && vif_KindOf(root) == va_general_used_object &&
                 breaks_IsQuantity(vifGet_has_obj_def(root));
        }
        if (ok)
            return node;
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal name : %s should refer to a quantity declaration",
                   breaks_DeclarationName(node).c_str());
        return kVifNullNode;
    }
    default:
        msg_Report(SEVERITY_ERROR, position,
                   "Illegal name : a reference to a quantity declaration is expected here");
        return kVifNullNode;
    }
}

// Adds the element to the statement at once. The caller fills in selector, quantity and value as
// each is read, so it calls this only after a name has been accepted.
vifNode breaks_NewElement(vifNode inStatement, uint32_t inPosition) {
    vifNode element = vif_AllocPermanentNode(va_break_element);
    vifSet_has_srcpos(element, inPosition);
    vifList elements = vifGet_has_break_elem_s(inStatement);
    vif_Append(elements, va_break_element, element);
    vifSet_has_break_elem_s(inStatement, elements);
    return element;
}

// Takes its position from currentPosition, which sem_ParseBreakStatement sets beforehand, and
// starts with an empty element list that breaks_NewElement extends.
vifNode breaks_NewConcurrentStatement() {
    AnalysisState &state = gAnalysis;
    vifNode statement = vif_AllocPermanentNode(va_concurrent_break_stm);
    vifSet_has_break_elem_s(statement, vif_NewList(va_break_element));
    vifSet_has_enclosing_scope(statement, state.currentConstruct);
    vifSet_has_srcpos(statement, state.currentPosition);
    vif_Append(state.currentStatementList, va_ITEM, statement);
    sem_AttachPendingLabel(statement);
    return statement;
}

// One signal name of the sensitivity list after 'on'.
void breaks_ParseSensitivityName() {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseName(candidates, node, modeClass);
    vifNode name = exputil_AnalyzeExpression(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    // A name that failed to parse or resolve is not checked as a signal as well.
    if (modeClass > NAME_ERROR)
        proc_AnalyzeSensitivityName(name);
}

} // namespace

// Follows the same steps as breaks_NewConcurrentStatement with the sequential node kind. The
// position must already be in currentPosition.
vifNode break_NewStatement() {
    AnalysisState &state = gAnalysis;
    vifNode statement = vif_AllocPermanentNode(va_break_stm);
    vifSet_has_break_elem_s(statement, vif_NewList(va_break_element));
    vifSet_has_enclosing_scope(statement, state.currentConstruct);
    vifSet_has_srcpos(statement, state.currentPosition);
    vif_Append(state.currentStatementList, va_ITEM, statement);
    sem_AttachPendingLabel(statement);
    return statement;
}

void break_SetCondition(vifNode inStatement) {
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // When the expression failed, the statement simply keeps no condition. The scratch list is
    // released in both cases.
    if (modeClass > NAME_ERROR) {
        vifNode boolean = vifGet_has_constraint(gAnalysis.booleanType);
        vifSet_has_condition(inStatement,
                             sem_AnalyzeExpressionOfType(candidates, node, modeClass, boolean));
    }
    sem_FreeScratchList(candidates);
}

// Reads the whole element even after a bad name, so that the caller finds the comma, 'on', 'when'
// or end of statement that follows. The flag valid records whether the names were accepted and
// decides what is stored.
void brkelem_ParseBreakElement(vifNode inStatement) {
    vifNode element = kVifNullNode;
    bool valid = true;
    if (lex_TokenCode == TOKEN_FOR) {
        lex_NextToken();
        // Taken after 'for' has been passed, so an element with a selector is placed at the
        // selector's name. For "for q1 use q2 => 0.0" that is q1, and for "q2 => 0.0" it is q2.
        uint32_t position = lex_TokenPosition();
        vifNode selector = breaks_ParseQuantityName(true);
        if (selector != kVifNullNode) {
            element = breaks_NewElement(inStatement, position);
            vifSet_has_select_qty_name(element, selector);
        } else {
            valid = false;
        }
        sem_Require(TOKEN_USE);
    }
    uint32_t position = lex_TokenPosition();
    vifNode quantity = breaks_ParseQuantityName(false);
    if (quantity == kVifNullNode) {
        // From here on the element is given neither a quantity nor a value.
        valid = false;
    } else if (valid) {
        // With a selector the element exists already and is only completed. Without one it is
        // created now, at the quantity's position.
        if (element == kVifNullNode)
            element = breaks_NewElement(inStatement, position);
        vifSet_has_quantity_name(element, quantity);
    }
    sem_Require(TOKEN_ARROW);
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    // The value is analysed against the constraint of the quantity, which is known to be non-null
    // here because a null quantity has cleared valid.
    if (valid && modeClass > NAME_ERROR)
        vifSet_has_associated_exp(element,
                                  sem_AnalyzeExpressionOfType(candidates, node, modeClass,
                                                              vifGet_has_constraint(quantity)));
    sem_FreeScratchList(candidates);
}

void sem_ParseBreakStatement() {
    AnalysisState &state = gAnalysis;
    // Must be set before the statement is created, since both creating functions copy it as the
    // source position.
    state.currentPosition = lex_TokenPosition();
    // Outside statement sequences the statement is the concurrent form, with its sensitivity.
    bool concurrent = state.sequentialDepth == 0;
    vifNode statement = concurrent ? breaks_NewConcurrentStatement() : break_NewStatement();
    lex_NextToken();
    // Elements are optional: "break;" and "break when c;" go straight on to the clauses below.
    if (lex_TokenCode == TOKEN_FOR || sem_TokenIn(kBreakNameStarts)) {
        brkelem_ParseBreakElement(statement);
        while (lex_TokenCode == TOKEN_COMMA) {
            lex_NextToken();
            brkelem_ParseBreakElement(statement);
        }
    }
    // In a sequential statement 'on' is not consumed here and is left to the caller.
    if (concurrent && lex_TokenCode == TOKEN_ON) {
        sem_NewNameList(statement);
        do {
            // The first pass steps over 'on', later passes over the comma.
            lex_NextToken();
            breaks_ParseSensitivityName();
        } while (lex_TokenCode == TOKEN_COMMA);
    }
    if (lex_TokenCode == TOKEN_WHEN) {
        lex_NextToken();
        break_SetCondition(statement);
    }
}
