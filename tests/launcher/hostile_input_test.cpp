// Loads of netlists that are malformed or name what is not a text file: each fails with a
// message naming the fault, and none reads outside its buffers or grows memory without end.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "run.h"

namespace {

class HostileInput : public CircuitTest {};

TEST_F(HostileInput, LoadsFailNamingTheFault) {
    std::string fifo = mDirectory + "/pipe";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string mNetlist;
        std::string mError;
    } cases[] = {
        {"* no model\nX1 =\nR1 A 0 1K\n.END\n",
         "ERROR: unable to parse X instance (missing model name)\n"},
        {"* no model\nX1 PARAMS: A=1\nR1 A 0 1K\n.END\n",
         "ERROR: unable to parse X instance (missing model name)\n"},
        {"* device\n.INC \"/dev/zero\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '/dev/zero' (not a regular file)\n"},
        {"* device\n.LIB \"/dev/zero\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '/dev/zero' (not a regular file)\n"},
        {"* device\n`include \"/dev/zero\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '/dev/zero' (not a regular file)\n"},
        {"* pipe\n.INC \"" + fifo + "\"\nR1 A 0 1K\n.END\n",
         "ERROR: unable to read file '" + fifo + "' (not a regular file)\n"},
        // A math error in the temperature update names the model it stopped in and the card
        // value it follows from.
        {"* trap\nV1 IN 0 1\nR1 IN A 1K\nD1 A 0 DM\n.MODEL DM D(IS=1F TNOM=-273.15 N=1)\n.END\n",
         "ERROR: floating-point exception (division by zero) in model DM, parameter "
         "TNOM=-273.15\n"},
        {"* trap\nV1 IN 0 1\nR1 IN A 1K\nD1 A 0 DM\n.MODEL DM D(CJO=1P FC=1)\n.END\n",
         "ERROR: floating-point exception (division by zero) in model DM, parameter FC=1\n"},
        // And in an instance's temperature update, naming the instance too.
        {"* trap\nV1 IN 0 1\nR1 IN 0 RM 1K\n.MODEL RM R(TC1=0 DELM=-1)\n.END\n",
         "ERROR: floating-point exception (division by zero) in device R1 of model RM, "
         "parameter DELM=-1\n"},
        // Or the value on the instance's own line, at the top level and in a body.
        {"* trap\nV1 IN 0 1\nR1 IN 0 1K TC1=1E308 DTEMP=10\n.END\n",
         "ERROR: floating-point exception (overflow) in device R1 of model DEFAULT, parameter "
         "TC1=1E308\nERROR: unable to update temperature to 27\u00b0C (math error)\n"},
        {"* trap\nV1 IN 0 1\nX1 IN 0 S T=1E308\n.SUBCKT S A B T=1\nR1 A B 1K TC1={T} "
         "DTEMP=10\n.ENDS\n.END\n",
         "ERROR: floating-point exception (overflow) in device R1.X1 of model DEFAULT, parameter "
         "TC1=T\n"},
        // A fault either of two values causes is named by both.
        {"* trap\nV1 IN 0 1\nR1 IN 0 1K TC1=1E308 TC2=1E308\n.TEMP 37\n.END\n",
         "ERROR: floating-point exception (overflow) in device R1 of model DEFAULT, parameters "
         "TC1=1E308 and TC2=1E308\n"},
        // Card values an instance copies when it is created count as well.
        {"* trap\nV1 IN 0 1\nR1 IN 0 RM 1K\n.MODEL RM R(TC1=1E308 TC2=1E308)\n.TEMP 37\n.END\n",
         "ERROR: floating-point exception (overflow) in device R1 of model RM, parameters "
         "TC1=1E308 and TC2=1E308\n"},
        // And in the model's load.
        {"* trap\nV1 IN 0 1\nR1 IN A 1K\nC1 A 0 CM 1P\n.MODEL CM C(TC1=0 THICK=1E-320)\n.END\n",
         "ERROR: floating-point exception (overflow) in model CM, parameter THICK=1E-320\n"
         "ERROR: loading model CM level default (math error)\n"},
    };
    for (const Case &c : cases) {
        std::string name = "hostile" + std::to_string(&c - cases);
        std::string netlist = write(name + ".cir", c.mNetlist);
        T_Run result = runLauncher(mDirectory, {"-b", "-v", netlist});
        EXPECT_EQ(result.status, 1) << c.mNetlist;
        std::string report = readFile(mDirectory + "/" + name + ".rpt");
        EXPECT_NE(report.find(c.mError), std::string::npos) << report;
    }
}

// A syntax error names the file and the line its statement starts on, wherever the statement
// stands: after comments and continuation lines, in a sub-circuit body, in a file included by
// either directive or read by .LIB. An X line of a body that fails for an instance names where
// it stands, not the calling line.
TEST_F(HostileInput, SyntaxErrorsNameTheFileAndLine) {
    std::string body = ".SUBCKT S A B\n* note\nR1 A\n+ B 1K =\n.ENDS\n";
    write("s.inc", body);
    write("s.lib", "* library\n.MODEL DM D\n" + body);
    write("ok.inc", "* fine\nR3 IN 0 1K\n");
    write("x.inc", ".SUBCKT T A B\n* c\nX9 A B NOSUCH\n.ENDS\n");
    struct Case {
        std::string mNetlist;
        std::string mFile; // empty: the netlist
        int mLine;
    } cases[] = {
        {"* t\nV1 IN 0 5\n* comment\n\nR1 IN\n+ OUT 1K 2 3 =\n.END\n", "", 5},
        {"* t\nV1 IN 0 5\n.SUBCKT S A B\n* c\n\nR1 A\n+ B 1K =\n.ENDS\nX1 IN 0 S\n.END\n", "", 6},
        {"* t\nV1 IN 0 5\n\nX1\n.END\n", "", 4},
        {"* t\n`include \"s.inc\"\nV1 IN 0 5\nR2 IN 0 1K =\n.END\n", mDirectory + "/s.inc", 3},
        {"* t\n`include \"ok.inc\"\n* after\nR2 IN 0 1K =\n.END\n", "", 4},
        {"* t\n.INC \"s.inc\"\nV1 IN 0 5\n.END\n", mDirectory + "/s.inc", 3},
        {"* t\n.LIB \"s.lib\"\nV1 IN 0 5\n.END\n", mDirectory + "/s.lib", 5},
        {"* t\nV1 IN 0 5\n.SUBCKT S A B\nR1 A B 1K\nX1 A B NOSUCH\n.ENDS\nX1 IN 0 S\n.END\n", "",
         5},
        {"* t\n.INC \"x.inc\"\nV1 IN 0 5\nX1 IN 0 T\n.END\n", mDirectory + "/x.inc", 3},
    };
    for (const Case &c : cases) {
        std::string name = "position" + std::to_string(&c - cases);
        std::string netlist = write(name + ".cir", c.mNetlist);
        T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
        EXPECT_EQ(result.status, 1) << c.mNetlist;
        std::string report = readFile(mDirectory + "/" + name + ".rpt");
        std::string where = "in file '" + (c.mFile.empty() ? netlist : c.mFile) + "' line " +
                            std::to_string(c.mLine) + "\n";
        EXPECT_NE(report.find(where), std::string::npos) << where << report;
    }
}

// A line the loader skips says where it stands, in a body of an included file as at the top.
TEST_F(HostileInput, IgnoredLinesNameTheFileAndLine) {
    std::string body = write("b.inc", ".SUBCKT S A B\nR1 A B 1K\nB1 A B V=1\n.ENDS\n");
    std::string netlist =
        write("ignored.cir", "* t\n.INC \"b.inc\"\nV1 A 0 1\nX1 A 0 S\n\n.FOUR 1K V(A)\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
    EXPECT_EQ(result.status, 0) << result.out;
    std::string report = readFile(mDirectory + "/ignored.rpt");
    for (const std::string &warning :
         {"WARNING: unrecognized device ignored\nB1 A B V=1\n       in file '" + body +
              "' line 3\n",
          "WARNING: unrecognized directive ignored\n.FOUR 1K V(A)\n       in file '" + netlist +
              "' line 6\n"})
        EXPECT_NE(report.find(warning), std::string::npos) << warning << report;
}

// Nested macro calls double the text at each level; the expansion of a netlist or a pattern
// file stops at its bound instead of filling the disk, naming the call.
TEST_F(HostileInput, ExponentialMacroExpansionIsBounded) {
    std::string macros = "DEFINE_MACRO M0\nR2 A 0 1K\nEND_MACRO\n";
    for (int level = 1; level <= 23; level++) {
        std::string inner = "EXPAND_MACRO M" + std::to_string(level - 1) + "\n";
        macros += "DEFINE_MACRO M" + std::to_string(level) + "\n" + inner + inner + "END_MACRO\n";
    }
    const std::string circuit = "* t\nV1 A 0 1\nR1 A 0 1K\n";
    struct Case {
        std::string mName;
        std::string mNetlist;
        std::string mPattern; // then holding the call; none when empty
    } cases[] = {
        {"doubling.cir", circuit + macros + "EXPAND_MACRO M23\n.END\n", ""},
        {"doubling.nsx", circuit + ".END\n", "* doubling\n" + macros + "EXPAND_MACRO M23\n"},
    };
    for (const Case &c : cases) {
        std::string netlist = write(c.mName, c.mNetlist);
        const std::string &caller = c.mPattern.empty() ? c.mNetlist : c.mPattern;
        std::string callerPath = c.mPattern.empty() ? netlist : write("doubling.pat", c.mPattern);
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        EXPECT_EQ(result.status, 1) << result.out;
        std::string report = readFile(mDirectory + "/doubling.rpt");
        EXPECT_NE(report.find("ERROR: expansion of macro M23 exceeds 4194304 lines\n"),
                  std::string::npos)
            << report;
        const auto callLine =
            std::count(caller.begin(), caller.begin() + caller.find("EXPAND_MACRO M23"), '\n') + 1;
        EXPECT_NE(
            report.find("in file '" + callerPath + "' line " + std::to_string(callLine) + "\n"),
            std::string::npos)
            << report;
    }
}

// A run limited to a few seconds of processor time, so that a clock that plays its edges
// without end fails the test instead of hanging it.
T_Run runBounded(const std::string &inDirectory, const std::vector<std::string> &inArguments) {
    rlimit saved = {};
    getrlimit(RLIMIT_CPU, &saved);
    rusage used = {};
    getrusage(RUSAGE_SELF, &used);
    rlimit bounded = saved;
    bounded.rlim_cur = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 10);
    if (saved.rlim_max != RLIM_INFINITY && bounded.rlim_cur > saved.rlim_max)
        bounded.rlim_cur = saved.rlim_max;
    setrlimit(RLIMIT_CPU, &bounded);
    T_Run result = runLauncher(inDirectory, inArguments);
    setrlimit(RLIMIT_CPU, &saved);
    return result;
}

// Times with unit suffixes are numbers of time-scale units: 500N at 1 ns is half a
// femtosecond. A period below the logic time resolution used to replay its edges at one logic
// time until memory ran out.
TEST_F(HostileInput, ClockBelowTheTimeResolutionIsRefused) {
    std::string netlist = copy("clk_suffixed.cir");
    T_Run result = runBounded(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 1) << result.out;
    std::string report = readFile(mDirectory + "/clk_suffixed.rpt");
    EXPECT_NE(report.find("ERROR: clock edge at 5e-16 s does not come after the edge at 0 s"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("in file '" + netlist + "' line 4\n"), std::string::npos) << report;
}

// Stimulus times are not required to grow, so suffixed ones that all land near time 0 are
// taken; they play once and the run ends.
TEST_F(HostileInput, StimulusTimesWithSuffixesEndTheRun) {
    std::string netlist = write("suffixed.cir", "* stimulus\n.WAVEFORM S\n0 A=0\n100N A=1\n"
                                                "LOOP 1000\n+1N A=0\n+1N A=1\nENDLOOP\nFINISH\n"
                                                "R1 IN 0 1K\n.TRAN 1N 10N\n.END\n");
    T_Run result = runBounded(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 0) << result.out;
}

// A period equal to the span of the edges is sound when the last edge drives the first
// edge's value: the two coincide, as in the schematic tools' default clock.
TEST_F(HostileInput, ClockClosingOnItsFirstValueRepeats) {
    std::string netlist = write("closing.cir", "* clock\nR1 IN 0 1K\n"
                                               ".CLK CK 0 S0 50 S1 100 S0 .REP 100\n"
                                               ".TRAN 1N 300N\n.END\n");
    T_Run result = runBounded(mDirectory, {"-b", "-t", netlist});
    EXPECT_EQ(result.status, 0) << result.out << readFile(mDirectory + "/closing.rpt");
}

TEST_F(HostileInput, MalformedClocksAreRefusedNamingTheLine) {
    struct Case {
        std::string mClock;
        std::string mError;
    } cases[] = {
        {".CLK CK 0 0 5 1 .REP 1U", "ERROR: clock period of 1e-15 s is not longer than the span"},
        {".CLK CK 0 0 5 1 .REP 500N",
         "ERROR: clock period of 5e-16 s is shorter than the logic time resolution (1e-15 s)"},
        {".CLK CK 0 0 5 1 .REP 0",
         "ERROR: clock period of 0 s is shorter than the logic time resolution"},
        {".CLK CK 0 0 5 1 .REP -10", "ERROR: clock period of -1e-08 s is shorter"},
        {".CLK CK 0 0 5 1 3 0", "ERROR: clock edge at 3e-09 s does not come after the edge at "
                                "5e-09 s"},
        {".CLK CK 0 0 0 1 .REP 10", "ERROR: clock edge at 0 s does not come after the edge at 0 s"},
        {".CLK CK -5 0 5 1", "ERROR: clock edge time -5e-09 s is negative"},
        {".CLK CK 0 0 5 1 .REP 5",
         "ERROR: clock period of 5e-09 s is not longer than the span of its edges (5e-09 s)"},
    };
    for (const Case &c : cases) {
        std::string name = "clock" + std::to_string(&c - cases);
        std::string netlist =
            write(name + ".cir", "* clock\nR1 IN 0 1K\n" + c.mClock + "\n.TRAN 1N 10N\n.END\n");
        T_Run result = runBounded(mDirectory, {"-b", "-t", netlist});
        EXPECT_EQ(result.status, 1) << c.mClock;
        std::string report = readFile(mDirectory + "/" + name + ".rpt");
        EXPECT_NE(report.find(c.mError), std::string::npos) << c.mClock << "\n" << report;
        EXPECT_NE(report.find("in file '" + netlist + "' line 3\n"), std::string::npos) << report;
    }
}

} // namespace
