// Test benches that print: a netlist's Verilog section run through the batch launcher prints
// the lines iverilog -g2001 prints for the same source (kept here as vvp printed them), writes
// the files it opens and ends where $finish says.
#include <fstream>
#include <sstream>
#include <string>

#include "launcher/launch.h"

namespace {

class SystemTaskRuns : public testing::Test {
protected:
    // The launcher's exit status for the netlist of one resistor and the Verilog source.
    int run(const std::string &inVerilog, const char *inStop = "100n") {
        std::string netlist = mDirectory / "tb.cir";
        writeFile(netlist, std::string("* test bench\nR1 A 0 1K\n>>> VERILOG\n") + inVerilog +
                               ">>> SPICE\n.TRAN 1n " + inStop + "\n.END\n");
        mRun = runLauncher(mDirectory.path(), {"--no-wait", "-b", "-t", netlist});
        return mRun.status;
    }

    // What the design printed on its standard output, in order.
    std::string printed() {
        std::istringstream report(readFile(mDirectory / "tb.rpt"));
        std::string lines;
        const std::string prefix = "VERILOG> ";
        for (std::string line; std::getline(report, line);)
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines += line.substr(prefix.size()) + "\n";
        return lines;
    }

    ScratchDir mDirectory;
    T_Run mRun;
};

TEST_F(SystemTaskRuns, ATestBenchPrintsWhatIverilogPrints) {
    writeFile(mDirectory / "mem.hex", "// words\n@0 12 34\n/* two more */ ab c_d\n");
    const char source[] = "`timescale 1ns/1ps\n"
                          "module tb;\n"
                          "  reg [7:0] u, v;\n"
                          "  reg signed [7:0] s;\n"
                          "  integer i, f;\n"
                          "  real r;\n"
                          "  reg [11:0] w;\n"
                          "  reg [7:0] mem [0:3];\n"
                          "  initial begin\n"
                          "    $display(\"[%d] [%b] [%h] [%o]\", u, u, u, u);\n"
                          "    v = 8'b1x00zz01;\n"
                          "    $display(\"[%d] [%b] [%h] [%o]\", v, v, v, v);\n"
                          "    s = -5;\n"
                          "    $display(\"[%d] [%0d] [%b] [%h]\", s, s, s, s);\n"
                          "    i = -7;\n"
                          "    $display(\"[%d] [%0d] [%h]\", i, i, i);\n"
                          "    r = 2.5;\n"
                          "    $display(\"[%f] [%e] [%g] %8.3f|\", r, r, r, r);\n"
                          "    $display(\"%c %m 100%%\", 8'h41);\n"
                          "    u = 5; w = 4095;\n"
                          "    $display(u, w);\n"
                          "    $write(\"no end \");\n"
                          "    $display(\"then end\");\n"
                          "    f = $fopen(\"out.txt\");\n"
                          "    $fdisplay(f, \"first %0d\", 42);\n"
                          "    $fwrite(f, \"second %h\\n\", 8'hbe);\n"
                          "    $fclose(f);\n"
                          "    $readmemh(\"mem.hex\", mem);\n"
                          "    $display(\"%h %h %h %h\", mem[0], mem[1], mem[2], mem[3]);\n"
                          "    #12.345;\n"
                          "    $display(\"%0d %0d %f\", $time, $stime, $realtime);\n"
                          "    $display(\"%0d %0d %h\", $rtoi(4.5), $rtoi(-2.7), "
                          "$realtobits(1.0));\n"
                          "    $display(\"%0d %b\", $signed(4'b1111), $unsigned(2'b10));\n"
                          "    $finish;\n"
                          "    $display(\"not printed\");\n"
                          "  end\n"
                          "endmodule\n";
    ASSERT_EQ(run(source), 0) << mRun.out << mRun.err << readFile(mDirectory / "tb.rpt");
    EXPECT_EQ(printed(), "[  x] [xxxxxxxx] [xx] [xxx]\n"
                         "[  X] [1x00zz01] [XZ] [XZZ]\n"
                         "[  -5] [-5] [11111011] [fb]\n"
                         "[         -7] [-7] [fffffff9]\n"
                         "[2.500000] [2.500000e+00] [2.5]    2.500|\n"
                         "A tb 100%\n"
                         "  54095\n"
                         "no end then end\n"
                         "12 34 ab cd\n"
                         "12 12 12.345000\n"
                         "4 -2 3ff0000000000000\n"
                         "-1 10\n");
    EXPECT_EQ(readFile(mDirectory / "out.txt"), "first 42\nsecond be\n");
}

TEST_F(SystemTaskRuns, ACounterPrintsAtEachFallingEdgeUntilFinish) {
    const char source[] =
        "`timescale 1ns/1ns\n"
        "module tb;\n"
        "  reg clk;\n"
        "  reg [3:0] q;\n"
        "  initial begin\n"
        "    q = 0;\n"
        "    #1 clk = 1;\n"
        "  end\n"
        "  always #5 clk = ~clk;\n"
        "  always @(posedge clk) q <= q + 1;\n"
        "  always @(negedge clk) $display(\"%0d q=%d b=%b h=%h\", $time, q, q, q);\n"
        "  initial #52 $finish;\n"
        "endmodule\n";
    ASSERT_EQ(run(source), 0) << mRun.out << mRun.err << readFile(mDirectory / "tb.rpt");
    EXPECT_EQ(printed(), "5 q= 1 b=0001 h=1\n"
                         "15 q= 2 b=0010 h=2\n"
                         "25 q= 3 b=0011 h=3\n"
                         "35 q= 4 b=0100 h=4\n"
                         "45 q= 5 b=0101 h=5\n");
}

TEST_F(SystemTaskRuns, AMissingMemoryFileFailsTheRunNamingTheFile) {
    const char source[] = "`timescale 1ns/1ns\n"
                          "module tb;\n"
                          "  reg [7:0] mem [0:3];\n"
                          "  initial $readmemb(\"absent.bin\", mem);\n"
                          "endmodule\n";
    EXPECT_EQ(run(source), 1);
    EXPECT_NE(readFile(mDirectory / "tb.rpt").find("$readmemb: unable to open file 'absent.bin'"),
              std::string::npos)
        << readFile(mDirectory / "tb.rpt");
}

} // namespace
