// Trace extraction: the sample streams of analog traces filled from master trace files and ICD
// files, complex columns turned into each trace's display function.
#include "kernel/results/traceextract.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/results/export.h"
#include "kernel/results/logictrace.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"
#include "waves/waves.h"

namespace {

constexpr int32_t kExtractYesNo = 0x34;
constexpr int32_t kExtractAnswerNo = 7;

constexpr int32_t kExtractEyeKind = 9;
constexpr int32_t kExtractNameSize = 1024;

// State of one read, handed through the library's user pointer to the header, point and end
// callbacks. The vectors run parallel to mTraces and get their size in the header callback. A
// column of -1 yields samples of 0, and a difference of -1 subtracts nothing.
struct T_Extraction {
    ViewerTrace **mTraces;
    int32_t mCount;
    int16_t mCompute;
    bool mOwnMaster; // the kind's own master file: node voltages may take a difference column
    T_KernelStream *mTarget; // one trace's samples go here instead of its stream, its column
                             // required
    std::vector<int32_t> mColumns;
    std::vector<int32_t> mDifferences;
    std::vector<char> mComputes;
    int32_t mPointCount;
    int32_t mPercent;
    std::vector<double> mPreviousX; // per trace, NaN before its first point
};

// The result kind whose list holds the trace; a trace being added, in no list yet, has its own.
int32_t extractKindOf(const ViewerTrace *inTrace) {
    for (int32_t kind = 0; kind < kTraceResultKinds; kind++)
        for (const ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr;
             trace = trace->mNext)
            if (trace == inTrace)
                return kind;
    return inTrace->mKind;
}

// The first match without regard to case wins. A null or empty name gives -1 at once, so it cannot
// match a column that has an empty name.
int32_t extractFindColumn(int32_t inCount, const char *const *inNames, const char *inName) {
    if (inName == nullptr || inName[0] == '\0')
        return -1;
    for (int32_t i = 0; i < inCount; i++)
        if (strcasecmp(inNames[i], inName) == 0)
            return i;
    return -1;
}

// A trace whose name already names its display function ("VDB(X)", "VP(X)", "VY(X)") reads
// the file's values as they stand when the caller does not ask for computing.
bool extractNamesFunction(const ViewerTrace *inTrace) {
    // The function letters are looked for from the second character on, after the V or I. A name
    // of one character has its terminator there and matches nothing.
    const char *name = inTrace->mName;
    if (name == nullptr || name[0] == '\0')
        return false;
    switch (inTrace->mComponent) {
    case TRACE_DECIBELS:
        return strncasecmp(name + 1, "DB", 2) == 0;
    case TRACE_PHASE:
        return toupper(static_cast<unsigned char>(name[1])) == 'P';
    case TRACE_GROUP_DELAY:
        return toupper(static_cast<unsigned char>(name[1])) == 'Y';
    default:
        return false;
    }
}

// Node voltages of the kind's own master file: the item's own text when it is a column (V(a,b)
// saved as such), else node a's column less node b's.
void extractNodeColumns(T_Extraction &ioExtraction, int32_t inTrace, int32_t inCount,
                        const char *const *inNames) {
    const T_OutputItem *item = ioExtraction.mTraces[inTrace]->mOutput;
    // The item's whole text was found as a column, so its values are the voltage wanted and no
    // second column may be subtracted.
    if (ioExtraction.mColumns[inTrace] >= 0)
        return;
    char text[kExtractNameSize];
    ioExtraction.mColumns[inTrace] =
        extractFindColumn(inCount, inNames, output_GetNodeText(item->mNodeA, text, sizeof text));
    // Node b is looked up only when node a has a column; otherwise the sample would be 0 less node
    // b's voltage.
    if (item->mNodeB != 0 && ioExtraction.mColumns[inTrace] >= 0)
        ioExtraction.mDifferences[inTrace] = extractFindColumn(
            inCount, inNames, output_GetNodeText(item->mNodeB, text, sizeof text));
}

int16_t extractOnHeader(int32_t inCount, const char *const *inNames, int32_t inPointCount, int16_t,
                        void *ioUser, char *outError, int32_t inErrorSize) {
    auto &extraction = *static_cast<T_Extraction *>(ioUser);
    auto count = static_cast<size_t>(extraction.mCount);
    // Running out of memory is caught here and becomes an error text and a 0, so that no exception
    // travels through the reading library.
    try {
        extraction.mColumns.assign(count, -1);
    } catch (const std::bad_alloc &) {
        snprintf(outError, inErrorSize, "%s", "unable to allocate node offset array");
        return 0;
    }
    try {
        extraction.mComputes.assign(count, 0);
    } catch (const std::bad_alloc &) {
        snprintf(outError, inErrorSize, "%s", "unable to allocate pre-computed boolean array");
        return 0;
    }
    try {
        extraction.mPreviousX.assign(count, NAN);
        extraction.mDifferences.assign(count, -1);
    } catch (const std::bad_alloc &) {
        snprintf(outError, inErrorSize, "%s", "unable to allocate diff offset array");
        return 0;
    }
    for (int32_t t = 0; t < extraction.mCount; t++) {
        ViewerTrace *trace = extraction.mTraces[t];
        const T_OutputItem *item = trace->mOutput;
        // The item's text comes before the trace's name because trace_Create may have replaced the
        // name with the text of the node.
        const char *name = item != nullptr ? item->mText : trace->mName;
        extraction.mColumns[t] = extractFindColumn(inCount, inNames, name);
        if (extraction.mOwnMaster && item != nullptr && item->mKind == OUTPUT_VOLTAGE)
            extractNodeColumns(extraction, t, inCount, inNames);
        // A formula computes its own value: its column holds it in the real part.
        if (item != nullptr && item->mKind == OUTPUT_FORMULA)
            trace->mComponent = TRACE_REAL_PART;
        // Only a read into a target stream insists on its column. When many traces are filled in
        // one pass, a missing column does not stop the others and gives zeros.
        if (extraction.mTarget != nullptr && extraction.mColumns[t] < 0) {
            snprintf(outError, inErrorSize, "signal '%s' not found", name);
            return 0;
        }
        // Only decibels, phase and group delay look at this flag. With computing off, a trace
        // "VDB(OUT)" shown in decibels takes a stored 20 as 20 dB, while "V(OUT)" shown in
        // decibels is still computed from the complex value.
        extraction.mComputes[t] = extraction.mCompute != 0 || !extractNamesFunction(trace);
    }
    extraction.mPointCount = inPointCount;
    extraction.mPercent = -1;
    return 1;
}

// The value of a complex sample in the trace's display function; phases and group delays
// continue from the trace's previous point.
double extractComplexValue(ViewerTrace *ioTrace, double &ioPreviousX, bool inCompute, double inX,
                           double inReal, double inImaginary) {
    switch (ioTrace->mComponent) {
    case TRACE_MAGNITUDE:
        return sqrt(inReal * inReal + inImaginary * inImaginary);
    case TRACE_DECIBELS:
        // Ten times the logarithm of the squared magnitude equals twenty times that of the
        // magnitude and needs no square root: 3 + 4i gives 25 and so about 13.98 dB. The floor of
        // 1e-30 turns a zero sample into -300 dB instead of minus infinity.
        return inCompute
                   ? 10.0 * log10(std::max(inReal * inReal + inImaginary * inImaginary, 1e-30))
                   : inReal;
    case TRACE_REAL_PART:
        return inReal;
    case TRACE_IMAGINARY_PART:
        return inImaginary;
    case TRACE_PHASE:
    case TRACE_GROUP_DELAY: {
        if (!inCompute)
            return inReal;
        // A new run starts where x goes back (and the first point, x NaN before it): the turns
        // and the previous phase start again.
        bool first = !(ioPreviousX <= inX);
        if (first)
            ioTrace->mPhaseTurns = 0;
        // The unwrapping needs the previous sample and the turns counted so far, which is why
        // points must arrive in file order and the state is stored on the trace.
        double phase = output_UnwrappedPhase(inReal, inImaginary, ioTrace->mPrevReal,
                                             ioTrace->mPrevImag, first, &ioTrace->mPhaseTurns);
        double value = phase;
        // Group delay is the negative slope of the phase, brought from degrees to turns by the
        // 360. A phase going from 0 to -36 degrees while x goes from 100 to 200 gives 36 / 100 /
        // 360 = 0.001. The first point of a run and a repeated x give 0, since there is no step to
        // divide by.
        if (ioTrace->mComponent == TRACE_GROUP_DELAY)
            value = !first && inX > ioPreviousX
                        ? -(phase - ioTrace->mPrevPhase) / (inX - ioPreviousX) / 360.0
                        : 0.0;
        // The previous values are replaced only after the group delay has used them.
        ioTrace->mPrevReal = inReal;
        ioTrace->mPrevImag = inImaginary;
        ioTrace->mPrevPhase = phase;
        ioPreviousX = inX;
        return value;
    }
    default:
        return 0.0;
    }
}

// The progress belongs to the prompt bar of an interactive session: a batch run's output would
// only fill with percentages.
void extractShowProgress(T_Extraction &ioExtraction, int32_t inIndex) {
    if (gBatchMode || ioExtraction.mPointCount <= 0 || gRunState.mRunCount > 1)
        return;
    // The 64-bit constant keeps the product from overflowing, which 32 bits would do beyond about
    // 21 million points. Adding 1 to the index makes the last point show 100 %.
    int32_t percent = static_cast<int32_t>(100LL * (inIndex + 1) / ioExtraction.mPointCount);
    // The prompt bar is written only when the whole percentage changes, not for every point.
    if (percent == ioExtraction.mPercent)
        return;
    ioExtraction.mPercent = percent;
    if (ioExtraction.mCount == 1)
        KORVA_SetMessageInPromptBar("Extracting analog waveform %s %ld%%...",
                                    ioExtraction.mTraces[0]->mName, static_cast<long>(percent));
    else
        KORVA_SetMessageInPromptBar("Extracting analog waveform(s) %ld%%...",
                                    static_cast<long>(percent));
}

// Appends one pair of x and value per trace for each row of the file, so the streams filled in one
// pass all have the same x values.
int16_t extractOnPoint(int32_t, int32_t inIndex, double inX, const double *inValues,
                       const double *inImaginary, void *ioUser, char *, int32_t) {
    auto &extraction = *static_cast<T_Extraction *>(ioUser);
    for (int32_t t = 0; t < extraction.mCount; t++) {
        ViewerTrace *trace = extraction.mTraces[t];
        int32_t column = extraction.mColumns[t];
        int32_t difference = extraction.mDifferences[t];
        double real = column >= 0 ? inValues[column] : 0.0;
        if (difference >= 0)
            real -= inValues[difference];
        double value = real;
        // A file without imaginary parts stores the real value as it is; the trace's display
        // function then plays no part.
        if (inImaginary != nullptr) {
            double imaginary = column >= 0 ? inImaginary[column] : 0.0;
            if (difference >= 0)
                imaginary -= inImaginary[difference];
            value = extractComplexValue(trace, extraction.mPreviousX[t],
                                        extraction.mComputes[t] != 0, inX, real, imaginary);
        }
        const double sample[2] = {inX, value};
        stream_Write(sample, sizeof(double), 2,
                     extraction.mTarget != nullptr ? extraction.mTarget : &trace->mSamples);
    }
    extractShowProgress(extraction, inIndex);
    return 1;
}

// Drops only the column tables. Closing the streams is left to the caller, because a target stream
// has to stay open.
int16_t extractOnEnd(int32_t, int32_t, void *ioUser, char *, int32_t) {
    auto &extraction = *static_cast<T_Extraction *>(ioUser);
    extraction.mColumns.clear();
    extraction.mDifferences.clear();
    extraction.mComputes.clear();
    return 1;
}

// Reads the file through the library: master files as streams, ICD text by path. A paused
// run's file is read as its kind's although its temporary name hides the kind.
int16_t extractRead(const char *inPath, int32_t inPausedKind, T_Extraction &ioExtraction,
                    char *outError, int32_t inErrorSize) {
    T_WavesFile *file = WAVES_OpenFile(inPath, outError, inErrorSize);
    if (file == nullptr)
        return 0;
    // Kinds up to the noise type serve as file types directly, while higher kinds are read as
    // general master files. AC is the one kind that gets data type 1.
    if (inPausedKind > 0 && file->mType != WAVES_FILE_ICD) {
        file->mType = inPausedKind <= WAVES_FILE_NOISE ? inPausedKind : WAVES_FILE_MASTER;
        file->mDataType = inPausedKind == kAnalysisAc ? 1 : 0;
    }
    int16_t read = 0;
    // The ICD reader takes a path and not the handle, so the file opened to learn its type is
    // closed first.
    if (file->mType == WAVES_FILE_ICD) {
        WAVES_CloseFile(file);
        return WAVES_ReadIcdFile(inPath, extractOnHeader, extractOnPoint, extractOnEnd,
                                 &ioExtraction, outError, inErrorSize);
    }
    if ((file->mType >= 1 && file->mType <= WAVES_FILE_NOISE) || file->mType == WAVES_FILE_MASTER)
        read = WAVES_ReadStream(file, extractOnHeader, extractOnPoint, extractOnEnd, &ioExtraction,
                                outError, inErrorSize);
    else
        snprintf(outError, inErrorSize, "%s", "unknown or unsupported file type");
    WAVES_CloseFile(file);
    return read;
}

// A CSDF file converted by the import ends in ".csdf.amf" and holds display values already.
int16_t extractComputeFlag(const char *inPath) {
    static const char kConverted[] = ".csdf.amf";
    size_t length = inPath != nullptr ? strlen(inPath) : 0;
    // Leaving out the terminator makes the suffix 9 characters long. "run.CSDF.AMF" gives 0, while
    // "run.amf", a shorter path and a null path give 1.
    return length >= sizeof kConverted - 1 &&
                   strcasecmp(inPath + length - (sizeof kConverted - 1), kConverted) == 0
               ? 0
               : 1;
}

} // namespace

// The mode "wb+" starts with an empty stream and also allows reading back what was written.
int16_t trace_OpenStreamForWriting(ViewerTrace *ioTrace) {
    int16_t inMemory = (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0;
    if (stream_Open(&ioTrace->mSamples, "wb+", inMemory))
        return 1;
    viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
    return 0;
}

// The streams must already be open for writing. With a null path the first trace alone decides
// which kind's file is read, so all the traces passed must belong to that kind.
int16_t trace_ExtractFromMaster(ViewerTrace **ioTraces, int32_t inCount, const char *inPath,
                                int16_t inCompute) {
    if (inCount <= 0)
        return 1;
    T_Extraction extraction = {ioTraces, inCount, inCompute, inPath == nullptr, nullptr, {}, {}, {},
                               0,        -1,      {}};
    std::string path = inPath != nullptr ? inPath : "";
    int32_t pausedKind = 0;
    if (inPath == nullptr) {
        int32_t kind = extractKindOf(ioTraces[0]);
        // The eye kind draws on the transient results, so its traces are read from the transient
        // file.
        if (kind == kExtractEyeKind)
            kind = kAnalysisTransient;
        if (master_GetExtension(kind) == nullptr)
            return 0;
        // A paused run keeps its file open and appending; the reader takes the rows so far.
        path = master_FlushOpenFile(kind);
        // An empty path means that no paused run has the kind's file open; the file named after
        // the circuit is then read.
        if (!path.empty()) {
            pausedKind = kind;
        } else {
            char own[KORVA_PATH_SIZE];
            if (file_BuildCircuitFileName(own, master_GetExtension(kind)) != 0)
                return 0;
            path = own;
        }
    }
    char error[WAVES_ERROR_SIZE] = "";
    int16_t read = extractRead(path.c_str(), pausedKind, extraction, error, sizeof error);
    // A read that fails without an error text is reported by the return value alone.
    if (!read && error[0] != '\0')
        KORVA_SetMessageInPromptBar("%s", error);
    // The streams are closed whether or not the read worked, except after reading a paused run's
    // file, when they stay open.
    if (pausedKind == 0)
        for (int32_t t = 0; t < inCount; t++)
            stream_Close(&ioTraces[t]->mSamples);
    return read ? 1 : 0;
}

// The trace's own samples are not touched, but its phase history is overwritten and a formula's
// component becomes the real part. Node voltages are found by their text only, since the file does
// not count as the kind's own master file.
int16_t trace_ExtractColumnInto(ViewerTrace *ioTrace, T_KernelStream *ioTarget,
                                const char *inPath) {
    T_Extraction extraction = {&ioTrace, 1, 1, false, ioTarget, {}, {}, {}, 0, -1, {}};
    char error[WAVES_ERROR_SIZE] = "";
    return extractRead(inPath, 0, extraction, error, sizeof error);
}

int16_t trace_AddFromFile(int32_t inKind, const char *inName, int16_t *ioGraph, int16_t inRead,
                          const char *inPath) {
    // With a path the graph and the list are those of the generic kind, while trace_Create still
    // gets the caller's kind to interpret the name.
    int32_t kind = inPath != nullptr ? kTraceGenericKind : inKind;
    // Remembered so that a failure deletes only a graph made here, never one the caller passed in.
    bool newGraph = *ioGraph < 0;
    if (newGraph)
        *ioGraph = viewer_NewGraph(kind, 1);
    ViewerTrace *trace =
        *ioGraph >= 0 ? trace_Create(inKind, *ioGraph, inPath != nullptr, inName, nullptr, nullptr)
                      : nullptr;
    bool filled = trace != nullptr && trace_OpenStreamForWriting(trace);
    // Without reading, the trace is added with an open, empty stream.
    if (filled && inRead) {
        ViewerTrace *one[] = {trace};
        filled = trace_ExtractFromMaster(one, 1, inPath, extractComputeFlag(inPath)) != 0;
    }
    // The trace enters the list last, so a failed read never leaves a half-filled trace there.
    // Until then no list holds it, and extractKindOf falls back on the kind stored in the trace.
    if (filled && viewer_AppendTrace(kind, trace))
        return 1;
    if (trace != nullptr)
        viewer_FreeTrace(kind, trace);
    if (newGraph && *ioGraph >= 0)
        viewer_DeleteGraph(kind, *ioGraph);
    return 0;
}

// Logic and VHDL traces are filled one by one as the list is walked, while the analog ones are
// only gathered and then read together, so the file is passed through once.
int16_t trace_ExtractAfterAnalysis(int32_t inKind, const char *inPath) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return 0;
    std::vector<ViewerTrace *> analog;
    bool failed = false;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        // The old samples are thrown away before the stream is opened again, so nothing of the
        // previous run remains.
        stream_Destroy(&trace->mSamples);
        stream_Init(&trace->mSamples);
        if (!trace_OpenStreamForWriting(trace))
            return 0;
        // An analog trace bound to a VHDL signal has no column in the master file and takes the
        // path of the VHDL traces instead.
        const bool vhdlItem = trace->mForm == TRACE_ANALOG && trace->mOutput != nullptr &&
                              trace->mOutput->mKind == OUTPUT_VHDL_SIGNAL;
        if (trace->mForm == TRACE_ANALOG && !vhdlItem)
            analog.push_back(trace);
        // The logic history and the digital dump hold transient results only.
        if ((trace->mForm == TRACE_ANALOG && !vhdlItem) || inKind != kAnalysisTransient)
            continue;
        if (vhdlItem)
            trace->mSignal = trace->mOutput->mSignal;
        bool filled =
            trace->mForm == TRACE_LOGIC || trace->mForm == TRACE_BUS
                ? trace_FillLogicTrace(trace) != 0
                : trace_FillVhdlTrace(trace, vhdlItem ? trace->mOutput->mText : trace->mName) != 0;
        stream_Close(&trace->mSamples);
        // Only the first failure asks whether to go on.
        if (!filled && !failed) {
            failed = true;
            // If the user goes on, the failed signal does not affect the return value, and later
            // failures pass without a question.
            if (KORVA_MessageBox(kExtractYesNo, "Unable to extract signal '%s'. Continue?",
                                 trace->mName) == kExtractAnswerNo)
                return 0;
        }
    }
    // Only AC results can hold display values that need no computing, so the path is looked at for
    // that kind alone.
    int16_t compute = inKind == kAnalysisAc ? extractComputeFlag(inPath) : 1;
    if (!analog.empty() &&
        !trace_ExtractFromMaster(analog.data(), static_cast<int32_t>(analog.size()), inPath,
                                 compute)) {
        // The user has already answered a question about a failure, so no second message follows.
        if (failed)
            return 0;
        if (inPath != nullptr)
            KORVA_SetMessageInPromptBar("Unable to extract signals from master file '%s'.", inPath);
        else
            KORVA_SetMessageInPromptBar("Unable to extract signals from master waveform file.");
        return 0;
    }
    return 1;
}
