// Visibility: the declarations a simple name, operator symbol or character literal denotes at
// the current point (open scopes, the primary unit, the unit and library names, use clauses),
// the homograph test of a new declaration, and the small name nodes built for resolved names.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Fills the caller's scratch list (volatile, released by the caller) with the visible
// declarations of the name; returns a LookupResult.
int sem_LookupVisible(const char *inName, vifList &ioList);
// The declarations of the name in one region, for selected and expanded names.
int sem_LookupInRegion(SymbolEntry inRegion, const char *inName, vifList &ioList);
// 1 when a new declaration may be entered under the entry (hidden implicit declarations are
// dropped from it), 0 when a declaration conflicts; that one is given back.
int sem_FindHomograph(SymbolEntry inEntry, vifNode &outConflict);
// Whether the entry names a declaration still being analysed.
bool sem_IsHiddenEntry(SymbolEntry inEntry);

// Name nodes in the unit's store, at the position.
vifNode sem_NewNamedEntity(vifNode inDefinition, uint32_t inPosition);
vifNode sem_NewUsedObject(vifNode inDeclaration, uint32_t inPosition);
vifNode sem_NewAllocatedName(vifNode inName, uint32_t inPosition);
void sem_SetBaseObject(vifNode inNode, vifNode inSource);
// A call of the candidates; one candidate resolves it at once (the list is then released; its
// associations are the defaults unless an association list follows),
// several stay in its has_tmp for resolution by the expected type.
vifNode sem_NewFunctionCall(vifList &ioCandidates, uint32_t inPosition,
                            bool inActualsFollow = false);
void sem_BuildDefaultCallAssociations(vifNode inCall, vifNode inSubprogram);
// The association of a parameter left out of a call: a copy of its default (OPEN when it has
// none), with the reports of signal and variable parameters that need an actual.
vifNode sem_NewDefaultAssociation(vifNode inParameter, vifNode inSubprogram, uint32_t inPosition);
