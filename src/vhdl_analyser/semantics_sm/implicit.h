// The implicit declarations of types: the predefined operators of each type (with the two
// universal types of package STANDARD) and the implicit subprograms of file and access types.
// Each is a declaration of the current scope's implicit declarations, overloaded under its
// designator next to any user declarations of it, with a subprogram region "_S%d$%s" of its own
// that holds its parameters.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// One predefined operator (an operator code) of one or two parameters; the static flag makes it
// locally static (else globally static).
void sem_DeclareImplicitOperator(int inOperator, int inParameterCount, vifNode inLeft,
                                 vifNode inRight, vifNode inResult, bool inStatic);

// A declaration appended to the current scope's implicit declarations (the list is made on
// first use).
void implicit_AppendDeclaration(vifNode inDeclaration);

// The groups, each in its order. The logical group of a scalar type (BOOLEAN, BIT) is static;
// that of an array type is not and, under '93 rules, adds the shifts and rotations.
void sem_DeclareLogicalOperators(vifNode inType);
void sem_DeclareEqualityOperators(vifNode inType);
void sem_DeclareOrderingOperators(vifNode inType);
void sem_DeclareIntegerOperators(vifNode inType);
void sem_DeclareFloatingOperators(vifNode inType);
void sem_DeclareExponentOperator(vifNode inType);
void sem_DeclarePhysicalOperators(vifNode inType);
void sem_DeclareConcatenationOperators(vifNode inArray, vifNode inElement);
// The groups a complete type declaration receives by its kind: enumeration (BOOLEAN and BIT the
// logical group first), integer, floating, physical, array, record, and access types with their
// DEALLOCATE.
void sem_DeclarePredefinedOperators(vifNode inType);

// While package STANDARD is analysed, after SEVERITY_LEVEL: _UNIVERSAL_INTEGER and
// _UNIVERSAL_REAL with their operators.
void sem_DeclareUniversalTypes();

// The profile under which an overloaded declaration is entered: the current region's entry, the
// collected entries up to their null separator, a null, and the result's entry when collected.
vifList sem_BuildProfile(vifList inCollected);
// The designator of an operator code (a Built_In_Operator): the symbol upper-cased in quotes.
constexpr int kOperatorCount = 28;
const char *sem_OperatorDesignator(int inOperator);

// READ, WRITE, ENDFILE and, under '93 rules, FILE_OPEN twice and FILE_CLOSE of a file type whose
// values are of the type mark.
void sem_DeclareFileOperations(vifNode inFileType, vifNode inTypeMark);
void sem_DeclareDeallocate(vifNode inAccessType);
