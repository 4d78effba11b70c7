// Checks deferred to the statement part: configuration specifications bind the component
// instances that follow them, and statement labels named before their statements must turn up.
// Also the default associations of an instance without maps and the default binding of an
// entity's generics and ports to a component's by simple name.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// A labelled statement was built: the configuration specifications of scope inScope that name
// its label (or all instances of its component) bind it; an instance left unbound gets a note.
void sem_BindConfigurations(vifNode inLabel, int32_t inScope);
// End of a statement part: what the top scope's configuration specifications named and never
// met is reported.
void sem_CheckConfigurationSpecs();
// End of a statement part: each label the top scope's specifications named must label a
// statement of the part.
void sem_CheckStatementLabels();
// The map of an instance that has none: each formal gets its default or stays unconnected.
vifList sem_BuildDefaultAssociations(vifList inInterfaces, uint32_t inPosition);
// One formal left out of a map: its default expression (copied, no position) or unconnected.
vifNode sem_NewMapDefaultAssociation(vifNode inFormal, uint32_t inPosition);
// The default binding of an entity's generics or ports (the formals) to a component's (the
// actuals) by simple name.
vifList sem_DefaultAssociationsByName(vifList inFormals, vifList inActuals, uint32_t inPosition);
// '87: each generic or port of the component must be the actual of some association.
void sem_CheckComponentActualsUsed(vifList inComponentInterfaces, vifList inAssociations);
