#include "kernel/viewer/window.h"

#include <string>

#include "kernel/viewer/model.h"

namespace {

std::string sCaptions[kTraceResultKinds];

} // namespace

// STANDIN: there are no waveform windows yet, so there is no context to draw with; the
// annotations are kept all the same (cosmetic.h).
void *viewer_GetWindowContext(int32_t) {
    return nullptr;
}

void viewer_ReleaseWindowContext(int32_t, void *) {}

// STANDIN: the caption is kept per kind until a waveform window shows it.
void viewer_SetWindowCaption(int32_t inKind, const char *inCaption) {
    if (inKind >= 0 && inKind < kTraceResultKinds)
        sCaptions[inKind] = inCaption != nullptr ? inCaption : "";
}

const char *viewer_GetWindowCaption(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds ? sCaptions[inKind].c_str() : "";
}
