// VHDL processes simulated in a netlist through the batch launcher, against the changes and
// reports GHDL gives for the same designs: a clocked counter beside a divider, and a design of
// waits with timeouts, loops left by name, case choices, slices, aliases and indexed names.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run.h"

namespace {

using Changes = std::vector<std::pair<long, std::string>>;

class VhdlProcesses : public CircuitTest {
protected:
    // Runs the design's entity for 200 ns beside a divider; the run and its report.
    std::pair<T_Run, std::string> run(const char *inSource, const char *inEntity) {
        copy(inSource);
        std::string netlist = write(
            "top.cir", std::string("* processes\nV1 IN 0 PULSE(0 5 0 1n 1n 20n 40n)\nR1 IN OUT "
                                   "1k\nR2 OUT 0 3k\n.TRAN 1n 200n\n.VHDL SET KIND=93\n"
                                   ".VHDL COMPILE LIBRARY=WORK SOURCE=") +
                           inSource + "\n.VHDL ELABORATE ENTITY=" + inEntity +
                           "\n.VHDLPRINTALL\n.END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        return {result, readFile(mDirectory + "/top.rpt")};
    }

    // The changes of each signal of the VHDL output file, in nanoseconds, by the signal's name.
    std::map<std::string, Changes> changes() {
        std::string text = readFile(mDirectory + "/top.vhdl.out");
        // A value the kernel cannot read is written as a message in its place.
        text = std::regex_replace(
            text, std::regex("internal error: could not retrieve value for signal '[^']*'\n"),
            " ? ");
        std::istringstream lines(text);
        std::string line;
        std::vector<std::string> names;
        std::map<std::string, Changes> found;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::vector<std::string> row;
            for (std::string word; words >> word;)
                row.push_back(word);
            if (!row.empty() && row[0] == "Time") {
                names.assign(row.begin() + 1, row.end());
                continue;
            }
            if (names.empty() || row.size() != names.size() + 1)
                continue;
            long time = std::lround(std::stod(row[0]) * 1e9);
            for (size_t index = 0; index < names.size(); index++) {
                Changes &signal = found[names[index]];
                if (row[index + 1] != "?" &&
                    (signal.empty() || signal.back().second != row[index + 1]))
                    signal.emplace_back(time, row[index + 1]);
            }
        }
        return found;
    }
};

TEST_F(VhdlProcesses, AClockedCounterChangesAndReportsAsUnderGhdl) {
    auto [result, report] = run("vhdl_counter.vhd", "M1");
    ASSERT_EQ(result.status, 0) << result.out << report;
    for (const char *note : {"ASSERTION(NOTE) at time 45000000 FS in design unit WORK.M1(A)",
                             "ASSERTION(NOTE) at time 145000000 FS in design unit WORK.M1(A)"})
        EXPECT_NE(report.find(note), std::string::npos) << note << "\n" << report;
    std::map<std::string, Changes> signals = changes();
    EXPECT_EQ(signals["M1.Q"], (Changes{{0, "0"}, {95, "1"}, {195, "0"}}));
    Changes count = signals["M1.COUNT"];
    ASSERT_EQ(count.size(), 21u);
    for (size_t index = 1; index < count.size(); index++)
        EXPECT_EQ(count[index], std::make_pair(long(10 * index - 5), std::to_string(index % 10)));
    Changes clock = signals["M1.CLK"];
    ASSERT_EQ(clock.size(), 41u);
    EXPECT_EQ(clock[1], std::make_pair(5L, std::string("1")));
    EXPECT_EQ(clock[40], std::make_pair(200L, std::string("0")));
}

TEST_F(VhdlProcesses, WaitsLoopsChoicesAndSensitivitiesChangeSignalsAsUnderGhdl) {
    auto [result, report] = run("vhdl_control.vhd", "CF");
    ASSERT_EQ(result.status, 0) << result.out << report;
    std::map<std::string, Changes> signals = changes();
    struct Case {
        const char *mSignal;
        Changes mChanges;
    } cases[] = {
        // Three timeouts of 20 ns and one wake-up at 30 ns.
        {"CF.TIMEOUTS", {{0, "0"}, {20, "1"}, {50, "2"}, {70, "3"}}},
        {"CF.HITS", {{0, "0"}, {30, "1"}}},
        // exit when I = 5; next outer and exit outer.
        {"CF.FOUND", {{0, "4"}}},
        {"CF.PAIRS", {{0, "22"}}},
        // when 1 | 3 and others.
        {"CF.C1", {{0, "0"}, {85, "1"}, {105, "0"}}},
        {"CF.C2", {{0, "1"}, {95, "0"}}},
        // A process on (A, B) assigns the slice W(1 downto 0).
        {"CF.W[1]", {{0, "0"}, {85, "1"}}},
        {"CF.W[0]", {{0, "0"}, {85, "1"}}},
        {"CF.W[3]", {{0, "0"}, {95, "1"}}},
        {"CF.W[7]", {{0, "0"}, {105, "1"}}},
        {"CF.W[6]", {{0, "0"}}},
        // A process sensitive to an alias of S, and an assignment reading W(IDX).
        {"CF.VIAALIAS", {{0, "1"}, {30, "2"}, {35, "3"}}},
        {"CF.VIAINDEX", {{0, "0"}, {95, "1"}}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(signals[test.mSignal], test.mChanges) << test.mSignal;
}

TEST_F(VhdlProcesses, AProcessThatNeverSuspendsFailsTheLoad) {
    write("never.vhd", "entity NEVER is end NEVER;\narchitecture A of NEVER is signal a : bit;\n"
                       "begin\n  p: process begin a <= '1'; end process;\nend A;\n");
    std::string netlist = write("top.cir", "* never\nV1 IN 0 1\nR1 IN 0 1k\n.TRAN 1n 20n\n"
                                           ".VHDL COMPILE LIBRARY=WORK SOURCE=never.vhd\n"
                                           ".VHDL ELABORATE ENTITY=NEVER\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(readFile(mDirectory + "/top.rpt")
                  .find("processes without sensitivity list or wait statement are infinite loops"),
              std::string::npos)
        << result.out;
}

// The operating point replays the logic's start; a report made then appears once, as under GHDL.
TEST_F(VhdlProcesses, AReportAtTimeZeroAppearsOnce) {
    write("once.vhd",
          "entity ONCE is end ONCE;\narchitecture A of ONCE is\nbegin\n"
          "  p: process begin report \"said at the start\"; wait; end process;\nend A;\n");
    std::string netlist =
        write("top.cir", "* once\nV1 IN 0 1\nR1 IN 0 1k\n.TRAN 1n 20n\n.VHDL SET KIND=93\n"
                         ".VHDL COMPILE LIBRARY=WORK SOURCE=once.vhd\n"
                         ".VHDL ELABORATE ENTITY=ONCE\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 0) << result.out;
    std::string report = readFile(mDirectory + "/top.rpt");
    size_t first = report.find("said at the start");
    EXPECT_NE(first, std::string::npos) << report;
    EXPECT_EQ(first, report.rfind("said at the start")) << report;
}

} // namespace
