// Whole netlist bodies over fixture trees, compared text for text with the golden netlists:
// netlists/<case>.tree is the design, <case>.ini the option file and <case>.nsx what the
// writers must write after the netlist's header.
#include <gtest/gtest.h>

#include <sstream>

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
                                         "gates", "flat", "divider", "spice", "vhdl", "mixed"));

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

// The text of a netlist's sections of one language, its comment lines left out.
std::string sectionsOf(const std::string &inNetlist, const std::string &inSwitchLine) {
    std::istringstream text(inNetlist);
    std::string sections;
    bool inside = false;
    for (std::string line; std::getline(text, line);) {
        if (line.compare(0, 4, ">>> ") == 0)
            inside = line == inSwitchLine;
        else if (inside && line.compare(0, 2, "//") != 0)
            sections += line + "\n";
    }
    return sections;
}

// The digital sections of the VHDL and the mixed netlists, with the library lines of their
// "Generic" definition, pass GHDL's analysis and Icarus Verilog's compilation.
TEST_F(NetlistTree, DigitalSectionsCompile) {
    std::string ghdl;
    std::string iverilog;
    if (!platform_FindProgram("ghdl", ghdl) || !platform_FindProgram("iverilog", iverilog))
        GTEST_SKIP() << "GHDL or Icarus Verilog is not installed";
    for (const char *name : {"vhdl", "mixed"}) {
        prepare(readFile(caseFile(std::string(name) + ".tree")),
                readFile(caseFile(std::string(name) + ".ini")), readFile(caseFile("ecs.ini")));
        std::string netlist = written(WriteNetlistBody);
        ScratchDir dir;
        writeFile(dir / "design.vhd", sectionsOf(netlist, ">>> VHDL"));
        std::string messages;
        EXPECT_EQ(run({ghdl, "-a", "--workdir=" + dir.path(), dir / "design.vhd"}, messages), 0)
            << name << ": " << messages;
        std::string verilog = sectionsOf(netlist, ">>> VERILOG");
        if (verilog.empty())
            continue;
        writeFile(dir / "design.v", verilog);
        EXPECT_EQ(run({iverilog, "-o", dir / "design.vvp", dir / "design.v"}, messages), 0)
            << name << ": " << messages;
    }
}

} // namespace
