/*
 * Checks the sample streams that trace_OpenStreams prepares for the traces of one analysis kind
 * and trace_CloseStreams ends. The fixture registers two logic signals and links its own
 * ViewerTrace objects into gResultLists. A test fills in the form and signals of a trace, opens
 * and closes the streams, and compares the bytes read back with a record built by hand. Opening
 * comes first because it writes the present value of a signal as the first sample.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/values.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/results/tracestream.h"
#include "korva/z3av.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr int32_t kTracestreamTran = 5;

// Logic signals A (1, strong) and B (0, strong), a net OUT, and traces of the transient kind.
class TraceStreams : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        // The order matters: A becomes signal 0 and B signal 1, the indices that mSignal and
        // mBusSignals use.
        addSignal(harness::strengthValue(Z3AV_LOGIC_1, 6, 6));
        addSignal(harness::strengthValue(Z3AV_LOGIC_0, -6, -6));
        node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "OUT");
    }

    void TearDown() override {
        // The traces belong to mTraces and their names are literals, so only the streams are
        // released here. The list is emptied before the base class takes the circuit down.
        for (ViewerTrace *trace = gResultLists.mTraces[kTracestreamTran]; trace != nullptr;
             trace = trace->mNext)
            stream_Destroy(&trace->mSamples);
        gResultLists.mTraces[kTracestreamTran] = nullptr;
        gResultLists.mFlags = 0;
        LoadedCircuit::TearDown();
    }

    static void addSignal(const s_Z3AVValue &inSnapshot) {
        T_LogicSignal *signal = logic_AllocateSignal();
        ASSERT_NE(signal, nullptr);
        signal->mSnapshot = inSnapshot;
    }

    ViewerTrace *addTrace(const char *inName, int32_t inSource) {
        // make_unique zeroes the trace, so mNext is null and the signal is 0 until a test sets it.
        // The list holds raw pointers, which stay valid when the vector grows because the traces
        // themselves don't move.
        mTraces.push_back(std::make_unique<ViewerTrace>());
        ViewerTrace *trace = mTraces.back().get();
        trace->mName = const_cast<char *>(inName);
        trace->mForm = inSource;
        ViewerTrace **link = &gResultLists.mTraces[kTracestreamTran];
        while (*link != nullptr)
            link = &(*link)->mNext;
        *link = trace;
        return trace;
    }

    // The bytes a trace's stream holds.
    static std::string content(ViewerTrace *inTrace) {
        std::string bytes;
        // A stream that can't be opened also gives an empty string, the same as one without
        // samples.
        if (!stream_Open(&inTrace->mSamples, "rb", 0))
            return bytes;
        char byte;
        while (stream_Read(&byte, 1, 1, &inTrace->mSamples) == 1)
            bytes.push_back(byte);
        stream_Close(&inTrace->mSamples);
        return bytes;
    }

    // Joins the raw bytes of the fields without padding, as the streams hold them: a double and
    // two int32_t give 8 + 4 + 4 = 16 bytes.
    template <typename... T> static std::string record(T... inFields) {
        std::string bytes;
        (bytes.append(reinterpret_cast<const char *>(&inFields), sizeof inFields), ...);
        return bytes;
    }

    std::vector<std::unique_ptr<ViewerTrace>> mTraces;
    int32_t mBusSignals[2] = {0, 1};
};

TEST_F(TraceStreams, TracesOfSignalsStartWithTheirPresentValue) {
    ViewerTrace *analog = addTrace("V(OUT)", TRACE_ANALOG);
    analog->mOutput = output_ResolveName(&gResultLists, kTracestreamTran, nullptr, "V(OUT)", 0);
    ViewerTrace *logic = addTrace("A", TRACE_LOGIC);
    logic->mSignal = 0;
    ViewerTrace *bus = addTrace("AB", TRACE_BUS);
    bus->mBusWidth = 2;
    bus->mBusSignals = mBusSignals;
    ViewerTrace *text = addTrace("S", TRACE_VHDL_STRING);
    ViewerTrace *integer = addTrace("I", TRACE_VHDL_INTEGER);

    trace_OpenStreams(kTracestreamTran, 0);
    trace_CloseStreams(kTracestreamTran);

    const double x = 0.0;
    // Opening writes no first sample for an analog trace, unlike the other forms.
    EXPECT_EQ(content(analog), "");
    EXPECT_EQ(content(logic), record(x, int32_t{6}, int32_t{6}));
    EXPECT_EQ(logic->mLastLogic[0], 6);
    // A bus sample is x and then one letter per member, A's 1 and B's 0, with neither a length nor
    // a terminator.
    EXPECT_EQ(content(bus), record(x) + "10");
    EXPECT_STREQ(bus->mLastText, "10");
    // A string has no fixed width, so its length comes before the text: 8 + 4 + 7 = 19 bytes.
    EXPECT_EQ(content(text), record(x, int32_t{7}) + "unknown");
    EXPECT_STREQ(text->mLastText, "unknown");
    EXPECT_EQ(content(integer), record(x, INT32_MIN));
}

TEST_F(TraceStreams, AWideBusKeepsAllItsLetters) {
    // 256 times A and then B. The last letter is the only "0", so a text cut off at 256 letters
    // would be noticed.
    std::vector<int32_t> members(257, 0);
    members.back() = 1;
    ViewerTrace *bus = addTrace("WIDE", TRACE_BUS);
    bus->mBusWidth = static_cast<uint16_t>(members.size());
    bus->mBusSignals = members.data();
    trace_OpenStreams(kTracestreamTran, 0);
    trace_CloseStreams(kTracestreamTran);
    EXPECT_EQ(std::string(bus->mLastText), std::string(256, '1') + "0");
}

TEST_F(TraceStreams, AContinuedRunKeepsTheSamples) {
    ViewerTrace *logic = addTrace("B", TRACE_LOGIC);
    logic->mSignal = 1;
    gResultLists.mFlags = OUTPUT_STREAMS_IN_MEMORY;
    trace_OpenStreams(kTracestreamTran, 0);
    trace_CloseStreams(kTracestreamTran);
    EXPECT_EQ(logic->mSamples.mInMemory, 1);
    // With 1 the run continues: the 16 bytes already there are kept and the present value is added
    // once more, which makes 32. With 0, as further down, the stream starts over.
    trace_OpenStreams(kTracestreamTran, 1);
    trace_CloseStreams(kTracestreamTran);
    std::string sample = record(0.0, int32_t{-6}, int32_t{-6});
    EXPECT_EQ(content(logic), sample + sample);
    trace_OpenStreams(kTracestreamTran, 0);
    trace_CloseStreams(kTracestreamTran);
    EXPECT_EQ(content(logic), sample);
}

TEST_F(TraceStreams, AStreamThatCannotBeOpenedIsReported) {
    ViewerTrace *trace = addTrace("A", TRACE_LOGIC);
    const char *saved = getenv("TMPDIR");
    // Copied because the pointer from getenv may no longer be valid after setenv; afterwards it is
    // only tested for null.
    std::string previous = saved != nullptr ? saved : "";
    // The streams go to temporary files unless the memory flag is set, so a directory that doesn't
    // exist makes opening fail.
    setenv("TMPDIR", "/nonexistent/korva", 1);
    CaptureStdout();
    trace_OpenStreams(kTracestreamTran, 0);
    std::string said = GetCapturedStdout();
    if (saved != nullptr)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // Closing must also cope with a trace whose stream was never opened.
    trace_CloseStreams(kTracestreamTran);
    EXPECT_NE(said.find("Unable to open or allocate trace file for 'A' (check system "
                        "limitations)"),
              std::string::npos)
        << said;
    EXPECT_EQ(stream_IsOpen(&trace->mSamples), 0);
}

} // namespace
