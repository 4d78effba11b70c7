// Block statements. A block opens the region named by its label; a guard expression declares
// the block's implicit signal GUARD, which nested blocks inherit. The actuals of a block
// header's map aspects are read outside the block's region.
#include "vhdl_analyser/semantics_sm/blockstm.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/cstaflb.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/objtdcl.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The block being read (the innermost one).
vifNode gBlock = kVifNullNode;

// Analyses the guard as a boolean expression and, when that succeeds, declares GUARD in the
// block's region and attaches both to the block. The caller has already parsed the expression, so
// a GUARD written inside it is looked up before this signal exists.
void block_AnalyzeGuardExpression(vifList &ioCandidates, vifNode inExpression, int inClass) {
    AnalysisState &state = gAnalysis;
    vifNode guard =
        sem_AnalyzeExpressionOfType(ioCandidates, inExpression, inClass, state.booleanType);
    // Without a usable guard nothing is declared, and the block keeps the guard it may have
    // inherited in sem_BeginBlockStatement.
    if (guard == kVifNullNode || state.booleanType == kVifNullNode)
        return;
    vifNode block = gBlock;
    vifNode signal = vif_AllocPermanentNode(va_signal_decl);
    // The current region is the block's own, pushed by sem_BeginBlockStatement, so a nested block
    // gets its own GUARD entry and the enclosing block's entry stays as it is.
    SymbolEntry entry = symtab_Enter(state.currentRegion, "GUARD");
    vifSet_has_id(signal, entry);
    vifSet_has_def(entry, signal);
    vifSet_has_enclosing_scope(signal, block);
    vifSet_has_srcpos(signal, msg_NodePosition(guard));
    vifSet_has_evaluation_time(signal, vifEnum::Dynamic_Evaluation);
    vifSet_has_guarded_kind(signal, 0);
    vifNode constraint = subtind_NewNonConstraint(state.booleanType, state.booleanType);
    vifSet_has_evaluation_time(constraint, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(signal, constraint);
    vifSet_has_value_exp(signal, sem_DefaultValueOfSubtype(constraint));
    vifList implicit = vifGet_has_implicit_decl_s(block);
    // The list is created only with the first implicit declaration and must be stored in the block
    // here, because a block without one holds the empty list.
    if (implicit == kVifEmptyList) {
        implicit = vif_NewList(va_ITEM);
        vifSet_has_implicit_decl_s(block, implicit);
    }
    vif_Append(implicit, va_ITEM, signal);
    state.currentImplicitDeclarationList = implicit;
    vifSet_has_guard_exp(block, guard);
    // This replaces the guard copied from the enclosing block, so blocks nested in this one
    // inherit the new signal.
    vifSet_has_guard(block, signal);
}

// The header's map aspects see the names around the block, not its generics and ports.
struct OutsideBlock {
    // The region is saved in the initializer, before the body changes it. Stepping the depth down
    // by one hides the block's scope without popping it, so the object must be created while the
    // block's scope is the innermost one.
    OutsideBlock() : region(gAnalysis.currentRegion) {
        gScopes.depth--;
        gAnalysis.currentRegion = gScopes.scopes[static_cast<size_t>(gScopes.depth)].region;
    }
    // Raising the depth makes the untouched scope entry current again. This works only if the code
    // run in between leaves the depth as it found it.
    ~OutsideBlock() {
        gScopes.depth++;
        gAnalysis.currentRegion = region;
    }
    // A copy would run the destructor a second time and raise the scope depth once too often.
    OutsideBlock(const OutsideBlock &) = delete;
    OutsideBlock &operator=(const OutsideBlock &) = delete;
    SymbolEntry region;
};

// A clause without map aspect: each formal is associated with the object of its name visible
// around the block.
vifList block_DefaultAssociations(vifList inFormals) {
    vifList associations = vif_NewList(va_complete_association_of_formal);
    // Lives until the function returns, so every lookup in the loop below starts from the scope
    // around the block and does not find the formal itself.
    OutsideBlock outside;
    vif_ForEachElement(inFormals, [&](vifNode inFormal) {
        vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
        vifSet_has_formal(association, inFormal);
        vifList candidates = kVifEmptyList;
        const char *name = vif_Text(vifGet_has_simple_name(vifGet_has_id(inFormal)));
        // An actual is set only when the name has exactly one visible meaning and that is an
        // object. Otherwise the association is still appended, with its formal alone, and no
        // message is given here.
        if (sem_LookupVisible(name, candidates) == LOOKUP_SINGLE) {
            vifNode object = vif_FirstElement(candidates);
            if (vif_IsMember(va_OBJECT_ITEM, vif_KindOf(object)))
                vifSet_has_actual(association,
                                  sem_NewUsedObject(object, vifGet_has_srcpos(inFormal)));
        }
        vif_FreeVolatileList(candidates);
        vif_Append(associations, va_complete_association_of_formal, association);
    });
    return associations;
}

// A map aspect of the header, its formals those of the block.
void block_ParseMapAspect(void (*inRule)()) {
    // The map aspect rules take their target from gInstance. The block serves as both the node
    // that receives the associations and the unit that declares the formals. The previous contents
    // are put back afterwards.
    InstanceState saved = gInstance;
    gInstance.node = gBlock;
    gInstance.unit = gBlock;
    gInstance.kind = INSTANCE_UNIT;
    {
        // The inner braces end this object before the semicolon is read, so the block's scope is
        // current again by then.
        OutsideBlock outside;
        inRule();
    }
    gInstance = saved;
    sem_Require(TOKEN_SEMICOLON);
}

// [ generic_clause [ generic_map_aspect ; ] ] [ port_clause [ port_map_aspect ; ] ]
void block_ParseHeader() {
    vifNode block = gBlock;
    // After a clause, a second 'generic' or 'port' token can only start the map aspect. For a
    // generic clause followed directly by a port clause, the next token is 'port', so the generics
    // get default associations.
    if (lex_TokenCode == TOKEN_GENERIC) {
        sem_ParseGenericClause();
        if (lex_TokenCode == TOKEN_GENERIC)
            block_ParseMapAspect(sem_ParseGenericMapAspect);
        else if (vifGet_has_generic_assoc_s(block) == kVifEmptyList) {
            vifSet_has_generic_assoc_s(block,
                                       block_DefaultAssociations(vifGet_has_generic_s(block)));
        }
    }
    if (lex_TokenCode == TOKEN_PORT) {
        sem_ParsePortClause();
        if (lex_TokenCode == TOKEN_PORT)
            block_ParseMapAspect(sem_ParsePortMapAspect);
        else if (vifGet_has_port_assoc_s(block) == kVifEmptyList) {
            vifSet_has_port_assoc_s(block, block_DefaultAssociations(vifGet_has_port_s(block)));
        }
    }
}

} // namespace

void sem_ParseBlockStatement() {
    gAnalysis.inDeclarativePart = true;
    // Must run before the next token is read, because it takes the block's source position from
    // the current token, which is still 'block'.
    sem_BeginBlockStatement();
    lex_NextToken();
    sem_ExpectOneOf({TOKEN_LEFT_PAREN, TOKEN_IS, TOKEN_BEGIN, TOKEN_GENERIC, TOKEN_PORT},
                    kFrameBlockItemStarts);
    sem_ParseBlockBody();
}

// Expects the block's label in lastDeclaration. It opens the region of that label, creates the
// block node, links the two and makes the block the current construct.
void sem_BeginBlockStatement() {
    AnalysisState &state = gAnalysis;
    if (state.postponedSeen)
        msg_Report(SEVERITY_ERROR, state.postponedPosition,
                   "Concurrent statement %s may not be postponed", "block");
    // Kept before currentConstruct is overwritten below, since it becomes the block's enclosing
    // scope and the source of an inherited guard.
    vifNode enclosing = state.currentConstruct;
    vifNode label = state.lastDeclaration;
    SymbolEntry entry = vifGet_has_id(label);
    // Called before the block's scope is pushed, so the depth passed is that of the scope around
    // the block.
    sem_BindConfigurations(label, gScopes.depth);
    symtab_PushScope(entry);
    state.currentRegionName = vif_Text(vifGet_has_simple_name(entry));
    state.pendingLabel = false;
    vifNode block = vif_AllocPermanentNode(va_block_stm);
    vif_Append(state.currentStatementList, va_ITEM, block);
    vifSet_has_labeled_stm(label, block);
    vifSet_has_label(block, label);
    vifSet_has_srcpos(block, lex_TokenPosition());
    vifSet_has_enclosing_scope(block, enclosing);
    state.currentConstruct = block;
    state.currentRegionNode = block;
    // The error does not stop the analysis: the block is already in the statement list and its
    // body is read as usual.
    if (vif_KindOf(state.libraryUnitNode) == va_entity_decl)
        msg_ReportAtNode(SEVERITY_ERROR, block,
                         "No block statement may appear in the entity statement part");
    else if (vif_HasAttribute(enclosing, vifAttr_has_guard))
        vifSet_has_guard(block, vifGet_has_guard(enclosing));
    state.currentImplicitDeclarationList = kVifEmptyList;
    gBlock = block;
}

void sem_ParseBlockBody() {
    AnalysisState &state = gAnalysis;
    // A local copy is needed because blocks nested in the statement part change gBlock.
    vifNode block = gBlock;
    NestingGuard nesting;
    if (lex_TokenCode == TOKEN_LEFT_PAREN) {
        lex_NextToken();
        if (!sem_StartsExpression())
            sem_SyntaxError(kSemExpressionStarts);
        state.expressionPosition = lex_TokenPosition();
        vifList candidates = sem_NewScratchList();
        vifNode expression = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseExpression(candidates, expression, modeClass);
        block_AnalyzeGuardExpression(candidates, expression, modeClass);
        sem_FreeScratchList(candidates);
        sem_Require(TOKEN_RIGHT_PAREN);
    }
    if (lex_TokenCode == TOKEN_IS) {
        sem_Require93();
        lex_NextToken();
    }
    if (lex_TokenCode == TOKEN_GENERIC || lex_TokenCode == TOKEN_PORT)
        block_ParseHeader();
    if (sem_StartsBlockItem())
        sem_ParseBlockDeclarativePart();
    sem_Require(TOKEN_BEGIN);
    state.inDeclarativePart = false;
    sem_ParseArchitectureStatementPart();
    // sem_EndBlockStatementPart works on gBlock, so it is set to this block again first. That call
    // then moves gBlock outwards, which is why the closing label is checked against the local
    // copy.
    gBlock = block;
    sem_EndBlockStatementPart();
    sem_Require(TOKEN_END);
    sem_Require(TOKEN_BLOCK);
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        sem_CheckBlockEndLabel(block);
        lex_NextToken();
    }
    sem_SetNodePositionHere(block);
}

// Closes the region and makes the enclosing block the current one, or none when the block stands
// directly in something other than a block.
void sem_EndBlockStatementPart() {
    vifNode block = gBlock;
    sem_CloseStatementRegion(block);
    vifNode enclosing = vifGet_has_enclosing_scope(block);
    gBlock = vif_KindOf(enclosing) == va_block_stm ? enclosing : kVifNullNode;
}

void sem_CheckBlockEndLabel(vifNode inBlock) {
    std::string label = sem_LabelText(inBlock);
    // A VHDL basic identifier cannot begin with an underscore, so a label starting with "_P" was
    // not written in the source and is not compared.
    if (label.compare(0, 2, "_P") == 0)
        return;
    std::string closing = sem_TokenText();
    if (closing == label)
        return;
    // The two messages form one group: the first is placed at the closing label, the second at the
    // block, and each names the label found at its own place first.
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, lex_TokenPosition(), "Block labels do not match : %s & %s",
               closing.c_str(), label.c_str());
    msg_SemanticError(inBlock, "Block labels do not match : %s & %s", label.c_str(),
                      closing.c_str());
    msg_EndGroup();
}
