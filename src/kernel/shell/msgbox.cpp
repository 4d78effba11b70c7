// The kernel's message box: a window with the Win32 styles and answers interactively, a
// console line in batch mode. Tests answer boxes through a script instead of a person.
#include "kernel/shell/msgbox.h"

#include <cstdarg>
#include <cstdio>

#include "kernel/core/runmode.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

T_BoxScript sBoxScript = nullptr;

} // namespace

void msgbox_SetScript(T_BoxScript inScript) {
    sBoxScript = inScript;
}

int32_t viewer_MessageBox(int32_t inStyle, const char *inFormat, va_list inArguments) {
    if (inFormat == nullptr) {
        printf("Internal error in viewer_MessageBox: 'message' is NULL \n");
        return 1;
    }
    char text[2048];
    vsnprintf(text, sizeof text, inFormat, inArguments);
    if (sBoxScript != nullptr)
        return sBoxScript(inStyle, text);
    if (gBatchMode || !platform_WindowingIsOpen()) {
        printf("Message (%s): %s\n", "KORVA", text);
        return 1;
    }
    return platform_MessageBox(inStyle, "KORVA", text);
}

int32_t KORVA_MessageBox(int32_t inStyle, const char *inMessage, ...) {
    va_list args;
    va_start(args, inMessage);
    int32_t answer = viewer_MessageBox(inStyle, inMessage, args);
    va_end(args);
    return answer;
}
