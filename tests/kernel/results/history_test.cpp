// The logic history: records of the saved signals' changes in the ".bhf" file, its ".his" text
// form, the ".WAVEFORM" block made from a ".his" file, and the toggle marks of changed signals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/runstate.h"
#include "kernel/logic/harness.h"
#include "kernel/results/history.h"
#include "kernel/results/logictrace.h"
#include "kernel/results/output.h"
#include "kernel/results/toggle.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

using harness::SignalObject;
using harness::strengthValue;

// The two numbers are the strength pair that the ".bhf" entries and the logic trace samples carry:
// -7,-7 for low and 7,7 for high.
const s_Z3AVValue kLow = strengthValue(Z3AV_LOGIC_0, -7, -7);
const s_Z3AVValue kHigh = strengthValue(Z3AV_LOGIC_1, 7, 7);

// Loads a circuit named gate.cir in a scratch directory; the history files take their place and
// base name from it, as gate.bhf and gate.his. Tests set up signals, select them, open the file,
// record, close it and only then convert or read it.
class History : public harness::LogicCircuit {
protected:
    void SetUp() override {
        harness::LogicCircuit::SetUp();
        writeFile(mDir / "gate.cir", "* logic only\n");
        setLoadedCircuit((mDir / "gate.cir").c_str());
        // One time unit of the text form is a nanosecond, so a record at 4e-9 is written as time
        // 4.
        gCircuit.mOptions.mTimeScale = 1e-9;
    }
    // The file is closed while its circuit is still loaded. The selection is shared by all tests,
    // so it is made anew last, after the base fixture has been torn down.
    void TearDown() override {
        history_CloseFile(kAnalysisTransient);
        setLoadedCircuit(nullptr);
        harness::LogicCircuit::TearDown();
        history_SelectLogicItems();
    }

    // A Verilog signal saved in the history unless told otherwise.
    T_Z3AVSigIndex saved(SignalObject &ioObject, const char *inName, bool inSaved = true) {
        T_Z3AVSigIndex index = ioObject.instantiate(inName, LANG_VERILOG);
        // The selection goes by this flag, so signals must be made before history_SelectLogicItems
        // is called.
        if (inSaved)
            signal(index)->mFlags |= kSignalInHistory;
        return index;
    }

    // Sets the engine's clock, in seconds, and appends one record at that time. A nonzero inForced
    // records every selected signal, otherwise only those that differ from their last recorded
    // pair.
    void recordAt(double inTime, int16_t inForced = 0) {
        gLogicEngine.mLogicTime = inTime;
        history_AppendLogicChanges(inForced);
    }

    std::string his() { return readFile(mDir / "gate.his"); }

    ScratchDir mDir;
};

TEST_F(History, RecordsHoldTheChangedSignalsAndTheTextRoundsToTimeUnits) {
    SignalObject a(kLow), skipped(kLow), b(kHigh);
    saved(a, "A");
    saved(skipped, "S", false);
    saved(b, "B");
    ASSERT_EQ(history_SelectLogicItems(), 1);
    EXPECT_EQ(history_GetSelectionCount(), 2);
    // Opening needs a selection made beforehand; with an empty one no file is opened.
    history_OpenFile(0);
    ASSERT_EQ(history_IsOpen(), 1);

    recordAt(0.0, 1); // every saved signal: all last pairs start as the no-value pair
    a.mValue = kHigh;
    recordAt(2.5e-9); // 2.5 time units round up
    recordAt(4e-9);   // nothing changed: the time and the end entry alone
    b.mValue = strengthValue(Z3AV_LOGIC_Z, -1, 1);
    a.mValue = strengthValue(Z3AV_LOGIC_X, -7, 7);
    recordAt(6e-9);
    recordAt(7e-9, 1);
    ASSERT_EQ(history_CloseFile(kAnalysisTransient), 1);
    ASSERT_EQ(history_ConvertToHis(), 1);
    // The first line ends with the last time, 7, and the signal count. Each later line is a time
    // followed by column and value pairs, where 0 is low, 1 high, 2 X and 3 Z: "6 0 2 1 3" puts A
    // at X and B at Z at time 6. Columns count selected signals only, so B is 1 although S was
    // made before it.
    EXPECT_EQ(his(), "0 7              2\n"
                     "A B\n\n\n"
                     "0 0 0 1 1\n"
                     "3 0 1\n"
                     "4\n"
                     "6 0 2 1 3\n"
                     "7 0 2 1 3\n");
}

TEST_F(History, NoFileWithoutVerilogSignalsOrSelection) {
    SignalObject a(kLow);
    saved(a, "A", false);
    // Selecting nothing is still a success; it shows only in the file that does not open and the
    // conversion that then fails.
    ASSERT_EQ(history_SelectLogicItems(), 1);
    history_OpenFile(0);
    EXPECT_EQ(history_IsOpen(), 0);
    EXPECT_EQ(history_ConvertToHis(), 0);
}

// A ".bhf" built byte by byte.
std::string int32Bytes(int32_t inValue) {
    std::string bytes(4, '\0');
    // Lowest byte first. The shift works on the unsigned value, so negative numbers keep their
    // two's complement bytes: -9 becomes f7 ff ff ff.
    for (int i = 0; i < 4; i++)
        bytes[i] = static_cast<char>((static_cast<uint32_t>(inValue) >> (8 * i)) & 0xff);
    return bytes;
}
std::string doubleBytes(double inValue) {
    std::string bytes(8, '\0');
    memcpy(bytes.data(), &inValue, 8);
    return bytes;
}
// An entry is 12 bytes: the signal's index as listed in the header, then its strength pair.
std::string entryBytes(int32_t inIndex, int32_t inLow, int32_t inHigh) {
    return int32Bytes(inIndex) + int32Bytes(inLow) + int32Bytes(inHigh);
}
// One signal with index 5 and a name of length 2. The explicit 2 makes the string take the final
// zero of "A" along, which the length counts.
const std::string kHeader = int32Bytes(1) + int32Bytes(5) + int32Bytes(2) + std::string("A", 2);
// The entry that ends a record. A record is an 8-byte time, any number of signal entries, and
// this.
const std::string kEnd = entryBytes(0, -9, 9);

TEST_F(History, CorruptFilesFailWithAMessageBeforeAnythingLarge) {
    struct Case {
        const char *mWhat;
        std::string mData;
    };
    // The cases go through the layout in order: the signal count, the name length, the name's
    // final zero, the entries, and the next record's time. Index 7 fails because the header lists
    // only 5, and "abc" leaves three bytes where a time needs eight.
    const Case cases[] = {
        {"a count the file cannot hold", int32Bytes(0x7fffffff) + int32Bytes(0)},
        {"a negative count", int32Bytes(-1)},
        {"a huge name length", int32Bytes(1) + int32Bytes(5) + int32Bytes(0x7ffffff0) + "A"},
        {"a name without its end", int32Bytes(1) + int32Bytes(5) + int32Bytes(2) + "AB"},
        {"an index not in the header", kHeader + doubleBytes(0.0) + entryBytes(7, -7, -7) + kEnd},
        {"a cut record", kHeader + doubleBytes(0.0) + entryBytes(5, -7, -7)},
        {"a cut time", kHeader + doubleBytes(0.0) + kEnd + "abc"},
    };
    for (const Case &test : cases) {
        writeFile(mDir / "gate.bhf", test.mData);
        // Keeps the converter's output off the console and shows it only if a check fails. The
        // message itself is looked up in report(). Only one capture may be active, so each round
        // ends its own.
        testing::internal::CaptureStdout();
        EXPECT_EQ(history_ConvertToHis(), 0) << test.mWhat;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(report().find("corrupt logic history file '" + (mDir / "gate.bhf") + "'"),
                  std::string::npos)
            << test.mWhat << out;
    }
    // A sound file of the same pieces converts.
    writeFile(mDir / "gate.bhf", kHeader + doubleBytes(1e-9) + entryBytes(5, 7, 7) + kEnd);
    EXPECT_EQ(history_ConvertToHis(), 1);
    // The file's index 5 becomes column 0, the signal's place in the header, and the pair 7,7
    // becomes value 1.
    EXPECT_EQ(his(), "0 1              1\nA\n\n\n1 0 1\n");
}

// The ".WAVEFORM" block of a selection from a ".his" text.
class HisBlock : public History {
protected:
    // Writes the text to run.his, exports the selection between the two times to block.pat and
    // returns that file's text. The export's result comes back through outResult and its printed
    // messages, if wanted, through outMessages.
    std::string block(const std::string &inHis, double inTmin, double inTmax,
                      std::vector<T_HisSignal> &ioSelection, int32_t inSignalCount,
                      int16_t *outResult, std::string *outMessages = nullptr) {
        std::string path = mDir / "run.his";
        writeFile(path, inHis);
        FILE *input = fopen(path.c_str(), "r");
        FILE *output = fopen((mDir / "block.pat").c_str(), "w");
        testing::internal::CaptureStdout();
        *outResult =
            his_ExportWaveformBlock(path.c_str(), input, output, inTmin, inTmax, ioSelection.data(),
                                    static_cast<int32_t>(ioSelection.size()), inSignalCount);
        std::string messages = testing::internal::GetCapturedStdout();
        if (outMessages != nullptr)
            *outMessages = messages;
        // Closing writes out the buffered text; the block could be read incomplete before that.
        fclose(input);
        fclose(output);
        return readFile(mDir / "block.pat");
    }
    static T_HisSignal pick(const char *inName, const char *inNewName) {
        T_HisSignal signal{};
        snprintf(signal.mName, sizeof signal.mName, "%s", inName);
        snprintf(signal.mNewName, sizeof signal.mNewName, "%s", inNewName);
        // Column 0 is a real one, so -1 stands for a column not yet found.
        signal.mColumn = -1;
        return signal;
    }
    // The expected heading up to the list of renamed signals, which each test adds itself. The
    // first line shows the path without its last four characters, ".his".
    std::string banner(double inTmin, double inTmax) {
        std::string path = mDir / "run.his";
        char text[512];
        snprintf(text, sizeof text,
                 "WAVEFORM %s \n*\n*  from file : %s \n*\n*  with Tmin = %.0f\n*       Tmax = "
                 "%.0f\n*\n*  Renamed Signals :\n",
                 path.substr(0, path.size() - 4).c_str(), path.c_str(), inTmin, inTmax);
        return text;
    }
};

// Three signals up to time 50. At 20 only B changes, and the line for 50 repeats all three values
// without a change.
const std::string kHis = "0 50             3\nA B C\n\n\n"
                         "0 0 0 1 1 2 3\n10 0 1\n20 1 0\n30 0 0 2 1\n50 0 0 1 0 2 1\n";

TEST_F(HisBlock, ChangesInTheWindowBecomeRelativeLinesOfTheNewNames) {
    std::vector<T_HisSignal> selection = {pick("A", "A"), pick("C", "CLK")};
    int16_t result = 0;
    // A keeps its name, so only C is listed as renamed. Each offset counts from the line written
    // before: the change at 20 concerns B, which is not selected, so 30 follows 10 as +20. Time 50
    // lies outside the window.
    EXPECT_EQ(block(kHis, 0, 40, selection, 3, &result), banner(0, 40) + "*      C -> CLK\n*\n\n"
                                                                         "0  A=0 CLK=Z;\n"
                                                                         "+10  A=1;\n"
                                                                         "+20  A=0 CLK=1;\n");
    EXPECT_EQ(result, 1);

    // From 15 on: the state at 0 and again at Tmin, then the changes after it.
    EXPECT_EQ(block(kHis, 15, 50, selection, 3, &result), banner(15, 50) + "*      C -> CLK\n*\n\n"
                                                                           "0  A=1 CLK=Z;\n"
                                                                           "+15  A=1 CLK=Z;\n"
                                                                           "+15  A=0 CLK=1;\n");
}

TEST_F(HisBlock, LongLinesWrapAfterSeventyCharacters) {
    std::string his = "0 0              1\nSIG\n\n\n0 0 1\n";
    std::vector<T_HisSignal> selection;
    // One column may be selected several times under different new names, so a single signal is
    // enough to fill a long line.
    for (int i = 0; i < 6; i++) {
        std::string name = "A_RATHER_LONG_NAME_" + std::to_string(i);
        selection.push_back(pick("SIG", name.c_str()));
    }
    int16_t result = 0;
    // Each name has 20 characters and so adds 23: three items make 69 and a fourth would make 92.
    // It therefore moves to a new line with offset +0, as the time has not changed.
    std::string text = block(his, 0, 10, selection, 1, &result);
    // Each item adds its name's length and 3: the fourth passes 70.
    EXPECT_NE(text.find("\n0  A_RATHER_LONG_NAME_0=1 A_RATHER_LONG_NAME_1=1 "
                        "A_RATHER_LONG_NAME_2=1\n+0  A_RATHER_LONG_NAME_3=1"),
              std::string::npos)
        << text;
}

TEST_F(HisBlock, AMissingSignalIsNotFoundAndACorruptFileIsRefused) {
    std::vector<T_HisSignal> selection = {pick("A", "A"), pick("NOPE", "N")};
    // Starts at 1 so that the 0 checked below must come from the export.
    int16_t result = 1;
    std::string messages;
    block(kHis, 0, 40, selection, 3, &result, &messages);
    EXPECT_EQ(result, 0);
    EXPECT_NE(messages.find("Signal 'NOPE' not found in file"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Two times"), std::string::npos) << messages;

    // A alone is present in the file, so the failures below come from the file's contents and not
    // from a missing name.
    selection = {pick("A", "A")};
    // The record refers to column 7 while the header announces two signals.
    block("0 10 2\nA B\n\n\n0 0 1 7 1\n", 0, 40, selection, 2, &result, &messages);
    EXPECT_EQ(result, 0);
    EXPECT_NE(messages.find("Corrupt .his file"), std::string::npos) << messages;
    // The header and the caller agree on 999999 signals, but only one name follows.
    block("0 10 999999\nA\n", 0, 40, selection, 999999, &result, &messages);
    EXPECT_EQ(result, 0);
}

TEST_F(History, ToggleMarksFollowTheValueAndTheChain) {
    SignalObject actual(kLow), port(kLow);
    T_Z3AVSigIndex outer = actual.instantiate("TOP", LANG_VERILOG);
    T_Z3AVSigIndex inner = port.instantiate("TOP.U1.P", LANG_VERILOG, false, outer);
    // Marking the port also marks the signal it is connected to: the marks pass from a port up to
    // its actual.
    logic_RecordToggleActivity(inner);
    EXPECT_EQ(signal(inner)->mFlags & 0xf00u, kSignalToggleVerilog0);
    EXPECT_EQ(signal(outer)->mFlags & 0xf00u, kSignalToggleVerilog0);
    actual.mValue = kHigh;
    logic_RecordToggleActivity(outer); // the actual marks no port below it
    // Marks accumulate: the one for 0 stays when the one for 1 is added. The mask leaves out the
    // signal's other flags.
    EXPECT_EQ(signal(outer)->mFlags & 0xf00u, kSignalToggleVerilog0 | kSignalToggleVerilog1);
    EXPECT_EQ(signal(inner)->mFlags & 0xf00u, kSignalToggleVerilog0);

    SignalObject vhdl(harness::logValue(Z3AV_LOGIC_H));
    T_Z3AVSigIndex v = vhdl.instantiate("V", LANG_VHDL);
    logic_RecordToggleActivity(v);
    EXPECT_EQ(signal(v)->mFlags & 0xf00u, 0x800u);
}

// Logic and bus traces filled from the history of three saved signals.
class LogicTraces : public History {
protected:
    // Leaves a closed history with four records: all three low at 0, A high at 1, C high at 2, and
    // a forced record of every signal at 3. The expected samples of the tests below follow from
    // these.
    void SetUp() override {
        History::SetUp();
        mA = saved(mAObject, "A");
        mB = saved(mBObject, "B");
        mC = saved(mCObject, "C");
        ASSERT_EQ(history_SelectLogicItems(), 1);
        history_OpenFile(0);
        recordAt(0.0, 1);
        mAObject.mValue = kHigh;
        recordAt(1e-9);
        mCObject.mValue = kHigh; // no member of the bus
        recordAt(2e-9);
        recordAt(3e-9, 1);
        ASSERT_EQ(history_CloseFile(kAnalysisTransient), 1);
    }
    // Traces and graphs go before the base fixture closes down the circuit. Deleting graph 0 until
    // none is left avoids indexes that shift as graphs disappear.
    void TearDown() override {
        viewer_FreeAllGraphs();
        while (viewer_GetGraphCount(kAnalysisTransient) > 0)
            viewer_DeleteGraph(kAnalysisTransient, 0);
        History::TearDown();
    }

    // The samples of a trace's stream, each as "x:value" with the value bytes of the given
    // size shown as letters (buses) or pairs.
    static std::vector<std::string> samples(ViewerTrace *ioTrace, size_t inLetters) {
        std::vector<std::string> out;
        EXPECT_EQ(stream_Open(&ioTrace->mSamples, "rb", 0), 1);
        double x = 0.0;
        while (stream_Read(&x, sizeof x, 1, &ioTrace->mSamples) == 1) {
            // Adding 0.5 rounds to the nearest nanosecond; the cast alone would turn a product
            // just below 3 into 2.
            std::string text = std::to_string(static_cast<int>(x * 1e9 + 0.5)) + ":";
            // inLetters must equal the bus width, or 0 for a single signal, since a wrong size
            // would shift every later read of the stream.
            if (inLetters > 0) {
                std::string letters(inLetters, '\0');
                stream_Read(letters.data(), 1, inLetters, &ioTrace->mSamples);
                text += letters;
            } else {
                int32_t pair[2] = {};
                stream_Read(pair, sizeof pair, 1, &ioTrace->mSamples);
                text += std::to_string(pair[0]) + "," + std::to_string(pair[1]);
            }
            out.push_back(text);
        }
        stream_Close(&ioTrace->mSamples);
        return out;
    }

    SignalObject mAObject{kLow}, mBObject{kLow}, mCObject{kLow};
    T_Z3AVSigIndex mA = -1, mB = -1, mC = -1;
};

TEST_F(LogicTraces, ASavedSignalIsReadFromTheHistory) {
    int16_t graph = -1;
    ASSERT_EQ(trace_AddLogicSignal("A", mA, &graph), 1);
    EXPECT_GE(graph, 0);
    ViewerTrace *trace = gResultLists.mTraces[kAnalysisTransient];
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->mForm, TRACE_LOGIC);
    EXPECT_NE(signal(mA)->mFlags & 0x40u, 0u);
    // The record at 2 holds only C and gives A no sample, while the forced one at 3 repeats A's
    // unchanged value.
    EXPECT_EQ(samples(trace, 0), (std::vector<std::string>{"0:-7,-7", "1:7,7", "3:7,7"}));
    // After a transient every logic trace is read again.
    ASSERT_EQ(trace_ExtractAfterAnalysis(kAnalysisTransient, nullptr), 1);
    // The same three samples again: reading anew replaces the old contents instead of extending
    // them.
    EXPECT_EQ(samples(trace, 0), (std::vector<std::string>{"0:-7,-7", "1:7,7", "3:7,7"}));
}

TEST_F(LogicTraces, ABusGetsARecordWhenItsLettersChangeAndTheLastOneAtTheEnd) {
    int16_t graph = viewer_NewGraph(kAnalysisTransient, 0);
    ViewerTrace *bus = trace_Allocate(kAnalysisTransient, graph, "BUS", TRACE_BUS);
    ASSERT_NE(bus, nullptr);
    // The array is handed to the trace through mBusSignals and is not freed by this test.
    auto *members = static_cast<int32_t *>(malloc(2 * sizeof(int32_t)));
    members[0] = mA;
    members[1] = mB;
    bus->mBusSignals = members;
    bus->mBusWidth = 2;
    ASSERT_EQ(viewer_AppendTrace(kAnalysisTransient, bus), 1);
    // trace_FillLogicTrace writes to a stream the caller has opened; it is closed again before
    // samples() opens it for reading.
    ASSERT_EQ(stream_Open(&bus->mSamples, "wb+", 1), 1);
    ASSERT_EQ(trace_FillLogicTrace(bus), 1);
    stream_Close(&bus->mSamples);
    // One letter per member, A first. C's change at 2 leaves the letters as they are and gives no
    // sample; at 3 they are also unchanged, but the last record is always kept so that the trace
    // reaches the end.
    EXPECT_EQ(samples(bus, 2), (std::vector<std::string>{"0:00", "1:10", "3:10"}));

    // A member the history does not save: one sample of the present letters at time 0.
    signal(mB)->mFlags &= ~kSignalInHistory;
    // The present letters come from the snapshots, here 1 for A and 0 for B. One unsaved member is
    // enough to leave the history aside for the whole bus, even though A is still saved.
    signal(mA)->mSnapshot = kHigh;
    signal(mB)->mSnapshot = kLow;
    stream_Destroy(&bus->mSamples);
    stream_Init(&bus->mSamples);
    ASSERT_EQ(stream_Open(&bus->mSamples, "wb+", 1), 1);
    ASSERT_EQ(trace_FillLogicTrace(bus), 1);
    stream_Close(&bus->mSamples);
    EXPECT_EQ(samples(bus, 2), (std::vector<std::string>{"0:10"}));
}

TEST_F(LogicTraces, ABusIsMadeOfSignalsOnly) {
    int16_t graph = -1;
    // The member list may stand in parentheses with semicolons; the call below uses a plain comma.
    ASSERT_EQ(trace_AddBus(kAnalysisTransient, "(A; B)", "PAIR", RADIX_BIN, &graph), 1);
    ViewerTrace *bus = gResultLists.mTraces[kAnalysisTransient];
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->mRadix, RADIX_BIN);
    EXPECT_STREQ(bus->mName, "PAIR");
    EXPECT_EQ(samples(bus, 2), (std::vector<std::string>{"0:00", "1:10", "3:10"}));

    graph = -1;
    // The unknown member makes the whole bus fail. Although -1 would have led to a new graph, the
    // count stays at 1 and no trace follows PAIR.
    EXPECT_EQ(trace_AddBus(kAnalysisTransient, "A,NOPE", "BAD", RADIX_HEX, &graph), 0);
    EXPECT_EQ(viewer_GetGraphCount(kAnalysisTransient), 1);
    EXPECT_EQ(bus->mNext, nullptr);
}

TEST_F(LogicTraces, AGenericHistoryTraceNeedsItsSignalInTheFile) {
    int16_t graph = -1;
    std::string path = mDir / "gate.bhf";
    ASSERT_EQ(trace_AddGenericHistoryTrace("B", &graph, path.c_str()), 1);
    ViewerTrace *trace = gResultLists.mTraces[kTraceGenericKind];
    ASSERT_NE(trace, nullptr);
    // B never changes, so only the two forced records, at 0 and 3, hold it.
    EXPECT_EQ(samples(trace, 0), (std::vector<std::string>{"0:-7,-7", "3:-7,-7"}));
    // The fixture's TearDown deletes only transient graphs, so the generic ones are removed here,
    // which also lets the checks below start from none.
    viewer_FreeAllGraphs();
    while (viewer_GetGraphCount(kTraceGenericKind) > 0)
        viewer_DeleteGraph(kTraceGenericKind, 0);

    // A name the file does not hold must leave nothing behind: no graph number, no trace and no
    // empty graph.
    EXPECT_EQ(trace_AddGenericHistoryTrace("NOPE", &graph, path.c_str()), 0);
    EXPECT_EQ(graph, -1);
    EXPECT_EQ(gResultLists.mTraces[kTraceGenericKind], nullptr);
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 0);
}

} // namespace
