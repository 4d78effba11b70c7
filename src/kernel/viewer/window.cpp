#include "kernel/viewer/window.h"

#include <string>

#include "kernel/viewer/model.h"

namespace {

std::string sCaptions[kTraceResultKinds];

} // namespace

// STANDIN: the caption is kept per kind until a waveform window shows it.
void viewer_SetWindowCaption(int32_t inKind, const char *inCaption) {
    if (inKind >= 0 && inKind < kTraceResultKinds)
        sCaptions[inKind] = inCaption != nullptr ? inCaption : "";
}

const char *viewer_GetWindowCaption(int32_t inKind) {
    return inKind >= 0 && inKind < kTraceResultKinds ? sCaptions[inKind].c_str() : "";
}
