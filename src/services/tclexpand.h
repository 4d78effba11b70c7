// Variable expansion over a Tcl interpreter, shared by the kernel and the service library.
#pragma once

#include <tcl.h>

#include <string>

// Substitutes variable references ($NAME, ${NAME}, $NAME(index), the index taken as written)
// with the interpreter's global variables, and with the flags backslash sequences and a leading
// "~" (the home directory). No command is ever run: "[...]" stays text. The result is the
// interpreter's result; null with the reason there when a variable is missing or malformed.
const char *tcl_ExpandVariables(Tcl_Interp *ioInterp, const char *inText, bool inBackslashes,
                                bool inTilde);

// The regular expression of a wildcard pattern: "*" any text, "?" any character, ".", "[" and
// "]" literal; anchored at both ends when asked; "(?i)" in front when case does not count.
std::string tcl_WildcardExpression(const char *inPattern, bool inAnchored, bool inCaseSensitive);
