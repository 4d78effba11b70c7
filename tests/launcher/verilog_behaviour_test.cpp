// Behavioural Verilog in a netlist, run by the batch launcher: the logic history of its signals
// (written as text) holds the values iverilog 11 gives the same source, and a run-time error of
// a process fails the run with the design file and the instance named.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run.h"

namespace {

// Times in ns and values: a vector's as its number, "x" while a bit is unknown or floating.
using Changes = std::vector<std::pair<long, std::string>>;

// The changes of every signal of the text history, vectors joined from their bits.
std::map<std::string, Changes> readChanges(const std::string &inText) {
    std::istringstream lines(inText);
    std::string line;
    std::getline(lines, line); // the time range and the number of signals
    std::getline(lines, line);
    std::vector<std::string> names;
    std::istringstream header(line);
    for (std::string name; header >> name;)
        names.push_back(name);
    // The signal and bit of every name; scalars are bit -1.
    std::map<std::string, std::map<int, char>> state;
    std::map<std::string, Changes> changes;
    auto split = [](const std::string &inName) {
        size_t open = inName.rfind('[');
        if (open == std::string::npos || inName.back() != ']')
            return std::make_pair(inName, -1);
        return std::make_pair(inName.substr(0, open), std::stoi(inName.substr(open + 1)));
    };
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        double time = 0.0;
        if (!(fields >> time))
            continue;
        int index = 0;
        int value = 0;
        while (fields >> index >> value) {
            auto [base, bit] = split(names.at(index));
            state[base][bit] = value == 0 ? '0' : value == 1 ? '1' : 'x';
        }
        for (auto &[base, bits] : state) {
            std::string text;
            if (bits.count(-1) != 0) {
                text = std::string(1, bits[-1]);
            } else {
                unsigned long number = 0;
                for (auto it = bits.rbegin(); it != bits.rend() && text.empty(); ++it) {
                    if (it->second == 'x')
                        text = "x";
                    number = number * 2 + (it->second == '1' ? 1 : 0);
                }
                if (text.empty())
                    text = std::to_string(number);
            }
            Changes &list = changes[base];
            if (list.empty() || list.back().second != text)
                list.emplace_back(static_cast<long>(time + 0.5), text);
        }
    }
    return changes;
}

class VerilogBehaviour : public CircuitTest {
protected:
    std::map<std::string, Changes> run(const char *inCircuit) {
        std::string netlist = copy(inCircuit);
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        std::string base = netlist.substr(0, netlist.size() - 4);
        // A run that succeeds reports no error on the way, the build of its units included.
        std::string report = readFile(base + ".rpt");
        EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
        std::string history = base + ".his";
        return readChanges(readFile(history));
    }
};

TEST_F(VerilogBehaviour, ACounterCountsOnEveryRisingClockAfterItsReset) {
    std::map<std::string, Changes> changes = run("verilog_counter.cir");
    Changes expected = {{0, "0"}};
    for (long step = 1; step <= 19; step++)
        expected.emplace_back(5 + 10 * step, std::to_string(step % 16));
    EXPECT_EQ(changes["tb.q"], expected);
    EXPECT_EQ(changes["tb.rst"], (Changes{{0, "1"}, {7, "0"}}));
}

TEST_F(VerilogBehaviour, ATestBenchTakesTheValuesIverilogGivesIt) {
    std::map<std::string, Changes> changes = run("verilog_testbench.cir");
    Changes swapA = {{0, "1"}};
    Changes swapB = {{0, "2"}};
    for (long edge = 5; edge < 200; edge += 10) {
        swapA.emplace_back(edge, swapA.back().second == "1" ? "2" : "1");
        swapB.emplace_back(edge, swapB.back().second == "1" ? "2" : "1");
    }
    const std::map<std::string, Changes> expected = {
        // Initial blocks with delays, an intra-assignment delay and a function call.
        {"tb.x", {{0, "1"}, {12, "3"}}},
        {"tb.y", {{0, "x"}, {4, "7"}, {63, "8"}, {64, "9"}}},
        // Two always blocks swap their registers on every rising clock.
        {"tb.a", swapA},
        {"tb.b", swapB},
        // wait and a named event.
        {"tb.r", {{0, "0"}, {12, "1"}, {22, "0"}}},
        // A task enabled from two processes at once shares its storage, as tasks are static.
        {"tb.t1", {{0, "x"}, {23, "9"}}},
        {"tb.t2", {{0, "x"}, {24, "9"}}},
        // The join waits for the last branch; repeat waits three rising clocks.
        {"tb.c", {{0, "0"}, {32, "1"}}},
        {"tb.d", {{0, "0"}, {35, "2"}}},
        {"tb.t3", {{0, "0"}, {33, "6"}}},
        {"tb.go", {{0, "0"}, {35, "1"}, {55, "0"}}},
        // A for loop over case, casex and casez, each with a default.
        {"tb.sel", {{0, "x"}, {55, "0"}, {56, "1"}, {57, "2"}, {58, "3"}, {59, "4"}}},
        {"tb.k", {{0, "x"}, {56, "10"}, {57, "11"}, {59, "12"}}},
        {"tb.m", {{0, "x"}, {56, "2"}, {58, "1"}}},
        {"tb.h", {{0, "x"}, {56, "4"}, {57, "3"}, {58, "4"}, {59, "3"}}},
        // assign and deassign, force and release.
        {"tb.w", {{0, "0"}, {103, "1"}, {108, "0"}}},
        {"tb.fz", {{0, "0"}, {110, "1"}, {116, "0"}}},
        {"tb.cs", {{0, "0"}, {118, "5"}}},
    };
    for (const auto &[signal, list] : expected)
        EXPECT_EQ(changes[signal], list) << signal;
}

TEST_F(VerilogBehaviour, TasksWaitOnEventsAndCallEachOtherAsIverilogHasIt) {
    std::map<std::string, Changes> changes = run("verilog_tasks.cir");
    const std::map<std::string, Changes> expected = {
        // An 8-bit value through 4-bit ports; a task waiting for a clock edge inside another.
        {"tb.p", {{0, "x"}, {5, "5"}}},
        {"tb.q", {{0, "x"}, {5, "6"}}},
        {"tb.u", {{0, "x"}, {15, "6"}}},
        {"tb.z", {{0, "x"}, {15, "5"}}},
        // After the named block's loop: a value at the next rising clock, one at once for a
        // repeat count of 0 and one at the second rising clock.
        {"tb.nb", {{0, "x"}, {25, "5"}}},
        {"tb.rp", {{0, "x"}, {21, "7"}, {65, "9"}}},
        {"tb.cnt", {{0, "0"}, {3, "1"}, {6, "2"}, {9, "3"}, {12, "4"}, {15, "5"}}},
    };
    for (const auto &[signal, list] : expected)
        EXPECT_EQ(changes[signal], list) << signal;
}

TEST_F(VerilogBehaviour, ADivisionByZeroFailsTheRunNamingTheInstance) {
    std::string netlist = write("divide.cir", "* a division by zero\n.TRAN 1n 50n\n>>> VERILOG\n"
                                              "`timescale 1ns/1ns\nmodule top;\n"
                                              "  integer i, j, q;\n  reg go;\n"
                                              "  initial begin i = 0; j = 4; go = 0; #10 go = 1; "
                                              "end\n"
                                              "  always @(posedge go) q = j / i;\nendmodule\n"
                                              ">>> SPICE\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    std::string report = readFile(mDirectory + "/divide.rpt");
    EXPECT_NE(report.find("ERROR: " + netlist +
                          " (instance: top)\n\t\tMathematic error: division "
                          "by zero\n"),
              std::string::npos)
        << report;
    EXPECT_NE(result.out.find("Transient analysis incomplete"), std::string::npos) << result.out;
}

} // namespace
