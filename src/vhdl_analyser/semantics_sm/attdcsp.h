// Attribute declarations and specifications, and the predefined attributes that package
// STANDARD declares in its region "$".
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The predefined attributes in index order: 25 for '87, 33 for '93, 46 for VHDL-AMS.
constexpr int kPredefinedAttributeCount = 46;
extern const char *const kPredefinedAttributeNames[kPredefinedAttributeCount];

// After 'attribute', the identifier current: a declaration or a specification.
void sem_ParseAttributeDeclOrSpec();
void attdcsp_ScanIdentifier();
void attdcsp_DeclareAttribute();
void attdcsp_AnalyzeAttributeType(vifList inCandidates, vifNode inNode, int inClass);
// The designator of a specification; creates its attribute_spec.
void attdcsp_AnalyzeAttributeName();
void sem_ParseEntitySpecification();
void attdcsp_AnalyzeValue(vifList inCandidates, vifNode inNode, int inClass);
void sem_DeclarePredefinedAttributes();
