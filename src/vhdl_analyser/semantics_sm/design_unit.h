// The semantic actions of a design unit: its start with fresh tables, the design_unit node and
// implicit context, the headers of the five library units (names, scopes, nodes, the rules of
// units compiled into library STD, the primary unit of a secondary unit) and their ends.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Unit kinds of AnalysisState::unitKind.
enum UnitKind {
    UNIT_ENTITY = 1,
    UNIT_ARCHITECTURE = 2,
    UNIT_PACKAGE = 3,
    UNIT_PACKAGE_BODY = 4,
    UNIT_CONFIGURATION = 5,
};

void sem_StartUnit();
void sem_StartUnitAfterError();
void sem_BeginDesignUnit();
// The library manager stores the unit or says why not; the unit's final ';' is current.
void sem_EndDesignUnit();

// Headers, each called with the unit's name current (the primary unit actions with the name
// after 'of').
void sem_BeginEntity();
void sem_BeginArchitectureName();
void sem_BeginArchitecture();
void sem_BeginPackage();
void sem_BeginPackageBody();
void sem_BeginConfigurationName();
void sem_BeginConfiguration();
void sem_RecordPrimaryUnitName();
void sem_CheckPrimaryUnitLibrary();

// Ends, each called with the unit's final ';' current.
void sem_EndArchitectureDeclarations();
void sem_EndArchitecture();
void sem_EndEntity();
void sem_EndPrimaryUnit();

// The subprograms of the primary unit that still need a body, and the deferred constants of a
// package, counted when its secondary unit opens.
void sem_CountPrimaryDeclarations();
void sem_CountDeferredConstants();
