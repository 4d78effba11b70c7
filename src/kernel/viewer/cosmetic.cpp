/*
 * Keeps the annotations of each result kind in a singly linked list of heap copies, headed in
 * sCosmetics. Adding appends at the tail, and deletion goes through cosmeticDeleteIf, which checks
 * the kind and frees the nodes.
 */
#include "kernel/viewer/cosmetic.h"

#include <cstdlib>

// STANDIN: the annotations are kept in lists per result kind; drawing, moving and editing them
// come with the waveform windows.
namespace {

T_Cosmetic *sCosmetics[kTraceResultKinds];

bool cosmeticValidKind(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds;
}

// Unlinks and frees every annotation of the kind the predicate picks.
template <typename Predicate> void cosmeticDeleteIf(int32_t inKind, Predicate inPicks) {
    if (!cosmeticValidKind(inKind))
        return;
    T_Cosmetic **link = &sCosmetics[inKind];
    // link addresses the pointer that leads to the current node, so the head needs no special
    // case. After a removal it already leads to the next node and must not advance.
    while (*link != nullptr) {
        T_Cosmetic *annotation = *link;
        if (inPicks(*annotation)) {
            *link = annotation->mNext;
            free(annotation);
        } else {
            link = &annotation->mNext;
        }
    }
}

} // namespace

int16_t cosmetic_Add(int32_t inKind, const T_Cosmetic &inAnnotation) {
    if (!cosmeticValidKind(inKind))
        return 0;
    auto *annotation = static_cast<T_Cosmetic *>(malloc(sizeof(T_Cosmetic)));
    if (annotation == nullptr)
        return 0;
    *annotation = inAnnotation;
    // The copy brought the caller's mNext along; as the new tail it must end the list.
    annotation->mNext = nullptr;
    T_Cosmetic **link = &sCosmetics[inKind];
    while (*link != nullptr)
        link = &(*link)->mNext;
    *link = annotation;
    viewer_SetModified(inKind, 1);
    return 1;
}

// Both conditions must hold, so a null owner with a negative graph empties the kind's list.
void cosmetic_DeleteMatching(int32_t inKind, const void *inOwner, int16_t inGraph) {
    cosmeticDeleteIf(inKind, [&](const T_Cosmetic &inAnnotation) {
        return (inOwner == nullptr || inAnnotation.mOwner == inOwner) &&
               (inGraph < 0 || inAnnotation.mGraph == inGraph);
    });
}

// The node stays owned by the list; the pointer dangles once a delete removes it.
const T_Cosmetic *cosmetic_GetFirst(int32_t inKind) {
    return cosmeticValidKind(inKind) ? sCosmetics[inKind] : nullptr;
}

// Deletion must come before renumbering: when graph 2 goes, annotations of graph 3 become 2 and
// would otherwise be deleted too.
void cosmetic_GraphDeleted(int32_t inKind, int16_t inGraph) {
    cosmetic_DeleteMatching(inKind, nullptr, inGraph);
    if (!cosmeticValidKind(inKind))
        return;
    for (T_Cosmetic *annotation = sCosmetics[inKind]; annotation != nullptr;
         annotation = annotation->mNext)
        if (annotation->mGraph > inGraph)
            annotation->mGraph--;
}
