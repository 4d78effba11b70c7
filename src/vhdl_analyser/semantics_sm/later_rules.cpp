// Rules not built yet: each reports the fatal not-implemented message at its own line, which
// ends the analysis of the design file; the unit is not stored.
#include "vhdl_analyser/semantics_sm/later_rules.h"

// STANDIN: configuration specifications.
void sem_ParseConfigurationSpec() {
    sem_RuleNotImplemented();
}

// STANDIN: block configurations.
void sem_ParseBlockConfigurationStart() {
    sem_RuleNotImplemented();
}
