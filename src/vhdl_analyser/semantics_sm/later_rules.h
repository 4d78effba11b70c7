// Rules and actions of the analysis that the rules built so far reach but that are not built
// yet. Each ends the analysis of the design file with the fatal not-implemented message, so a
// unit that needs one is never stored.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/exputil.h"

// Declarative parts and declarations.
void sem_ParseGroupDeclOrTemplate();
void sem_ParseConfigurationSpec();
void sem_ParseDisconnectionSpec();
void sem_ParseStepLimitSpec();

// Statement labels and configurations.
void sem_CheckStatementLabels();
void sem_CheckConfigurationSpecs();
void sem_BindConfigurations(vifNode inLabel, int32_t inScope);
void sem_ParseBlockConfigurationStart();

// Instantiations and their map aspects. The leading name of a labelled statement is an
// instance of a component (the explicit flag: 'component' was written) or a procedure call.
void cstaflb_AnalyzeComponentInstanceOrCall(vifList &ioCandidates, vifNode inName, int inClass,
                                            int inExplicitUnit);
void cstaflb_AnalyzeEntityInstance(vifList &ioCandidates, vifNode inName, int inClass);
void cstaflb_AnalyzeConfigurationInstance(vifList &ioCandidates, vifNode inName, int inClass);
void entasp_SetArchitectureName();
void cstaflb_BeginGenericMap();
void cstaflb_BeginPortMap();
void cstaflb_DefaultGenericMap();
void cstaflb_DefaultPortMap();
void sem_ParseGenericMapAspect();
void sem_ParsePortMapAspect();

// Generate statements.
void sem_BeginGenerateStatement();
void sem_BeginForGeneration();
void sem_EndForGeneration();
void sem_MakeIfGeneration(vifNode inCondition);
void sem_ParseGenerateBody();

// Simultaneous if statements and concurrent break statements.
void sem_ParseSimultaneousIfAfterCondition(vifNode inCondition);
void sem_ParseConcurrentBreak();
