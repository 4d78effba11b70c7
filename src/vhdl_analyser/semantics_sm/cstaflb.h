// Instantiation statements and their map aspects: a component, entity or configuration
// instance, or the concurrent procedure call or signal assignment that a labelled statement
// starting with a name may also be.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// What the current instance is.
enum InstanceKind {
    INSTANCE_ERROR = -1,
    INSTANCE_UNIT = 0,
    INSTANCE_CALL = 1,
    INSTANCE_TARGET = 2,
};

// The instance under analysis; a binding indication puts its node here too.
struct InstanceState {
    // An entity_instantiate_stm, a comp_instantiate_stm or a binding_indication; null when the
    // statement is in error (its maps are read without analysis).
    vifNode node = kVifNullNode;
    vifNode unit = kVifNullNode; // the entity, the configuration's entity or the component
    int kind = INSTANCE_ERROR;
};

extern InstanceState gInstance;

// After 'entity' name, 'configuration' name, or a name with or without 'component': the name
// rule's result, its candidates and its NameClass.
void cstaflb_AnalyzeEntityInstance(vifNode inName, vifList inCandidates, int inClass);
void cstaflb_AnalyzeConfigurationInstance(vifNode inName, vifList inCandidates, int inClass);
void cstaflb_AnalyzeComponentInstanceOrCall(vifNode inName, vifList &ioCandidates, int inClass,
                                            bool inComponentKeyword);
// Before a generic or port map aspect: its formals, or the report that the statement takes none.
void cstaflb_BeginGenericMap();
void cstaflb_BeginPortMap();
// When the aspect does not follow: the default map of every formal.
void cstaflb_DefaultGenericMap();
void cstaflb_DefaultPortMap();
// The map aspect rules, at 'generic' or 'port'.
void sem_ParseGenericMapAspect();
void sem_ParsePortMapAspect();

// The rest of a labelled statement after its leading name has been analysed: the map aspects
// of an instance, or their defaults.
void cstaflb_ParseInstanceMaps();
// A direct instantiation, at 'component', 'entity' or 'configuration' after the label.
void sem_ParseDirectInstantiation();
