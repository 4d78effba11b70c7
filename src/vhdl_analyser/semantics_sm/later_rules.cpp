// Rules not built yet: each reports the fatal not-implemented message at its own line, which
// ends the analysis of the design file; the unit is not stored.
#include "vhdl_analyser/semantics_sm/later_rules.h"

#include "vhdl_analyser/semantics_sm/concstm.h"
#include "vhdl_analyser/vif/store.h"

// STANDIN: configuration and disconnection specifications.
void sem_ParseConfigurationSpec() {
    sem_RuleNotImplemented();
}

void sem_ParseDisconnectionSpec() {
    sem_RuleNotImplemented();
}

// STANDIN: step limit specifications.
void sem_ParseStepLimitSpec() {
    sem_RuleNotImplemented();
}

// STANDIN: group templates and declarations.
void sem_ParseGroupDeclOrTemplate() {
    sem_RuleNotImplemented();
}

// STANDIN: statement labels named before their statements, configuration specifications and
// the bindings of labelled instances.
void sem_CheckStatementLabels() {
    sem_RuleNotImplemented();
}

void sem_CheckConfigurationSpecs() {
    sem_RuleNotImplemented();
}

void sem_BindConfigurations(vifNode, int32_t) {
    // No configuration specification is ever read yet, so none applies to a label.
}

// STANDIN: block configurations.
void sem_ParseBlockConfigurationStart() {
    sem_RuleNotImplemented();
}

// STANDIN: component, entity and configuration instances and their map aspects. A name that is
// no component is a procedure call or an assignment target, as in an unlabelled statement.
void cstaflb_AnalyzeComponentInstanceOrCall(vifList &ioCandidates, vifNode inName, int inClass,
                                            int inExplicitUnit) {
    vifNode first = ioCandidates != kVifEmptyList ? vif_FirstElement(ioCandidates) : kVifNullNode;
    if (inExplicitUnit != 0 ||
        (inClass == NAME_DECLARATION && vif_KindOf(first) == va_component_decl)) {
        sem_RuleNotImplemented();
        return;
    }
    concstm_AnalyzeCallOrTarget(inName, inClass, ioCandidates);
}

void cstaflb_AnalyzeEntityInstance(vifList &, vifNode, int) {
    sem_RuleNotImplemented();
}

void cstaflb_AnalyzeConfigurationInstance(vifList &, vifNode, int) {
    sem_RuleNotImplemented();
}

void entasp_SetArchitectureName() {
    sem_RuleNotImplemented();
}

void cstaflb_BeginGenericMap() {
    sem_RuleNotImplemented();
}

void cstaflb_BeginPortMap() {
    sem_RuleNotImplemented();
}

void cstaflb_DefaultGenericMap() {
    // No instance is ever pending here yet: a call or an assignment has no maps.
}

void cstaflb_DefaultPortMap() {}

void sem_ParseGenericMapAspect() {
    sem_RuleNotImplemented();
}

void sem_ParsePortMapAspect() {
    sem_RuleNotImplemented();
}

// STANDIN: generate statements.
void sem_BeginGenerateStatement() {
    sem_RuleNotImplemented();
}

void sem_BeginForGeneration() {
    sem_RuleNotImplemented();
}

void sem_EndForGeneration() {
    sem_RuleNotImplemented();
}

void sem_MakeIfGeneration(vifNode) {
    sem_RuleNotImplemented();
}

void sem_ParseGenerateBody() {
    sem_RuleNotImplemented();
}

// STANDIN: simultaneous if statements and concurrent break statements come with the analog
// statements.
void sem_ParseSimultaneousIfAfterCondition(vifNode) {
    sem_RuleNotImplemented();
}

void sem_ParseConcurrentBreak() {
    sem_RuleNotImplemented();
}
