// Services of the kernel's Tcl interpreter.
#pragma once

// Substitutes the variables and a leading ~ of a path; a kernel-held buffer with the result
// (valid until the next call), or null when the text cannot be expanded (the caller then uses
// the path as given).
const char *KORVA_TclExpandPath(const char *inPath);
