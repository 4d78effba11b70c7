// The table of open result files and the master trace files of the analyses: one binary file
// per analysis kind, its header written once, one row appended per accepted point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/file.h"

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

// The circuit's result file of a kind (the transient's: ".tmf", else ".bhf", else ".vhdl.out")
// into outPath (KORVA_PATH_SIZE bytes); 0 when none exists.
int16_t result_FindCircuitFile(int16_t inKind, char *outPath);
