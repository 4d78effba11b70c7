#include "kernel/results/logictrace.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/results/history.h"
#include "kernel/results/traceextract.h"
#include "kernel/solver/runstate.h"
#include "kernel/viewer/trace.h"

namespace {

// Bit of a signal traced in a window.
constexpr uint32_t kSignalTraced = 0x40;

void logictraceWrite(ViewerTrace *ioTrace, const void *inData, size_t inSize) {
    stream_Write(inData, 1, inSize, &ioTrace->mStream);
}

void logictraceWritePair(ViewerTrace *ioTrace, double inTime, const T_StrengthPair &inPair) {
    const int32_t pair[2] = {inPair.mMin, inPair.mMax};
    logictraceWrite(ioTrace, &inTime, sizeof inTime);
    logictraceWrite(ioTrace, pair, sizeof pair);
}

// The letter of the logic value a strength pair makes.
char logictraceLetter(const T_StrengthPair &inPair) {
    s_Z3AVValue value{};
    logic_ValueFromStrengthPair(&value, inPair);
    char text[8] = "";
    Z3AV_GetStringValue(&value, text, sizeof text);
    return text[0];
}

// The time of a sample of present values: the logic time during a run, else 0.
double logictracePresentTime() {
    return gRunState.mRunning ? gLogicEngine.mLogicTime : 0.0;
}

bool logictraceSaved(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    return signal != nullptr && (signal->mFlags & kSignalInHistory) != 0;
}

// A new logic graph with the trace in it, filled by inFill; on failure both go again.
template <typename Fill>
int16_t logictraceAdd(int32_t inKind, const char *inName, int32_t inSignal, int16_t *outGraph,
                      Fill inFill) {
    *outGraph = viewer_NewGraph(inKind, 0);
    ViewerTrace *trace =
        *outGraph >= 0 ? viewer_NewLogicTrace(inKind, *outGraph, inName, TRACE_LOGIC) : nullptr;
    bool filled = trace != nullptr && trace_OpenStreamForWriting(trace);
    if (filled) {
        trace->mSignal = inSignal;
        filled = inFill(trace) != 0;
        stream_Close(&trace->mStream);
    }
    if (filled && viewer_AppendTrace(inKind, trace))
        return 1;
    if (trace != nullptr)
        viewer_FreeTrace(trace);
    if (*outGraph >= 0)
        viewer_DeleteGraph(inKind, *outGraph);
    *outGraph = -1;
    return 0;
}

} // namespace

int16_t trace_ReadLogicHistory(ViewerTrace *ioTrace, const char *inName, const char *inPath) {
    T_HistoryReader reader;
    if (!history_OpenReader(reader, inPath))
        return 0;
    int32_t position = -1;
    for (size_t i = 0; i < reader.mNames.size() && position < 0; i++)
        if (reader.mNames[i] == inName)
            position = static_cast<int32_t>(i);
    double time = 0.0;
    std::vector<T_HistoryChange> changes;
    int16_t read = position >= 0 ? 1 : -1;
    while (read == 1 && (read = history_ReadRecord(reader, &time, changes)) == 1)
        for (const T_HistoryChange &change : changes)
            if (change.mPosition == position)
                logictraceWritePair(ioTrace, time, change.mPair);
    history_CloseReader(reader);
    return read == 0 ? 1 : 0;
}

int16_t trace_ReadBusHistory(ViewerTrace *ioTrace, const char *inPath) {
    T_HistoryReader reader;
    if (!history_OpenReader(reader, inPath))
        return 0;
    // The header position of every member, by exact name.
    std::vector<int32_t> positions;
    for (int32_t m = 0; m < ioTrace->mMemberCount; m++) {
        const T_LogicSignal *member = logic_GetSignal(ioTrace->mMembers[m]);
        int32_t position = -1;
        for (size_t i = 0; member != nullptr && i < reader.mNames.size() && position < 0; i++)
            if (reader.mNames[i] == member->mName)
                position = static_cast<int32_t>(i);
        if (position < 0) {
            history_CloseReader(reader);
            return 0;
        }
        positions.push_back(position);
    }
    std::string letters(positions.size(), '\0');
    std::string written;
    double time = 0.0;
    bool pending = false; // the last record's time is not in the stream yet
    std::vector<T_HistoryChange> changes;
    int16_t read;
    while ((read = history_ReadRecord(reader, &time, changes)) == 1) {
        for (const T_HistoryChange &change : changes)
            for (size_t m = 0; m < positions.size(); m++)
                if (positions[m] == change.mPosition)
                    letters[m] = logictraceLetter(change.mPair);
        pending = letters == written;
        if (!pending) {
            logictraceWrite(ioTrace, &time, sizeof time);
            logictraceWrite(ioTrace, letters.data(), letters.size());
            written = letters;
        }
    }
    history_CloseReader(reader);
    // The bus keeps its last letters up to the last record.
    if (read == 0 && pending) {
        logictraceWrite(ioTrace, &time, sizeof time);
        logictraceWrite(ioTrace, letters.data(), letters.size());
    }
    return read == 0 ? 1 : 0;
}

int16_t trace_FillLogicTrace(ViewerTrace *ioTrace) {
    const bool bus = ioTrace->mSourceKind == TRACE_BUS;
    bool saved = !bus || ioTrace->mMemberCount > 0;
    for (int32_t m = 0; bus && m < ioTrace->mMemberCount; m++)
        saved = saved && logictraceSaved(ioTrace->mMembers[m]);
    if (!bus)
        saved = logictraceSaved(ioTrace->mSignal);
    if (saved) {
        const std::string path = history_GetReadPath();
        if (bus)
            return trace_ReadBusHistory(ioTrace, path.c_str());
        const T_LogicSignal *signal = logic_GetSignal(ioTrace->mSignal);
        return trace_ReadLogicHistory(ioTrace, signal->mName, path.c_str());
    }
    const double time = logictracePresentTime();
    if (bus) {
        logictraceWrite(ioTrace, &time, sizeof time);
        for (int32_t m = 0; m < ioTrace->mMemberCount; m++) {
            const char letter = gRunState.mRunning ? logic_ReadSignalText(ioTrace->mMembers[m])
                                                   : logic_GetSignalText(ioTrace->mMembers[m]);
            logictraceWrite(ioTrace, &letter, 1);
        }
        return 1;
    }
    T_StrengthPair pair = {0, 0};
    if (gRunState.mRunning)
        logic_ReadSignalStrengthPair(ioTrace->mSignal, &pair);
    else
        logic_GetSignalStrengthPair(ioTrace->mSignal, &pair);
    logictraceWritePair(ioTrace, time, pair);
    return 1;
}

int16_t trace_AddLogicSignal(const char *inName, int32_t inSignal, int16_t *outGraph) {
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr)
        return 0;
    signal->mFlags |= kSignalTraced;
    return logictraceAdd(kAnalysisTransient, inName, inSignal, outGraph, trace_FillLogicTrace);
}

int16_t trace_AddGenericHistoryTrace(const char *inName, int16_t *outGraph, const char *inPath) {
    return logictraceAdd(kTraceGenericKind, inName, -1, outGraph, [&](ViewerTrace *ioTrace) {
        return trace_ReadLogicHistory(ioTrace, inName, inPath);
    });
}
