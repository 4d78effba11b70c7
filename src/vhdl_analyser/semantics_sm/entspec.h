// Entity specifications of attribute specifications: the named entities a specification
// decorates.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Applies the attribute specification being analysed (lastDeclaration) to the entities its
// designator list and entity class name.
void entspec_CheckSpecEffect();
