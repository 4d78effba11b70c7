// Type definitions: integer, floating-point and physical types (the definitions that begin with
// 'range'), enumeration, array, record, access and file types. Each rule is entered with the
// definition's first token current, after the type declaration rule entered the name.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

void sem_ParseTypeDefinition();
void typedef_ParseRangeTypeDefinition();
void typedef_ParseEnumerationTypeDefinition();
void typedef_ParseArrayTypeDefinition();
void typedef_ParseRecordTypeDefinition();
void typedef_ParseAccessTypeDefinition();
void typedef_ParseFileTypeDefinition();
// The element check shared by records and arrays: 1 when the element subtype is acceptable;
// an access subelement marks the composite type.
int composite_CheckElementType(vifNode inComposite, vifNode inBaseType, vifNode inConstraint,
                               vifNode inTypeMark);
// The index definitions of an array type or nature, from the token before '(' to ')', which
// stays current: their list of subtype_indicator, combined level and count, the kinds seen, and
// whether one failed.
struct IndexDefinitions {
    vifList indexes = kVifEmptyList;
    int level = vifEnum::Locally_Static_Evaluation;
    int32_t dimension = 0;
    bool unconstrainedSeen = false;
    bool constrainedSeen = false;
    bool error = false;
};
IndexDefinitions typedef_ParseIndexDefinitions();
// The evaluation time of a node (unresolved when it has none).
int typedef_Level(vifNode inNode);
// The constraint of a composite or access type itself: it, as type, subtype and declaration.
vifNode typedef_OwnConstraint(int inKind, vifNode inType);
// The evaluation time of a type and of its own constraint.
void typedef_SetLevel(vifNode inType, int inLevel);
