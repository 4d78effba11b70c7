// The context of a design unit: the implicit libraries WORK and STD with package STANDARD,
// library clauses, use clauses, the libraries the unit references, and the context of a
// secondary unit's primary unit taken over.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The implicit context, in this order at the start of every unit.
void sem_DeclareWorkLibrary();
void sem_DeclareStdLibrary();
void sem_UseStandardPackage();
// The declarations of package STANDARD the analyses use, taken by their places in its type list
// (and its REAL negation and FOREIGN attribute) into the analysis state.
void sem_KeepStandardDeclarations(SymbolEntry inStandard, vifNode inPackage, vifNode inRoot);

// Context items: 'library' and its names up to ';'; the names of a use clause between 'use'
// and its ';', each read by the selected-name rule.
void sem_ParseLibraryClause();
void sem_AnalyzeLibraryClause();
void sem_ParseUseClauseNames();
void sem_ParseUseSelectedName();

// A library the library manager resolved for the unit under analysis joins the unit's list of
// referenced libraries (once per name). Nothing outside a design unit.
void sem_AddReferencedLibrary(const char *inName);

// A secondary unit sees the libraries and use clauses of its primary unit.
void sem_ReapplyPrimaryContext();
void sem_ReopenContextLibrary(vifNode inLibrary);
void sem_ReapplyUseClause(vifNode inClause);
