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
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(errors.find("Unable to create more than one KORVA context"), std::string::npos)
        << errors;
    KORVA_FinalizePraxo(first);
    void *again = KORVA_InitPraxo(0);
    EXPECT_NE(again, nullptr);
    KORVA_FinalizePraxo(again);
    KORVA_FinalizePraxo(nullptr);
}

TEST_F(Embedding, TheHostsFloatingPointSettingsSurvive) {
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

} // namespace
