#include "kernel/results/tracestream.h"

#include <cstdio>
#include <cstring>

#include "kernel/logic/value.h"
#include "kernel/netlist/hdlside.h"
#include "kernel/results/output.h"
#include "kernel/results/reference.h"
#include "kernel/viewer/model.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kTracestreamErrorBox = 0x10;
constexpr int32_t kAllGraphs = -1;
constexpr int32_t kSignalTextSize = 1024;

void tracestream_Write(ViewerTrace *ioTrace, const void *inData, size_t inSize) {
    stream_Write(inData, 1, inSize, &ioTrace->mSamples);
}

// A text sample: its 32-bit length, then its characters; the trace remembers its beginning.
void tracestreamWriteText(ViewerTrace *ioTrace, const char *inText) {
    auto length = static_cast<int32_t>(strlen(inText));
    tracestream_Write(ioTrace, &length, sizeof length);
    tracestream_Write(ioTrace, inText, static_cast<size_t>(length));
    snprintf(ioTrace->mLastText, sizeof ioTrace->mLastText, "%s", inText);
}

// The sample at x = 0 of a trace whose source the analysis does not write: the source's
// present value, remembered for value-change detection.
void writeFirstSample(ViewerTrace *ioTrace) {
    const double x = 0.0;
    tracestream_Write(ioTrace, &x, sizeof x);
    char text[kSignalTextSize];
    switch (ioTrace->mForm) {
    case TRACE_ANALOG:
    case TRACE_VHDL_REAL:
        ioTrace->mLastValue = ioTrace->mForm == TRACE_ANALOG
                                  ? output_GetRealValue(ioTrace->mOutput, 0.0)
                                  : logic_GetSignalRealValue(ioTrace->mSignal);
        tracestream_Write(ioTrace, &ioTrace->mLastValue, sizeof ioTrace->mLastValue);
        break;
    case TRACE_LOGIC: {
        T_StrengthPair pair = {0, 0};
        logic_GetSignalStrengthPair(ioTrace->mSignal, &pair);
        ioTrace->mLastLogic[0] = pair.mMin;
        ioTrace->mLastLogic[1] = pair.mMax;
        tracestream_Write(ioTrace, ioTrace->mLastLogic, sizeof ioTrace->mLastLogic);
        break;
    }
    case TRACE_BUS: {
        int32_t count = ioTrace->mBusWidth;
        if (count > kTraceValueTextSize - 1)
            count = kTraceValueTextSize - 1;
        for (int32_t i = 0; i < ioTrace->mBusWidth; i++) {
            char letter = logic_GetSignalText(ioTrace->mBusSignals[i]);
            tracestream_Write(ioTrace, &letter, 1);
            if (i < count)
                ioTrace->mLastText[i] = letter;
        }
        ioTrace->mLastText[count] = '\0';
        break;
    }
    case TRACE_VHDL_LOGIC:
    case TRACE_VHDL_INTEGER:
        ioTrace->mLastCode = ioTrace->mForm == TRACE_VHDL_LOGIC
                                 ? logic_GetSignalLogicValue(ioTrace->mSignal)
                                 : logic_GetSignalIntegerValue(ioTrace->mSignal);
        tracestream_Write(ioTrace, &ioTrace->mLastCode, sizeof ioTrace->mLastCode);
        break;
    case TRACE_VHDL_ENUM:
        ioTrace->mLastCode = logic_GetSignalIntegerValue(ioTrace->mSignal);
        logic_GetSignalStringValue(ioTrace->mSignal, text, sizeof text);
        tracestreamWriteText(ioTrace, text);
        break;
    case TRACE_VHDL_STRING:
        logic_GetSignalStringValue(ioTrace->mSignal, text, sizeof text);
        tracestreamWriteText(ioTrace, text);
        break;
    default:
        break;
    }
}

} // namespace

void trace_OpenStreams(int32_t inKind, int16_t inAppend) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return;
    int16_t inMemory = (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0;
    for (ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
         trace = trace->mNext) {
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
        bool analysisWrites =
            trace->mForm == TRACE_ANALOG &&
            (trace->mOutput == nullptr || trace->mOutput->mKind != OUTPUT_VHDL_SIGNAL);
        if (!analysisWrites)
            writeFirstSample(trace);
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
    const double sample[2] = {inX, inValue};
    tracestream_Write(ioTrace, sample, sizeof sample);
    ioTrace->mLastValue = inValue;
}
