// The analysis state of the design unit under analysis and its reset.
#include "vhdl_analyser/semantics_sm/analysis.h"

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

AnalysisState gAnalysis;
bool sem_KeepComments = false;
ScopeStack gScopes;
vifNode sem_NullLiteralType = kVifNullNode;
vifNode sem_StringLiteralType = kVifNullNode;
vifNode sem_BitStringLiteralType = kVifNullNode;
vifNode sem_AggregateType = kVifNullNode;

const char *const kSemRuleNotImplemented =
    "VHDL rule not yet implemented (file %s, line %d); please report to "
    "the Korva maintainers";

namespace {

// A volatile type declaration of the kind whose non_constraint names the type itself, so that
// it matches every type of its family.
vifNode analysis_NewPlaceholderType(int inKind) {
    // The type and its constraint point at each other, so following the constraint's type or
    // subtype leads back to the placeholder itself.
    vifNode type = vif_NewVolatileNode(inKind);
    vifNode constraint = vif_NewVolatileNode(va_non_constraint);
    vifSet_is_type(constraint, type);
    vifSet_is_subtype(constraint, type);
    vifSet_has_constraint(type, constraint);
    return type;
}

} // namespace

void sem_ResetUnitState() {
    // Assigning a fresh record restores every default written in the struct. The pending
    // signature, comment flag and message counters live outside that record and need their own
    // resets.
    gAnalysis = AnalysisState();
    gSignature = PendingSignature();
    sem_KeepComments = false;
    gMessages.mMessageCount = 0;
    gMessages.mWorstSeverity = 0;
    symtab_CreateScopeStacks();
    sem_NullLiteralType = analysis_NewPlaceholderType(va_access_type_decl);
    // String and bit-string literals share a kind but get separate nodes, so the two can be told
    // apart by identity.
    sem_StringLiteralType = analysis_NewPlaceholderType(va_unconstrained_array_type_decl);
    sem_BitStringLiteralType = analysis_NewPlaceholderType(va_unconstrained_array_type_decl);
    sem_AggregateType = analysis_NewPlaceholderType(va_record_type_decl);
}

vifRef sem_ErrorName() {
    // Each call makes a new string, so declarations that failed do not share one.
    return vif_NewString("$");
}

void sem_RuleNotImplemented(const char *inSource, int inLine) {
    // Position 0 is passed because the text itself names a place in the analyser's source, not in
    // the design.
    msg_Report(SEVERITY_FAILURE, 0, kSemRuleNotImplemented, inSource, inLine);
}

void sem_RuleNotInRelease(const char *inSource, int inLine) {
    msg_Report(SEVERITY_FAILURE, 0,
               "VHDL rule not yet implemented (file %s, line %d); please ask for new release",
               inSource, inLine);
}

void sem_RuleNotImplemented(T_VifCallSite inWhere) {
    // Turns the call site, by default the caller's own, into a name and line for the overload
    // above, which does the reporting.
    sem_RuleNotImplemented(vif_SourceName(inWhere.mFile).c_str(), static_cast<int>(inWhere.mLine));
}
