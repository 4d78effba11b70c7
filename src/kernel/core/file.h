// Files of the kernel: existence and kinds, names derived from the loaded circuit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// Result files (master files, reports, exports) follow these rules:
// - a fresh file is written under a temporary name in its folder (the final name with
//   kResultPartSuffix) and renamed over the final name when closed complete, so that an
//   interrupted run never leaves a file under the final name that reads as complete;
// - the previous run's file is removed when a fresh one is opened, so that it never passes for
//   the results of a run that fails;
// - every write, flush and close is checked: a failure names the file, fails the analysis and
//   removes the partial file;
// - a run that ends early (stopped, a signal, the minimum step) keeps the rows written so far:
//   the file is closed and renamed as usual and the run reports itself incomplete.
constexpr const char *kResultPartSuffix = ".part";

// Any other result file (exports, reports, tables, dumps) under the same rules: opened fresh
// (under its temporary name) or for appending in place (a file a series adds to), and closed
// checked.
struct T_ResultFile {
    FILE *mStream = nullptr;
    std::string mPath;    // the final name
    std::string mWritten; // the name written: the temporary name, or the final one when appending
};

// The stream of the file at the path, fresh or for appending, in the text or binary mode;
// null after "unable to open file '%s' to write" naming the path (a file with a purpose of its
// own says that instead of "write").
FILE *result_OpenFile(T_ResultFile &outFile, const char *inPath, bool inAppend,
                      bool inBinary = false, const char *inPurpose = "write");

// Checks the writes, flushes, closes and renames the file into place; with inFailed (a write
// the caller saw fail) or any failure here, "unable to write file '%s'" names the path and
// neither the partial nor an older file stays. 1 when complete; nothing to do gives 1.
int16_t result_CloseFile(T_ResultFile &ioFile, bool inFailed = false);

// Copies the source (the result file of a run) to a result file at the path, as a fresh one:
// 1 when complete; 0 after "unable to open the file '%s'" naming the source, or the open or
// write message naming the copy, and then no copy stays.
int16_t result_CopyFile(const char *inSource, const char *inPath);

// The two halves of those rules for a stream of the caller's: the stream of the name written
// for the final path (the previous file removed unless appending; null when something other
// than a file is in the way), and its flush, close and rename into place, which removes both
// names after any failure, inFailed included. True when the file is complete.
FILE *result_OpenStream(const std::string &inPath, const std::string &inWritten, bool inAppend,
                        const char *inMode);
bool result_FinishStream(FILE *ioStream, const std::string &inPath, const std::string &inWritten,
                         bool inFailed);
