// The VHDL side of circuit loads as a host sees it: the generator object of each load, the
// directives of the netlist and the release line of the load report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korva/shell.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

class HostVhdl : public testing::Test {
protected:
    void SetUp() override {
        mNetlist = tempPath(".cir");
        mContext = KORVA_InitPraxo(0);
    }
    void TearDown() override { KORVA_FinalizePraxo(mContext); }

    std::string base() const { return mNetlist.substr(0, mNetlist.rfind('.')); }
    std::string report() const { return readFile(base() + ".rpt"); }
    void write(const std::string &inDirectives) {
        writeFile(mNetlist,
                  "* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n" + inDirectives + ".END\n");
    }

    std::string mNetlist;
    void *mContext = nullptr;
};

TEST_F(HostVhdl, LoadsWithoutVhdlLibrariesLeaveNoTrace) {
    write(".VHDL SET KIND=93\n");
    std::string output = captured([&] {
                             EXPECT_EQ(KORVA_LoadCircuit(mNetlist.c_str()), 1);
                             // The second load closes the first circuit and its VHDL side.
                             EXPECT_EQ(KORVA_LoadCircuit(mNetlist.c_str()), 1);
                         }).second;
    EXPECT_EQ(output.find("destroying previous VHDL compiler"), std::string::npos) << output;
    std::string text = report();
    EXPECT_EQ(text.find("destroying previous VHDL compiler"), std::string::npos) << text;
    EXPECT_NE(text.find("Release information:"), std::string::npos) << text;
    EXPECT_EQ(text.find("    VHDL (release"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(base() + "-korva/dependencies.ini"));
}

TEST_F(HostVhdl, ACircuitWithVhdlLibrariesNamesTheGeneratorsRelease) {
    writeFile(base() + "_top.vhd",
              "entity top is end top;\narchitecture a of top is begin end a;\n");
    write(".VHDL COMPILE LIBRARY=work SOURCE=" + base() + "_top.vhd\n");
    captured([&] { EXPECT_EQ(KORVA_LoadCircuit(mNetlist.c_str()), 1); });
    std::string text = report();
    EXPECT_TRUE(std::filesystem::exists(base() + "-korva/work_top.vhl")) << text;
    EXPECT_NE(text.find("    VHDL (release 5.5.0 of "), std::string::npos) << text;
}

} // namespace
