// Entity specifications of attribute specifications: the named entities a specification
// decorates.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Applies the attribute specification being analysed (lastDeclaration) to the entities its
// designator list and entity class name.
void entspec_CheckSpecEffect();
// The decoration tests of one named entity, for the attribute being specified: no attribute of
// its name yet ("An attribute named '%s is already associated with the %s %s" when reporting),
// and no predefined attribute of that name for the entity's class.
bool sem_CheckUserAttributeConflict(vifNode inDeclaration, uint32_t inPosition, bool inReport);
bool sem_CheckPredefinedAttributeConflict(vifNode inDeclaration, uint32_t inPosition);
