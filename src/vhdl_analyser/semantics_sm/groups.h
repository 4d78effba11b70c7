// Group templates and group declarations ('93).
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// After 'group', the identifier current: a template or a group declaration, up to its ';'.
void sem_ParseGroupDeclOrTemplate();
void group_DeclareIdentifier();
void group_NewTemplate();
void group_AddTemplateEntry();
void group_MarkEntryBox();
void group_NewGroupDecl();
void group_BindTemplate(vifList inCandidates, vifNode inNode, int inClass);
// The mode the next constituent's name is read in: none once matching stopped.
int group_NextConstituentMode();
// The last candidate of the kind class (the node itself for an expression); from the second
// one on, all of them are gathered in outAmbiguous.
vifNode group_FindCandidatesOfClass(vifList inCandidates, vifNode inNode, int inClass,
                                    int inKindClass, vifList &outAmbiguous);
void group_AnalyzeGroupConstituent(vifList inCandidates, vifNode inNode, int inClass);
void group_CheckConstituentCount();
