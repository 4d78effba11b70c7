// STANDIN: file and path services of the kernel core and the platform layer, until those land.
#pragma once

#include <cstdint>
#include <ctime>

int16_t file_Exists(const char *inPath);
int16_t file_IsDirectory(const char *inPath);
int32_t file_GetModificationTime(const char *inPath);
int16_t file_EnsureDirectory(const char *inPath);
int16_t file_HasExtension(const char *inPath, const char *inExtension);
int16_t file_IsNetlist(const char *inPath);
int16_t file_IsNsxNetlist(const char *inPath);
int16_t file_IsPatternFile(const char *inPath);
int16_t file_IsWaveformFile(const char *inPath);
int16_t file_IsBinaryHistoryFile(const char *inPath);
// The file of the loaded circuit's output directory named after the circuit with the suffix.
void file_BuildOutputFileName(char *outPath, const char *inSuffix);

// Absolute form of a path, "." and ".." folded away; 0 when it does not fit in the buffer.
int16_t platform_GetFullPath(const char *inPath, char *outPath, int32_t inSize);
const char *platform_GetHomeDirectory();
// Full path of the loaded kernel library.
int16_t platform_GetKernelPath(char *outPath, int32_t inSize);
