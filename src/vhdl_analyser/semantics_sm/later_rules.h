// Rules and actions of the analysis that the rules built so far reach but that are not built
// yet. Each ends the analysis of the design file with the fatal not-implemented message, so a
// unit that needs one is never stored.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/exputil.h"

// Declarative parts and declarations.
void sem_ParseConfigurationSpec();

// Block configurations.
void sem_ParseBlockConfigurationStart();
