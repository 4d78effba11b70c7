// Whole netlist bodies over fixture trees, compared text for text with the golden netlists:
// netlists/<case>.tree is the design, <case>.ini the option file and <case>.nsx what the
// writers must write after the netlist's header.
#include <gtest/gtest.h>

#include "cell_scan.h"
#include "netlist_fixture.h"
#include "platform/process.h"

namespace {

std::string caseFile(const std::string &inName) {
    return std::string(NETLIST_CASES) + "/" + inName;
}

class GoldenNetlist : public NetlistTree, public testing::WithParamInterface<const char *> {};

TEST_P(GoldenNetlist, MatchesTextForText) {
    std::string name = GetParam();
    prepare(readFile(caseFile(name + ".tree")), readFile(caseFile(name + ".ini")),
            readFile(caseFile("ecs.ini")));
    std::string text = written(WriteNetlistBody);
    // KORVA_UPDATE_GOLDEN=1 rewrites the golden netlists after a deliberate change of output.
    if (getenv("KORVA_UPDATE_GOLDEN") != nullptr)
        writeFile(caseFile(name + ".nsx"), text);
    EXPECT_EQ(text, readFile(caseFile(name + ".nsx")));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenNetlist,
                         testing::Values("xor", "hierarchy", "buses", "ordered", "attributes",
                                         "gates", "flat"));

// Runs a program of the cross-checking tools; its exit code, its output in outText.
int run(const std::vector<std::string> &inArguments, std::string &outText) {
    T_RunHandlers handlers;
    handlers.mChunk = [&](const char *inChunk, bool) { outText += inChunk; };
    int exitCode = -1;
    T_RunStep step;
    return platform_RunProcess(inArguments, handlers, &exitCode, &step) == 0 ? exitCode : -1;
}

// The Verilog section of the XOR netlist, with a test bench of our own, runs in Icarus
// Verilog and gives the truth table.
TEST_F(NetlistTree, XorRunsInIcarusVerilog) {
    std::string iverilog;
    std::string vvp;
    if (!platform_FindProgram("iverilog", iverilog) || !platform_FindProgram("vvp", vvp))
        GTEST_SKIP() << "Icarus Verilog is not installed";
    prepare(readFile(caseFile("xor.tree")), readFile(caseFile("xor.ini")),
            readFile(caseFile("ecs.ini")));
    std::string text = written(WriteNetlistBody);
    const std::string section = ">>> VERILOG\n";
    size_t start = text.find(section);
    ASSERT_NE(start, std::string::npos);
    ScratchDir dir;
    writeFile(dir / "xor.v", text.substr(start + section.size()) + R"(
module bench;
    reg a, b;
    wire y;
    integer i;
    XOR dut (.A(a), .B(b), .Y(y));
    initial
        for (i = 0; i < 4; i = i + 1) begin
            {a, b} = i;
            #1 $display("%b %b %b", a, b, y);
        end
endmodule
)");
    std::string messages;
    ASSERT_EQ(run({iverilog, "-o", dir / "xor.vvp", dir / "xor.v"}, messages), 0) << messages;
    std::string output;
    ASSERT_EQ(run({vvp, "-n", dir / "xor.vvp"}, output), 0) << output;
    EXPECT_EQ(output, "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
}

} // namespace
