// Verilog modules in a netlist's Verilog section, compiled, elaborated and simulated as a user
// runs them: the batch launcher's exit status, its report and the logic history of the run.
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "launcher/launch.h"

namespace {

// A signal's changes as (time in ns, value: 0, 1, 2 for X, 3 for Z), the first at time 0.
using T_Changes = std::vector<std::pair<long, int>>;

class NetlistRuns : public testing::Test {
protected:
    // Runs the netlist, its logic history saved; the launcher's exit status.
    int run(const std::string &inNetlist) {
        mNetlist = mDirectory / "c.cir";
        writeFile(mNetlist, inNetlist + ".LPRINTALL\n.CREATEHISFILE\n.END\n");
        mRun = runLauncher(mDirectory.path(), {"--no-wait", "-b", "-t", mNetlist});
        return mRun.status;
    }

    std::string report() { return readFile(mDirectory / "c.rpt"); }

    // The history's changes by signal name.
    std::map<std::string, T_Changes> history() {
        std::istringstream text(readFile(mDirectory / "c.his"));
        std::string line;
        std::getline(text, line);
        std::getline(text, line);
        std::vector<std::string> names;
        std::istringstream list(line);
        for (std::string name; list >> name;)
            names.push_back(name);
        std::map<std::string, T_Changes> changes;
        long last = -1;
        while (std::getline(text, line)) {
            std::istringstream record(line);
            long time = 0;
            if (!(record >> time))
                continue;
            // The closing record repeats every value at the end time.
            if (time == last)
                continue;
            for (size_t index = 0, value = 0; record >> index >> value;)
                if (index < names.size() &&
                    (changes[names[index]].empty() ||
                     changes[names[index]].back().second != static_cast<int>(value)))
                    changes[names[index]].push_back({time, static_cast<int>(value)});
            last = time;
        }
        return changes;
    }

    ScratchDir mDirectory;
    std::string mNetlist;
    T_Run mRun;
};

const char kInverters[] = ">>> VERILOG\n`timescale 1ns/1ns\n"
                          "module inv(a, y);\n  input a;\n  output y;\n  assign #2 y = ~a;\n"
                          "endmodule\n"
                          "module inv2(a, y);\n  input a;\n  output y;\n  wire m;\n"
                          "  inv u1(.a(a), .y(m));\n  inv u2(.a(m), .y(y));\nendmodule\n"
                          ">>> SPICE\n";

TEST_F(NetlistRuns, AVerilogModuleOfTwoInstancesDrivesAnAnalogNode) {
    ASSERT_EQ(run(std::string("* mixed inverters\nV1 IN 0 PULSE(0 5 10n 1n 1n 20n 50n)\n"
                              "R1 OUT 0 1MEG\nX1 IN OUT INV2\n") +
                  kInverters + ".TRAN 0.1n 200n\n"),
              0)
        << mRun.out << mRun.err << report();
    std::map<std::string, T_Changes> changes = history();
    const T_Changes &in = changes["IN"];
    const T_Changes &m = changes["X1.m"];
    const T_Changes &out = changes["OUT"];
    ASSERT_GE(in.size(), 8u);
    // X1.m follows every change of IN 2 ns later with the inverse value; OUT takes IN's value
    // when u2's change, 2 ns after m's, has charged the node past the interface's threshold.
    for (size_t i = 1; i < in.size(); i++) {
        auto changeOf = [&](const T_Changes &inSignal, long inAfter) {
            for (const auto &change : inSignal)
                if (change.first > inAfter)
                    return change;
            return std::pair<long, int>(-1, -1);
        };
        std::pair<long, int> inner = changeOf(m, in[i].first);
        EXPECT_EQ(inner, std::make_pair(in[i].first + 2, 1 - in[i].second)) << in[i].first;
        std::pair<long, int> outer = changeOf(out, inner.first);
        EXPECT_EQ(outer.second, in[i].second) << in[i].first;
        EXPECT_GE(outer.first, inner.first + 2) << in[i].first;
        EXPECT_LE(outer.first, inner.first + 3) << in[i].first;
    }
}

TEST_F(NetlistRuns, ATopLevelModuleElaboratesWithoutAName) {
    ASSERT_EQ(run("* top level\n>>> VERILOG\n`timescale 1ns/1ns\nmodule top;\n"
                  "  wire a = 1'b1;\n  wire y;\n  assign #3 y = ~a;\nendmodule\n>>> SPICE\n"
                  ".TRAN 0.1n 10n\n"),
              0)
        << mRun.out << mRun.err << report();
    std::map<std::string, T_Changes> changes = history();
    EXPECT_EQ(changes["top.a"], (T_Changes{{0, 1}}));
    EXPECT_EQ(changes["top.y"], (T_Changes{{0, 2}, {3, 0}}));
}

TEST_F(NetlistRuns, ConnectionsAndParameterValuesReachTheSubmodules) {
    ASSERT_EQ(run("* connections\n>>> VERILOG\n`timescale 1ns/1ns\n"
                  "module sub(a, y);\n  input [3:0] a;\n  output [3:0] y;\n"
                  "  parameter W = 4, D = 1;\n  assign #D y = a + W;\nendmodule\n"
                  "module top;\n  reg [7:0] x;\n  reg p, q;\n  reg [1:0] rs;\n"
                  "  wire [3:0] o1, o2, o3, o4;\n"
                  "  sub u1(.a(x[3:0]), .y(o1));\n"
                  "  sub #(.W(0), .D(2)) u2(.a({p, q, rs}), .y(o2));\n"
                  "  sub #(0) u3(x[7:4], o3);\n  sub u4(.a(), .y(o4));\n"
                  "  initial begin\n    x = 8'hA5; p = 1; q = 1; rs = 2'b01;\n"
                  "    #5 x = 8'h3C; rs = 2'b10;\n  end\nendmodule\n>>> SPICE\n"
                  ".TRAN 0.1n 10n\n"),
              0)
        << mRun.out << mRun.err << report();
    std::map<std::string, T_Changes> changes = history();
    // Bit i of a vector at the end of the run, and the time of its last change.
    auto last = [&](const std::string &inName, int inBit) {
        return changes[inName + "[" + std::to_string(inBit) + "]"].back();
    };
    auto word = [&](const std::string &inName) {
        std::string bits;
        for (int bit = 3; bit >= 0; bit--)
            bits += "01xz"[last(inName, bit).second];
        return bits;
    };
    // What iverilog -g2001 gives for the same design at 10 ns.
    EXPECT_EQ(word("top.o1"), "0000");
    EXPECT_EQ(word("top.o2"), "1110");
    EXPECT_EQ(word("top.o3"), "0011");
    EXPECT_EQ(word("top.o4"), "xxxx");
    // The delay given by name: the change at 5 ns reaches o2 at 7 ns, o1 at 6 ns.
    EXPECT_EQ(last("top.o2", 1).first, 7);
    EXPECT_EQ(last("top.o1", 0).first, 6);
}

TEST_F(NetlistRuns, AnInstanceWithoutAModelFailsTheLoad) {
    EXPECT_EQ(run("* missing\n>>> VERILOG\n`timescale 1ns/1ns\nmodule top;\n  wire a;\n"
                  "  m u1(a);\nendmodule\n>>> SPICE\n.TRAN 0.1n 10n\n"),
              1);
    EXPECT_NE(report().find("unable to find model 'm' of instance 'top.u1'"), std::string::npos)
        << report();
}

TEST_F(NetlistRuns, ANetlistInstanceSetsTheParametersItsValuesFit) {
    const struct {
        const char *mAssignment;
        int mStatus;
        const char *mMessage;
    } cases[] = {
        {"W = 8", 0, nullptr},
        {"R = 1.5", 0, nullptr},
        {"W = 1.5", 1,
         "unable to elaborate instance 'X1' of module 'p1'\nVERILOG>   type mismatch for the "
         "parameter 'W' in module/instance declaration\nVERILOG>   instance type = REAL , "
         "module type = INTEGER.\n"},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(run(std::string("* parameters\nV1 A 0 DC 1\nR1 B 0 1K\nX1 A B P1 ") +
                      entry.mAssignment +
                      "\n>>> VERILOG\n`timescale 1ns/1ns\nmodule p1(a, b);\n  input a;\n"
                      "  output b;\n  parameter W = 4;\n  parameter real R = 1.0;\n"
                      "  wire w;\n  reg [3:0] r = 4'd9;\nendmodule\n>>> SPICE\n.TRAN 1n 10n\n"),
                  entry.mStatus)
            << entry.mAssignment << mRun.out << report();
        if (entry.mMessage != nullptr) {
            EXPECT_NE(report().find(entry.mMessage), std::string::npos)
                << entry.mAssignment << report();
        }
    }
}

} // namespace
