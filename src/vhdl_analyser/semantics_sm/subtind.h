// Subtype indications: the rule ([resolution function] type mark [range constraint]), the
// classification of its names, the choice and checks of the resolution function, and the
// result every declaration rule reads afterwards. Also the plain type marks of attribute and
// file type declarations, with the file type definition built on them.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The result of the last subtype indication.
struct SubtypeIndicationState {
    vifNode typeMark = kVifNullNode;
    vifNode baseType = kVifNullNode;
    vifNode constraint = kVifNullNode;
    vifNode resolution = kVifNullNode;
    vifNode tolerance = kVifNullNode;
    bool ok = false;
    uint32_t typeMarkPosition = 0;
    uint32_t functionPosition = 0;
    // Set by the access type definition: its designated subtype may be an incomplete type.
    bool incompleteAllowed = false;
    // Errors reported before the indication started: any later one makes it fail.
    int32_t errorsBefore = 0;
};

extern SubtypeIndicationState gSubtypeIndication;

// Verdicts of the two name classifications.
enum SubtypeNameVerdict {
    SUBTYPE_NAME_ILLEGAL = 0,
    SUBTYPE_NAME_TYPE_MARK = 1,
    SUBTYPE_NAME_FUNCTION = 2
};

// The rule; its result is in gSubtypeIndication (ok cleared by any error).
void sem_ParseSubtypeIndication();
void sem_ResetNameCheck();
// Whether no error was reported since the indication started.
bool subtind_NameCheckOk();

int subtind_AnalyzeResolvedSubtype(vifList inCandidates, vifNode &ioNode, int inClass);
int subtind_AnalyzeTypeMark(vifList inCandidates, vifNode &ioNode, int inClass);
vifNode subtind_BindSubtypeIndication(bool inFunctionGiven, vifList inFunctionCandidates,
                                      vifNode inFunctionNode, int inFunctionVerdict,
                                      vifList inTypeCandidates, vifNode inTypeNode,
                                      int inTypeVerdict, bool inConstraintFollows);
int subtind_CheckRangeConstraint();
// A non_constraint of the type mark: its evaluation time (none for an incomplete type), its base
// type and the type mark.
vifNode subtind_NewNonConstraint(vifNode inTypeMark, vifNode inBaseType);

// A type mark without constraint, for attribute and file type declarations.
struct PendingTypeMark {
    bool accepted = false;
    vifNode typeMark = kVifNullNode;
    vifNode baseType = kVifNullNode;
    uint32_t position = 0;
    vifNode constraint = kVifNullNode; // when asked for
};

extern PendingTypeMark gPendingTypeMark;

void filedef_AnalyzeTypeMark(vifList inCandidates, vifNode inNode, int inClass,
                             bool inBuildConstraint);
// The file type declaration of the type being declared (its entry is current); made the last
// declaration.
void filedef_NewFileType();
void filedef_AnalyzeFileTypeMark(vifList inCandidates, vifNode inNode, int inClass);
