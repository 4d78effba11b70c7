// Files of the kernel: existence and kinds, names derived from the loaded circuit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "korva/files.h"

int16_t file_Exists(const char *inPath);
// Netlist, pattern and library text for reading: a regular file of at most
// kPlatformMaximumTextSize bytes. A device, a pipe or a larger file is refused with a message
// naming it, and null is returned as for a file that cannot be opened.
FILE *file_OpenText(const char *inPath);
// Creates the directory when nothing is there: 1 when created or already a directory.
int16_t file_EnsureDirectory(const char *inPath);
// Seconds since the epoch, -1 when the path does not exist.
int32_t file_GetModificationTime(const char *inPath);
// 1 when the first file was modified before the second, to the file system's finest
// resolution (whole seconds would call a file rewritten within the second up to date); 0 when
// not or when either is missing.
int16_t file_IsOlderThan(const char *inPath, const char *inOther);
// Position of the last '.' when the text from there equals the extension without regard to
// case, else -1.
int16_t file_HasExtension(const char *inPath, const char *inExtension);
int16_t file_IsNetlist(const char *inPath);
int16_t file_IsNsxNetlist(const char *inPath);
int16_t file_IsPatternFile(const char *inPath);
int16_t file_IsWaveformFile(const char *inPath);
int16_t file_IsBinaryHistoryFile(const char *inPath);

// Names from input that become file names (break dumps, module files): 1 when the name holds
// no path separator and no "..", else 0 after a message naming what the name is for.
int16_t file_CheckPlainName(const char *inName, const char *inWhat);
// 1 when both paths name one existing file (after links), so writing one replaces the other.
int16_t file_IsSameFile(const char *inPath, const char *inOther);

// The path with the extension of its file name replaced by the suffix (appended when it has
// none), into a buffer of KORVA_PATH_SIZE: 0 when filled, 1 when it does not fit.
int16_t file_ReplaceExtension(char *outPath, const char *inPath, const char *inSuffix);

// Names of the loaded circuit, into a buffer of KORVA_PATH_SIZE: 0 when filled, 1 (buffer
// untouched) when no circuit is loaded or its file is missing.
int16_t file_BuildCircuitFileName(char *outPath, const char *inSuffix);
int16_t file_BuildCircuitBaseName(char *outName, const char *inSuffix);
int16_t file_BuildOutputDirName(char *outPath);
int16_t file_BuildOutputFileName(char *outPath, const char *inSuffix);
