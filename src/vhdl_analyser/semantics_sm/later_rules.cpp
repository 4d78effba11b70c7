// Rules not built yet: each reports the fatal not-implemented message at its own line, which
// ends the analysis of the design file; the unit is not stored.
#include "vhdl_analyser/semantics_sm/later_rules.h"

// STANDIN: configuration and disconnection specifications.
void sem_ParseConfigurationSpec() {
    sem_RuleNotImplemented();
}

void sem_ParseDisconnectionSpec() {
    sem_RuleNotImplemented();
}

// STANDIN: group templates and declarations.
void sem_ParseGroupDeclOrTemplate() {
    sem_RuleNotImplemented();
}

// STANDIN: the concurrent and simultaneous statement rules.
void sem_ParseLabeledStatement() {
    sem_RuleNotImplemented();
}

void sem_ParseKeywordStatement() {
    sem_RuleNotImplemented();
}

void sem_ParseConditionalAssignment() {
    sem_RuleNotImplemented();
}

void sem_ParseSimpleSimultaneous() {
    sem_RuleNotImplemented();
}

void sem_NewSimultaneousNull() {
    sem_RuleNotImplemented();
}

// STANDIN: the check that an entity's statements are passive.
void sem_CheckEntityStatementsPassive() {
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
    // The labels of sequential statements name no component instance to bind.
    if (gAnalysis.sequentialDepth > 0)
        return;
    sem_RuleNotImplemented();
}

// STANDIN: block configurations.
void sem_ParseBlockConfigurationStart() {
    sem_RuleNotImplemented();
}
