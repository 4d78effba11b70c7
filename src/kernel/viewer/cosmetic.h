// Annotations of the viewer's graphs: texts and markers placed at (x, y) of a graph by the
// kernel's curve and measurement code.
#pragma once

#include <cstdint>

#include "kernel/viewer/model.h"

// Adds a copy of the annotation at the end of the kind's list; 0 when memory runs out.
int16_t cosmetic_Add(int32_t inKind, const ViewerCosmetic &inAnnotation);
// Deletes the annotations of the owner (null: any) in the graph (-1: any).
void cosmetic_DeleteMatching(int32_t inKind, const ViewerTrace *inOwner, int16_t inGraph);
// The first annotation of the kind, in the order they were added, or null.
const ViewerCosmetic *cosmetic_GetFirst(int32_t inKind);
// A graph was deleted: its annotations go, those of the graphs after it move down by one.
void cosmetic_GraphDeleted(int32_t inKind, int16_t inGraph);
// Selection of annotations (bit 0 of their flags): cleared for a kind, asked, and the selected
// ones deleted.
constexpr int32_t COSMETIC_SELECTED = 0x1;
void cosmetic_ClearSelection(int32_t inKind);
int16_t cosmetic_AnySelected(int32_t inKind);
void cosmetic_DeleteSelected(int32_t inKind);
// A graph record moved from one position to another: the graph numbers follow.
void cosmetic_GraphMoved(int32_t inKind, int16_t inFrom, int16_t inTo);
