/*
 * Checks where messages, warnings and errors go: to the console, to a report file, to a buffered
 * result file or to numbered channels opened from Verilog. The route depends on global state,
 * namely the open report, batch mode, the prefix flags and a limit per warning class, which the
 * fixture resets around each test. Most tests capture the console, read the file back and compare
 * both with the exact text, then check the counters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/core/runmode.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// The line that a null message prints in place of text.
const std::string kSeparator = std::string(70, '-') + "\n";

class Messages : public testing::Test {
protected:
    void SetUp() override { resetState(); }
    void TearDown() override {
        // The report is global too and has to be closed here, or the next test would keep writing
        // to it.
        KORVA_CloseReportFile();
        resetState();
    }

    // Gives every test interactive mode, both prefixes on, zero counts and limits too high to be
    // reached.
    static void resetState() {
        gBatchMode = 0;
        gWarningCount = 0;
        gVerilogReportPrefix = 1;
        gVhdlReportPrefix = 1;
        for (T_WarningCounter &counter : gCircuit.mWarnings)
            counter = {0, INT32_MAX};
    }

    // The name of the running test is part of the path, so tests do not share files, while
    // repeated calls within one test give the same path.
    std::string tempPath(const char *inSuffix) {
        return testing::TempDir() + "korva_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + inSuffix;
    }

    // The 0 starts the file afresh; a later test passes 1 to append.
    void openReport() { ASSERT_EQ(KORVA_OpenReportFile(tempPath(".rpt").c_str(), 0), 1); }

    // A file that cannot be opened reads as an empty string, so an empty result does not prove
    // that the file exists.
    static std::string readFile(const std::string &inPath) {
        std::ifstream stream(inPath);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    std::string report() { return readFile(tempPath(".rpt")); }

    // Runs the action with standard output and error captured.
    template <typename F> std::pair<std::string, std::string> captured(F inAction) {
        // Both streams are captured together, so a message sent to the wrong one shows up in the
        // comparison.
        CaptureStdout();
        CaptureStderr();
        inAction();
        std::string out = GetCapturedStdout();
        return {out, GetCapturedStderr()};
    }
};

TEST_F(Messages, WithoutReportFileEverythingGoesToTheConsole) {
    auto [out, err] = captured([] {
        KORVA_Message(nullptr);
        KORVA_Message("node %s\n", "N1");
        EXPECT_EQ(KORVA_Warning("w%d\n", 1), 1);
        KORVA_Error("e%d\n", 2);
        KORVA_VERILOG_Error("v\n");
        // Without a report the VHDL warning returns 0 although it is printed, whereas the plain
        // warning above returns 1.
        EXPECT_EQ(KORVA_VHDL_Warning("h\n"), 0);
    });
    // On the console the HDL messages carry no language prefix, and even the Verilog error goes to
    // standard output. Only the plain error uses standard error.
    EXPECT_EQ(out, kSeparator + "node N1\nWARNING: w1\nERROR: v\nWARNING: h\n");
    EXPECT_EQ(err, "ERROR: e2\n");
    // Errors count here as well: one warning, one error and one from each language make 4, while
    // the two messages add nothing.
    EXPECT_EQ(gWarningCount, 4);
}

TEST_F(Messages, InteractiveWithReportFileWritesOnlyTheReport) {
    openReport();
    auto [out, err] = captured([] {
        KORVA_Message(nullptr);
        KORVA_Message("info\n");
        KORVA_Warning("careful\n");
        KORVA_Error("broken\n");
        KORVA_VERILOG_Message("from verilog\n");
        KORVA_VHDL_Error("from vhdl\n");
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(report(), kSeparator +
                            "info\nWARNING: careful\nERROR: broken\nVERILOG> from verilog\n"
                            "VHDL   > ERROR: from vhdl\n");
    EXPECT_EQ(gWarningCount, 3);
}

TEST_F(Messages, ClassLimitsDropWarningsFromTheReport) {
    openReport();
    // Typed warnings may appear as often as the limit says, so numbers 0 and 1 are written and
    // number 2 is dropped with result 0.
    gCircuit.mWarnings[WARNING_DEVGEO].mLimit = 2;
    gCircuit.mWarnings[WARNING_VERILOG].mLimit = 2;
    int16_t results[3];
    for (int i = 0; i < 3; i++)
        results[i] = KORVA_TypedWarning(WARNING_DEVGEO, "geometry %d\n", i);
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(results[2], 0);
    // HDL warnings stop one earlier than typed ones.
    EXPECT_EQ(KORVA_VERILOG_Warning("first\n"), 1);
    // With the same limit of 2 the second Verilog warning is already refused.
    EXPECT_EQ(KORVA_VERILOG_Warning("second\n"), 0);
    // A class outside the ten is never limited nor counted per class.
    EXPECT_EQ(KORVA_TypedWarning(12, "odd class\n"), 1);

    EXPECT_EQ(report(), "WARNING: geometry 0\nWARNING: geometry 1\nVERILOG> WARNING: first\n"
                        "WARNING: odd class\n");
    // Dropped warnings still count, both in their class and in the total: 3 + 2 + 1 for the odd
    // class gives 6.
    EXPECT_EQ(gCircuit.mWarnings[WARNING_DEVGEO].mCount, 3);
    EXPECT_EQ(gCircuit.mWarnings[WARNING_VERILOG].mCount, 2);
    EXPECT_EQ(gWarningCount, 6);
}

TEST_F(Messages, BatchModeCopiesToTheConsole) {
    gBatchMode = 1;
    openReport();
    // A limit of 0 keeps every warning of this class out of the report, but in batch mode the
    // console still shows it, even though the call returns 0.
    gCircuit.mWarnings[WARNING_SHORT].mLimit = 0;
    auto [out, err] = captured([] {
        EXPECT_EQ(KORVA_TypedWarning(WARNING_SHORT, "shorted\n"), 0);
        KORVA_Error("fatal\n");
        // HDL messages are not copied to the console once a report is open; batch mode does so
        // only for the plain kind.
        KORVA_VERILOG_Error("verilog only in report\n");
        KORVA_VHDL_Warning("vhdl only in report\n");
    });
    EXPECT_EQ(out, "WARNING: shorted\n");
    EXPECT_EQ(err, "ERROR: fatal\n");
    EXPECT_EQ(report(), "ERROR: fatal\nVERILOG> ERROR: verilog only in report\n"
                        "VHDL   > WARNING: vhdl only in report\n");
}

TEST_F(Messages, HdlPrefixesFollowTheirFlags) {
    openReport();
    gVerilogReportPrefix = 0;
    KORVA_VERILOG_Error("plain\n");
    // A separator never gets a prefix, and the two flags act independently, so VHDL is still
    // tagged after Verilog's flag is off.
    KORVA_VERILOG_Message(nullptr);
    KORVA_VHDL_Message("%s\n", "tagged");
    gVhdlReportPrefix = 0;
    KORVA_VHDL_Message("untagged\n");
    EXPECT_EQ(report(), "ERROR: plain\n" + kSeparator + "VHDL   > tagged\nuntagged\n");
}

TEST_F(Messages, OpeningAnEmptyPathClosesTheReport) {
    openReport();
    KORVA_Message("kept\n");
    // The result is 0 because no report is open afterwards, not because the closing failed.
    EXPECT_EQ(KORVA_OpenReportFile("", 0), 0);
    EXPECT_EQ(report_GetFile(), nullptr);
    auto [out, err] = captured([] { KORVA_Message("console\n"); });
    EXPECT_EQ(out, "console\n");
    EXPECT_EQ(report(), "kept\n");

    // Opening with 1 keeps the earlier line and adds to it.
    ASSERT_EQ(KORVA_OpenReportFile(tempPath(".rpt").c_str(), 1), 1);
    KORVA_Message("appended\n");
    EXPECT_EQ(report(), "kept\nappended\n");
    // A failed open leaves no report at all; the previous one does not stay in use.
    EXPECT_EQ(KORVA_OpenReportFile("/nonexistent-dir/x.rpt", 0), 0);
    EXPECT_EQ(report_GetFile(), nullptr);
}

// A result file keeps its lines buffered while the report is flushed at each message, and a
// file that cannot be opened or completed is reported with its name.
TEST_F(Messages, ResultFilesAreBufferedAndTheirWriteErrorsReported) {
    std::string path = tempPath(".op");
    ASSERT_EQ(report_OpenResultFile(path.c_str()), 1);
    KORVA_Message("buffered\n");
    // Nothing may be visible under the final name while the result file is still open.
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(report_CloseResultFile(), 1);
    EXPECT_EQ(readFile(path), "buffered\n");
    EXPECT_EQ(report_GetFile(), nullptr);

    auto [out, err] = captured([] { EXPECT_EQ(report_OpenResultFile("/dev/full"), 0); });
    EXPECT_NE((out + err).find("unable to open file '/dev/full' to write"), std::string::npos)
        << out << err;

    ASSERT_EQ(report_OpenResultFile(path.c_str()), 1);
    KORVA_Message("lost\n");
    // Lines go to a file with ".part" added to the name, and closing moves it into place. Removing
    // it makes that last step fail, so the close has to return 0 and name the final path.
    unlink((path + ".part").c_str());
    auto [lostOut, lostErr] = captured([] { EXPECT_EQ(report_CloseResultFile(), 0); });
    EXPECT_NE((lostOut + lostErr).find("unable to write file '" + path + "'"), std::string::npos)
        << lostOut << lostErr;
    // The contents of the first result are gone as well, so a failed write cannot be mistaken for
    // a complete older file.
    EXPECT_EQ(readFile(path), "");

    openReport();
    KORVA_Message("at once\n");
    // The report is still open at this point, so the line can be read only because it was flushed.
    EXPECT_EQ(report(), "at once\n");
}

TEST_F(Messages, MultichannelDescriptors) {
    openReport();
    std::string paths[32];
    int32_t descriptors[32];
    // Each channel is one bit, from 1 for the first to 1 << 30 for the thirty-first. The sign bit
    // is not used, so descriptors stay positive.
    for (int i = 0; i < 31; i++) {
        paths[i] = tempPath((".mcd" + std::to_string(i + 1)).c_str());
        descriptors[i] = KORVA_VERILOG_OpenMcdFile(paths[i].c_str());
        ASSERT_EQ(descriptors[i], static_cast<int32_t>(1u << i));
    }
    // With all 31 channels taken the open returns 0, the descriptor of the standard output
    // channel.
    EXPECT_EQ(KORVA_VERILOG_OpenMcdFile(tempPath(".extra").c_str()), 0);

    // 5 is 4 + 1, so one call writes to the first and third channels, and the close below ends
    // both.
    KORVA_VERILOG_MessageMCD(5, "to %s\n", "one and three");
    KORVA_VERILOG_MessageMCD(0, "to the report\n");
    KORVA_VERILOG_CloseMcdFile(5);
    // Neither channel is open any more, and the text is dropped without a warning; the report
    // checked below does not contain it.
    KORVA_VERILOG_MessageMCD(5, "lost\n");
    EXPECT_EQ(readFile(paths[0]), "to one and three\n");
    EXPECT_EQ(readFile(paths[1]), "");
    EXPECT_EQ(readFile(paths[2]), "to one and three\n");

    // Channel 1 is free again; closing what is not open warns.
    EXPECT_EQ(KORVA_VERILOG_OpenMcdFile(paths[0].c_str()), 1);
    // Descriptor 4 was closed as part of 5 and 0 is never a file, so each of these calls adds a
    // warning.
    KORVA_VERILOG_CloseMcdFile(4);
    KORVA_VERILOG_CloseMcdFile(0);
    for (int32_t descriptor : {1, 2})
        KORVA_VERILOG_CloseMcdFile(descriptor);
    // Starts at index 3 because the third channel, index 2, is closed already; closing it again
    // would add a warning to the expected report.
    for (int i = 3; i < 31; i++)
        KORVA_VERILOG_CloseMcdFile(descriptors[i]);
    EXPECT_EQ(KORVA_VERILOG_OpenMcdFile("/nonexistent-dir/x.txt"), 0);

    EXPECT_EQ(report(),
              "VERILOG> WARNING: No free channel to open file '" + tempPath(".extra") +
                  "' with $fopen. (channel will be standard output)\n"
                  "to the report\n"
                  "VERILOG> WARNING: Unable to close file with multichannel-descriptor set to "
                  "'4' (it does not match with opened files).\n"
                  "VERILOG> WARNING: Unable to close file with multichannel-descriptor set to "
                  "'0' (it's standard output).\n"
                  "VERILOG> WARNING: Unable to open file '/nonexistent-dir/x.txt' in write mode "
                  "with $fopen. (channel will be standard output)\n");
    // The failed 32nd open, the two bad closes and the path that cannot be opened make 4.
    EXPECT_EQ(gCircuit.mWarnings[WARNING_VERILOG].mCount, 4);
}

TEST_F(Messages, BatchPromptsAndMessageBoxesPrintToTheConsole) {
    gBatchMode = 1;
    auto [out, err] = captured([] {
        KORVA_SetMessageInPromptBar("step %d", 3);
        EXPECT_EQ(KORVA_MessageOK("Title", "Done"), 1);
        KORVA_MessageOK(nullptr, "Done");
        KORVA_MessageOK("Title", nullptr);
        // The text is printed twice, once as a message and once as a prompt. The prompt adds its
        // own line break to the one in the text, which gives the empty line at the end.
        report_MessageAndPromptBar("building %s\n", "amp");
    });
    EXPECT_EQ(out, "step 3\nMessage (Title): Done \nMessage: Done \n"
                   "Internal error in KORVA_MessageOK ('inMessage' is NULL)\n"
                   "building amp\nbuilding amp\n\n");
}

TEST_F(Messages, VhdlStatusKeepsItsLastValue) {
    EXPECT_EQ(KORVA_VHDL_SetStatus(3), 3);
    EXPECT_EQ(KORVA_VHDL_GetStatus(), 3);
    // The status is global and resetState does not touch it, so the test puts it back to 0 itself.
    KORVA_VHDL_SetStatus(0);
}

} // namespace
