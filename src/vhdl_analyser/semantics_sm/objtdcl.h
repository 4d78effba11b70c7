// Object declarations: constants (deferred ones completed in the package body), variables,
// shared variables and signals, with their modes, signal kinds, defaults and type checks; and the
// implicit default value of a subtype.
#pragma once

#include <cstdint>
#include <vector>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The declaration being read.
struct PendingObjectDeclaration {
    int classKeyword = 0; // Object_Class
    // The class keyword was written, not taken from the defaults of the interface.
    bool classWritten = false;
    int mode = 0;       // Interface_Element_Mode
    int signalKind = 0; // Signal_Guard_Kind
    bool hasDefault = false;
    vifNode defaultValue = kVifNullNode;
    uint32_t modePosition = 0;
    uint32_t classPosition = 0;
    uint32_t kindPosition = 0;
    uint32_t defaultPosition = 0;
    // The deferred constant each identifier completes (null for none), by identifier.
    std::vector<vifNode> deferred;
};

extern PendingObjectDeclaration gPendingObject;

// The rule: identifier_list : [mode] subtype_indication [bus | register] [:= expression].
void sem_ParseObjectDecl();
void objtdcl_CheckAllSpecification();
void objtdcl_EnterObjects();
void sem_MarkModePosition();
void objtdcl_CheckMode();
void objtdcl_ClearPending();
void objtdcl_CheckSignalKind();
void objtdcl_AnalyzeObjectDecl();

// The implicit default value of a subtype (its constraint): null for access types, T'LEFT for
// scalars, others aggregates for arrays and positional aggregates for records.
vifNode sem_DefaultValueOfSubtype(vifNode inConstraint);
vifNode sem_DefaultScalarValue(vifNode inConstraint);
