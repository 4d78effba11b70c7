// The declarative items of entities, architectures and blocks, packages and package bodies, the
// grammar of the declarations they dispatch to, the object class each item's first keyword
// selects, and the frames of the package declarative parts.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Object classes chosen by an item's first keyword (DeclaredObjectClass).
enum DeclaredObjectClass {
    OBJECT_NONE = 0,
    OBJECT_CONSTANT = 1,
    OBJECT_VARIABLE = 2,
    OBJECT_SIGNAL = 3,
    OBJECT_GENERIC = 4,
    OBJECT_PORT = 5,
    OBJECT_PARAMETER = 6,
    OBJECT_SHARED_VARIABLE = 7,
    OBJECT_TERMINAL = 8,
    OBJECT_QUANTITY = 9,
};

// One item each, from its first keyword up to and with its ';'.
void sem_ParseBlockItem();
void sem_ParseEntityItem();
void sem_ParsePackageItem();
void sem_ParsePackageBodyItem();
void sem_ParseSubprogramItem();
void sem_ParseProcessDeclarativeItem();
// The keywords that start a declarative item of a subprogram body (a list ending in 0).
extern const int16_t kDeclSubprogramItemStarts[];

void sem_SelectBlockItemClass();
void sem_SelectEntityItemClass();
void sem_SelectPackageBodyItemClass();
// The entity class keyword of attribute specifications and group templates, consumed.
void sem_ParseEntityClass();

// Declarations, from the token after their keyword.
void sem_ParseTypeDecl();
void sem_ParseSubtypeDecl();
void sem_ParseComponentDecl();
void sem_ParseFileDecl();

// Generic and port clauses of entity headers, component declarations and block headers, from
// their keyword up to and with their ';'.
void sem_ParseGenericClause();
void sem_ParsePortClause();
void sem_BeginGenericClause();
void sem_BeginPortClause();

// The frames of package and package body declarative parts.
void sem_OpenPackageDeclarations();
void sem_EndPackageDeclarations();
void sem_OpenPackageBodyDeclarations();
void sem_EndPackageBodyDeclarations();
void sem_EndEmptyPackageBody();
void sem_CheckDeferredConstants();
