// The kernel's message box behind KORVA_MessageBox.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "korva_export.h"

// Formats the text (2,048 bytes at most) and shows it with the MB_* style; the answer (ID*).
// In batch mode the line "Message (KORVA): <text>" answers 1.
int32_t viewer_MessageBox(int32_t inStyle, const char *inFormat, va_list inArguments)
    KORVA_PRINTF(2, 0);

// A scripted answer in place of the person at the screen, for tests: given the style and the
// text, it returns the answer. Null restores the real boxes.
using T_BoxScript = int32_t (*)(int32_t inStyle, const char *inText);
void msgbox_SetScript(T_BoxScript inScript);
