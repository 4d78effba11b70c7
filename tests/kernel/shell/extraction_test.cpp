// Extract Measurements as the user chooses it: a kind's measurements run over the result file
// its last run left, into the kind's report; the item is grey without that file, and a report
// that cannot be written says so in the prompt bar.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "kernel/common/circuit_fixture.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/measure.h"
#include "kernel/shell/dispatch.h"
#include "support/scratch.h"
#include "support/session.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

class MeasureExtraction : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        gBatchMode = 1;
        gCircuit.mOptions.mDigits = 3;
        writeFile(mDir / "m.cir", "* measured\n");
        setLoadedCircuit((mDir / "m.cir").c_str());
    }

    void TearDown() override {
        setLoadedCircuit(nullptr);
        gBatchMode = 0;
        CircuitTest::TearDown();
    }

    // The prompt bar's lines (batch mode prints them) of the command as the user chooses it.
    static std::string choose(int32_t inCommand) {
        CaptureStdout();
        frame_RunUserCommand(inCommand);
        return GetCapturedStdout();
    }

    // A result file whose one signal rises as x does, from 1 to 4; complex rows carry a zero
    // imaginary part.
    void writeResults(int32_t inKind, const char *inSignal) {
        std::string path = mDir.path() + "/m" + master_GetExtension(inKind);
        ASSERT_EQ(master_OpenFile(inKind, path.c_str(), 0, {{0, inSignal}}), 1);
        for (double x = 1.0; x <= 4.0; x += 1.0) {
            const double row[] = {x, 0.0};
            master_AppendRow(inKind, x, row, inKind == kAnalysisAc ? 2 : 1);
        }
        output_CloseMasterFile(inKind);
    }

    ScratchDir mDir;
};

TEST_F(MeasureExtraction, EachKindMeasuresItsResultFileIntoItsReport) {
    struct Case {
        int32_t mCommand;
        int32_t mKind;
        const char *mAnalysis;
        const char *mSignal;
        const char *mItem;
        const char *mFailure;
    };
    const Case cases[] = {
        {542, kAnalysisTransient, "TRAN", "V(OUT)", "Transient",
         "Error while evaluating transient measures..."},
        {544, kAnalysisAc, "AC", "V(OUT)", "Small Signal",
         "Error while evaluating small signal measures..."},
        {545, kAnalysisNoise, "NOISE", "ONOISE", "Noise",
         "Error while evaluating noise measures..."},
        {546, kAnalysisDc, "DC", "V(OUT)", "DC Transfer",
         "Error while evaluating DC transfert measures..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mAnalysis);
        std::string name = std::string("AT_") + c.mAnalysis;
        parse((".MEASURE NAME=" + name + " ANALYSIS=" + c.mAnalysis + " WAVEFORM=" + c.mSignal +
               " EXTRACT=Y ATX=2.5")
                  .c_str());
        std::string report;
        ASSERT_EQ(measure_BuildResultPath(report, c.mKind), 1);

        // No run of the kind yet: nothing to measure.
        EXPECT_EQ(choose(c.mCommand), std::string("\"") + c.mItem + "\" is not available now\n");
        EXPECT_FALSE(pathExists(report));

        // The report of an earlier extraction is replaced.
        writeResults(c.mKind, c.mSignal);
        writeFile(report, "stale\n");
        EXPECT_EQ(choose(c.mCommand), "");
        EXPECT_EQ(readFile(report), name + " = 2.5\n");

        // Where the report cannot be written the extraction fails and says so.
        ASSERT_EQ(remove(report.c_str()), 0);
        ASSERT_EQ(mkdir(report.c_str(), 0700), 0);
        EXPECT_EQ(choose(c.mCommand), std::string(c.mFailure) + "\n");
        rmdir(report.c_str());
    }
}

} // namespace
