#include "kernel/results/annotations.h"

#include <cstdlib>

// STANDIN: the annotations are only kept in lists per result kind. Drawing them in the graphs,
// creating them from a drag, selecting them with grips, moving, resizing, editing and deleting
// them (the graph cosmetics, not built yet) come with the graph window's commands and input.
namespace {

ViewerCosmetic *sCosmetics[kTraceResultKinds];

bool cosmeticValidKind(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds;
}

// Unlinks and frees every annotation of the kind the predicate picks.
template <typename Predicate> void cosmeticDeleteIf(int32_t inKind, Predicate inPicks) {
    if (!cosmeticValidKind(inKind))
        return;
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
    cosmetic_DeleteMatching(inKind, nullptr, inGraph);
    if (!cosmeticValidKind(inKind))
        return;
    for (ViewerCosmetic *annotation = sCosmetics[inKind]; annotation != nullptr;
         annotation = annotation->mNextCosmetic)
        if (annotation->mOwnerGraph > inGraph)
            annotation->mOwnerGraph--;
}
