// The table of open result files and the master trace files of the analyses: one binary file
// per analysis kind, its header written once, one row appended per accepted point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Slots of the table of open result files: 2 to 7 the master trace files by analysis kind,
// 11 the logic history, 12 the digital value dump.
constexpr int32_t kResultFileSlots = 13;
constexpr int32_t kHistorySlot = 11;
constexpr int32_t kDigitalDumpSlot = 12;

extern FILE *gResultFiles[kResultFileSlots];

// Extension of the master file of an analysis kind (2 to 7), null for other kinds.
const char *master_GetExtension(int32_t inKind);

// One header entry: the informative index and the name.
struct T_MasterEntry {
    int32_t mIndex;
    const char *mName;
};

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

// Opens the master file of a kind at the path (under its temporary name), writing the header,
// or for appending in place (a further run, or a run continued). An open file of the kind is
// closed first. 0 when the file cannot be opened or its header written, or more signals are
// saved than the format holds (reported): the analysis fails without its results.
int16_t master_OpenFile(int32_t inKind, const char *inPath, int16_t inAppend,
                        const std::vector<T_MasterEntry> &inEntries);

// Appends a row (x, then the values) to the kind's open file; nothing without one. 0 after a
// write error (reported): the file is then removed when closed.
int16_t master_AppendRow(int32_t inKind, double inX, const double *inValues, int32_t inCount);

// Closes the kind's file if open and renames it into place: 0 when a write, the flush, the
// close or the rename failed (reported), and then neither the partial nor an older file stays.
int16_t output_CloseMasterFile(int32_t inKind);

// The path the kind's open file is being written to (its temporary name when fresh), flushed
// so that a reader sees every row so far; empty when the kind has no open file.
std::string master_FlushOpenFile(int32_t inKind);

// 1 when a write to the kind's file failed since it was last opened.
int16_t master_WriteFailed(int32_t inKind);

// Called by the sweep and Monte Carlo drivers before each run: the rows appended from now on
// belong to a new run. Exports split their plots there.
void master_BeginRun(int32_t inKind);

// Row numbers at which the runs of the kind's file begin (after the first), since its header
// was written.
const std::vector<int32_t> &master_GetRunStarts(int32_t inKind);
