// A netlist's Verilog through the batch launcher and the compiler installed beside it: a syntax
// error fails the load, and the report names the netlist and the line of the bad token; a
// module is built into a unit library once and loaded; a Verilog library file is compiled and
// catalogued.
#include <gtest/gtest.h>

#include <string>

#include "run.h"

namespace {

using VerilogSections = CircuitTest;

TEST_F(VerilogSections, ASyntaxErrorFailsTheLoadAtTheNetlistsLine) {
    std::string netlist = write("bad.cir", "* mixed\nV1 IN 0 5\nR1 IN 0 1k\n>>> VERILOG\n"
                                           "module top;\n  wire a;\n  assign a = (1;\n"
                                           "endmodule\n>>> SPICE\n.OP\n.END\n");
    T_Run run = runLauncher(mDirectory, {"-b", "-o", netlist});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    std::string report = readFile(mDirectory + "/bad.rpt");
    // The compiler's two streams reach the report as they arrive, so the "ERROR: " of the
    // failure may stand on the line of its progress text.
    EXPECT_NE(report.find(netlist + "(7): Illegal syntax with ';'.\n"), std::string::npos)
        << report << run.out << run.err;
}

TEST_F(VerilogSections, ModulesAreBuiltOnceAndElaboratedFromTheTopLevel) {
    std::string netlist = write("mixed.cir", "* mixed\nV1 IN 0 5\nR1 IN 0 1k\n>>> VERILOG\n"
                                             "module a;\nendmodule\nmodule b;\nendmodule\n"
                                             "module top;\n  a a1();\n  b b1();\n  a a2();\n"
                                             "endmodule\n>>> SPICE\n.OP\n.END\n");
    T_Run first = runLauncher(mDirectory, {"-b", "-o", netlist});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    std::string report = readFile(mDirectory + "/mixed.rpt");
    EXPECT_NE(report.find("Library work building top (3/3)...\n"), std::string::npos) << report;
    // Only top is elaborated by the kernel; it elaborates its instances, and each module
    // warns once of the default time scale however often it is instantiated.
    for (const char *line :
         {"(9): module 'top' uses", "(5): module 'a' uses", "(7): module 'b' uses"}) {
        size_t at = report.find(netlist + line);
        EXPECT_NE(at, std::string::npos) << line << report;
        EXPECT_EQ(report.find(netlist + line, at + 1), std::string::npos) << line << report;
    }
    for (const char *unit : {"work_a", "work_b", "work_top"})
        EXPECT_TRUE(pathExists(mDirectory + "/mixed-korva/" + unit + ".vlg")) << unit;

    // Nothing changed: the second load runs no compiler.
    T_Run second = runLauncher(mDirectory, {"-b", "-o", netlist});
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    report = readFile(mDirectory + "/mixed.rpt");
    EXPECT_EQ(report.find("Library work building"), std::string::npos) << report;
    EXPECT_NE(report.find("(9): module 'top' uses default timescale '1ns/1fs'"), std::string::npos)
        << report;
}

TEST_F(VerilogSections, AVerilogLibraryFileIsCompiledAndCatalogued) {
    std::string library = write("lib.v", "module libmod;\nendmodule\n");
    std::string netlist = write("lib.cir", "* library\n.LIB \"lib.v\"\nV1 IN 0 5\nR1 IN 0 1k\n"
                                           ".OP\n.END\n");
    T_Run run = runLauncher(mDirectory, {"-b", "-o", netlist});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(pathExists(mDirectory + "/lib-korva/work_libmod.vlg"));
    EXPECT_EQ(readFile(mDirectory + "/lib-korva/lib.units"),
              "[" + library + "]\nwork_libmod=yes\n");
}

} // namespace
