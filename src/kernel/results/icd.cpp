// Master trace files as ICD text: one block, or one file, per run of the file.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/results/masterfile.h"
#include "korva/messages.h"
#include "korva/results.h"
#include "platform/files.h"
#include "waves/master_format.h"

namespace {

// The rows at which runs begin: those the series drivers recorded for the circuit's own master
// file, else none (the rows' direction decides).
std::vector<int32_t> icdRecordedRuns(const char *inPath, int32_t inKind) {
    char own[KORVA_PATH_SIZE];
    // The recorded rows belong to the circuit's own master file of this kind. For another file, or
    // when the own name cannot be built, the empty list makes icdConvert look for turns in the
    // first column instead.
    if (file_BuildCircuitFileName(own, master_GetExtension(inKind)) != 0 ||
        !file_IsSameFile(inPath, own))
        return {};
    return master_GetRunStarts(inKind);
}

// One ICD output file, written beside its name and renamed into place when complete.
struct T_IcdOutput {
    T_FileReplacement mReplacement;
    std::string mPath;
    // True from a successful begin until icdClose, so an early return or an exception in
    // icdConvert makes the destructor drop the half-written file.
    bool mOpen = false;
    ~T_IcdOutput() {
        if (mOpen)
            platform_AbandonReplacement(mReplacement);
    }
};

bool icdOpen(T_IcdOutput &ioOutput, const std::string &inPath) {
    ioOutput.mPath = inPath;
    ioOutput.mOpen = platform_BeginReplacement(inPath.c_str(), ioOutput.mReplacement);
    if (!ioOutput.mOpen)
        KORVA_Error("unable to open icd file '%s'\n", inPath.c_str());
    return ioOutput.mOpen;
}

bool icdClose(T_IcdOutput &ioOutput) {
    // An output that is not open counts as closed, which lets icdConvert close "the previous file"
    // before the first run has one.
    if (!ioOutput.mOpen)
        return true;
    // Cleared before the commit, so the destructor does not abandon a replacement whose commit was
    // already tried, whether it worked or failed.
    ioOutput.mOpen = false;
    if (platform_CommitReplacement(ioOutput.mReplacement))
        return true;
    KORVA_Error("unable to write icd file '%s'\n", ioOutput.mPath.c_str());
    return false;
}

void icdWriteBlockHeader(FILE *ioFile, const std::vector<std::string> &inNames, bool inComplex) {
    // Complex data doubles the count, and the real names come before the imaginary ones: a and b
    // give 4, then Re_a, Re_b, Im_a, Im_b.
    fprintf(ioFile, "ICD_block\n%d\n", static_cast<int>(inNames.size() * (inComplex ? 2 : 1)));
    if (!inComplex) {
        for (const std::string &name : inNames)
            fprintf(ioFile, "%s\n", name.c_str());
        return;
    }
    for (const std::string &name : inNames)
        fprintf(ioFile, "Re_%s\n", name.c_str());
    for (const std::string &name : inNames)
        fprintf(ioFile, "Im_%s\n", name.c_str());
}

int32_t icdKindOf(const char *inPath) {
    static const struct {
        const char *mExtension;
        int32_t mKind;
    } kKinds[] = {{".dmf", 3}, {".tmf", 5}, {".amf", 4}, {".nmf", 6}, {".mmf", 7}};
    for (const auto &entry : kKinds)
        if (file_HasExtension(inPath, entry.mExtension) >= 0)
            return entry.mKind;
    return -1;
}

int16_t icdConvert(FILE *ioMaster, const char *inPath, int32_t inKind, const std::string &inBase,
                   bool inPerRun) {
    // An empty file and a file of no signals are unreadable; bad names are bad names.
    uint16_t count = 0;
    // The count is tested against zero before the byte order is known, which works because zero
    // reads the same in both orders.
    if (fread(&count, sizeof count, 1, ioMaster) != 1 || count == 0) {
        KORVA_Error("reading binary waveform file '%s'\n", inPath);
        return 0;
    }
    // The names reader needs the file from its start, including the count just read.
    rewind(ioMaster);
    std::vector<std::string> names;
    int16_t swapped = 0;
    if (!master_ReadNamesAnyOrder(ioMaster, names, &swapped)) {
        KORVA_Error("reading names binary waveform file '%s'\n", inPath);
        return 0;
    }
    bool complex = inKind == 4;
    int32_t width = master_RowLength(static_cast<int32_t>(names.size()), complex);
    std::vector<double> row(static_cast<size_t>(width));
    // A row counts only when all its doubles were read, so a short tail ends the loop just as the
    // end of the file does.
    auto readRow = [&] {
        return master_ReadDoubles(ioMaster, width, swapped, row.data()) == width;
    };
    // The first row is read before an output is opened, so a file without a full row creates no
    // output; the loop below then starts with this row.
    if (!readRow()) {
        KORVA_Error("reading values binary waveform file '%s'\n", inPath);
        return 0;
    }
    std::vector<int32_t> recorded = icdRecordedRuns(inPath, inKind);
    size_t nextRecorded = 0;
    T_IcdOutput output;
    if (!inPerRun && !icdOpen(output, inBase + ".icd"))
        return 0;
    int32_t rowNumber = 0;
    int32_t run = 0;
    double previous = 0.0;
    int direction = 0; // of the rows of the current run, once two of them differ
    do {
        double x = row[0];
        // Row 0 begins a run even if the recorded list does not name it, so a header precedes the
        // first values.
        bool starts = rowNumber == 0;
        if (!recorded.empty()) {
            // Just the next recorded entry is compared, so the list has to be in ascending order.
            // With {0, 101} the runs begin at rows 0 and 101, and the direction of the first
            // column plays no part.
            if (nextRecorded < recorded.size() && rowNumber == recorded[nextRecorded]) {
                starts = true;
                nextRecorded++;
            }
        } else if (rowNumber > 0 && x != previous) {
            // A turn in the first column begins a run. For 0, 1, 2, 0, 1, 2 the direction becomes
            // 1 at the second row, the step from 2 back to 0 is -1, and row 3 starts run 2. Equal
            // neighbours are skipped by the test above and leave the direction as it was.
            int step = x > previous ? 1 : -1;
            if (direction == 0)
                direction = step;
            else if (step != direction) {
                starts = true;
                // Forgotten so that the next differing row sets the direction afresh; otherwise
                // the step from 0 to 1 in the example would count as another turn.
                direction = 0;
            }
        }
        if (starts) {
            run++;
            if (inPerRun) {
                // The finished run is committed before the next file is begun, because both use
                // the same output object. Base "out" gives out_1.icd, then out_2.icd; files of
                // earlier runs stay if a later one fails.
                if (!icdClose(output) ||
                    !icdOpen(output, inBase + "_" + std::to_string(run) + ".icd"))
                    return 0;
            }
            icdWriteBlockHeader(output.mReplacement.mFile, names, complex);
        }
        for (double value : row)
            fprintf(output.mReplacement.mFile, "%13.5e ", value);
        fputc('\n', output.mReplacement.mFile);
        previous = x;
        rowNumber++;
    } while (readRow());
    return icdClose(output) ? 1 : 0;
}

} // namespace

int16_t KORVA_WaveformBinary2Ascii(const char *inPath, const char *inBase, int16_t inPerRun) {
    int32_t kind = icdKindOf(inPath);
    if (kind < 0) {
        KORVA_Error("unable to convert unhandled binary waveform file type '%s'\n", inPath);
        return 0;
    }
    FILE *master = fopen(inPath, "rb");
    if (master == nullptr) {
        KORVA_Error("unable to open binary waveform file '%s'\n", inPath);
        return 0;
    }
    int16_t converted = 0;
    // Running out of memory unwinds through icdConvert, which abandons the open output, and the
    // handler lets control reach fclose below.
    try {
        converted = icdConvert(master, inPath, kind, inBase, inPerRun != 0);
    } catch (const std::bad_alloc &) {
        KORVA_Error("not enough memory to convert binary waveform file '%s'\n", inPath);
    }
    fclose(master);
    return converted;
}
