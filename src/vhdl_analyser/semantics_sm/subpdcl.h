// Function specifications and bodies: the designator and its region "_S%d$%s", the parameter
// list, the result type, the classification of the designator against what the region already
// declares (new name, new overload, explicit operator hiding an implicit one, body of an earlier
// declaration, conflict), and the subprograms whose bodies never came.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

void sem_ParseFunctionSpec();
void sem_ParseProcedureSpec();
void sem_BeginProcedureSpec();
void sem_BeginProcedureParameters();
void sem_ParseSubprogramBody();
void sem_BeginFunctionDesignator();
void sem_BeginSubprogramSpec(int inKind);
void sem_BeginParameterList();
void sem_ParseInterfaceDeclaration();
void sem_SetInterfaceContext();
void sem_MarkResultTypePosition();
void funcdcl_AnalyzeReturnType(vifList inCandidates, vifNode inNode, int inClass);
void sem_EndSubprogramSpec();
void sem_ClearReturnSeen();
void sem_CheckSubprogramEndLabel();
void sem_EndSubprogramBody();
// Whether the subprogram being specified is a procedure (its parameters follow other rules).
bool subpdcl_SpecifiesProcedure();
// A parameter's base type joins the profile of the subprogram being specified.
void subpdcl_CollectParameterType(vifNode inBaseType);
void sem_ReportMissingBodies();
void sem_ReportMissingPrimaryBodies();
