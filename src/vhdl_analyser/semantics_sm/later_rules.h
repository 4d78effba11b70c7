// Rules and actions of the analysis that the rules built so far reach but that are not built
// yet. Each ends the analysis of the design file with the fatal not-implemented message, so a
// unit that needs one is never stored.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/exputil.h"

// Declarative parts and declarations.
void sem_ParseGroupDeclOrTemplate();
void sem_ParseConfigurationSpec();
void sem_ParseDisconnectionSpec();

// Statements, labels and configurations.
void sem_ParseLabeledStatement();
void sem_ParseKeywordStatement();
void sem_ParseConditionalAssignment();
void sem_ParseSimpleSimultaneous();
void sem_NewSimultaneousNull();
void sem_CheckEntityStatementsPassive();
void sem_CheckStatementLabels();
void sem_CheckConfigurationSpecs();
void sem_BindConfigurations(vifNode inLabel, int32_t inScope);
void sem_ParseBlockConfigurationStart();
