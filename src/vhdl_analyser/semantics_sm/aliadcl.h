// Alias declarations: object aliases with their subtype checks, aliases of named entities
// ('93), with overloadable designators entered under the aliased entity's profile, and the
// implicit aliases of the literals, units and predefined operations of an aliased type.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The rule, with the designator current: alias designator [: subtype_indication] is name.
void sem_ParseAliasDecl();
void aliadcl_BeginAlias();
void aliadcl_AnalyzeAlias(vifList inCandidates, vifNode inNode, int inClass);
void alias_DeclareImplicitAliases(vifNode inType);
