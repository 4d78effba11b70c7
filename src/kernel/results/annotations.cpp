/*
 * Keeps the annotations of each result kind in a singly linked list of heap copies, one list head
 * per kind, in the order they were added. Deletions go through one template that takes a
 * predicate: owner and graph, selection, address and delete-all differ only in that test. The
 * other functions walk the same lists to renumber graphs, clear or test the selection bit, or hand
 * out pointers into them. Such a pointer lasts until its annotation is deleted.
 */
#include "kernel/results/annotations.h"

#include <cstdlib>

// The lists of annotations per result kind; drawing and editing them is annotate.cpp's.
namespace {

ViewerCosmetic *sCosmetics[kTraceResultKinds];

bool cosmeticValidKind(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds;
}

// Unlinks and frees every annotation of the kind the predicate picks.
template <typename Predicate> void cosmeticDeleteIf(int32_t inKind, Predicate inPicks) {
    if (!cosmeticValidKind(inKind))
        return;
    // The link points at the pointer that leads to the current annotation, either the head or a
    // previous mNextCosmetic, so removing the first needs no special case. After a removal it
    // stays put, since it already leads to the next one.
    ViewerCosmetic **link = &sCosmetics[inKind];
    while (*link != nullptr) {
        ViewerCosmetic *annotation = *link;
        if (inPicks(*annotation)) {
            *link = annotation->mNextCosmetic;
            free(annotation);
        } else {
            link = &annotation->mNextCosmetic;
        }
    }
}

} // namespace

int16_t cosmetic_Add(int32_t inKind, const ViewerCosmetic &inAnnotation) {
    if (!cosmeticValidKind(inKind))
        return 0;
    auto *annotation = static_cast<ViewerCosmetic *>(malloc(sizeof(ViewerCosmetic)));
    if (annotation == nullptr)
        return 0;
    *annotation = inAnnotation;
    // The copied structure brings its own next pointer, which must be cleared or the list would
    // run on into the caller's chain.
    annotation->mNextCosmetic = nullptr;
    ViewerCosmetic **link = &sCosmetics[inKind];
    while (*link != nullptr)
        link = &(*link)->mNextCosmetic;
    *link = annotation;
    viewer_SetModified(inKind, 1);
    return 1;
}

void cosmetic_DeleteMatching(int32_t inKind, const ViewerTrace *inOwner, int16_t inGraph) {
    cosmeticDeleteIf(inKind, [&](const ViewerCosmetic &inAnnotation) {
        return (inOwner == nullptr || inAnnotation.mOwner == inOwner) &&
               (inGraph < 0 || inAnnotation.mOwnerGraph == inGraph);
    });
}

const ViewerCosmetic *cosmetic_GetFirst(int32_t inKind) {
    return cosmeticValidKind(inKind) ? sCosmetics[inKind] : nullptr;
}

void cosmetic_GraphDeleted(int32_t inKind, int16_t inGraph) {
    // Deletion comes first so that only other graphs remain to renumber: with graph 2 deleted, its
    // annotations go and those of graph 3 become 2. An inGraph below 0 would match every graph
    // here.
    cosmetic_DeleteMatching(inKind, nullptr, inGraph);
    if (!cosmeticValidKind(inKind))
        return;
    for (ViewerCosmetic *annotation = sCosmetics[inKind]; annotation != nullptr;
         annotation = annotation->mNextCosmetic)
        if (annotation->mOwnerGraph > inGraph)
            annotation->mOwnerGraph--;
}

void cosmetic_ClearSelection(int32_t inKind) {
    if (!cosmeticValidKind(inKind))
        return;
    for (ViewerCosmetic *annotation = sCosmetics[inKind]; annotation != nullptr;
         annotation = annotation->mNextCosmetic)
        annotation->mCosmeticFlags &= ~COSMETIC_SELECTED;
}

int16_t cosmetic_AnySelected(int32_t inKind) {
    for (const ViewerCosmetic *annotation = cosmetic_GetFirst(inKind); annotation != nullptr;
         annotation = annotation->mNextCosmetic)
        if ((annotation->mCosmeticFlags & COSMETIC_SELECTED) != 0)
            return 1;
    return 0;
}

void cosmetic_DeleteSelected(int32_t inKind) {
    cosmeticDeleteIf(inKind, [](const ViewerCosmetic &inAnnotation) {
        return (inAnnotation.mCosmeticFlags & COSMETIC_SELECTED) != 0;
    });
}

void cosmetic_GraphMoved(int32_t inKind, int16_t inFrom, int16_t inTo) {
    if (!cosmeticValidKind(inKind))
        return;
    for (ViewerCosmetic *annotation = sCosmetics[inKind]; annotation != nullptr;
         annotation = annotation->mNextCosmetic)
        annotation->mOwnerGraph = viewer_MovedGraphNumber(annotation->mOwnerGraph, inFrom, inTo);
}

void cosmetic_DeleteAll() {
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++)
        cosmeticDeleteIf(kind, [](const ViewerCosmetic &) { return true; });
}

int16_t cosmetic_Delete(int32_t inKind, ViewerCosmetic *ioAnnotation) {
    bool found = false;
    // Matches by address, not by content, so an equal copy held by the caller deletes nothing.
    cosmeticDeleteIf(inKind, [&](const ViewerCosmetic &inAnnotation) {
        if (&inAnnotation != ioAnnotation)
            return false;
        found = true;
        return true;
    });
    return found ? 1 : 0;
}

ViewerCosmetic *cosmetic_GetLast(int32_t inKind) {
    if (!cosmeticValidKind(inKind))
        return nullptr;
    ViewerCosmetic *last = sCosmetics[inKind];
    while (last != nullptr && last->mNextCosmetic != nullptr)
        last = last->mNextCosmetic;
    return last;
}
