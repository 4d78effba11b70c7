/*
 * Writes the result file of each analysis kind as a header of column names followed by rows of
 * doubles, x first. A stream moves from opening through appended rows to closing, and the static
 * arrays, indexed by kind, carry its path, row count and failure state between those calls. A
 * fresh file is written under a temporary name until it is closed, while an appended one is
 * extended in place. A separate lookup finds which result file of the circuit exists on disk.
 */
#include "kernel/results/masterfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/core/runstate.h"
#include "korva/messages.h"
#include "platform/paths.h"
#include "waves/master_format.h"

FILE *gResultFiles[kResultFileSlots];

namespace {

// Rows written and run starts per kind; they outlive the circuit reloads of a series.
int32_t sRows[kResultFileSlots];
std::vector<int32_t> sRunStarts[kResultFileSlots];
// The final path of each open file, the temporary name it is written under (empty when
// appending in place), and whether a write failed since it was opened.
std::string sPaths[kResultFileSlots];
std::string sPartPaths[kResultFileSlots];
bool sFailed[kResultFileSlots];

// Guards each access to the per-kind arrays. The other slots of the shared stream table, such as
// 11 and 12, are refused here.
bool isMasterKind(int32_t inKind) {
    return inKind >= 2 && inKind <= 7;
}

// A name as the file can hold it: readers refuse a whole file for one name with a blank, a
// control character or more than 1023 characters, so such characters become '_' and the name
// is cut.
std::string fileName(const char *inName) {
    std::string name(inName != nullptr ? inName : "");
    if (name.size() > static_cast<size_t>(kMasterMaxNameLength - 1))
        name.resize(kMasterMaxNameLength - 1);
    for (char &character : name)
        if (static_cast<unsigned char>(character) < 33 ||
            static_cast<unsigned char>(character) > 126)
            character = '_';
    // A null or empty name still yields an entry, because the count written ahead of the entries
    // already includes it.
    return name.empty() ? "_" : name;
}

int16_t writeHeader(FILE *ioStream, const std::vector<T_MasterEntry> &inEntries) {
    if (!master_WriteCount(ioStream, static_cast<int32_t>(inEntries.size())))
        return 0;
    for (const T_MasterEntry &entry : inEntries)
        if (!master_WriteEntry(ioStream, entry.mIndex, fileName(entry.mName).c_str()))
            return 0;
    // Flushing here makes a write error that buffering had hidden fail the opening, not a later
    // row.
    return fflush(ioStream) == 0 ? 1 : 0;
}

} // namespace

const char *master_GetExtension(int32_t inKind) {
    // Indexed from kind 2, so kind 5 takes entry 3, ".tmf".
    static const char *const kExtensions[] = {".omf", ".dmf", ".amf", ".tmf", ".nmf", ".mmf"};
    return isMasterKind(inKind) ? kExtensions[inKind - 2] : nullptr;
}

int16_t master_OpenFile(int32_t inKind, const char *inPath, int16_t inAppend,
                        const std::vector<T_MasterEntry> &inEntries) {
    if (!isMasterKind(inKind))
        return 0;
    // Must come before the paths and the failure flag are replaced, since closing the previous
    // stream still uses them.
    output_CloseMasterFile(inKind);
    sFailed[inKind] = false;
    sPaths[inKind] = inPath;
    sPartPaths[inKind] = inAppend ? "" : sPaths[inKind] + kResultPartSuffix;
    const std::string &written = inAppend ? sPaths[inKind] : sPartPaths[inKind];
    FILE *stream = result_OpenStream(sPaths[inKind], written, inAppend, inAppend ? "ab+" : "wb+");
    if (stream == nullptr) {
        KORVA_Error("unable to open master trace file '%s'\n", inPath);
        return 0;
    }
    // Appending writes no header and keeps the row count and run starts, so row numbers continue
    // across the reopening.
    if (inAppend) {
        gResultFiles[inKind] = stream;
        return 1;
    }
    sRows[inKind] = 0;
    sRunStarts[inKind].clear();
    // The count field is 16 bits wide: a larger header would be read back as garbage.
    if (inEntries.size() > static_cast<size_t>(kMasterMaxSignals)) {
        fclose(stream);
        remove(written.c_str());
        KORVA_Error("master trace file '%s' not written: %d signals saved, at most %d fit\n",
                    inPath, static_cast<int>(inEntries.size()), kMasterMaxSignals);
        return 0;
    }
    if (!writeHeader(stream, inEntries)) {
        fclose(stream);
        remove(written.c_str());
        KORVA_Error("master trace file '%s' not written: unable to write its header\n", inPath);
        return 0;
    }
    // The slot is filled only once the header is complete; after a failed opening it stays null
    // and later rows are ignored.
    gResultFiles[inKind] = stream;
    return 1;
}

int16_t master_AppendRow(int32_t inKind, double inX, const double *inValues, int32_t inCount) {
    if (!isMasterKind(inKind) || gResultFiles[inKind] == nullptr)
        return 1;
    // The count is not checked against the header, so the caller must pass matching rows.
    // Small-signal rows hold real parts and then imaginary parts: 3 columns give 6 values after x.
    if (!master_WriteDoubles(gResultFiles[inKind], &inX, 1) ||
        !master_WriteDoubles(gResultFiles[inKind], inValues, inCount)) {
        sFailed[inKind] = true;
        KORVA_Error("unable to write master trace file '%s'\n", sPaths[inKind].c_str());
        return 0;
    }
    sRows[inKind]++;
    return 1;
}

int16_t output_CloseMasterFile(int32_t inKind) {
    if (!isMasterKind(inKind) || gResultFiles[inKind] == nullptr)
        return 1;
    const std::string &written = sPartPaths[inKind].empty() ? sPaths[inKind] : sPartPaths[inKind];
    bool complete =
        result_FinishStream(gResultFiles[inKind], sPaths[inKind], written, sFailed[inKind]);
    gResultFiles[inKind] = nullptr;
    if (complete)
        return 1;
    // A failed row was already reported when it was appended, so only a failure in finishing is
    // reported here.
    if (!sFailed[inKind])
        KORVA_Error("unable to complete master trace file '%s'\n", sPaths[inKind].c_str());
    sFailed[inKind] = true;
    return 0;
}

std::string master_FlushOpenFile(int32_t inKind) {
    if (!isMasterKind(inKind) || gResultFiles[inKind] == nullptr ||
        fflush(gResultFiles[inKind]) != 0)
        return "";
    return sPartPaths[inKind].empty() ? sPaths[inKind] : sPartPaths[inKind];
}

int16_t master_WriteFailed(int32_t inKind) {
    return isMasterKind(inKind) && sFailed[inKind] ? 1 : 0;
}

void master_BeginRun(int32_t inKind) {
    if (!isMasterKind(inKind))
        return;
    std::vector<int32_t> &starts = sRunStarts[inKind];
    // The first run's start at row 0 is not stored, and a run without rows adds no duplicate. If
    // 101 rows precede the second run, 101 is stored; calling again before another row changes
    // nothing.
    if (sRows[inKind] > 0 && (starts.empty() || starts.back() != sRows[inKind]))
        starts.push_back(sRows[inKind]);
}

const std::vector<int32_t> &master_GetRunStarts(int32_t inKind) {
    static const std::vector<int32_t> kNone;
    return isMasterKind(inKind) ? sRunStarts[inKind] : kNone;
}

namespace {

// The circuit's result files of a kind, the first that exists counts.
struct T_ResultFiles {
    int16_t mKind;
    const char *mSuffixes[3];
};

constexpr T_ResultFiles kResultFiles[] = {
    {kAnalysisPowerup, {".omf"}}, {kAnalysisDc, {".dmf"}},
    {kAnalysisAc, {".amf"}},      {kAnalysisTransient, {".tmf", ".bhf", ".vhdl.out"}},
    {kAnalysisNoise, {".nmf"}},   {kAnalysisMath, {".mmf"}},
};

} // namespace

int16_t result_FindCircuitFile(int16_t inKind, char *outPath) {
    for (const T_ResultFiles &files : kResultFiles) {
        if (files.mKind != inKind)
            continue;
        // Each attempt reuses outPath, so its content is meaningful only when 1 is returned.
        for (const char *suffix : files.mSuffixes)
            if (suffix != nullptr && file_BuildCircuitFileName(outPath, suffix) == 0 &&
                file_Exists(outPath))
                return 1;
    }
    return 0;
}
