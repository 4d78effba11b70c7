/*
 * Adds logic, bus and VHDL traces to graphs and fills their sample streams. The adding functions
 * pass a fill function to logictraceAdd, which allocates the trace, opens its stream, runs the
 * fill and then either appends the trace or removes it again. A fill reads the history or dump
 * file when the signal is marked as saved there, and otherwise writes a single sample. Samples are
 * raw bytes, a double time followed by data whose layout depends on the trace's form, so the file
 * path and the single-sample path must write the same layout for a form.
 */
#include "kernel/results/logictrace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "kernel/core/runstate.h"
#include "kernel/core/text.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/results/history.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/results/vhdlout.h"
#include "korva/messages.h"

namespace {

// Bit of a signal traced in a window.
constexpr uint32_t kSignalTraced = 0x40;

void logictraceWrite(ViewerTrace *ioTrace, const void *inData, size_t inSize) {
    stream_Write(inData, 1, inSize, &ioTrace->mSamples);
}

void logictraceWritePair(ViewerTrace *ioTrace, double inTime, const T_StrengthPair &inPair) {
    // Copied into two 32-bit integers so that the sample's layout does not depend on how
    // T_StrengthPair is declared.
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
    // One character per value, so a bus sample holds exactly one byte for each member.
    return text[0];
}

// The time of a sample of present values: the logic time during a run, else 0.
double logictracePresentTime() {
    return gRunState.mRunning ? gLogicEngine.mLogicTime : 0.0;
}

bool logictraceSaved(int32_t inSignal) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    // An index without a signal counts as not saved, so a true result also promises that
    // logic_GetSignal finds the signal.
    return signal != nullptr && (signal->mFlags & kSignalInHistory) != 0;
}

// The lines of a dump are read into a buffer of this size; a longer line cannot be a row.
constexpr size_t kDumpLineSize = 16384;
// fgets stores at most 16383 characters in the buffer, so a line it had to cut is longer than this
// limit and is recognised.
constexpr size_t kDumpLineLimit = 16374;

void logictraceWriteText(ViewerTrace *ioTrace, double inTime, const std::string &inText) {
    // The length goes ahead of the text, which has no terminator: "unknown" takes the time, the
    // number 7 and seven bytes.
    const auto length = static_cast<int32_t>(inText.size());
    logictraceWrite(ioTrace, &inTime, sizeof inTime);
    logictraceWrite(ioTrace, &length, sizeof length);
    logictraceWrite(ioTrace, inText.data(), inText.size());
}

// One dump sample in the form of the trace's kind; real values step, so the previous value is
// written at the time of the change first.
void logictraceWriteDumpValue(ViewerTrace *ioTrace, double inTime, const std::string &inPrevious,
                              const std::string &inText) {
    switch (ioTrace->mForm) {
    case TRACE_ANALOG:
    case TRACE_VHDL_REAL:
        // A change from 0.5 to 1.2 at time 3 gives the samples (3, 0.5) and (3, 1.2), a vertical
        // edge instead of a ramp. An empty text is skipped: the first row has no previous value,
        // and the closing sample passes none.
        for (const std::string *text : {&inPrevious, &inText}) {
            if (text->empty())
                continue;
            const double value = strtod(text->c_str(), nullptr);
            logictraceWrite(ioTrace, &inTime, sizeof inTime);
            logictraceWrite(ioTrace, &value, sizeof value);
        }
        break;
    case TRACE_VHDL_ENUM:
    case TRACE_VHDL_STRING:
        logictraceWriteText(ioTrace, inTime, inText);
        break;
    default: {
        // A word that does not begin with a decimal number is stored as 0.
        const auto value = static_cast<int32_t>(strtol(inText.c_str(), nullptr, 10));
        logictraceWrite(ioTrace, &inTime, sizeof inTime);
        logictraceWrite(ioTrace, &value, sizeof value);
        break;
    }
    }
}

// The blank-separated words of a row.
std::vector<std::string> logictraceRowWords(const char *inLine) {
    std::vector<std::string> words;
    // The condition skips blanks before it tests for the end, so trailing blanks add no empty word
    // and a blank line gives an empty list.
    for (const char *p = inLine; *(p += strspn(p, " \t\r\n")) != '\0';) {
        const size_t length = strcspn(p, " \t\r\n");
        words.emplace_back(p, length);
        p += length;
    }
    return words;
}

// The trace in the graph (-1: a new logic graph, whose number is returned there), filled by
// inFill; on failure the trace and a graph made for it go again.
template <typename Fill>
int16_t logictraceAdd(int32_t inKind, const char *inName, int32_t inSignal, int16_t *ioGraph,
                      Fill inFill, int32_t inSourceKind = TRACE_LOGIC) {
    // Remembered because the graph number is overwritten below; on failure a graph made here is
    // deleted, while one the caller passed in stays.
    const bool newGraph = *ioGraph < 0;
    if (newGraph)
        *ioGraph = viewer_NewGraph(inKind, 0);
    // A failed viewer_NewGraph leaves the number negative, so no trace is allocated and control
    // falls through to the clean-up.
    ViewerTrace *trace =
        *ioGraph >= 0 ? trace_Allocate(inKind, *ioGraph, inName, inSourceKind) : nullptr;
    bool filled = trace != nullptr && trace_OpenStreamForWriting(trace);
    if (filled) {
        trace->mSignal = inSignal;
        filled = inFill(trace) != 0;
        // Closed whether or not the fill worked, and before the trace is appended or freed.
        stream_Close(&trace->mSamples);
    }
    // After a successful append the trace is left to the graph; on each other path it is still
    // owned here and is freed below.
    if (filled && viewer_AppendTrace(inKind, trace))
        return 1;
    if (trace != nullptr)
        viewer_FreeTrace(inKind, trace);
    if (newGraph && *ioGraph >= 0)
        viewer_DeleteGraph(inKind, *ioGraph);
    if (newGraph)
        *ioGraph = -1;
    return 0;
}

} // namespace

int16_t trace_ReadLogicHistory(ViewerTrace *ioTrace, const char *inName, const char *inPath) {
    T_HistoryReader reader;
    if (!history_OpenReader(reader, inPath))
        return 0;
    int32_t position = -1;
    // The first header name that matches exactly, including case, is taken.
    for (size_t i = 0; i < reader.mNames.size() && position < 0; i++)
        if (reader.mNames[i] == inName)
            position = static_cast<int32_t>(i);
    double time = 0.0;
    std::vector<T_HistoryChange> changes;
    // A missing name starts as -1, so the record loop is skipped and the reader is still closed on
    // the common path.
    int16_t read = position >= 0 ? 1 : -1;
    while (read == 1 && (read = history_ReadRecord(reader, &time, changes)) == 1)
        for (const T_HistoryChange &change : changes)
            if (change.mPosition == position)
                logictraceWritePair(ioTrace, time, change.mPair);
    history_CloseReader(reader);
    // Only a clean end of the file counts as success. A corrupt record leaves the earlier samples
    // in the stream, and the result 0 makes logictraceAdd discard the whole trace.
    return read == 0 ? 1 : 0;
}

int16_t trace_ReadBusHistory(ViewerTrace *ioTrace, const char *inPath) {
    T_HistoryReader reader;
    if (!history_OpenReader(reader, inPath))
        return 0;
    // The header position of every member, by exact name.
    std::vector<int32_t> positions;
    for (int32_t m = 0; m < ioTrace->mBusWidth; m++) {
        const T_LogicSignal *member = logic_GetSignal(ioTrace->mBusSignals[m]);
        int32_t position = -1;
        for (size_t i = 0; member != nullptr && i < reader.mNames.size() && position < 0; i++)
            if (reader.mNames[i] == member->mName)
                position = static_cast<int32_t>(i);
        // One member missing from the header fails the whole bus, as its letters would no longer
        // line up with the members.
        if (position < 0) {
            history_CloseReader(reader);
            return 0;
        }
        positions.push_back(position);
    }
    // Each member's byte stays zero until a record names it; later records list just the changed
    // signals, so the letters carry over from one record to the next.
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
        // Records that leave the letters alone add no sample. If record 1 gives "01", record 2
        // changes some other signal and record 3 gives "11", samples are written at 1 and 3. Were
        // record 2 the last, its time would still be pending and be written after the loop.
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
        // This relies on the time still being that of the last record after the read that reported
        // the end of the file.
        logictraceWrite(ioTrace, &time, sizeof time);
        logictraceWrite(ioTrace, letters.data(), letters.size());
    }
    return read == 0 ? 1 : 0;
}

int16_t trace_FillLogicTrace(ViewerTrace *ioTrace) {
    const bool bus = ioTrace->mForm == TRACE_BUS;
    // A bus is read from the history only if it has members and all of them are saved. A single
    // unsaved member sends the whole bus to the one-sample path below.
    bool saved = !bus || ioTrace->mBusWidth > 0;
    for (int32_t m = 0; bus && m < ioTrace->mBusWidth; m++)
        saved = saved && logictraceSaved(ioTrace->mBusSignals[m]);
    if (!bus)
        saved = logictraceSaved(ioTrace->mSignal);
    if (saved) {
        const std::string path = history_GetReadPath();
        if (bus)
            return trace_ReadBusHistory(ioTrace, path.c_str());
        // Not null here, because logictraceSaved has already found this signal.
        const T_LogicSignal *signal = logic_GetSignal(ioTrace->mSignal);
        return trace_ReadLogicHistory(ioTrace, signal->mName, path.c_str());
    }
    const double time = logictracePresentTime();
    if (bus) {
        // Same layout as in trace_ReadBusHistory: the time, then one letter per member in member
        // order, so four members make four bytes after the time.
        logictraceWrite(ioTrace, &time, sizeof time);
        for (int32_t m = 0; m < ioTrace->mBusWidth; m++) {
            const char letter = gRunState.mRunning ? logic_ReadSignalText(ioTrace->mBusSignals[m])
                                                   : logic_GetSignalText(ioTrace->mBusSignals[m]);
            logictraceWrite(ioTrace, &letter, 1);
        }
        return 1;
    }
    T_StrengthPair pair = {0, 0};
    // The test that chose the time also chooses the source of the value, so the two belong to the
    // same state.
    if (gRunState.mRunning)
        logic_ReadSignalStrengthPair(ioTrace->mSignal, &pair);
    else
        logic_GetSignalStrengthPair(ioTrace->mSignal, &pair);
    logictraceWritePair(ioTrace, time, pair);
    return 1;
}

int16_t trace_AddLogicSignal(const char *inName, int32_t inSignal, int16_t *outGraph) {
    *outGraph = -1;
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr)
        return 0;
    signal->mFlags |= kSignalTraced;
    // With the graph number at -1, logictraceAdd makes a new transient graph and returns its
    // number through outGraph, or -1 again on failure.
    return logictraceAdd(kAnalysisTransient, inName, inSignal, outGraph, trace_FillLogicTrace);
}

int16_t trace_AddGenericHistoryTrace(const char *inName, int16_t *outGraph, const char *inPath) {
    *outGraph = -1;
    // No signal of the circuit stands behind this trace, hence the index -1; the name is looked up
    // just in the header of the given file.
    return logictraceAdd(kTraceGenericKind, inName, -1, outGraph, [&](ViewerTrace *ioTrace) {
        return trace_ReadLogicHistory(ioTrace, inName, inPath);
    });
}

// Skips to the heading line, finds the column by name, then writes a sample for each row at which
// the column's word changes. Rows "0 1", "10 1", "20 0" and "30 0" give an integer trace the
// samples (0, 1), (20, 0) and a closing (30, 0).
int16_t trace_ReadDumpColumn(ViewerTrace *ioTrace, const char *inName, const char *inPath) {
    FILE *file = fopen(inPath, "r");
    if (file == nullptr) {
        KORVA_SetMessageInPromptBar("Can't extract signal from output file");
        return 0;
    }
    std::vector<char> line(kDumpLineSize);
    int32_t column = -1;
    bool sound = true;
    bool written = false;
    std::string previous;
    std::string lastTime;
    while (sound && fgets(line.data(), static_cast<int>(line.size()), file) != nullptr) {
        if (strlen(line.data()) > kDumpLineLimit) {
            sound = false;
            break;
        }
        // Upper case lets the heading test below accept any spelling of the word; it also means
        // that text and enumeration samples are stored in upper case.
        for (char *p = line.data(); *p != '\0'; p++)
            *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
        if (column < 0) {
            // Lines ahead of the heading are passed over, however many there are.
            if (strncmp(line.data(), "TIME ", 5) != 0)
                continue;
            std::vector<std::string> names;
            sound = text_SplitWords(line.data(), true, 1, names);
            // Word 0 is the time, so the search begins at 1, and the index found serves unchanged
            // for the words of each row.
            for (size_t i = 1; sound && i < names.size() && column < 0; i++)
                if (strcasecmp(names[i].c_str(), inName) == 0)
                    column = static_cast<int32_t>(i);
            // A heading without the name ends the reading with the column at -1: the result is 0,
            // but the prompt bar message is kept for files that cannot be read properly.
            if (column < 0)
                break;
            continue;
        }
        std::vector<std::string> words = logictraceRowWords(line.data());
        if (words.empty())
            continue;
        // A row without the column's word is no row of this dump.
        if (words.size() <= static_cast<size_t>(column)) {
            sound = false;
            break;
        }
        // Kept for unchanged rows too, since the closing sample needs the time of the last row.
        lastTime = words[0];
        const std::string &text = words[static_cast<size_t>(column)];
        if (!written || text != previous) {
            logictraceWriteDumpValue(ioTrace, strtod(words[0].c_str(), nullptr), previous, text);
            previous = text;
            written = true;
        }
    }
    // fgets returns null both at the end of the file and on a read error, and ferror tells them
    // apart.
    sound = sound && !ferror(file);
    fclose(file);
    if (!sound) {
        KORVA_SetMessageInPromptBar("Can't extract signal from output file");
        return 0;
    }
    // The last value lasts up to the last row.
    if (written)
        logictraceWriteDumpValue(ioTrace, strtod(lastTime.c_str(), nullptr), "", previous);
    return column >= 0 ? 1 : 0;
}

int16_t trace_FillVhdlTrace(ViewerTrace *ioTrace, const char *inColumn) {
    const T_LogicSignal *signal = logic_GetSignal(ioTrace->mSignal);
    if (signal != nullptr && (signal->mFlags & kSignalInVhdlDump) != 0)
        return trace_ReadDumpColumn(ioTrace, inColumn, vhdlout_GetReadPath().c_str());
    const double time = logictracePresentTime();
    switch (ioTrace->mForm) {
    case TRACE_VHDL_ENUM:
    case TRACE_VHDL_STRING:
        logictraceWriteText(ioTrace, time, "unknown");
        return 1;
    case TRACE_ANALOG:
    case TRACE_VHDL_REAL: {
        const double value = 0.0;
        logictraceWrite(ioTrace, &time, sizeof time);
        logictraceWrite(ioTrace, &value, sizeof value);
        return 1;
    }
    default: {
        const int32_t value = ioTrace->mForm == TRACE_VHDL_LOGIC ? 1 : 0;
        logictraceWrite(ioTrace, &time, sizeof time);
        logictraceWrite(ioTrace, &value, sizeof value);
        return 1;
    }
    }
}

int16_t trace_AddVhdlSignal(const char *inName, int32_t inSignal, int16_t *outGraph,
                            int16_t inUseTableName) {
    *outGraph = -1;
    T_LogicSignal *signal = logic_GetSignal(inSignal);
    // Internal signals are refused before they are marked or a graph is made.
    if (signal == nullptr || (signal->mFlags & kSignalInternal) != 0)
        return 0;
    signal->mFlags |= kSignalTraced;
    // Chooses just the dump column to look up; the trace itself is named inName in both cases.
    const char *column = inUseTableName ? signal->mName : inName;
    return logictraceAdd(
        kAnalysisTransient, inName, inSignal, outGraph,
        [&](ViewerTrace *ioTrace) { return trace_FillVhdlTrace(ioTrace, column); },
        vhdlout_TraceSourceKind(inSignal));
}

int16_t trace_AddGenericDumpTrace(const char *inName, int16_t *outGraph, const char *inPath,
                                  int32_t inValueType, int16_t inAnalog) {
    *outGraph = -1;
    // Value types 0 to 8 and the source kinds whose samples hold their dump words: a bit
    // reads as a logic code, a vector as its text, logic with strengths as logic.
    static const int32_t kKinds[] = {TRACE_ANALOG,     TRACE_VHDL_LOGIC,  TRACE_VHDL_STRING,
                                     TRACE_VHDL_LOGIC, TRACE_VHDL_ENUM,   TRACE_VHDL_INTEGER,
                                     TRACE_VHDL_REAL,  TRACE_VHDL_STRING, TRACE_VHDL_LOGIC};
    // The range test comes first so that the table is indexed with 0 to 8 alone: type 4 gives
    // TRACE_VHDL_ENUM, while type 9 or a set inAnalog gives TRACE_ANALOG.
    const int32_t kind =
        inAnalog || inValueType < 0 || inValueType > 8 ? TRACE_ANALOG : kKinds[inValueType];
    return logictraceAdd(
        kTraceGenericKind, inName, -1, outGraph,
        [&](ViewerTrace *ioTrace) { return trace_ReadDumpColumn(ioTrace, inName, inPath); }, kind);
}

// Unlike the other adding functions, this one leaves ioGraph as the caller set it, so a bus can
// join an existing graph or, with -1, get a new one.
int16_t trace_AddBus(int32_t inKind, const char *inMembers, const char *inDisplayName,
                     int16_t inRadix, int16_t *ioGraph, const char *inAlias) {
    std::vector<std::string> words;
    if (!text_SplitWords(text_Spaced(inMembers, "", ",;()"), true, 1, words) || words.empty())
        return 0;
    std::vector<int32_t> members;
    for (const std::string &word : words) {
        // The word is passed as an argument, not as the format, so a percent sign in a name is
        // taken literally.
        const int32_t signal = KORVA_GetLogicNodeIndex("%s", word.c_str());
        // One unknown name refuses the whole bus before a graph or trace exists.
        if (signal < 0)
            return 0;
        members.push_back(signal);
    }
    // The display name is cut to what a trace name holds.
    const std::string name = std::string(inDisplayName).substr(0, kTraceTextSize);
    return logictraceAdd(
        inKind, name.c_str(), -1, ioGraph,
        [&](ViewerTrace *ioTrace) {
            // The trace outlives this call and the members vector does not, so the trace gets its
            // own copy of the indexes.
            auto *copy = static_cast<int32_t *>(malloc(members.size() * sizeof(int32_t)));
            if (copy == nullptr)
                return 0;
            memcpy(copy, members.data(), members.size() * sizeof(int32_t));
            ioTrace->mBusSignals = copy;
            ioTrace->mBusWidth = static_cast<int32_t>(members.size());
            ioTrace->mRadix = inRadix;
            if (inAlias != nullptr)
                snprintf(ioTrace->mAlias, sizeof ioTrace->mAlias, "%s", inAlias);
            // Has to come last: the fill reads the member indexes and the width set above.
            return static_cast<int>(trace_FillLogicTrace(ioTrace));
        },
        TRACE_BUS);
}
