// Instantiation statements: what the instantiated name denotes, the instance node, and the
// generic and port maps that are read against the unit's formals or defaulted when absent.
#include "vhdl_analyser/semantics_sm/cstaflb.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/concstm.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/entasp.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name4.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

// Turns the name in an instantiation into an instance node and fills in its maps, with gInstance
// carrying the result from one step to the next. An analysis action resets it, checks what the
// name denotes and, for a unit, creates the node and adds it to the current statement list. The
// map functions afterwards read the node and unit from it, so they must run after the action. A
// null node means there is nothing to attach maps to: written maps are then read without analysis
// and defaults are skipped.
InstanceState gInstance;

namespace {

const char *const kCstaflbSource = "semantics_jr/cstaflb";

// The one declaration a name denotes: its first candidate, else the name's node.
vifNode cstaflb_Denoted(vifNode inName, vifList inCandidates) {
    vifNode first = vif_FirstElement(inCandidates);
    return first != kVifNullNode ? first : inName;
}

const char *cstaflb_KindName(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    // A kind outside the table gives an empty text instead of an index beyond its end.
    return kind >= 0 && kind < kVifNameCount ? kVifKindNames[kind] : "";
}

std::string cstaflb_NameText(vifNode inDeclaration) {
    return msg_ExpandedName(inDeclaration);
}

// A new instance has no node until its name proves to be a unit.
void cstaflb_Reset() {
    gInstance = InstanceState();
}

// Clearing the node is what makes the map functions skip their work for this statement. The
// pending label is dropped too, so that it does not attach to a later statement.
void cstaflb_Fail() {
    gInstance.kind = INSTANCE_ERROR;
    gInstance.node = kVifNullNode;
    gAnalysis.pendingLabel = false;
}

// The instance node of a unit: in the statement list, labelled, at the statement's position.
void cstaflb_NewInstance(int inNodeKind, vifNode inUnit, const char *inPostponedWord) {
    AnalysisState &state = gAnalysis;
    gInstance.kind = INSTANCE_UNIT;
    gInstance.unit = inUnit;
    // This error and the one for 'postponed' do not stop the rule. The node is still built, so the
    // maps that follow can be read against the unit's formals.
    if (state.unitKind == 1)
        msg_Report(SEVERITY_ERROR, state.expressionPosition,
                   "No component instantiation statement may appear in the entity statement part");
    vifNode node = vif_AllocPermanentNode(inNodeKind);
    if (state.postponedSeen)
        msg_Report(SEVERITY_ERROR, state.postponedPosition,
                   "Concurrent statement %s may not be postponed", inPostponedWord);
    vifSet_has_enclosing_scope(node, state.currentConstruct);
    vifSet_has_srcpos(node, state.currentPosition);
    // A component instance refers to its component declaration, while both direct forms refer to
    // an entity, also when a configuration was named.
    if (inNodeKind == va_comp_instantiate_stm)
        vifSet_has_component(node, inUnit);
    else
        vifSet_has_bound_entity(node, inUnit);
    gInstance.node = node;
    vif_Append(state.currentStatementList, va_CONCURRENT_STM, node);
    sem_AttachPendingLabel(node);
}

// The checks shared by entity and configuration instances: the name must denote a unit of the
// kind; the instance node is built by the caller's action.
vifNode cstaflb_UnitOfKind(vifNode inName, vifList inCandidates, int inClass, int inKind) {
    // The reset comes before any test, so a rejected name cannot leave the node of the previous
    // instance behind for the map functions.
    cstaflb_Reset();
    switch (inClass) {
    case NAME_DECLARATION: {
        vifNode declaration = cstaflb_Denoted(inName, inCandidates);
        if (vif_KindOf(declaration) == inKind)
            return declaration;
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Illegal name %s: expecting %s name instead of %s",
                   cstaflb_NameText(declaration).c_str(), "entity", cstaflb_KindName(declaration));
        cstaflb_Fail();
        return kVifNullNode;
    }
    case NAME_OVERLOADED:
    case NAME_SIGNATURE:
    case NAME_EXPRESSION:
    case NAME_RANGE:
    case NAME_PROCEDURE_CALL:
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition, "Illegal name: expecting %s name",
                   "entity");
        cstaflb_Fail();
        return kVifNullNode;
    // These classes fail without a further message here, unlike the group above.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
    case NAME_LABEL:
        cstaflb_Fail();
        return kVifNullNode;
    default:
        sem_RuleNotImplemented(kCstaflbSource, __LINE__);
        return kVifNullNode;
    }
}

// A map aspect at 'generic' or 'port': the association list against the instance's formals, or
// read without analysis when there is no instance.
void cstaflb_ParseMapAspect(SuffixKind inKind) {
    // Entered with 'generic' or 'port' as the current token. The list reader gets the instance
    // node as the thing the list belongs to and the suffix kind as the choice of formals;
    // SUFFIX_NONE stands for a list that is only read over.
    lex_NextToken();
    sem_Require(TOKEN_MAP);
    sem_Expect(TOKEN_LEFT_PAREN);
    NameState list;
    list.nameClass = NAME_DECLARATION;
    list.node = gInstance.node;
    list.suffixKind = gInstance.node != kVifNullNode ? inKind : SUFFIX_NONE;
    list.position = lex_TokenPosition();
    name4_ReadParenthesizedList(list);
}

} // namespace

void cstaflb_AnalyzeEntityInstance(vifNode inName, vifList inCandidates, int inClass) {
    vifNode entity = cstaflb_UnitOfKind(inName, inCandidates, inClass, va_entity_decl);
    if (entity == kVifNullNode)
        return;
    cstaflb_NewInstance(va_entity_instantiate_stm, entity, "entity instantiation");
}

void cstaflb_AnalyzeConfigurationInstance(vifNode inName, vifList inCandidates, int inClass) {
    vifNode configuration =
        cstaflb_UnitOfKind(inName, inCandidates, inClass, va_configuration_decl);
    if (configuration == kVifNullNode)
        return;
    // The configuration's entity becomes gInstance.unit, so default maps are built from the
    // entity's generics and ports. The configuration itself is kept as bound_config, and the block
    // of its configuration, if there is one, supplies the bound body.
    vifNode entity = vifGet_has_entity_name(configuration);
    cstaflb_NewInstance(va_entity_instantiate_stm, entity, "entity instantiation");
    vifSet_has_bound_config(gInstance.node, configuration);
    vifNode block = vifGet_has_config(configuration);
    if (block != kVifNullNode)
        vifSet_has_bound_body(gInstance.node, vifGet_has_block(block));
}

void cstaflb_AnalyzeComponentInstanceOrCall(vifNode inName, vifList &ioCandidates, int inClass,
                                            bool inComponentKeyword) {
    AnalysisState &state = gAnalysis;
    cstaflb_Reset();
    // Only a statement that is neither a signal assignment nor a simultaneous statement can be an
    // instance. In that case a plain declaration must be a component; other declarations are
    // reported and fail.
    bool nameStatement = !state.signalTargetStatement && !state.simultaneousStatement;
    if (nameStatement && inClass == NAME_DECLARATION) {
        vifNode declaration = cstaflb_Denoted(inName, ioCandidates);
        if (vif_KindOf(declaration) == va_component_decl) {
            cstaflb_NewInstance(va_comp_instantiate_stm, declaration, "component instantiation");
            return;
        }
        msg_Report(SEVERITY_ERROR, state.expressionPosition,
                   "Illegal name %s: expecting component or procedure name instead of %s",
                   cstaflb_NameText(declaration).c_str(), cstaflb_KindName(declaration));
        cstaflb_Fail();
        return;
    }
    // An assignment target, or a name that turned out to be overloaded or a procedure call,
    // belongs to the leading-name rule. After the word 'component' such a name is an error
    // instead, as when "component P" names a procedure.
    bool callOrTarget =
        state.signalTargetStatement ||
        (nameStatement && (inClass == NAME_OVERLOADED || inClass == NAME_PROCEDURE_CALL));
    if (inComponentKeyword && callOrTarget) {
        msg_Report(SEVERITY_ERROR, state.expressionPosition, "Illegal name: expecting %s name",
                   "component");
        cstaflb_Fail();
        return;
    }
    // What is left for a name statement is neither a component nor a call. Signatures, expressions
    // and ranges get their own message, the failed name classes none, and all of them end in
    // cstaflb_Fail.
    if (nameStatement && !callOrTarget) {
        switch (inClass) {
        case NAME_SIGNATURE:
            msg_Report(SEVERITY_ERROR, state.expressionPosition,
                       "Signature is not allowed at this place");
            break;
        case NAME_EXPRESSION:
        case NAME_RANGE:
            msg_Report(SEVERITY_ERROR, state.expressionPosition,
                       "Illegal name: expecting component instantiation or procedure call");
            break;
        case NAME_ILLEGAL:
        case NAME_HIDDEN:
        case NAME_ERROR:
        case NAME_LABEL:
            break;
        default:
            sem_RuleNotImplemented(kCstaflbSource, __LINE__);
        }
        cstaflb_Fail();
        return;
    }
    // Assignments, simultaneous statements and calls are the leading-name rule's.
    concstm_AnalyzeCallOrTarget(inName, inClass, ioCandidates);
    // The kind is recorded so that a generic or port map written after a call or a target can be
    // reported. A simultaneous statement sets no kind here.
    if (state.signalTargetStatement)
        gInstance.kind = INSTANCE_TARGET;
    else if (callOrTarget)
        gInstance.kind = INSTANCE_CALL;
}

void cstaflb_BeginGenericMap() {
    // Reports only; the map is still parsed by the caller. A call or target has no instance node,
    // so its list is read without analysis.
    if (gInstance.kind == INSTANCE_CALL || gInstance.kind == INSTANCE_TARGET)
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(),
                   "Generic Map invalid here (not a component)");
}

void cstaflb_BeginPortMap() {
    if (gInstance.kind == INSTANCE_CALL || gInstance.kind == INSTANCE_TARGET)
        msg_Report(SEVERITY_ERROR, lex_TokenPosition(), "Port Map invalid here (not a component)");
}

void cstaflb_DefaultGenericMap() {
    // Does nothing if the map is written out, which the current token shows, or if there is no
    // instance. The formals come from gInstance.unit, a component or an entity, so one function
    // serves all forms.
    if (gInstance.node == kVifNullNode || lex_TokenCode == TOKEN_GENERIC)
        return;
    vifList generics = vifGet_has_generic_s(gInstance.unit);
    vifSet_has_generic_assoc_s(gInstance.node,
                               sem_BuildDefaultAssociations(generics, gAnalysis.currentPosition));
}

void cstaflb_DefaultPortMap() {
    // The same two conditions as for generics, but tested on the token that follows any generic
    // map.
    if (gInstance.node == kVifNullNode || lex_TokenCode == TOKEN_PORT)
        return;
    vifList ports = vifGet_has_port_s(gInstance.unit);
    vifSet_has_port_assoc_s(gInstance.node,
                            sem_BuildDefaultAssociations(ports, gAnalysis.currentPosition));
}

void sem_ParseGenericMapAspect() {
    cstaflb_ParseMapAspect(SUFFIX_GENERIC_MAP);
}

void sem_ParsePortMapAspect() {
    cstaflb_ParseMapAspect(SUFFIX_PORT_MAP);
}

void cstaflb_ParseInstanceMaps() {
    // The order is fixed: generic map, then port map. If the port map is written first, the
    // generics get their defaults, the ports are read, and a following 'generic' is left as the
    // current token for the caller.
    if (lex_TokenCode == TOKEN_GENERIC) {
        cstaflb_BeginGenericMap();
        sem_ParseGenericMapAspect();
    } else {
        cstaflb_DefaultGenericMap();
    }
    if (lex_TokenCode == TOKEN_PORT) {
        cstaflb_BeginPortMap();
        sem_ParsePortMapAspect();
    } else {
        cstaflb_DefaultPortMap();
    }
}

void sem_ParseDirectInstantiation() {
    AnalysisState &state = gAnalysis;
    // Saved before the scanner moves on, since the keyword chooses the action and the architecture
    // part further down.
    int16_t keyword = lex_TokenCode;
    sem_Require93();
    lex_NextToken();
    sem_Expect(TOKEN_IDENTIFIER);
    // Both flags are cleared because the component action reads them: left set by an earlier
    // statement, they would make it treat this name as a target or a simultaneous statement.
    state.signalTargetStatement = false;
    state.simultaneousStatement = false;
    vifList candidates = sem_NewScratchList();
    vifNode name = kVifNullNode;
    // Goes into the name parser as the mode and is passed on afterwards as the class of the name
    // it found.
    int modeClass = MODE_PROCEDURE_CALL;
    state.expressionPosition = lex_TokenPosition();
    sem_ParseNameList(candidates, name, modeClass);
    if (keyword == TOKEN_ENTITY)
        cstaflb_AnalyzeEntityInstance(name, candidates, modeClass);
    else if (keyword == TOKEN_CONFIGURATION)
        cstaflb_AnalyzeConfigurationInstance(name, candidates, modeClass);
    else
        cstaflb_AnalyzeComponentInstanceOrCall(name, candidates, modeClass, true);
    // The candidates are freed only after the action, which takes the denoted declaration from
    // them.
    sem_FreeScratchList(candidates);
    // Only the entity form takes an architecture in parentheses, as in "(RTL)". The name is set
    // while its identifier is still the current token.
    if (keyword == TOKEN_ENTITY && lex_TokenCode == TOKEN_LEFT_PAREN) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        entasp_SetArchitectureName();
        lex_NextToken();
        sem_Require(TOKEN_RIGHT_PAREN);
    }
    // Must come after the architecture part, because the choice between a written and a default
    // map rests on the current token.
    cstaflb_ParseInstanceMaps();
}
