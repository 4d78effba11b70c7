// What READLINE and the WRITE procedures of STD.TEXTIO share: the line buffer of the process, in
// which a line is assembled before it becomes a STRING, and the making of that STRING.
#pragma once

#include <stddef.h>

#include "std_textio.hpp"

// One buffer for the whole process, from the first use to STD_TEXTIO_Finalize; no call keeps a
// pointer into it after it returns.
struct T_TextioBuffer {
    char *mText;
    size_t mSize;
};
extern T_TextioBuffer textio_Buffer;

// Frees the buffer.
void textio_FreeBuffer();
// A new STRING 1 to inLength holding the characters (NUL characters too); NULL when out of
// memory.
STD::STANDARD_STRING *textio_NewString(const char *inText, size_t inLength);
