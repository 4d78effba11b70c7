// The table of open result files and the master trace files of the analyses: one binary file
// per analysis kind, its header written once, one row appended per accepted point.
#pragma once

#include <cstdint>
#include <cstdio>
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

// Opens the master file of a kind at the path, truncating it and writing the header, or for
// appending (a further run, or a run continued). An open file of the kind is closed first.
// 0 when the file cannot be opened (reported); a header that cannot be written (more signals
// than the format holds, a full disk) leaves the kind without a file, the file deleted and the
// reason reported, and still gives 1: the analysis runs on without it.
int16_t master_OpenFile(int32_t inKind, const char *inPath, int16_t inAppend,
                        const std::vector<T_MasterEntry> &inEntries);

// Appends a row (x, then the values) to the kind's open file; nothing without one. Write
// results are not checked: readers detect a short last row.
void master_AppendRow(int32_t inKind, double inX, const double *inValues, int32_t inCount);

// Closes the kind's file if open.
void output_CloseMasterFile(int32_t inKind);

// Called by the sweep and Monte Carlo drivers before each run: the rows appended from now on
// belong to a new run. Exports split their plots there.
void master_BeginRun(int32_t inKind);

// Row numbers at which the runs of the kind's file begin (after the first), since its header
// was written.
const std::vector<int32_t> &master_GetRunStarts(int32_t inKind);
