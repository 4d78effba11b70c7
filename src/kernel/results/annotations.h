// Annotations of the viewer's graphs: texts and markers placed at (x, y) of a graph by the
// kernel's curve and measurement code.
#pragma once

#include <cstdint>

#include "kernel/results/traces.h"

// Adds a copy of the annotation at the end of the kind's list; 0 when memory runs out.
int16_t cosmetic_Add(int32_t inKind, const ViewerCosmetic &inAnnotation);
// Deletes the annotations of the owner (null: any) in the graph (-1: any).
void cosmetic_DeleteMatching(int32_t inKind, const ViewerTrace *inOwner, int16_t inGraph);
// The first annotation of the kind, in the order they were added, or null.
const ViewerCosmetic *cosmetic_GetFirst(int32_t inKind);
// A graph was deleted: its annotations go, those of the graphs after it move down by one.
void cosmetic_GraphDeleted(int32_t inKind, int16_t inGraph);
