// The result files around a purely logic transient run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/logic/harness.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/solver/settings.h"
#include "kernel/solver/transient.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

class TransientFiles : public harness::LogicCircuit {
protected:
    void TearDown() override {
        // mTrace is a member of the fixture and not allocated by the viewer, so its stream is
        // released here and the list lets go of it before the base class cleans up.
        stream_Destroy(&mTrace.mSamples);
        gResultLists.mTraces[kAnalysisTransient] = nullptr;
        setLoadedCircuit(nullptr);
        harness::LogicCircuit::TearDown();
    }

    ScratchDir mDir;
    ViewerTrace mTrace = {};
};

TEST_F(TransientFiles, TracesGetTheirFirstSampleAndNoStaleMasterFileRemains) {
    settings_Reset(1);
    writeFile(mDir / "gate.cir", "* logic only\n");
    setLoadedCircuit((mDir / "gate.cir").c_str());
    // Leaves behind a master file as if from an earlier run. Its absence after transient_Run shows
    // that the run removes it even when it writes none itself.
    writeFile(mDir / "gate.tmf", std::string(2, '\0'));
    // A stimulus drives A high from time 0: the operating point before the run keeps that
    // value, and the trace's first sample is it.
    int32_t signal = clock_GetStimulusSignal("A");
    ASSERT_GE(signal, 0);
    T_Clock *stimulus = clock_GetStimulusRecord(signal);
    ASSERT_NE(stimulus, nullptr);
    ASSERT_EQ(clock_AppendEdge(stimulus, harness::strengthValue(Z3AV_LOGIC_1, 6, 6), 0.0), 1);
    mTrace.mName = const_cast<char *>("A");
    mTrace.mForm = TRACE_LOGIC;
    mTrace.mSignal = signal;
    // Has to be linked before the run, which opens the streams of the traces it finds in this
    // list.
    gResultLists.mTraces[kAnalysisTransient] = &mTrace;

    gCircuit.mTransient.mDuration = 1e-9;
    ASSERT_EQ(transient_Run(0), 1);
    EXPECT_FALSE(std::filesystem::exists(mDir / "gate.tmf"));
    // With logic alone there are no analog results, so no result file is left open.
    EXPECT_EQ(gResultFiles[kAnalysisTransient], nullptr);
    EXPECT_EQ(stream_IsOpen(&mTrace.mSamples), 0);
    // The run has closed the stream, so it is opened again for reading. The first sample is x and
    // then the two strength bounds, both 6 as in the stimulus edge.
    ASSERT_EQ(stream_Open(&mTrace.mSamples, "rb", 0), 1);
    double x = -1.0;
    int32_t pair[2] = {};
    EXPECT_EQ(stream_Read(&x, sizeof x, 1, &mTrace.mSamples), 1u);
    EXPECT_EQ(stream_Read(pair, sizeof pair, 1, &mTrace.mSamples), 1u);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(pair[0], 6);
    EXPECT_EQ(pair[1], 6);
    stream_Close(&mTrace.mSamples);
}

} // namespace
