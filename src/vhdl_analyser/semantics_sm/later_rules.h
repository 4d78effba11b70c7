// Rules and actions of the analysis that the rules built so far reach but that are not built
// yet. Each ends the analysis of the design file with the fatal not-implemented message, so a
// unit that needs one is never stored.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// Declarative parts and declarations.
void sem_ParseGenericClause();
void sem_ParsePortClause();
void sem_ParseEntityItem();
void sem_ParseBlockItem();
void sem_ParsePackageItems();
void sem_ParsePackageBodyItems();
void sem_EndEmptyPackageBody();
void sem_CheckIncompleteTypes();
void sem_ReportMissingBodies();
void sem_ReportMissingPrimaryBodies();
void sem_ParseAttributeDeclOrSpec();
void sem_ParseGroupDeclOrTemplate();

// Statements, labels and configurations.
void sem_ParseLabeledStatement();
void sem_ParseKeywordStatement();
void sem_ParseConditionalAssignment();
void sem_ParseSimpleSimultaneous();
void sem_NewSimultaneousNull();
void sem_CheckEntityStatementsPassive();
void sem_CheckStatementLabels();
void sem_CheckConfigurationSpecs();
void sem_BindConfigurations(vifNode inLabel, int32_t inScope);
void sem_ParseBlockConfigurationStart();

// Names and expressions.
void sem_CheckOperatorSymbol(std::string &ioText, int &ioReport);
void sem_ParseSimpleExpression(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
vifNode exputil_AnalyzeExpression(vifList &ioCandidates, vifNode inNode, int &ioClass);
vifNode sem_AnalyzeExpressionOfType(vifList &ioCandidates, vifNode inNode, int &ioClass,
                                    vifNode inExpected);
vifNode sem_MakeProcedureCall(vifList &ioCandidates);
vifNode chcktarg_CheckTargetName(vifNode inNode, int inClass, const char *inFormat);
int sem_CheckImpureCall(vifNode inCall, uint32_t inPosition);
vifNode sem_CheckExpressionType(vifNode inExpression, vifNode inInterpretation);
int sem_CheckReadAccess(vifNode inExpression, uint32_t inPosition);
int sem_FilterSlicePrefixCandidates(vifNode inSlice, vifNode inRange, int inPerform,
                                    int &outResolved);
vifNode sem_DesignatedConstraint(vifNode inConstraint);
