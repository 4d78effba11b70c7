// A host drives the kernel with text: menu command words and directive lines.
#include <gtest/gtest.h>

#include <string>

#include "kernel/results/master_reader.h"
#include "korva/circuit.h"
#include "korva/shell.h"
#include "support/scratch.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

class HostCommands : public testing::Test {
protected:
    // The netlist is a divider of 1k over 3k, so OUT is three quarters of V1. The context made
    // here must be finalised after each test, as the process can hold just one.
    void SetUp() override {
        mNetlist = tempPath(".cir");
        writeFile(mNetlist, "* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n.END\n");
        mContext = KORVA_InitPraxo(0);
    }
    void TearDown() override { KORVA_FinalizePraxo(mContext); }

    // Swaps the netlist's extension, so x.cir gives x.dmf in the same directory.
    std::string resultFile(const char *inExtension) const {
        return mNetlist.substr(0, mNetlist.rfind('.')) + inExtension;
    }

    std::string mNetlist;
    void *mContext = nullptr;
};

TEST_F(HostCommands, WordsRunTheAnalysesOfTheirMenuItems) {
    ASSERT_EQ(KORVA_LoadCircuit(mNetlist.c_str()), 1);
    EXPECT_EQ(KORVA_RunMenuCommand("operatingpointrun"), 1);
    double out = 0.0;
    // Success is 0 here and for directives, but 1 for menu commands and for loading.
    EXPECT_EQ(KORVA_GetNodeVoltage(KORVA_GetAnalogNodeIndex("OUT"), &out), 0);
    // 5 V * 3k / (1k + 3k) = 3.75 V.
    EXPECT_NEAR(out, 3.75, 1e-9);

    EXPECT_EQ(KORVA_ReadDirective(".dc V1 0 5 1"), 0);
    EXPECT_EQ(KORVA_ReadDirective(".TRACE DC V(OUT)"), 0);
    EXPECT_EQ(KORVA_RunMenuCommand("dcrun"), 1);
    MasterFile dc = readMaster(resultFile(".dmf"));
    ASSERT_TRUE(dc.valid);
    // The sweep from 0 to 5 in steps of 1 includes both ends, which makes six rows.
    ASSERT_EQ(dc.rows.size(), 6u);
    // Column 0 of a row is the swept V1, which the header does not count, so header entry i
    // belongs to column i + 1. The value -1 means V(OUT) was not found.
    int column = -1;
    for (size_t i = 0; i < dc.header.size(); i++)
        if (dc.header[i].second == "V(OUT)")
            column = static_cast<int>(i) + 1;
    ASSERT_GT(column, 0);
    for (size_t k = 0; k < dc.rows.size(); k++) {
        EXPECT_NEAR(dc.rows[k][0], static_cast<double>(k), 1e-12);
        EXPECT_NEAR(dc.rows[k][static_cast<size_t>(column)], 0.75 * static_cast<double>(k), 1e-9);
    }
}

TEST_F(HostCommands, MultiRunWordsRunTheirLoops) {
    // Replaces the fixture's netlist before the load, with R1 taken from the parameter that the
    // Monte Carlo runs vary.
    writeFile(mNetlist, "* divider\nV1 IN 0 5\nR1 IN OUT RVAL\nR2 OUT 0 3k\n.PARAM RVAL=1k\n"
                        ".MONTECARLO RVAL TOL 0.1 GAUSSIAN\n.RUNMONTECARLO 3\n.OP\n"
                        ".MEASURE NAME=VOUT ANALYSIS=OP WAVEFORM=V(OUT)\n.END\n");
    ASSERT_EQ(KORVA_LoadCircuit(mNetlist.c_str()), 1);
    EXPECT_EQ(KORVA_RunMenuCommand("operatingpointmc"), 1);
    std::string report = readFile(resultFile(".mc"));
    EXPECT_NE(report.find("### Monte Carlo Analysis, nominal run"), std::string::npos);
    size_t seeds = 0;
    for (size_t at = report.find("random seed"); at != std::string::npos;
         at = report.find("random seed", at + 1))
        seeds++;
    // One seed is reported for each of the 3 runs asked for by .RUNMONTECARLO.
    EXPECT_EQ(seeds, 3u);
    EXPECT_NE(report.find("    Nominal value     :  3.750000e+00"), std::string::npos);
}

TEST_F(HostCommands, AWordMustMatchExactly) {
    ASSERT_EQ(KORVA_LoadCircuit(mNetlist.c_str()), 1);
    // The first word differs from a real one in case alone, the second by a trailing blank.
    for (const char *word : {"TransientRun", "transientrun ", "nosuchword"}) {
        CaptureStdout();
        EXPECT_EQ(KORVA_RunMenuCommand(word), 0) << word;
        EXPECT_NE(GetCapturedStdout().find(std::string("KORVA_RunMenuCommand: don't know how to "
                                                       "handle '") +
                                           word + "'"),
                  std::string::npos)
            << word;
    }
    // A transient run would have left this file, so the near matches started nothing.
    EXPECT_FALSE(pathExists(resultFile(".tmf")));
}

TEST_F(HostCommands, DirectiveLinesGoToTheGrammarOrTheInterpreter) {
    // The same line is accepted with 0 once a circuit is loaded, so the 1 comes from the missing
    // circuit and not from the text.
    EXPECT_EQ(KORVA_ReadDirective(".options gmin=1e-12"), 1) << "no circuit to read into";
    ASSERT_EQ(KORVA_LoadCircuit(mNetlist.c_str()), 1);
    struct {
        const char *line;
        int16_t result;
    } cases[] = {
        {".options gmin=1e-12", 0},
        {".HELLO x", 1},
        {".dc V1 0 5 1", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KORVA_ReadDirective(c.line), c.result) << c.line;
}

} // namespace
