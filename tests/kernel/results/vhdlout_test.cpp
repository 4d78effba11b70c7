// The digital value dump of the VHDL signals (".vhdl.out"), the listings of every logic
// signal's value and the DOMAIN signal, over signals that compiled VHDL code registers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/core/runstate.h"
#include "kernel/logic/harness.h"
#include "kernel/results/logictrace.h"
#include "kernel/results/logicvalues.h"
#include "kernel/results/output.h"
#include "kernel/results/output_directives.h"
#include "kernel/results/traces.h"
#include "kernel/results/vhdlout.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

using harness::hook;
using harness::SignalObject;

// An enumeration signal's object: its value is a position, its text the literal.
struct EnumObject {
    s_Z3AVValue mValue{};
    const char *mLiteral;

    // Only the type is set, so the position stays 0 whatever the literal is.
    explicit EnumObject(const char *inLiteral) : mLiteral(inLiteral) {
        mValue.mZ3AVType = Z3AV_ENUM;
    }
    // The handle is the address of the object itself, so an EnumObject must outlive the signal
    // registered with it.
    static int16_t GetValue(T_Z3AVHandle inHandle, s_Z3AVValue *outValue) {
        *outValue = static_cast<EnumObject *>(inHandle)->mValue;
        return 1;
    }
    static int16_t GetStringValue(T_Z3AVHandle inHandle, char *outBuffer, int32_t inSize) {
        // snprintf cuts a literal that is too long and still ends it with a null within inSize.
        snprintf(outBuffer, static_cast<size_t>(inSize), "%s",
                 static_cast<EnumObject *>(inHandle)->mLiteral);
        return 1;
    }
};

s_Z3AVValue realValue(double inValue) {
    s_Z3AVValue value{};
    // The type tag tells readers which member holds the value, so the two have to be set together.
    value.mZ3AVType = Z3AV_REAL;
    value._Z3AV_REAL = inValue;
    return value;
}

class VhdlDump : public harness::LogicCircuit {
protected:
    void SetUp() override {
        harness::LogicCircuit::SetUp();
        // The circuit's path gives the dump its directory and name: gate.cir leads to
        // gate.vhdl.out.
        writeFile(mDir / "gate.cir", "* logic only\n");
        setLoadedCircuit((mDir / "gate.cir").c_str());
        // The order of registration is the order of columns in the dump and of lines in the
        // listings.
        mClock = mClockObject.instantiate("CLK", LANG_VHDL);
        mCount = mCountObject.instantiate("COUNT", LANG_VHDL);
        mVolts = mVoltsObject.instantiate("VOLTS", LANG_VHDL);
        // STATE has no hook for assignment, only the two for reading its value and its text.
        Z3AV_InstantiateSignal("STATE", &mState, nullptr, nullptr, hook(EnumObject::GetValue),
                               hook(EnumObject::GetStringValue), -1, 0, LANG_VHDL);
        // Hidden: registered as internal.
        Z3AV_InstantiateSignal("SECRET", &mSecret, nullptr, hook(SignalObject::Assign),
                               hook(SignalObject::GetValue), hook(SignalObject::GetStringValue), -1,
                               1, LANG_VHDL);
    }
    void TearDown() override {
        // The selection refers to signals of the circuit, so it is released before the circuit is
        // taken down. The signal objects are members and live until after TearDown.
        vhdlout_FreeSelection();
        setLoadedCircuit(nullptr);
        harness::LogicCircuit::TearDown();
    }

    // What .VHDLPRINTALL marks, selected as the load does.
    void printAll() {
        T_ParamValueArray none{};
        ASSERT_EQ(directive_VhdlPrintAll(nullptr, &none), 1);
        ASSERT_EQ(vhdlout_SelectSignals(), 1);
    }

    static std::string listing(int16_t inInitialConditions, bool inSections = false) {
        FILE *file = tmpfile();
        if (inSections)
            logic_WriteSignalValueSections(file);
        else
            logic_PrintSignalValues(file, inInitialConditions);
        // The position after writing is the length of the text, so it has to be taken before
        // rewind.
        std::string text(static_cast<size_t>(ftell(file)), '\0');
        rewind(file);
        EXPECT_EQ(fread(text.data(), 1, text.size(), file), text.size());
        fclose(file);
        return text;
    }

    ScratchDir mDir;
    SignalObject mClockObject{harness::logValue(Z3AV_LOGIC_1)};
    SignalObject mCountObject{harness::intValue(42)};
    SignalObject mVoltsObject{realValue(2.5)};
    EnumObject mState{"IDLE"};
    SignalObject mSecret{harness::logValue(Z3AV_LOGIC_0)};
    // -1 until SetUp registers the signals. STATE and SECRET are looked up by name where a test
    // needs their index.
    T_Z3AVSigIndex mClock = -1, mCount = -1, mVolts = -1;
};

TEST_F(VhdlDump, TypesNamesAndRowsOfTheSelectedSignalsWithoutTheHiddenOne) {
    printAll();
    vhdlout_OpenFile(0);
    ASSERT_EQ(vhdlout_IsOpen(), 1);
    vhdlout_AppendRow(1);
    // Changing the object is enough, because the next row takes the value from it. Nothing has to
    // be scheduled.
    mCountObject.mValue = harness::intValue(7);
    gLogicEngine.mLogicTime = 0.5e-9;
    vhdlout_AppendRow(0);
    EXPECT_EQ(vhdlout_CloseFile(kAnalysisDc), 1); // not the dump's analysis: stays open
    EXPECT_EQ(vhdlout_IsOpen(), 1);
    ASSERT_EQ(vhdlout_CloseFile(kAnalysisTransient), 1);
    EXPECT_EQ(readFile(mDir / "gate.vhdl.out"), "Total number of VHDL signals:         5\n\n"
                                                "Number of signals saved in this file: 4\n\n"
                                                "Type L I D E\n"
                                                "Time CLK COUNT VOLTS STATE\n\n"
                                                "0.000000e+00 3 42 2.5 IDLE\n"
                                                "5.000000e-10 3 7 2.5 IDLE\n");
}

TEST_F(VhdlDump, NoFileWithoutASelection) {
    // Nothing has been marked for the dump, yet selecting still succeeds. It is vhdlout_OpenFile
    // that then creates no file.
    ASSERT_EQ(vhdlout_SelectSignals(), 1);
    vhdlout_OpenFile(0);
    EXPECT_EQ(vhdlout_IsOpen(), 0);
    EXPECT_FALSE(std::filesystem::exists(mDir / "gate.vhdl.out"));
}

TEST_F(VhdlDump, ListingsLeaveHiddenSignalsOut) {
    EXPECT_EQ(listing(0), "Logic signals:\n\n"
                          "    CLK                  = 1\n"
                          "    COUNT                = 42\n"
                          "    VOLTS                = 2.5\n"
                          "    STATE                = IDLE\n\n");
    // With initial conditions requested, each signal becomes an .ilogic line and the heading is
    // dropped.
    EXPECT_EQ(listing(1), ".ilogic CLK = 1\n.ilogic COUNT = 42\n"
                          ".ilogic VOLTS = 2.5\n.ilogic STATE = IDLE\n\n");
    // The sections come from another function, so the first argument has no effect here.
    EXPECT_EQ(listing(0, true), "[CLK]\nSignalValue=1\n[COUNT]\nSignalValue=42\n"
                                "[VOLTS]\nSignalValue=2.5\n[STATE]\nSignalValue=IDLE\n\n");
}

TEST_F(VhdlDump, DomainIsScheduledForTimeAndFrequencyAnalysesOnly) {
    SignalObject domainObject{harness::intValue(0)};
    T_Z3AVSigIndex domain = domainObject.instantiate("DOMAIN", LANG_VHDL);
    logic_SetDomainSignal(kAnalysisTransient); // no driver yet: nothing to schedule on
    T_Z3AVHandle driver = Z3AV_InstantiateDriver(domain, LANG_VHDL);
    ASSERT_NE(driver, nullptr);
    gLogicEngine.mLogicTime = 2e-9;
    // The driver's latest transaction: the value the analysis that follows will see.
    auto latest = [&]() -> const T_LogicEvent * {
        const T_LogicEvent *event = harness::LogicCircuit::driver(driver)->mTransactions;
        while (event != nullptr && event->mNextTransaction != nullptr)
            event = event->mNextTransaction;
        return event;
    };
    // Neither of these two analyses may schedule anything, so the driver's list is still empty.
    logic_SetDomainSignal(kAnalysisDc);
    logic_SetDomainSignal(kAnalysisOperatingPoint);
    EXPECT_EQ(latest(), nullptr);
    // Time analysis is position 1, and both AC and noise are position 2. Transient comes a second
    // time after AC to show that the signal also switches back.
    for (auto [analysis, position] : {std::pair<int16_t, int32_t>{kAnalysisTransient, 1},
                                      {kAnalysisAc, 2},
                                      {kAnalysisTransient, 1},
                                      {kAnalysisNoise, 2}}) {
        logic_SetDomainSignal(analysis);
        const T_LogicEvent *event = latest();
        ASSERT_NE(event, nullptr) << analysis;
        // The change is scheduled for the present logic time, without a delay.
        EXPECT_EQ(event->mTime, 2e-9);
        EXPECT_EQ(event->mValue._Z3AV_INT, position) << analysis;
    }
}

// Traces of VHDL signals read back from the dump.
class VhdlTraces : public VhdlDump {
protected:
    void SetUp() override {
        // Leaves a closed dump with two rows: at 0 COUNT is 42 and VOLTS 2.5, at 0.5 ns they are 7
        // and 3. CLK and STATE don't change, which shows how repeated values are treated.
        VhdlDump::SetUp();
        printAll();
        vhdlout_OpenFile(0);
        vhdlout_AppendRow(1);
        mCountObject.mValue = harness::intValue(7);
        mVoltsObject.mValue = realValue(3.0);
        gLogicEngine.mLogicTime = 0.5e-9;
        vhdlout_AppendRow(0);
        ASSERT_EQ(vhdlout_CloseFile(kAnalysisTransient), 1);
    }
    void TearDown() override {
        viewer_FreeAllGraphs();
        // Deleting graph 0 moves the others down by one, so index 0 is right until none is left.
        for (int32_t kind : {int32_t{kAnalysisTransient}, kTraceGenericKind})
            while (viewer_GetGraphCount(kind) > 0)
                viewer_DeleteGraph(kind, 0);
        VhdlDump::TearDown();
    }

    // The samples of the last trace of a kind as "x:value" texts, x in picoseconds.
    static std::vector<std::string> samples(int32_t inKind) {
        ViewerTrace *trace = gResultLists.mTraces[inKind];
        // New traces are appended, so the last in the list is the one the test has just added.
        while (trace != nullptr && trace->mNext != nullptr)
            trace = trace->mNext;
        std::vector<std::string> out;
        EXPECT_NE(trace, nullptr);
        // The EXPECT above doesn't end the function, so a missing trace has to be caught here
        // before it is used.
        if (trace == nullptr || !stream_Open(&trace->mSamples, "rb", 0))
            return out;
        double x = 0.0;
        // A sample starts with its x, and the form decides what follows: a double, a length with
        // that many letters, or an int32_t. Reading the wrong layout would shift the samples after
        // it.
        while (stream_Read(&x, sizeof x, 1, &trace->mSamples) == 1) {
            // Adding 0.5 rounds to the nearest picosecond, since 0.5e-9 * 1e12 may come out
            // slightly below 500 and the cast would cut it to 499.
            std::string text = std::to_string(static_cast<int>(x * 1e12 + 0.5)) + ":";
            if (trace->mForm == TRACE_VHDL_REAL || trace->mForm == TRACE_ANALOG) {
                double value = 0.0;
                stream_Read(&value, sizeof value, 1, &trace->mSamples);
                char number[32];
                snprintf(number, sizeof number, "%g", value);
                text += number;
            } else if (trace->mForm == TRACE_VHDL_ENUM || trace->mForm == TRACE_VHDL_STRING) {
                int32_t length = 0;
                stream_Read(&length, sizeof length, 1, &trace->mSamples);
                // The stream holds no terminator, so the string is sized from the length read
                // before it.
                std::string word(static_cast<size_t>(length), '\0');
                stream_Read(word.data(), 1, word.size(), &trace->mSamples);
                text += word;
            } else {
                int32_t value = 0;
                stream_Read(&value, sizeof value, 1, &trace->mSamples);
                text += std::to_string(value);
            }
            out.push_back(text);
        }
        stream_Close(&trace->mSamples);
        return out;
    }
};

TEST_F(VhdlTraces, DumpedSignalsStepThroughTheirRowsAndKeepTheirLastValue) {
    int16_t graph = -1;
    ASSERT_EQ(trace_AddVhdlSignal("COUNT", mCount, &graph, 1), 1);
    // One sample per change, and the last value once more at the final time. COUNT changes in the
    // very last row, so 500:7 appears twice.
    EXPECT_EQ(samples(kAnalysisTransient), (std::vector<std::string>{"0:42", "500:7", "500:7"}));
    ASSERT_EQ(trace_AddVhdlSignal("VOLTS", mVolts, &graph, 1), 1);
    // A real signal also repeats its old value just before a change, 500:2.5 and then 500:3, so
    // that joining the points gives a step instead of a slope.
    EXPECT_EQ(samples(kAnalysisTransient),
              (std::vector<std::string>{"0:2.5", "500:2.5", "500:3", "500:3"}));
    ASSERT_EQ(trace_AddVhdlSignal("STATE", KORVA_GetLogicNodeIndex("STATE"), &graph, 1), 1);
    // The second row holds the same literal and adds no change, so only the first sample and the
    // closing one remain.
    EXPECT_EQ(samples(kAnalysisTransient), (std::vector<std::string>{"0:IDLE", "500:IDLE"}));
    // The hidden signal is refused.
    EXPECT_EQ(trace_AddVhdlSignal("SECRET", KORVA_GetLogicNodeIndex("SECRET"), &graph, 1), 0);
}

TEST_F(VhdlTraces, UndumpedSignalsGetOneDefaultSample) {
    SignalObject text{harness::intValue(0)};
    // NAME is registered after the dump was written, so the file has no column for it and the
    // trace gets a default sample at time 0.
    T_Z3AVSigIndex name = text.instantiate("NAME", LANG_VHDL);
    // The value is released while its tag still matches what it holds, and only then is the type
    // switched to a string.
    value_Release(&logic_GetSignal(name)->mValue);
    logic_GetSignal(name)->mValue.mZ3AVType = Z3AV_STR;
    int16_t graph = -1;
    ASSERT_EQ(trace_AddVhdlSignal("NAME", name, &graph, 1), 1);
    EXPECT_EQ(samples(kAnalysisTransient), (std::vector<std::string>{"0:unknown"}));
}

TEST_F(VhdlTraces, AGenericDumpTraceRefusesACorruptDump) {
    int16_t graph = -1;
    std::string dump = mDir / "gate.vhdl.out";
    // The column is found without regard to case: "count" selects COUNT. The samples are the same
    // as those of a trace added through the signal's index.
    ASSERT_EQ(trace_AddGenericDumpTrace("count", &graph, dump.c_str(), 5, 0), 1);
    EXPECT_EQ(samples(kTraceGenericKind), (std::vector<std::string>{"0:42", "500:7", "500:7"}));

    struct Case {
        const char *mWhat;
        std::string mText;
    };
    // In the first text the row at 0 is complete and the next one ends before column B, so the
    // dump has to be refused even after a good sample was read.
    const Case cases[] = {
        {"a row without the column", "Time A B\n\n0 1 2\n1e-9 1\n"},
        {"a line longer than a row can be", "Time A B\n\n0 1 " + std::string(17000, '2') + "\n"},
        {"no such column", "Time A\n\n0 1\n"},
    };
    for (const Case &test : cases) {
        writeFile(mDir / "bad.vhdl.out", test.mText);
        // B is the last column in the first two texts, so it is the one affected by the short row
        // and by the overlong line.
        EXPECT_EQ(trace_AddGenericDumpTrace("B", &graph, (mDir / "bad.vhdl.out").c_str(), 5, 0), 0)
            << test.mWhat;
        EXPECT_EQ(graph, -1) << test.mWhat;
    }
}

} // namespace
