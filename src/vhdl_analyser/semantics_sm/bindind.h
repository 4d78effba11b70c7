// Binding indications of configuration specifications and component configurations: the entity
// aspect, the generic and port maps read against the bound entity's formals with the component's
// generics and ports visible, the default maps where none is written, and '93 incremental
// binding, which completes the primary binding a configuration specification gave the
// instances and splits instances of different primary bindings into component configurations
// of their own.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// At 'use', 'generic' or 'port': the binding of the configuration item under construction
// (lastDeclaration), read without analysis when there is none.
void sem_ParseBindingIndication();
// At 'entity', 'configuration' or 'open'.
void sem_ParseEntityAspect();

// The actions of the rule. Begin gives 1 when there is a configuration item to bind.
bool sem_BeginBindingIndication();
// Without 'use': 1 when the incremental binding is legal.
bool sem_CheckIncrementalBinding();
// After the entity aspect or the incremental check: 1 when the binding has an entity and a
// component, whose region is then open for the maps' actuals.
bool sem_DefaultMapAspects();
// After an explicit generic map.
void sem_DefaultPortMap();
// At the end: 1 when a further group of an incremental binding became the configuration item,
// whose maps are read again.
bool sem_EndBindingIndication();

// An incremental binding is being analysed.
bool sem_IncrementalBindingActive();
// The instances of the last incremental binding have primary bindings of different entities or
// architectures; cleared when read.
bool sem_TakeBindingMismatch();

// The library a loaded unit was analysed into, as a region of the unit under analysis.
SymbolEntry bindind_LibraryOf(vifNode inUnit);
