/*
 * Drives the kernel as a host program would, through its entry functions, and checks return
 * values, console text and report files. The fixture first gives the process a home directory of
 * its own. Tests that hold a context finalise it before they end, since another is refused while
 * one lives. The command-line tests create none themselves: they pass a writable line to the
 * interactive or batch entry and read the captured output or the .rpt file.
 */
#include <gtest/gtest.h>

#include <fenv.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "korva/shell.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

class Embedding : public testing::Test {
protected:
    // HOME and the library variable are set before the kernel starts, so that the user's own files
    // and settings do not change the results. An existing directory makes mkdir fail, which does
    // no harm.
    void SetUp() override {
        std::string home = testing::TempDir() + "korva_entry_home";
        mkdir(home.c_str(), 0777);
        setenv("HOME", home.c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }
};

TEST_F(Embedding, OneContextPerProcess) {
    CaptureStdout();
    CaptureStderr();
    void *first = KORVA_InitPraxo(0);
    void *second = KORVA_InitPraxo(0);
    std::string errors = GetCapturedStderr();
    // Without graphics the kernel opens no console: no banner.
    std::string output = GetCapturedStdout();
    EXPECT_EQ(output.find("KORVA"), std::string::npos) << output;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(errors.find("Unable to create more than one KORVA context"), std::string::npos)
        << errors;
    // Finalising makes room for a new context. A null context is accepted as well.
    KORVA_FinalizePraxo(first);
    void *again = KORVA_InitPraxo(0);
    EXPECT_NE(again, nullptr);
    KORVA_FinalizePraxo(again);
    KORVA_FinalizePraxo(nullptr);
}

TEST_F(Embedding, TheHostsFloatingPointSettingsSurvive) {
    // Upward is not the default rounding, so a kernel that set its own mode and left it would be
    // noticed. The usual mode is put back before the context is finalised.
    fesetround(FE_UPWARD);
    void *context = KORVA_InitPraxo(0);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    fesetround(FE_TONEAREST);
    KORVA_FinalizePraxo(context);
}

TEST_F(Embedding, BatchAndInteractiveLinesAreNotMixed) {
    std::string netlist = tempPath(".cir");
    FILE *file = fopen(netlist.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The empty file exists so that the refusal comes from the -b in the line and not from a
    // missing netlist.
    fclose(file);
    std::string line = "host -b -v " + netlist;
    CaptureStdout();
    EXPECT_EQ(KORVA_RunInteractive(line.data()), 1);
    std::string out = GetCapturedStdout();
    EXPECT_NE(
        out.find("ERROR: running KORVA interactively with batch command line (internal error)\n"),
        std::string::npos)
        << out;
}

// A number beyond the doubles in a sub-circuit body, which the first pass reads, refuses that
// entry where it was read and ends the load as any refusal does: nothing of the load is left
// behind (the sanitizer run finds any leak), and the next load in the process names its own
// lines.
TEST_F(Embedding, ALoadEndedInItsFirstPassLeavesNothingForTheNext) {
    ScratchDir directory;
    std::string first = directory / "first.cir";
    std::string second = directory / "second.cir";
    writeFile(first, "* first\n.SUBCKT S P Q\nR1 P Q 1e999\n.ENDS\nX1 A 0 S\nV1 A 0 1\n.OP\n");
    writeFile(second, "* second\n.SUBCKT T A B\nR1 A B 1k\nQ1 A B\n.ENDS\nX1 A 0 T\n"
                      "V1 A 0 1\n.OP\n");
    std::string firstLine = "korva -b -o " + first;
    std::string secondLine = "korva -b -o " + second;
    CaptureStdout();
    EXPECT_EQ(KORVA_RunBatch(firstLine.data()), 1);
    EXPECT_EQ(KORVA_RunBatch(secondLine.data()), 1);
    // Ends the capture and drops the text; the errors are looked for in the reports.
    GetCapturedStdout();
    std::string firstReport = readFile(directory / "first.rpt");
    EXPECT_NE(firstReport.find("ERROR: unable to parse device (syntax error)\n       in file '" +
                               first + "' line 3\n"),
              std::string::npos)
        << firstReport;
    std::string secondReport = readFile(directory / "second.rpt");
    EXPECT_NE(secondReport.find("ERROR: unable to parse device (syntax error)\n       in file '" +
                                second + "' line 4\n"),
              std::string::npos)
        << secondReport;
    EXPECT_EQ(secondReport.find(first), std::string::npos) << secondReport;
}

} // namespace
