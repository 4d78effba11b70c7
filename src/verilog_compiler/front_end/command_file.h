// The command-file scanner: cuts the text of a file named after "-f" into words. Blanks end a
// word, double quotes let a word hold blanks, and C and C++ comments are skipped.
#pragma once

#include <cstdio>

class V2K_PtrArray;

// Appends every word of the open file to the list as a new string; gives 0. The caller closes
// the file. Each file starts outside a comment, whatever the file before it left open.
int V2K_ReadCommandFile(FILE *inFile, V2K_PtrArray *outWords);

// The scanners' fatal errors: the text and a line feed on standard error, exit code 2.
[[noreturn]] void V2K_ScannerFatalError(const char *inMessage);
