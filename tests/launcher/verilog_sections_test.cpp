// A netlist's Verilog through the batch launcher and the compiler installed beside it: a syntax
// error fails the load, and the report names the netlist and the line of the bad token.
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
    EXPECT_NE(report.find(netlist + "(7): Illegal syntax with ';'.\n"),
              std::string::npos)
        << report << run.out << run.err;
}

} // namespace
