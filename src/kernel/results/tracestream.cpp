/*
 * Turns the present state of a trace's source into binary samples on that trace's own stream while
 * a run goes on. trace_OpenStreams walks the trace list of one result kind, opens each stream,
 * puts the reference in front where the trace is marked for it and writes a first sample for
 * sources the analysis does not feed. Later samples come through trace_AppendSourceValue, which
 * compares with the value remembered in the trace, or through trace_AppendSample, which writes
 * without comparing. Both do nothing on a stream that is not open, so opening has to come first.
 * What a sample holds after its x depends on the trace's form.
 */
#include "kernel/results/tracestream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/logic/hdlside.h"
#include "kernel/logic/value.h"
#include "kernel/results/output.h"
#include "kernel/results/reference.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kTracestreamErrorBox = 0x10;
constexpr int32_t kAllGraphs = -1;
// Room for one value's text during an append. It must not be smaller than kTraceValueTextSize,
// because the bus case lets tracestreamBusText fill that many characters, terminator included.
constexpr int32_t kSignalTextSize = 1024;

// Data goes out byte for byte as it lies in memory, so the field sizes and their order in each
// caller are the stream's format.
void tracestream_Write(ViewerTrace *ioTrace, const void *inData, size_t inSize) {
    stream_Write(inData, 1, inSize, &ioTrace->mSamples);
}

// A text sample: its 32-bit length, then its characters; the trace remembers its beginning.
void tracestreamWriteText(ViewerTrace *ioTrace, const char *inText) {
    // The length leaves out the terminator, which is not written either: "abc" becomes a 4-byte 3
    // and three characters, 7 bytes in all.
    auto length = static_cast<int32_t>(strlen(inText));
    tracestream_Write(ioTrace, &length, sizeof length);
    tracestream_Write(ioTrace, inText, static_cast<size_t>(length));
    snprintf(ioTrace->mLastText, sizeof ioTrace->mLastText, "%s", inText);
}

// The letter of a bus member: at the operating point for a first sample, else now.
char tracestreamLetter(int32_t inSignal, bool inFirst) {
    return inFirst ? logic_GetSignalText(inSignal) : logic_ReadSignalText(inSignal);
}

// The letters of a bus's members, most significant first (at most the text's room).
void tracestreamBusText(const ViewerTrace *inTrace, bool inFirst, char *outText) {
    // One place is kept for the terminator, so a wider bus is cut here; trace_AppendSourceValue
    // fetches the remaining letters itself.
    int32_t count = std::min<int32_t>(inTrace->mBusWidth, kTraceValueTextSize - 1);
    for (int32_t i = 0; i < count; i++)
        outText[i] = tracestreamLetter(inTrace->mBusSignals[i], inFirst);
    outText[count] = '\0';
}

} // namespace

// Each form reads its source, decides whether it changed and returns 0 before touching the stream
// or the remembered value if there is nothing to write. A new form needs the same order, since the
// remembered value must describe the last sample written.
int16_t trace_AppendSourceValue(ViewerTrace *ioTrace, double inX, int16_t inMode) {
    if (!stream_IsOpen(&ioTrace->mSamples))
        return 0;
    const bool first = inMode == TRACE_WRITE_FIRST;
    // A first sample counts as forced too, as its mode also differs from TRACE_WRITE_CHANGED.
    const bool always = inMode != TRACE_WRITE_CHANGED;
    char text[kSignalTextSize];
    bool changed = false;
    switch (ioTrace->mForm) {
    case TRACE_ANALOG:
    case TRACE_VHDL_REAL: {
        double value = ioTrace->mForm == TRACE_ANALOG ? output_GetRealValue(ioTrace->mOutput, inX)
                                                      : logic_GetSignalRealValue(ioTrace->mSignal);
        // A first sample skips the comparison, so a value left in the trace by an earlier run
        // cannot suppress it. The other forms do the same.
        changed = first || value != ioTrace->mLastValue;
        if (!changed && !always)
            return 0;
        // An HDL value shown as analog steps: its old value again at the new x.
        if (ioTrace->mForm == TRACE_ANALOG && !first)
            trace_AppendSample(ioTrace, inX, ioTrace->mLastValue);
        // The new value must go second, because trace_AppendSample replaces mLastValue and the
        // step needs the old one. With 0 remembered and 5 read at x = 2, the stream gets (2, 0)
        // and then (2, 5).
        trace_AppendSample(ioTrace, inX, value);
        if (ioTrace->mForm == TRACE_VHDL_REAL)
            snprintf(ioTrace->mLastText, sizeof ioTrace->mLastText, "%g", value);
        break;
    }
    case TRACE_LOGIC: {
        // A run starts from the operating point's values.
        T_StrengthPair pair = {0, 0};
        if (first)
            logic_GetSignalStrengthPair(ioTrace->mSignal, &pair);
        else
            logic_ReadSignalStrengthPair(ioTrace->mSignal, &pair);
        const T_StrengthPair last = {ioTrace->mLastLogic[0], ioTrace->mLastLogic[1]};
        changed = first || logic_StrengthPairDiffers(pair, last);
        if (!changed && !always)
            return 0;
        // The sample below is written straight from mLastLogic, so the new pair has to be stored
        // before the write.
        ioTrace->mLastLogic[0] = pair.mMin;
        ioTrace->mLastLogic[1] = pair.mMax;
        tracestream_Write(ioTrace, &inX, sizeof inX);
        tracestream_Write(ioTrace, ioTrace->mLastLogic, sizeof ioTrace->mLastLogic);
        break;
    }
    case TRACE_BUS: {
        tracestreamBusText(ioTrace, first, text);
        changed = first || strcmp(text, ioTrace->mLastText) != 0;
        if (!changed && !always)
            return 0;
        snprintf(ioTrace->mLastText, sizeof ioTrace->mLastText, "%s", text);
        // A bus sample is x followed by one letter per member, without length or terminator; a
        // reader has to know mBusWidth to find the next sample.
        tracestream_Write(ioTrace, &inX, sizeof inX);
        // Every member has its letter in the sample, beyond the text's room too.
        for (int32_t i = 0; i < ioTrace->mBusWidth; i++) {
            char letter = i < kTraceValueTextSize - 1
                              ? text[i]
                              : tracestreamLetter(ioTrace->mBusSignals[i], first);
            tracestream_Write(ioTrace, &letter, 1);
        }
        break;
    }
    case TRACE_VHDL_LOGIC:
    case TRACE_VHDL_INTEGER: {
        int32_t code = ioTrace->mForm == TRACE_VHDL_LOGIC
                           ? logic_GetSignalLogicValue(ioTrace->mSignal)
                           : logic_GetSignalIntegerValue(ioTrace->mSignal);
        changed = first || code != ioTrace->mLastCode;
        if (!changed && !always)
            return 0;
        ioTrace->mLastCode = code;
        // Only the integer form refreshes mLastText here; a logic value is remembered by its code
        // alone.
        if (ioTrace->mForm == TRACE_VHDL_INTEGER)
            snprintf(ioTrace->mLastText, sizeof ioTrace->mLastText, "%ld", static_cast<long>(code));
        tracestream_Write(ioTrace, &inX, sizeof inX);
        tracestream_Write(ioTrace, &code, sizeof code);
        break;
    }
    case TRACE_VHDL_ENUM: {
        // An enumeration changes with its position; its text is what the trace shows.
        int32_t code = logic_GetSignalIntegerValue(ioTrace->mSignal);
        changed = first || code != ioTrace->mLastCode;
        if (!changed && !always)
            return 0;
        // The text is fetched only once a write is certain. The sample has no fixed size: x, the
        // length, then the characters, with tracestreamWriteText also refreshing mLastText.
        ioTrace->mLastCode = code;
        logic_GetSignalStringValue(ioTrace->mSignal, text, sizeof text);
        tracestream_Write(ioTrace, &inX, sizeof inX);
        tracestreamWriteText(ioTrace, text);
        break;
    }
    case TRACE_VHDL_STRING:
        // A string has no code to compare, so its text must be read before the change can be
        // decided.
        logic_GetSignalStringValue(ioTrace->mSignal, text, sizeof text);
        changed = first || strcmp(text, ioTrace->mLastText) != 0;
        if (!changed && !always)
            return 0;
        tracestream_Write(ioTrace, &inX, sizeof inX);
        tracestreamWriteText(ioTrace, text);
        break;
    default:
        return 0;
    }
    // The result tells about the change, not the write: a forced sample of an unchanged value is
    // in the stream and still gives 0.
    return changed ? 1 : 0;
}

void trace_OpenStreams(int32_t inKind, int16_t inAppend) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return;
    int16_t inMemory = (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
        // "ab+" keeps what the stream holds and adds at its end, while "wb+" starts it empty. A
        // trace that fails to open is skipped and the others still get their streams.
        if (!stream_Open(&trace->mSamples, inAppend ? "ab+" : "wb+", inMemory)) {
            KORVA_MessageBox(kTracestreamErrorBox,
                             "Unable to open or allocate trace file for '%s' (check system "
                             "limitations)",
                             trace->mName);
            continue;
        }
        // A continued run keeps the reference samples its stream already begins with; a fresh
        // stream is empty, so the reference goes in front of the new run again.
        if (!inAppend && (trace->mFlags & TRACE_REFERENCE) != 0) {
            trace->mFlags &= ~TRACE_REFERENCE;
            trace_LoadReference(inKind, kAllGraphs, trace, 1);
        }
        // An analog trace without an output counts as written by the analysis, which also keeps
        // the null output away from the read in trace_AppendSourceValue.
        bool analysisWrites =
            trace->mForm == TRACE_ANALOG &&
            (trace->mOutput == nullptr || trace->mOutput->mKind != OUTPUT_VHDL_SIGNAL);
        // This comes after the reference is loaded, so that the reference stays in front. It also
        // sets the remembered value with which later changes are compared.
        if (!analysisWrites)
            trace_AppendSourceValue(trace, 0.0, TRACE_WRITE_FIRST);
    }
}

void trace_CloseStreams(int32_t inKind) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr; trace = trace->mNext)
        stream_Close(&trace->mSamples);
}

void trace_AppendSample(ViewerTrace *ioTrace, double inX, double inValue) {
    if (!stream_IsOpen(&ioTrace->mSamples))
        return;
    // Both numbers go out in a single write, 16 bytes with 8-byte doubles.
    const double sample[2] = {inX, inValue};
    tracestream_Write(ioTrace, sample, sizeof sample);
    // Kept for samples from the analysis as well as from trace_AppendSourceValue, whose next
    // comparison and step start from it.
    ioTrace->mLastValue = inValue;
}
