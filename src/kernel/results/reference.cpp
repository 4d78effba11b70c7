/*
 * Keeps one saved run per result kind beside the circuit and shows it together with later runs.
 * Saving copies the kind's master file to a reference file; loading builds a new stream for each
 * matching trace, reference samples first and current ones after, and swaps it in for the old
 * stream. The TRACE_REFERENCE flag on the trace records that this has happened, so a second load
 * skips it. Restoring reads the samples again from the master file and clears the flag, after
 * which a load can act on the trace again.
 */
#include "kernel/results/reference.h"

#include <cstring>
#include <string>

#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/ui.h"
#include "kernel/netlist/pattern.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kReferenceCommentSize = 256;

// The reference file of a kind with a master file; false without a circuit or for other kinds.
bool referencePath(int32_t inKind, char *outPath) {
    const char *extension = master_GetExtension(inKind);
    if (extension == nullptr)
        return false;
    std::string suffix = std::string(".ref") + extension;
    return file_BuildCircuitFileName(outPath, suffix.c_str()) == 0;
}

// A negative graph stands for every graph and a null wanted trace for every trace; traces without
// an output never match.
bool referenceMatches(const ViewerTrace *inTrace, int32_t inGraph, const ViewerTrace *inWanted) {
    return inTrace->mOutput != nullptr && (inGraph < 0 || inTrace->mGraph == inGraph) &&
           (inWanted == nullptr || inTrace == inWanted);
}

int16_t referenceInMemory() {
    return (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0;
}

// Appends the trace's current samples to the target: its stream rewound when it stays open,
// else reopened for reading.
bool referenceAppendCurrent(ViewerTrace *ioTrace, T_KernelStream *ioTarget, int16_t inKeepOpen) {
    if (inKeepOpen)
        stream_Rewind(&ioTrace->mSamples);
    else if (!stream_Open(&ioTrace->mSamples, "rb", referenceInMemory()))
        return true; // a trace without samples yet
    double sample[2];
    // Samples are pairs of doubles, x then value, so an incomplete pair at the end stops the copy
    // and is not written.
    while (stream_Read(sample, sizeof(double), 2, &ioTrace->mSamples) == 2)
        if (stream_Write(sample, sizeof(double), 2, ioTarget) != 2)
            return false;
    return true;
}

} // namespace

int16_t trace_SaveReference(int32_t inKind, const char *inComment) {
    char circuit[KORVA_PATH_SIZE];
    // Only the return code counts here, 0 meaning success: without a circuit name nothing is asked
    // or recorded.
    if (file_BuildCircuitFileName(circuit, nullptr) != 0)
        return 0;
    char comment[kReferenceCommentSize + 1] = "";
    if (inComment != nullptr)
        snprintf(comment, sizeof comment, "%s", inComment);
    else if (!ui_AskTextString("", comment, sizeof comment))
        return 0;
    // The comment becomes one directive line: whatever follows a line break is dropped.
    comment[strcspn(comment, "\r\n")] = '\0';
    // The directive and its blank take 20 characters, so the longest comment needs 20 + 256 + 1 =
    // 277 of the 288 bytes.
    char line[kReferenceCommentSize + 32];
    snprintf(line, sizeof line, ".Ref_Trace_Comments %s", comment);
    pattern_UpdateDirectiveLine(".Ref_Trace_Comments", line, 1, 1, 1);
    char source[KORVA_PATH_SIZE];
    char target[KORVA_PATH_SIZE];
    // The order matters: referencePath refuses a kind without an extension before that extension
    // is used to build the source name.
    if (!referencePath(inKind, target) ||
        file_BuildCircuitFileName(source, master_GetExtension(inKind)) != 0) {
        KORVA_SetMessageInPromptBar("Unable to save reference traces for the selected analysis");
        return 0;
    }
    if (!result_CopyFile(source, target)) {
        KORVA_SetMessageInPromptBar("Error while saving reference traces");
        return 0;
    }
    return 1;
}

int16_t trace_ExtractReferenceSignal(ViewerTrace *ioTrace, T_KernelStream *ioTarget,
                                     const char *inPath) {
    FILE *probe = fopen(inPath, "rb");
    if (probe == nullptr) {
        viewer_ErrorDialog(inPath, VIEWER_TEXT_FILE_OPEN);
        return 0;
    }
    fclose(probe);
    return trace_ExtractColumnInto(ioTrace, ioTarget, inPath);
}

int16_t trace_LoadReference(int32_t inKind, int32_t inGraph, ViewerTrace *ioTrace,
                            int16_t inKeepOpen) {
    char path[KORVA_PATH_SIZE];
    if (inKind < 0 || inKind >= kTraceResultKinds || !referencePath(inKind, path) ||
        !file_Exists(path))
        return 0;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        // A marked trace already starts with the reference samples; loading again would put them
        // in twice.
        if (!referenceMatches(trace, inGraph, ioTrace) || (trace->mFlags & TRACE_REFERENCE) != 0)
            continue;
        // Built apart from the trace, so that a failed read or write leaves its own samples in
        // place. With 100 reference pairs and 50 current ones it ends up holding 150.
        T_KernelStream combined;
        stream_Init(&combined);
        if (!stream_Open(&combined, "wb+", referenceInMemory())) {
            viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
            stream_Destroy(&combined);
            continue;
        }
        if (!trace_ExtractReferenceSignal(trace, &combined, path) ||
            !referenceAppendCurrent(trace, &combined, inKeepOpen)) {
            stream_Destroy(&combined);
            continue;
        }
        stream_Destroy(&trace->mSamples);
        // The trace owns the stream from here on, so combined is not destroyed on this path.
        trace->mSamples = combined;
        trace->mFlags |= TRACE_REFERENCE;
        if (!inKeepOpen)
            stream_Close(&trace->mSamples);
    }
    return 1;
}

int16_t trace_RestoreFromMaster(int32_t inKind, int32_t inGraph, ViewerTrace *ioTrace) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return 0;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        if (!referenceMatches(trace, inGraph, ioTrace))
            continue;
        // Reference and current samples go together; the new stream starts empty and is filled
        // from the master file alone.
        stream_Destroy(&trace->mSamples);
        stream_Init(&trace->mSamples);
        if (!stream_Open(&trace->mSamples, "wb+", referenceInMemory())) {
            viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
            return 0;
        }
        ViewerTrace *one[] = {trace};
        if (trace_ExtractFromMaster(one, 1, nullptr, 1))
            KORVA_SetMessageInPromptBar("%s restored.", trace->mName);
        else
            KORVA_SetMessageInPromptBar("Restoration of %s failed.", trace->mName);
        // Cleared even when the extraction failed, because the reference samples went with the old
        // stream; that failure shows only in the prompt bar and the result stays 1.
        trace->mFlags &= ~TRACE_REFERENCE;
    }
    return 1;
}
