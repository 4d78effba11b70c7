/*
 * Keeps one caption string per result kind, so a caption set while no window of that kind is open
 * is still there to be read later.
 */
#include "kernel/results/captions.h"
#include "kernel/core/ui.h"

#include <string>

#include "kernel/results/traces.h"
#include "platform/windowing.h"

namespace {

std::string sCaptions[kTraceResultKinds];

} // namespace

// The kind's window, when it is open, shows the caption at once.
void viewer_SetWindowCaption(int32_t inKind, const char *inCaption) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return;
    sCaptions[inKind] = inCaption != nullptr ? inCaption : "";
    if (void *window = ui_FindAnalysisWindow(inKind))
        platform_SetDocumentTitle(window, sCaptions[inKind].c_str());
}

const char *viewer_GetWindowCaption(int32_t inKind) {
    // The pointer lasts only until the next caption is set for that kind.
    return inKind >= 0 && inKind < kTraceResultKinds ? sCaptions[inKind].c_str() : "";
}
