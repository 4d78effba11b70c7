#include "kernel/viewer/dialogs.h"

#include <cstdio>

// STANDIN: the viewer's string table and dialogs arrive with the viewer; until then both texts
// go to the error channel, as in batch mode.
void viewer_ErrorDialog(int32_t inString, const char *inDetail) {
    const char *text = inString == kStringNotEnoughMemory
                           ? "There is not enough memory available to continue."
                       : inString == kStringFileNotOpened ? "This file could not be opened..."
                                                          : "";
    fprintf(stderr, "%s\n%s\n", text, inDetail != nullptr ? inDetail : "");
}
