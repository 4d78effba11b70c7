// Annotations of the viewer's graphs: rectangles, lines, arrows and texts the user draws over
// a waveform window, and texts and markers placed at (x, y) of a graph by the kernel's curve
// and measurement code. They follow zooms in the x and value units of their graph, or stay at
// their pixels when they belong to none.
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
// Selection of annotations (bit 0 of their flags): cleared for a kind, asked, and the selected
// ones deleted.
constexpr int32_t COSMETIC_SELECTED = 0x1;
void cosmetic_ClearSelection(int32_t inKind);
int16_t cosmetic_AnySelected(int32_t inKind);
void cosmetic_DeleteSelected(int32_t inKind);
// A graph record moved from one position to another: the graph numbers follow.
void cosmetic_GraphMoved(int32_t inKind, int16_t inFrom, int16_t inTo);
// Every annotation of every kind (circuit close).
void cosmetic_DeleteAll();
// Unlinks and frees one annotation; 0 when it is not in the kind's list.
int16_t cosmetic_Delete(int32_t inKind, ViewerCosmetic *ioAnnotation);
// The last annotation of the kind (the one added last), or null.
ViewerCosmetic *cosmetic_GetLast(int32_t inKind);

// Parts of an annotation under a point: its corners (top-left, top-right, bottom-right,
// bottom-left), inside, nothing.
enum T_CosmeticPart : int32_t {
    COSMETIC_TOP_LEFT = 0,
    COSMETIC_TOP_RIGHT = 1,
    COSMETIC_BOTTOM_RIGHT = 2,
    COSMETIC_BOTTOM_LEFT = 3,
    COSMETIC_INSIDE = 4,
    COSMETIC_NOTHING = 5
};

// Draws one annotation (with inPixels, at its stored pixels); 0 when it cannot be drawn (an x
// of 0 or below on a logarithmic axis, or its graph gone). Its pixel rectangle is kept.
int16_t cosmetic_Draw(ViewerWindowContext *ioContext, ViewerCosmetic *ioAnnotation,
                      const T_Rect *inClip, int16_t inPixels);
// The annotations of the window's kind that its view shows, with the grips of selected ones.
void cosmetic_DrawAll(ViewerWindowContext *ioContext, const T_Rect *inClip);
// The colour number of annotations: the preference "cosmetics" of the section "Colors".
int32_t cosmetic_Color();
// A new annotation of the type drawn by a drag from the press in a graph; 1 when one was made.
// Flag kCosmeticFree keeps it at its pixels, owned by no graph.
constexpr int32_t kCosmeticFree = 0x8;
int16_t cosmetic_Create(void *inWindow, ViewerWindowContext *ioContext, int32_t inType,
                        const T_Point *inPoint, int32_t inFlags);
// The annotation under a point, with the part hit; null when none.
ViewerCosmetic *cosmetic_HitTest(int32_t inKind, const T_Point *inPoint, int32_t *outPart);
// Selects the annotation under the point (the window's other selections cleared); nothing hit
// unselects every annotation; markers are never selected.
ViewerCosmetic *cosmetic_SelectAt(ViewerWindowContext *ioContext, const T_Point *inPoint,
                                  T_Rect *outRect, int32_t *outPart);
// Sets the state, inverting the grips when it changes; the normalised pixel rectangle.
void cosmetic_SetSelected(ViewerWindowContext *ioContext, ViewerCosmetic *ioAnnotation,
                          int16_t inSelected, T_Rect *outRect);
void cosmetic_UnselectAll(ViewerWindowContext *ioContext);
// A text annotation's text edited in the text dialog; 1 when it changed (the caller redraws).
int16_t cosmetic_EditText(ViewerWindowContext *ioContext, ViewerCosmetic *ioAnnotation,
                          const T_Rect &inRect);
// Moves (inside) or resizes (a corner) the annotation by a drag from the press: kept where it
// is released in the waveform area, deleted when dropped outside it. 1 when kept.
int16_t cosmetic_MoveOrResize(void *inWindow, ViewerWindowContext *ioContext,
                              ViewerCosmetic *ioAnnotation, const T_Point *inPoint,
                              const T_Rect &inRect, int32_t inPart, int32_t inFlags);
