// The leading name of a concurrent statement: a signal-assignment target, the left side of a
// simultaneous statement or a procedure call, by what the name rule found.
#include "vhdl_analyser/semantics_sm/concstm.h"

#include <string>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/semantics_sm/assign.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"

namespace {

// The line the fatal report of an unexpected name class names.
constexpr int kConcstmUnexpectedClassLine = 80;

// What a declaration is, as the message of a name that is no procedure names it.
const char *concstm_KindWord(vifNode inDeclaration) {
    // The tests run in order and the first match gives the word. It ends the message, so a label
    // used as a call is reported with "instead of label".
    int kind = vif_KindOf(inDeclaration);
    if (vif_IsMember(va_TYPE_MARK_DECL, kind))
        return "type";
    if (vif_IsMember(va_FUNC_DEF, kind))
        return "function";
    if (vif_IsMember(va_ENUMERATION_LITERAL, kind))
        return "enumeration literal";
    if (vif_IsMember(va_OBJECT_ITEM, kind))
        return "object";
    if (kind == va_label_decl)
        return "label";
    if (vif_IsMember(va_VHDL_LIBRARY_UNIT_ITEM, kind) || kind == va_design_library)
        return "design unit";
    return "item";
}

} // namespace

// Carries the checked name from concstm_AnalyzeCallOrTarget to the rules that read the rest of the
// statement after '<=' or '=='.
LeadingName gLeadingName;

int concstm_ClassifyStatement(int &outMode) {
    int kind = lex_LookAheadStatementKind();
    // Both flags are written for every statement, so none lasts from the one before. Kind 1 sets
    // the first, kinds 2 and 3 set the second, and kind 0 clears both and is the only one read in
    // procedure call mode.
    gAnalysis.signalTargetStatement = kind == LEADING_SIGNAL_ASSIGNMENT;
    gAnalysis.simultaneousStatement = kind >= LEADING_SIMULTANEOUS;
    outMode = kind != LEADING_CALL ? MODE_EXPRESSION : MODE_PROCEDURE_CALL;
    return kind;
}

void concstm_AnalyzeCallOrTarget(vifNode inName, int inClass, vifList &ioCandidates) {
    // Reset first, so that the early returns below leave a null node and no name of an earlier
    // statement.
    gLeadingName = LeadingName();
    if (inClass == NAME_LABEL)
        return;
    if (gAnalysis.signalTargetStatement) {
        // The check gives null for a target it refuses, and sem_ParseConditionalAssignment then
        // drops the statement.
        gLeadingName.node = chcktarg_CheckTargetName(inName, inClass, "signal assignment");
        gLeadingName.nameClass = inClass;
        return;
    }
    if (gAnalysis.simultaneousStatement) {
        // The analysis takes the class by reference, so it works on a copy, and the class it
        // leaves is the one stored.
        int leftClass = inClass;
        gLeadingName.node = exputil_AnalyzeExpression(ioCandidates, inName, leftClass);
        gLeadingName.nameClass = leftClass;
        return;
    }
    switch (inClass) {
    // From here on the statement is a call. A procedure call is what is wanted, and the illegal,
    // hidden and error classes return without a report here.
    case NAME_ILLEGAL:
    case NAME_HIDDEN:
    case NAME_ERROR:
    case NAME_PROCEDURE_CALL:
        return;
    case NAME_DECLARATION: {
        // Word 1 of a list is its first cell and word 3 of a cell is the element, so this takes
        // the first candidate. Without candidates the name node itself is the declaration.
        vifNode declaration = ioCandidates != kVifEmptyList && vif_Word(ioCandidates, 1) != 0
                                  ? vif_Word(vif_Word(ioCandidates, 1), 3)
                                  : inName;
        std::string name = msg_ExpandedName(declaration);
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Illegal name %s: expecting procedure call instead of %s", name.c_str(),
                   concstm_KindWord(declaration));
        return;
    }
    case NAME_OVERLOADED:
        sem_MakeProcedureCall(ioCandidates);
        return;
    case NAME_SIGNATURE:
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Signature is not allowed at this place");
        return;
    case NAME_EXPRESSION:
    case NAME_RANGE:
        msg_Report(SEVERITY_ERROR, gAnalysis.expressionPosition,
                   "Illegal name: expecting procedure call");
        return;
    default:
        // A class without a case above is an internal failure and not an error in the user's
        // source.
        sem_RuleNotImplemented("semantics_sm/concstm", kConcstmUnexpectedClassLine);
    }
}
