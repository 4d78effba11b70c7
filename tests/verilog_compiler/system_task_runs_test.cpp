// Test benches that print: a netlist's Verilog section run through the batch launcher prints
// the lines iverilog -g2001 prints for the same source (kept here as vvp printed them), writes
// the files it opens and ends where $finish says.
#include <fstream>
#include <sstream>
#include <string>

#include "launcher/launch.h"

namespace {

// Runs Verilog test benches through the batch launcher and compares what they print with fixed
// text. A test hands run() a source; it is wrapped in a small netlist, written to the scratch
// directory and launched, and the exit status comes back. printed() then picks the design's output
// out of the report which that launch left beside the netlist, so it has meaning only after run().
// Both work on the same directory, where the tests also place input files and look for files the
// design writes. Failed assertions show the launcher's streams and the report.
class SystemTaskRuns : public testing::Test {
protected:
    // The launcher's exit status for the netlist of one resistor and the Verilog source.
    int run(const std::string &inVerilog, const char *inStop = "100n") {
        // The fixed name tb.cir matters: the report is read as tb.rpt, and the expected error
        // messages begin with tb.cir and a line number. A second run in the same test overwrites
        // the netlist.
        std::string netlist = mDirectory / "tb.cir";
        // Three lines stand before the source (title, resistor, section mark), so line n of the
        // source is line n + 3 of the netlist. The source must end with a newline, because the
        // mark that closes the section is appended directly and has to begin a line. inStop
        // becomes the stop time of the transient analysis, which bounds a design without $finish.
        writeFile(netlist, std::string("* test bench\nR1 A 0 1K\n>>> VERILOG\n") + inVerilog +
                               ">>> SPICE\n.TRAN 1n " + inStop + "\n.END\n");
        // The launcher gets the scratch directory, which is where the tests expect relative names
        // in $fopen and $readmemh to lead.
        mRun = runLauncher(mDirectory.path(), {"--no-wait", "-b", "-t", netlist});
        return mRun.status;
    }

    // What the design printed on its standard output, in order.
    std::string printed() {
        std::istringstream report(readFile(mDirectory / "tb.rpt"));
        std::string lines;
        // The mark that sets Verilog output apart from the simulator's own lines in the report. It
        // is cut off with its trailing space, so leading blanks printed by the design survive, as
        // in "  54095".
        const std::string prefix = "VERILOG> ";
        // Keeps lines that start with the prefix and gives each a newline again, since getline
        // removes it. Verilog error messages in the report may carry the same prefix, so an exact
        // comparison suits runs that ended with status 0.
        for (std::string line; std::getline(report, line);)
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines += line.substr(prefix.size()) + "\n";
        return lines;
    }

    ScratchDir mDirectory;
    // The latest launch, kept so that a failing assertion can show its output and error streams.
    T_Run mRun;
};

TEST_F(SystemTaskRuns, ATestBenchPrintsWhatIverilogPrints) {
    // Exercises the file syntax of $readmemh: both comment styles, an address mark and an
    // underscore within a number. The four words fill mem[0] to mem[3], and c_d reads as cd.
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
    // A fatal assertion, since after a failed run the comparisons below would only add noise.
    ASSERT_EQ(run(source), 0) << mRun.out << mRun.err << readFile(mDirectory / "tb.rpt");
    // Plain %d pads to the widest value of the type: 3 places for 8 unsigned bits, 4 for 8 signed
    // bits, 11 for an integer. A digit is a lower case x when all its bits are x and a capital X
    // or Z when only some are unknown, so 1x00zz01 gives XZ in hex and, grouped 1x 00z z01, XZZ in
    // octal. With no format, u and w print as "  5" and "4095" with nothing between. After
    // #12.345, $time rounds to 12 while $realtime keeps the fraction; $rtoi cuts toward zero, so
    // -2.7 gives -2.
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
    // $fdisplay ends its line itself, while $fwrite writes just what its format holds, hence the
    // \n in the source.
    EXPECT_EQ(readFile(mDirectory / "out.txt"), "first 42\nsecond be\n");
}

TEST_F(SystemTaskRuns, ACounterPrintsAtEachFallingEdgeUntilFinish) {
    // The clock starts as x, and ~x is x, so the toggling block alone would never produce an edge.
    // Setting clk to 1 at 1 ns starts it, and that change from x to 1 is itself a rising edge that
    // makes q 1. The toggles then fall at 5, 15, 25 ns and so on.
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
    // The rising edge at 50 ns still counts, but $finish at 52 ns comes before the falling edge at
    // 55 ns, so 45 is the last line. %d pads the 4-bit q to two places.
    EXPECT_EQ(printed(), "5 q= 1 b=0001 h=1\n"
                         "15 q= 2 b=0010 h=2\n"
                         "25 q= 3 b=0011 h=3\n"
                         "35 q= 4 b=0100 h=4\n"
                         "45 q= 5 b=0101 h=5\n");
}

TEST_F(SystemTaskRuns, AMissingMemoryFileFailsTheRunNamingTheFile) {
    // The file is deliberately never created in the scratch directory, so opening it fails when
    // the initial block runs.
    const char source[] = "`timescale 1ns/1ns\n"
                          "module tb;\n"
                          "  reg [7:0] mem [0:3];\n"
                          "  initial $readmemb(\"absent.bin\", mem);\n"
                          "endmodule\n";
    EXPECT_EQ(run(source), 1);
    // Looks for the task and the file name as a part of the report, leaving the text around the
    // message free to change.
    EXPECT_NE(readFile(mDirectory / "tb.rpt").find("$readmemb: unable to open file 'absent.bin'"),
              std::string::npos)
        << readFile(mDirectory / "tb.rpt");
}

// Constructs the generator does not build stop the run with a message at their line (the
// netlist's third line is the source's first).
TEST_F(SystemTaskRuns, ConstructsNotBuiltStopTheRunAtTheirLine) {
    const struct {
        const char *mSource;
        const char *mMessage;
    } cases[] = {
        {"module tb;\n  reg [7:0] mem [0:3];\n  reg x;\n  initial x = mem[1][2];\nendmodule\n",
         "tb.cir(7): multi-dimensional selects are not yet supported"},
        {"module sub(a);\n  input [3:0] a;\nendmodule\n"
         "module tb;\n  reg [3:0] p, q;\n  sub u(p & q);\nendmodule\n",
         "tb.cir(9): expressions other than nets, selects, concatenations and constants on "
         "instance ports are not yet supported"},
    };
    for (const auto &entry : cases) {
        // Adds the source to any failure message, since the cases share the assertions below.
        SCOPED_TRACE(entry.mSource);
        EXPECT_EQ(run(entry.mSource), 1);
        EXPECT_NE(readFile(mDirectory / "tb.rpt").find(entry.mMessage), std::string::npos)
            << readFile(mDirectory / "tb.rpt");
    }
}

// Sequential primitives (a clocked flip-flop with its initial value, one whose reset rows are
// levels beside its clock edges, a latch whose instance gives it rise and fall delays) and a
// combinational one with rows for an unknown select (once more without an instance name), stepped
// through clock edges, X and Z on the clock and data changes.
TEST_F(SystemTaskRuns, UserDefinedPrimitivesStepAsIverilogStepsThem) {
    const char source[] =
        "`timescale 1ns/1ns\n"
        "primitive dff(q, c, d);\n"
        "  output q; reg q;\n"
        "  input c, d;\n"
        "  initial q = 1'b0;\n"
        "  table\n"
        "    (01) 0 : ? : 0;\n"
        "    (01) 1 : ? : 1;\n"
        "    (0?) ? : ? : -;\n"
        "    (?0) ? : ? : -;\n"
        "    (1x) ? : ? : -;\n"
        "    ? (?\?) : ? : -;\n"
        "  endtable\n"
        "endprimitive\n"
        "primitive mux(o, s, a, b);\n"
        "  output o;\n"
        "  input s, a, b;\n"
        "  table\n"
        "    0 0 ? : 0;\n"
        "    0 1 ? : 1;\n"
        "    1 ? 0 : 0;\n"
        "    1 ? 1 : 1;\n"
        "    x 0 0 : 0;\n"
        "    x 1 1 : 1;\n"
        "  endtable\n"
        "endprimitive\n"
        "primitive dffr(q, c, d, r);\n"
        "  output q; reg q;\n"
        "  input c, d, r;\n"
        "  table\n"
        "    r 0 0 : ? : 0;\n"
        "    r 1 0 : ? : 1;\n"
        "    (0?) ? 0 : ? : -;\n"
        "    (?0) ? ? : ? : -;\n"
        "    ? * ? : ? : -;\n"
        "    ? ? 1 : ? : 0;\n"
        "    ? ? (10) : ? : -;\n"
        "  endtable\n"
        "endprimitive\n"
        "primitive latch(q, e, d);\n"
        "  output q; reg q;\n"
        "  input e, d;\n"
        "  table\n"
        "    1 0 : ? : 0;\n"
        "    1 1 : ? : 1;\n"
        "    0 ? : ? : -;\n"
        "    x 0 : 0 : 0;\n"
        "    x 1 : 1 : 1;\n"
        "  endtable\n"
        "endprimitive\n"
        "module top;\n"
        "  reg c, d, s, a, b, r;\n"
        "  wire q, o, qr, ql, o2;\n"
        "  dff u1(q, c, d);\n"
        "  mux u2(o, s, a, b);\n"
        "  mux (o2, s, a, b);\n"
        "  dffr u3(qr, c, d, r);\n"
        "  latch #(2, 3) u4(ql, s, d);\n"
        "  initial begin\n"
        "    c = 0; d = 0; s = 0; a = 0; b = 1; r = 1;\n"
        "    #10 d = 1; r = 0; #10 c = 1; #10 c = 0; #10 d = 0; #10 c = 1; #10 c = 1'bx; #10 c = "
        "0;\n"
        "    #10 d = 1; #10 c = 1; #10 c = 1'bx; #10 c = 1; #10 c = 0; c = 1'bz; #10 c = 1;\n"
        "    #10 s = 1; #10 b = 0; #10 s = 1'bx; #10 a = 0; b = 0; #10 a = 1; #10 b = 1; #10 s = "
        "1'bz;\n"
        "    #10 a = 1'bx; r = 1; #10 s = 0; r = 1'bx; #10 r = 0; d = 0; s = 1; #10 c = 0; #10 c = "
        "1;\n"
        "  end\n"
        "  always @(ql) $display(\"%0d ql=%b\", $time, ql);\n"
        "  initial forever begin\n"
        "    #5 $display(\"%0d q=%b o=%b qr=%b c=%b d=%b s=%b a=%b b=%b r=%b\", $time, q, o, qr, "
        "c, d, s, a, b, r);\n"
        "    #5;\n"
        "  end\n"
        "  initial #270 $finish;\n"
        "endmodule\n";
    // The analysis stops at the time of the design's own $finish, so the last sample is the one at
    // 265 ns.
    ASSERT_EQ(run(source, "270n"), 0) << mRun.out << mRun.err << readFile(mDirectory / "tb.rpt");
    // When c goes from 1 to x at 60 ns, dff has a (1x) row and holds 0, but dffr has none and
    // turns x. At 110 ns c goes from x to 1, which dff does not list either, so q becomes x until
    // the clean edge at 250 ns. The mux with s at x gives a value only when a and b agree: 0 at
    // 165, x at 185, 1 at 195; z on s acts as x at 205. The latch opens at 140 and rises 2 ns
    // later at 142; at 230 its data is 0 and it falls 3 ns later at 233.
    EXPECT_EQ(printed(), "5 q=0 o=0 qr=0 c=0 d=0 s=0 a=0 b=1 r=1\n"
                         "15 q=0 o=0 qr=0 c=0 d=1 s=0 a=0 b=1 r=0\n"
                         "25 q=1 o=0 qr=1 c=1 d=1 s=0 a=0 b=1 r=0\n"
                         "35 q=1 o=0 qr=1 c=0 d=1 s=0 a=0 b=1 r=0\n"
                         "45 q=1 o=0 qr=1 c=0 d=0 s=0 a=0 b=1 r=0\n"
                         "55 q=0 o=0 qr=0 c=1 d=0 s=0 a=0 b=1 r=0\n"
                         "65 q=0 o=0 qr=x c=x d=0 s=0 a=0 b=1 r=0\n"
                         "75 q=0 o=0 qr=x c=0 d=0 s=0 a=0 b=1 r=0\n"
                         "85 q=0 o=0 qr=x c=0 d=1 s=0 a=0 b=1 r=0\n"
                         "95 q=1 o=0 qr=1 c=1 d=1 s=0 a=0 b=1 r=0\n"
                         "105 q=1 o=0 qr=x c=x d=1 s=0 a=0 b=1 r=0\n"
                         "115 q=x o=0 qr=x c=1 d=1 s=0 a=0 b=1 r=0\n"
                         "125 q=x o=0 qr=x c=z d=1 s=0 a=0 b=1 r=0\n"
                         "135 q=x o=0 qr=x c=1 d=1 s=0 a=0 b=1 r=0\n"
                         "142 ql=1\n"
                         "145 q=x o=1 qr=x c=1 d=1 s=1 a=0 b=1 r=0\n"
                         "155 q=x o=0 qr=x c=1 d=1 s=1 a=0 b=0 r=0\n"
                         "165 q=x o=0 qr=x c=1 d=1 s=x a=0 b=0 r=0\n"
                         "175 q=x o=0 qr=x c=1 d=1 s=x a=0 b=0 r=0\n"
                         "185 q=x o=x qr=x c=1 d=1 s=x a=1 b=0 r=0\n"
                         "195 q=x o=1 qr=x c=1 d=1 s=x a=1 b=1 r=0\n"
                         "205 q=x o=1 qr=x c=1 d=1 s=z a=1 b=1 r=0\n"
                         "215 q=x o=x qr=0 c=1 d=1 s=z a=x b=1 r=1\n"
                         "225 q=x o=x qr=x c=1 d=1 s=0 a=x b=1 r=x\n"
                         "233 ql=0\n"
                         "235 q=x o=1 qr=x c=1 d=0 s=1 a=x b=1 r=0\n"
                         "245 q=x o=1 qr=x c=0 d=0 s=1 a=x b=1 r=0\n"
                         "255 q=0 o=1 qr=0 c=1 d=0 s=1 a=x b=1 r=0\n"
                         "265 q=0 o=1 qr=0 c=1 d=0 s=1 a=x b=1 r=0\n");
}

// Arrays of gates: a bit of every vector terminal per gate, the left bound's gate on the
// leftmost bits whichever way the ranges run, a scalar terminal shared by all.
TEST_F(SystemTaskRuns, ArraysOfGatesDriveABitPerGate) {
    // The ranges run in different directions on purpose. Terminals pair by position from the left,
    // so g[1] drives v[0] from a[3] and b[3]. The scalar e reaches every gate of t and g.
    const char source[] =
        "`timescale 1ns/1ns\n"
        "module tb;\n"
        "  reg [3:0] a, b;\n"
        "  reg e;\n"
        "  wire [3:0] y, z;\n"
        "  wire [0:3] v;\n"
        "  nand n [3:0] (y, a, b);\n"
        "  bufif1 t [0:3] (z, a, e);\n"
        "  and g [1:4] (v, a, b, e);\n"
        "  initial begin\n"
        "    a = 4'b0011; b = 4'b0101; e = 0;\n"
        "    #10 e = 1; #10 a = 4'b1100; #10 b = 4'b1x1z;\n"
        "  end\n"
        "  always @(y) $display(\"%0d y=%b\", $time, y);\n"
        "  initial forever begin #5 $display(\"%0d z=%b v=%b\", $time, z, v); #5; end\n"
        "  initial #40 $finish;\n"
        "endmodule\n";
    ASSERT_EQ(run(source, "40n"), 0) << mRun.out << mRun.err << readFile(mDirectory / "tb.rpt");
    // At 10 ns e turns on with a = 0011 and b = 0101, so v is 0001; pairing by index number would
    // give 1000. The x and z in b show the gate rules per bit: at 30 ns a = 1100 and b = 1x1z, so
    // y is 0x11 and v is 1x00, a 0 on the other input deciding the result. y prints only when it
    // changes, so there is no line for it at 10 ns.
    EXPECT_EQ(printed(), "0 y=1110\n"
                         "5 z=zzzz v=0000\n"
                         "15 z=0011 v=0001\n"
                         "20 y=1011\n"
                         "25 z=1100 v=0100\n"
                         "30 y=0x11\n"
                         "35 z=1100 v=1x00\n");
}

TEST_F(SystemTaskRuns, ADesignOfInitialBlocksAlonePrints) {
    // The design has no nets, registers or always blocks, and no $finish either, so the run goes
    // on to the analysis's stop time. The delays add up within the block: 5 ns, then 7 ns for the
    // last line.
    const char source[] = "`timescale 1ns/1ns\n"
                          "module top;\n"
                          "  initial $display(\"hello %0d\", 42);\n"
                          "  initial begin\n"
                          "    #5 $display(\"at %0d\", $time);\n"
                          "    #2 $display(\"last\");\n"
                          "  end\n"
                          "endmodule\n";
    ASSERT_EQ(run(source), 0) << mRun.out << mRun.err << readFile(mDirectory / "tb.rpt");
    EXPECT_EQ(printed(), "hello 42\nat 5\nlast\n");
}

// IEEE 1364's edges: from 0 to x or z and from x or z to 1 are rising, their mirrors falling,
// and between x and z nothing. A register and a wire that follows it count what they saw.
TEST_F(SystemTaskRuns, EdgesFromAndToUnknownValuesFollowTheStandard) {
    struct T_Case {
        const char *mFrom;
        const char *mTo;
        int mEdge; // 1 rising, 2 falling, 0 none
    };
    // The twelve ordered pairs of two different values out of 0, 1, x and z, so no transition is
    // left out.
    const T_Case cases[] = {{"0", "1", 1}, {"0", "x", 1}, {"0", "z", 1}, {"x", "1", 1},
                            {"z", "1", 1}, {"1", "0", 2}, {"1", "x", 2}, {"1", "z", 2},
                            {"x", "0", 2}, {"z", "0", 2}, {"x", "z", 0}, {"z", "x", 0}};
    // A rising edge adds 1 and a falling edge adds 2, so the sum tells the kinds apart: 0 means no
    // edge, and a transition wrongly seen as both would give 3. ce counts edges of the register,
    // we those of the wire driven from it.
    std::string source = "`timescale 1ns/1ns\n"
                         "module tb;\n"
                         "  reg c;\n"
                         "  wire w = c;\n"
                         "  integer ce, we;\n"
                         "  always @(posedge c) ce = ce + 1;\n"
                         "  always @(negedge c) ce = ce + 2;\n"
                         "  always @(posedge w) we = we + 1;\n"
                         "  always @(negedge w) we = we + 2;\n"
                         "  initial begin\n";
    std::string expected;
    // Each transition takes three steps of 1 ns: set the start value, clear the counters and
    // change c, print. The clearing waits for the second step because reaching the start value may
    // itself be an edge, and because the counters begin as x. The twelve cases need 36 ns, well
    // inside the default 100 ns; a much longer list would need a later stop time.
    for (const T_Case &edge : cases) {
        std::string pair = std::string(edge.mFrom) + edge.mTo;
        source += std::string("    #1 c = 1'b") + edge.mFrom + ";\n    #1 ce = 0; we = 0; c = 1'b" +
                  edge.mTo + ";\n    #1 $display(\"" + pair + " %0d %0d\", ce, we);\n";
        // The edge code appears twice since the register and the wire must agree. The pair from 0
        // to x, for example, expects "0x 1 1".
        expected +=
            pair + " " + std::to_string(edge.mEdge) + " " + std::to_string(edge.mEdge) + "\n";
    }
    source += "  end\nendmodule\n";
    ASSERT_EQ(run(source), 0) << mRun.out << mRun.err << readFile(mDirectory / "tb.rpt");
    EXPECT_EQ(printed(), expected);
}

} // namespace
