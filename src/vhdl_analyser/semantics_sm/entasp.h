// Entity aspects of instances and binding indications: what the entity or configuration name
// denotes, and the binding it records in the node of the instance state (has_bound_entity,
// has_bound_config, has_bound_body, has_bound_body_name).
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// After 'entity' name or 'configuration' name: the name rule's result, candidates and class.
void entasp_AnalyzeEntityAspect(vifNode inName, vifList inCandidates, int inClass);
void entasp_AnalyzeConfigurationAspect(vifNode inName, vifList inCandidates, int inClass);
// At the architecture identifier of an entity aspect: recorded by name only.
void entasp_SetArchitectureName();
// After 'open': no map may follow.
void entasp_CheckOpenAspect();
// The primary unit of the working library named like a declaration of the current unit (a
// component sharing its name with an entity), loaded; null when there is none.
vifNode entasp_LoadDesignUnit(vifNode inDeclaration);
