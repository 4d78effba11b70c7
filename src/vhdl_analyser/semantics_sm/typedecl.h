// Type, subtype and component declarations: their names (with the incomplete types a later
// declaration completes), the nodes of subtypes, incomplete types and components, the
// enumeration literals of enumeration types, and the report of incomplete types left open at
// the end of a declarative part.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The type declaration being analysed.
struct TypeDeclarationState {
    SymbolEntry entry = kVifNullNode;
    std::string name;
    uint32_t position = 0;
    // The declaration completes an incomplete type of the region.
    bool completing = false;
    vifNode incomplete = kVifNullNode;
};

extern TypeDeclarationState gTypeDeclaration;

void sem_EnterTypeName();
void sem_MakeIncompleteType();
void sem_EndTypeDeclaration();
// A new type node of the declaration: named by its entry, in the current scope at the name's
// position, appended to the declarative part and made the last declaration.
void typedecl_BindType(vifNode inType);
// The warning of an incomplete type declared for nothing, when this declaration completes one.
void typedecl_WarnUnnecessaryIncomplete();
// The type's name can no longer be found.
void typedecl_HideType();

void sem_EnterSubtypeName();
void sem_EndSubtypeDeclaration();
void sem_BeginComponentDeclaration();
void sem_EndComponentDeclaration();

// Enumeration literals of the type being defined, the current token each: the literal node, or
// null after a duplicate (the type then loses its name at the end).
void sem_BeginEnumerationType(vifNode inType);
vifNode sem_DeclareEnumerationLiteral(bool inCharacter);
void sem_EndEnumerationLiterals();

void sem_CheckIncompleteTypes();
