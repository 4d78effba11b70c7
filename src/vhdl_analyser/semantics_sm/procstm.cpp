// Process statements. A process opens a region named by its label, generated ("_P%d") when it
// has none; its procedures may drive the signals the process drives. An entity may only hold
// passive processes and calls: the check walks each process's statements, and the bodies of the
// procedures the process declares, once each.
#include "vhdl_analyser/semantics_sm/procstm.h"

#include <set>
#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/confspec.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/seqstm.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const char *const kProcNotPassive =
    "Only passive statements are allowed in the entity statement part";

// The process being read.
vifNode gProcess = kVifNullNode;

// Tests the prefix alone. A basic VHDL identifier cannot begin with an underscore, so a label
// written as one is not mistaken for a generated name.
bool proc_IsGenerated(const std::string &inLabel) {
    return inLabel.compare(0, 2, "_P") == 0;
}

// Reads items until a token that starts none of them. That token is left for sem_ParseProcessBody,
// which then requires 'begin'.
void proc_ParseDeclarativePart() {
    sem_OpenBlockDeclarations();
    while (sem_TokenIn(kDeclSubprogramItemStarts))
        sem_ParseProcessDeclarativeItem();
    sem_CloseBlockDeclarations();
}

// Called at 'postponed' after 'end'; the word may be repeated there when the process itself was
// declared postponed.
void proc_CheckPostponedEnd() {
    if (vifGet_has_postponed(gProcess) == 0)
        msg_Report(SEVERITY_ERROR, 0, "Process was not postponed");
}

// Compares the current token with the process's label, so it must run before that token is
// consumed. A generated label means none was written, which gets its own message, as showing the
// internal name would not help the user.
void proc_CheckEndLabel() {
    std::string closing = sem_TokenText();
    std::string label = sem_LabelText(gProcess);
    if (proc_IsGenerated(label)) {
        msg_Report(SEVERITY_ERROR, 0, "Process has end label %s but no begin label",
                   closing.c_str());
        return;
    }
    if (closing == label)
        return;
    // The mismatch is reported twice as one group, at the closing label and at the process, with
    // the two labels swapped so that each message starts with the one at its own place.
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, 0, "Process labels do not match : %s & %s", closing.c_str(),
               label.c_str());
    msg_SemanticError(gProcess, "Process labels do not match : %s & %s", label.c_str(),
                      closing.c_str());
    msg_EndGroup();
}

// The passive check of one process.
struct PassiveCheck {
    // The process whose declared procedures are followed into their bodies, compared with the
    // enclosing scope of each procedure called.
    vifNode process = kVifNullNode;
    // Bodies already entered for this process. They are added before they are walked, which is
    // what ends mutual recursion.
    std::set<vifNode> visitedBodies;
};

// A call of a procedure with a signal parameter of mode out or inout drives that signal.
void proc_CheckPassiveCall(vifNode inStatement, vifNode inProcedure) {
    // Callees of another kind pass without a message, since the parameter list is read from a
    // procedure declaration.
    if (vif_KindOf(inProcedure) != va_proc_decl)
        return;
    vif_ForEachElement(vifGet_has_param_s(inProcedure), [&](vifNode inParameter) {
        // Both conditions must hold: a variable parameter of mode out is passive, and so is a
        // signal of mode in. Each offending parameter gets its own message at the call.
        int mode = vifGet_has_mode(inParameter);
        if (vifGet_has_class(inParameter) == vifEnum::Signal_Object &&
            (mode == vifEnum::Out_Mode || mode == vifEnum::Inout_Mode))
            msg_ReportAtNode(
                SEVERITY_ERROR, inStatement,
                "Concurrent call of procedure %s is not passive: signal parameter %s is of mode "
                "OUT or INOUT",
                vif_Text(vifGet_has_simple_name(vifGet_has_id(inProcedure))),
                vif_Text(vifGet_has_simple_name(vifGet_has_id(inParameter))));
    });
}

// Declared ahead because statements and alternatives call each other for nested if and case
// statements.
void proc_CheckPassiveStatements(PassiveCheck &ioCheck, vifList inStatements, vifNode inBody);

void proc_CheckPassiveAlternatives(PassiveCheck &ioCheck, vifList inAlternatives, vifNode inBody) {
    vif_ForEachElement(inAlternatives, [&](vifNode inAlternative) {
        // An alternative that shares another's statements is checked with that one.
        if (vif_HasAttribute(inAlternative, vifAttr_has_same_stm) &&
            vifGet_has_same_stm(inAlternative) != kVifNullNode)
            return;
        proc_CheckPassiveStatements(ioCheck, vifGet_has_stm_s(inAlternative), inBody);
    });
}

// Walks one statement list and descends into nested ones. inBody is the procedure body the list
// belongs to, or null for the process's own statements.
void proc_CheckPassiveStatements(PassiveCheck &ioCheck, vifList inStatements, vifNode inBody) {
    // Local to this call: when a nested list stops early, the list around it is still checked to
    // its end.
    bool stop = false;
    vif_ForEachElement(inStatements, [&](vifNode inStatement) {
        if (stop)
            return;
        switch (vif_KindOf(inStatement)) {
        case va_if_stm:
        case va_case_stm:
            proc_CheckPassiveAlternatives(ioCheck, vifGet_has_alternative_s(inStatement), inBody);
            break;
        case va_loop_stm:
            proc_CheckPassiveStatements(ioCheck, vifGet_has_stm_s(inStatement), inBody);
            break;
        case va_signal_assign_stm:
            msg_ReportAtNode(SEVERITY_ERROR, inStatement, "%s", kProcNotPassive);
            break;
        case va_proc_call_stm: {
            vifNode procedure = vifGet_has_proc_name(inStatement);
            // A call without a procedure ends the check of this list, and the statements after it
            // are not looked at.
            if (procedure == kVifNullNode) {
                stop = true;
                return;
            }
            proc_CheckPassiveCall(inStatement, procedure);
            // Procedures of the process may drive its signals: their bodies are checked too,
            // each once, so that procedures calling each other end.
            vifNode body = vif_HasAttribute(procedure, vifAttr_has_body_decl)
                               ? vifGet_has_body_decl(procedure)
                               : kVifNullNode;
            // Follows a procedure declared directly in this process, with a body that is neither
            // the current one nor visited before. If P calls Q and Q calls P, the body of P is
            // entered, then that of Q, and the second call of P finds it in the set. Procedures
            // declared elsewhere are judged by their parameters alone.
            if (vifGet_has_enclosing_scope(procedure) == ioCheck.process && body != kVifNullNode &&
                body != inBody && ioCheck.visitedBodies.insert(body).second)
                proc_CheckPassiveStatements(ioCheck, vifGet_has_stm_s(body), body);
            break;
        }
        default:
            break;
        }
    });
}

} // namespace

void sem_ParseProcessStatement() {
    // Stays set until sem_ParseProcessBody has passed 'begin'.
    gAnalysis.inDeclarativePart = true;
    // Must run while 'process' is still the current token, as the node and a generated label take
    // their position from it.
    sem_BeginProcess();
    lex_NextToken();
    sem_ExpectOneOf({TOKEN_LEFT_PAREN, TOKEN_IS, TOKEN_BEGIN}, kDeclSubprogramItemStarts);
    sem_ParseProcessBody();
    sem_EndProcess();
}

// Opens the region and makes the process the current construct. The order matters: the label's
// entry belongs to the enclosing region, so it is entered or fetched before the new scope is
// pushed. sem_EndProcess closes what is opened here.
void sem_BeginProcess() {
    AnalysisState &state = gAnalysis;
    // Saved now because currentConstruct is replaced by the process further down, while the label
    // and the process node still need the construct around them.
    vifNode enclosing = state.currentConstruct;
    bool generated = !state.pendingLabel;
    vifNode label = kVifNullNode;
    SymbolEntry entry = kVifNullNode;
    if (generated) {
        // The counter moves on with each unlabelled process, so a process named _P3 is followed by
        // _P4.
        std::string name = "_P" + std::to_string(state.nextProcessLabel++);
        state.currentPosition = lex_TokenPosition();
        entry = symtab_Enter(state.currentRegion, name.c_str());
    } else {
        // A written label has already been declared and is the last declaration. Clearing the
        // pending flag keeps a statement inside the process from claiming it as well.
        label = state.lastDeclaration;
        entry = vifGet_has_id(label);
        state.pendingLabel = false;
    }
    symtab_PushScope(entry);
    state.currentRegionName = vif_Text(vifGet_has_simple_name(entry));
    vifNode process = vif_AllocPermanentNode(va_process_stm);
    vifSet_has_postponed(process, state.postponedSeen ? 1 : 0);
    vif_Append(state.currentStatementList, va_ITEM, process);
    // A generated label gets its node here. A written one is bound to its configurations instead,
    // at the depth below the top, because the process's own scope has just been pushed.
    if (generated)
        label = sem_NewLabel(entry, enclosing);
    else
        sem_BindConfigurations(label, gScopes.depth - 1);
    vifSet_has_labeled_stm(label, process);
    vifSet_has_label(process, label);
    vifSet_has_srcpos(process, lex_TokenPosition());
    vifSet_has_enclosing_scope(process, enclosing);
    state.currentConstruct = process;
    state.currentRegionNode = process;
    state.currentImplicitDeclarationList = kVifEmptyList;
    // The flags start afresh for each process. sem_EndProcess reads the two about waits and calls
    // to judge whether the process can ever suspend.
    state.insideProcess = true;
    state.waitStatementSeen = false;
    state.procedureCallSeen = false;
    state.currentNameList = kVifEmptyList;
    gProcess = process;
}

void sem_EndProcess() {
    AnalysisState &state = gAnalysis;
    vifNode process = gProcess;
    // A process with neither a sensitivity list nor a wait statement would loop without
    // suspending.
    if (!state.waitStatementSeen &&
        vif_FirstElement(vifGet_has_sensitivity_s(process)) == kVifNullNode) {
        std::string label = sem_LabelText(process);
        // A generated name is left out of the message; a written one comes with its leading space,
        // so the text reads well in both cases.
        std::string shown = proc_IsGenerated(label) ? "" : " " + label;
        // A called procedure may contain the wait, so the finding is then a note and not a
        // warning.
        if (state.procedureCallSeen)
            msg_ReportAtNode(SEVERITY_NOTE, process,
                             "Current process%s has no apparent wait statement: maybe in "
                             "procedure call ?",
                             shown.c_str());
        else
            msg_ReportAtNode(SEVERITY_WARNING, process,
                             "Current process%s has no sensitivity list and no wait statement",
                             shown.c_str());
    }
    // The region is closed after the checks above, which still use the process node and its label.
    sem_CloseStatementRegion(process);
    state.insideProcess = false;
    gProcess = kVifNullNode;
}

void sem_ParseProcessBody() {
    AnalysisState &state = gAnalysis;
    vifNode process = gProcess;
    // The parts before 'begin' are optional and come in this fixed order; each test leaves the
    // token alone when its part is absent.
    if (lex_TokenCode == TOKEN_LEFT_PAREN) {
        sem_ParseSensitivityList(process);
        sem_Require(TOKEN_RIGHT_PAREN);
    }
    if (lex_TokenCode == TOKEN_IS) {
        sem_Require93();
        lex_NextToken();
    }
    if (sem_TokenIn(kDeclSubprogramItemStarts))
        proc_ParseDeclarativePart();
    sem_Require(TOKEN_BEGIN);
    // Cleared once 'begin' is accepted, so the statements are not read as part of the
    // declarations.
    state.inDeclarativePart = false;
    // A process without statements gets an empty list, so that the passive check and other readers
    // of has_stm_s find a list there.
    if (sem_TokenIn(kSeqStatementStarts))
        sem_ParseSequenceOfStatements(process);
    else
        vifSet_has_stm_s(process, vif_NewList(va_SEQUENTIAL_STM));
    // The process is made the current construct again after its statements, before the closing
    // part is read.
    state.currentConstruct = process;
    sem_Require(TOKEN_END);
    if (lex_TokenCode == TOKEN_POSTPONED) {
        sem_Require93();
        proc_CheckPostponedEnd();
        lex_NextToken();
    }
    sem_Require(TOKEN_PROCESS);
    // The closing label is optional. The check compares it with the begin label while it is the
    // current token, and then it is consumed.
    if (lex_TokenCode == TOKEN_IDENTIFIER) {
        proc_CheckEndLabel();
        lex_NextToken();
    }
    sem_SetNodePositionHere(process);
}

// Runs over the finished statement list of the library unit. Concurrent calls are judged by their
// parameters, signal assignments are refused outright, and processes are walked; statements of
// other kinds pass.
void sem_CheckEntityStatementsPassive() {
    vif_ForEachElement(vifGet_has_stm_s(gAnalysis.libraryUnitNode), [](vifNode inStatement) {
        switch (vif_KindOf(inStatement)) {
        case va_concurrent_proc_call_stm:
            proc_CheckPassiveCall(inStatement,
                                  vifGet_has_proc_name(vifGet_has_proc_call_stm(inStatement)));
            break;
        case va_conditional_signal_assign_stm:
        case va_selected_signal_assign_stm:
            msg_ReportAtNode(SEVERITY_ERROR, inStatement, "%s", kProcNotPassive);
            break;
        case va_process_stm: {
            // A new check for each process, so the set of visited bodies is not carried from one
            // process to the next.
            PassiveCheck check;
            check.process = inStatement;
            proc_CheckPassiveStatements(check, vifGet_has_stm_s(inStatement), kVifNullNode);
            break;
        }
        default:
            break;
        }
    });
}
