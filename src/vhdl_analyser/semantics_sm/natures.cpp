// VHDL-AMS natures, subnatures and terminals. A nature whose across or through type fails keeps
// its node but loses its name, so that later references report it unknown once.
#include "vhdl_analyser/semantics_sm/natures.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subpdcl.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/tree.h"

SubnatureIndicationState gSubnatureIndication;

namespace {

const char *const kSubnatiSource = "semantics_sm/natures";

// The nature or subnature being declared.
struct NatureDeclarationState {
    SymbolEntry entry = kVifNullNode;
    uint32_t position = 0;
    vifNode nature = kVifNullNode;
};

NatureDeclarationState gNatureDeclaration;

SymbolEntry natures_EnterName(uint32_t &outPosition, bool &outFound) {
    std::string name = vif_Text(lex_CopyTokenUpper());
    std::string written = vif_Text(lex_CopyTokenText());
    outPosition = lex_TokenPosition();
    gAnalysis.currentPosition = outPosition;
    outFound = declare_Find(name.c_str()) != kVifNullNode;
    bool ok = true;
    SymbolEntry entry = declare_EnterName(name, written, outPosition, ok);
    gAnalysis.currentEntry = entry;
    return entry;
}

std::string natures_SimpleName(vifNode inDeclaration) {
    SymbolEntry entry = vifGet_has_id(inDeclaration);
    return entry != kVifNullNode ? vif_Text(vifGet_has_simple_name(entry)) : std::string();
}

// A STRING expression after 'tolerance' or 'across'.
vifNode natures_ParseStringExpression() {
    AnalysisState &state = gAnalysis;
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    bool ok = state.nameAnalysisOk;
    sem_SetInterfaceContext();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    vifNode string = vifGet_has_constraint(state.stringType);
    vifNode expression = sem_AnalyzeExpressionOfType(candidates, node, modeClass, string);
    sem_FreeScratchList(candidates);
    state.interfaceContext = false;
    state.nameAnalysisOk = ok;
    return expression;
}

void natures_AnalyzeSubnatureName(vifList inCandidates, vifNode inNode, int inClass) {
    SubnatureIndicationState &indication = gSubnatureIndication;
    uint32_t position = gAnalysis.expressionPosition;
    indication.position = position;
    switch (inClass) {
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
        return;
    case NAME_DECLARATION: {
        vifNode declaration = vif_FirstElement(inCandidates);
        if (!vif_IsMember(va_VHDLAMS_TYPE_MARK_DECL, vif_KindOf(declaration))) {
            msg_Report(SEVERITY_ERROR, position,
                       "Illegal subnature indication: %s is not a nature mark",
                       natures_SimpleName(declaration).c_str());
            return;
        }
        indication.natureMark = declaration;
        indication.baseNature = vif_IsMember(va_VHDLAMS_SUBTYPE_DECL, vif_KindOf(declaration))
                                    ? vifGet_is_type(vifGet_has_constraint(declaration))
                                    : declaration;
        vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
        vifSet_has_evaluation_time(constraint, vifGet_has_evaluation_time(declaration));
        vifSet_is_type(constraint, indication.baseNature);
        vifSet_is_subtype(constraint, declaration);
        indication.constraint = constraint;
        indication.ok = true;
        return;
    }
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, position, "Signature is not allowed at this place");
        return;
    case NAME_EXPRESSION:
    case NAME_LABEL:
    case NAME_OVERLOADED:
    case NAME_PROCEDURE_CALL:
        msg_Report(SEVERITY_ERROR, position, "Illegal subnature indication");
        return;
    case NAME_RANGE:
        if (vif_KindOf(inNode) == va_index_constraint &&
            vif_IsMember(va_VHDLAMS_TYPE_MARK_DECL, vif_KindOf(vifGet_is_subtype(inNode)))) {
            indication.natureMark = vifGet_is_subtype(inNode);
            indication.baseNature = vifGet_is_type(inNode);
            indication.constraint = inNode;
            indication.ok = true;
            return;
        }
        msg_Report(SEVERITY_ERROR, position, "Illegal subnature indication: type mark is missing");
        return;
    default:
        sem_RuleNotImplemented(kSubnatiSource, __LINE__);
        return;
    }
}

// The across or through type of a scalar nature: a floating-point type mark or a composite of
// floating-point scalars.
void natures_SetAspectType(bool inAcross) {
    NatureDeclarationState &declaration = gNatureDeclaration;
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBTYPE_INDICATION;
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    sem_ParseName(candidates, node, modeClass);
    filedef_AnalyzeTypeMark(candidates, node, modeClass, true);
    sem_FreeScratchList(candidates);
    const PendingTypeMark &mark = gPendingTypeMark;
    vifNode nature = declaration.nature;
    if (!mark.accepted) {
        declare_HideName(declaration.entry);
        return;
    }
    vifSet_in_enclosing_decl(mark.constraint, nature);
    if (!sem_IsFloatingComposite(mark.baseType))
        msg_Report(SEVERITY_ERROR, mark.position,
                   "Incorrect nature type: %s should be a floating_point type or a composite of "
                   "floating_point types",
                   msg_ExpandedName(mark.typeMark).c_str());
    if (inAcross)
        vifSet_has_across_type(nature, mark.typeMark);
    else
        vifSet_has_through_type(nature, mark.typeMark);
    int level = vifGet_has_evaluation_time(mark.constraint);
    vifSet_has_evaluation_time(nature, level);
    vifSet_has_evaluation_time(vifGet_has_constraint(nature), level);
}

void natures_DeclareReferenceTerminal() {
    AnalysisState &state = gAnalysis;
    vifNode nature = gNatureDeclaration.nature;
    uint32_t position = 0;
    bool found = false;
    SymbolEntry entry = natures_EnterName(position, found);
    vifNode terminal = vif_AllocPermanentNode(va_reference_terminal_decl);
    vifSet_has_id(terminal, entry);
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_is_type(constraint, nature);
    vifSet_is_subtype(constraint, nature);
    vifSet_has_evaluation_time(constraint, vifGet_has_evaluation_time(nature));
    vifSet_has_constraint(terminal, constraint);
    vifSet_has_evaluation_time(terminal, vifGet_has_evaluation_time(nature));
    vifSet_has_srcpos(terminal, position);
    vifSet_has_enclosing_scope(terminal, state.currentConstruct);
    vifSet_has_nature(terminal, nature);
    vifSet_has_def(entry, terminal);
    vifSet_has_reference(nature, terminal);
    vif_Append(state.currentDeclarationList, va_ITEM, terminal);
}

// type_mark across type_mark through identifier reference
void natures_ParseScalarNatureDefinition() {
    AnalysisState &state = gAnalysis;
    NatureDeclarationState &declaration = gNatureDeclaration;
    vifNode nature = vif_AllocPermanentNode(va_scalar_nature_decl);
    vifSet_has_id(nature, declaration.entry);
    vifSet_has_def(declaration.entry, nature);
    vifSet_has_enclosing_scope(nature, state.currentConstruct);
    vifSet_has_srcpos(nature, declaration.position);
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_is_type(constraint, nature);
    vifSet_is_subtype(constraint, nature);
    vifSet_in_enclosing_decl(constraint, nature);
    vifSet_has_constraint(nature, constraint);
    vif_Append(state.currentDeclarationList, va_ITEM, nature);
    state.lastDeclaration = nature;
    declaration.nature = nature;
    natures_SetAspectType(true);
    sem_Require(TOKEN_ACROSS);
    natures_SetAspectType(false);
    sem_Require(TOKEN_THROUGH);
    sem_Expect(TOKEN_IDENTIFIER);
    natures_DeclareReferenceTerminal();
    lex_NextToken();
    sem_Expect(TOKEN_REFERENCE);
    lex_NextToken();
}

} // namespace

void sem_ParseNatureDecl() {
    NatureDeclarationState &declaration = gNatureDeclaration;
    declaration = NatureDeclarationState();
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    bool found = false;
    declaration.entry = natures_EnterName(declaration.position, found);
    declare_HideUntilEnd(declaration.entry);
    lex_NextToken();
    sem_Require(TOKEN_IS);
    switch (lex_TokenCode) {
    case TOKEN_IDENTIFIER:
    case TOKEN_STRING:
        natures_ParseScalarNatureDefinition();
        break;
    case TOKEN_ARRAY:
    case TOKEN_RECORD:
        // STANDIN: array and record natures with their implicit across and through types.
        sem_RuleNotImplemented(kSubnatiSource, __LINE__);
        break;
    default: {
        static const int16_t expected[] = {TOKEN_IDENTIFIER, TOKEN_ARRAY, TOKEN_RECORD, 0};
        sem_SyntaxError(expected);
    }
    }
    sem_ResetHiddenEntries();
}

void sem_ParseSubnatureDecl() {
    AnalysisState &state = gAnalysis;
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    uint32_t position = 0;
    bool found = false;
    SymbolEntry entry = natures_EnterName(position, found);
    if (!found)
        declare_HideUntilEnd(entry);
    lex_NextToken();
    sem_Require(TOKEN_IS);
    sem_ParseSubnatureIndication();
    const SubnatureIndicationState &indication = gSubnatureIndication;
    if (!indication.ok) {
        declare_HideName(entry);
        sem_ResetHiddenEntries();
        return;
    }
    vifNode subnature = vif_AllocPermanentNode(va_general_subnature_decl);
    vifSet_has_enclosing_scope(subnature, state.currentConstruct);
    vifSet_has_evaluation_time(subnature, vifGet_has_evaluation_time(indication.constraint));
    vifSet_has_id(subnature, entry);
    vifSet_has_constraint(subnature, indication.constraint);
    vifSet_has_srcpos(subnature, position);
    if (indication.tolerance != kVifNullNode)
        vifSet_has_tolerance(subnature, indication.tolerance);
    vifSet_in_enclosing_decl(indication.constraint, subnature);
    vifSet_has_def(entry, subnature);
    vif_Append(state.currentDeclarationList, va_ITEM, subnature);
    state.lastDeclaration = subnature;
    sem_ResetHiddenEntries();
}

void sem_ParseTerminalDecl() {
    AnalysisState &state = gAnalysis;
    std::vector<std::pair<SymbolEntry, uint32_t>> names;
    for (;;) {
        sem_Expect(TOKEN_IDENTIFIER);
        uint32_t position = 0;
        bool found = false;
        SymbolEntry entry = natures_EnterName(position, found);
        if (!found)
            declare_HideUntilEnd(entry);
        names.emplace_back(entry, position);
        lex_NextToken();
        if (lex_TokenCode != TOKEN_COMMA)
            break;
        lex_NextToken();
    }
    sem_Require(TOKEN_COLON);
    sem_ParseSubnatureIndication();
    const SubnatureIndicationState &indication = gSubnatureIndication;
    if (!indication.ok) {
        for (const auto &name : names)
            declare_HideName(name.first);
        sem_ResetHiddenEntries();
        return;
    }
    vifNode constraint = indication.constraint;
    vifNode tolerance = indication.tolerance;
    for (size_t i = 0; i < names.size(); i++) {
        if (i != 0) {
            // No two terminals share a subtree.
            vif_CopyTree(indication.constraint, constraint);
            if (tolerance != kVifNullNode)
                vif_CopyTree(indication.tolerance, tolerance);
        }
        vifNode terminal = vif_AllocPermanentNode(va_terminal_decl);
        vifSet_has_enclosing_scope(terminal, state.currentConstruct);
        vifSet_has_id(terminal, names[i].first);
        vifSet_has_srcpos(terminal, names[i].second);
        vifSet_has_constraint(terminal, constraint);
        vifSet_has_evaluation_time(terminal, vifGet_has_evaluation_time(constraint));
        if (tolerance != kVifNullNode)
            vifSet_has_tolerance(terminal, tolerance);
        vifSet_has_def(names[i].first, terminal);
        vif_Append(state.currentDeclarationList, va_ITEM, terminal);
        state.lastDeclaration = terminal;
    }
    sem_ResetHiddenEntries();
}

void sem_ParseSubnatureIndication() {
    SubnatureIndicationState &indication = gSubnatureIndication;
    indication = SubnatureIndicationState();
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    int32_t errorsBefore = gMessages.mErrorCount;
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBNATURE_INDICATION;
    sem_ParseName(candidates, node, modeClass);
    natures_AnalyzeSubnatureName(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
    if (lex_TokenCode == TOKEN_TOLERANCE) {
        lex_NextToken();
        vifNode across = natures_ParseStringExpression();
        sem_Require(TOKEN_ACROSS);
        vifNode through = natures_ParseStringExpression();
        sem_Require(TOKEN_THROUGH);
        vifNode tolerance = vif_AllocPermanentNode(va_nature_tolerance);
        vifSet_has_across_tolerance_exp(tolerance, across);
        vifSet_has_through_tolerance_exp(tolerance, through);
        indication.tolerance = tolerance;
    }
    indication.ok = indication.ok && gMessages.mErrorCount == errorsBefore;
}

void sem_ParseToleranceAspect() {
    lex_NextToken();
    vifNode tolerance = vif_AllocPermanentNode(va_tolerance);
    vifSet_has_tolerance_exp(tolerance, natures_ParseStringExpression());
    gSubtypeIndication.tolerance = tolerance;
}

bool sem_IsFloatingComposite(vifNode inType) {
    switch (vif_KindOf(inType)) {
    case va_floating_type_decl:
        return true;
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl: {
        vifNode element = vifGet_has_elem_subtype(inType);
        return element != kVifNullNode &&
               sem_IsFloatingComposite(vifGet_is_type(vifGet_has_constraint(element)));
    }
    case va_record_type_decl: {
        bool all = true;
        vif_ForEachElement(vifGet_has_element_s(inType), [&](vifNode inElement) {
            all = all && sem_IsFloatingComposite(vifGet_is_type(vifGet_has_constraint(inElement)));
        });
        return all;
    }
    default:
        return false;
    }
}
