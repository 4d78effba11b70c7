// VORD behavioural modules end to end: a behavioural sub-circuit in the netlist is built into
// its ".cba" library beside the netlist at load and runs inside the analyses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"

namespace {

// Runs netlists that contain a behavioural sub-circuit through the batch launcher and checks the
// exit status, the messages and the result files against hand-computed circuit values. A test
// joins netlist fragments, run() writes the text into the scratch directory and launches it there,
// and the built library lands beside it. Whether a library is reused depends on file times, so
// tests that need an untouched netlist call runLauncher() directly on the file an earlier run()
// wrote.
class VordRun : public testing::Test {
protected:
    // Points HOME at the scratch directory and drops KORVA_USERLIB before a launch, so that the
    // result doesn't depend on the account running the tests.
    void SetUp() override {
        setenv("HOME", mDir.path().c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }

    // Writes the netlist anew on each call, even when the text is unchanged, which makes it newer
    // than a library built earlier and so forces a rebuild.
    T_Run run(const std::string &inName, const std::string &inOption, const std::string &inText) {
        writeFile(mDir / (inName + ".cir"), inText);
        return runLauncher(mDir.path(), {"-b", inOption, mDir / (inName + ".cir")});
    }

    // Modification time of a file in nanoseconds, -1 when it is missing.
    long long modified(const std::string &inName) const {
        // Seconds alone would not do: two builds can fall within the same second and would then
        // look like one.
        struct stat info {};
        if (stat((mDir / inName).c_str(), &info) != 0)
            return -1;
        return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    }

    // googletest constructs a new fixture for each test, so libraries and netlists are not carried
    // over from one test to the next.
    ScratchDir mDir;
};

// Left open after the source: a test appends its own X1 call, analysis and .END. The default R=1k
// differs from the 2k the calls pass, so a lost parameter shows up as a doubled current.
const std::string kResistor = "* behavioural resistor\n"
                              ".SUBCKT RBEH A B PARAMS: R=1k <BEHAVIORAL>\n"
                              "R1 A B <BEHAVIORAL>\n"
                              "[BEHAVIOR]\n"
                              "R1~val = R;\n"
                              ".ENDS\n"
                              "V1 IN 0 1\n";

TEST_F(VordRun, ResistorModuleIsBuiltOnceAndRebuiltWhenItsSourceChanges) {
    std::string netlist = kResistor + "X1 IN 0 RBEH PARAMS: R = 2k\n.OP\n.END\n";
    T_Run first = run("divider", "-o", netlist);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("Compiling VORD model 'RBEH'..."), std::string::npos) << first.out;
    std::string op = readFile(mDir / "divider.op");
    // 1 V across 2k gives 0.5 mA, negative because the source delivers it; the default 1k would
    // give -1 mA.
    EXPECT_NEAR(sourceCurrent(op, "V1"), -0.5e-3, 0.5e-3 * 1e-9) << op;
    long long built = modified("rbeh.cba");
    // A missing library yields -1, which would let the later equality check pass by comparing -1
    // with -1.
    ASSERT_GT(built, 0);

    // Launches the existing file instead of calling run(), since rewriting the netlist would make
    // the library out of date.
    T_Run second = runLauncher(mDir.path(), {"-b", "-o", mDir / "divider.cir"});
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(second.out.find("Compiling VORD model"), std::string::npos) << second.out;
    EXPECT_EQ(modified("rbeh.cba"), built);

    // Rewriting the netlist makes it newer than the library.
    T_Run third = run("divider", "-o", netlist);
    ASSERT_EQ(third.status, 0) << third.out << third.err;
    EXPECT_NE(third.out.find("Compiling VORD model 'RBEH'..."), std::string::npos) << third.out;
    EXPECT_NE(modified("rbeh.cba"), built);
}

TEST_F(VordRun, CallsWithAndWithoutParamsKeywordAreTheSameInstance) {
    struct Case {
        const char *mCall;
        bool mAccepted;
    };
    // The first two spellings must both deliver R = 2k; the third lacks the equals sign and must
    // fail the load.
    const Case cases[] = {{"X1 IN 0 RBEH PARAMS: R = 2k", true},
                          {"X1 IN 0 RBEH R = 2k", true},
                          {"X1 IN 0 RBEH PARAMS: R 2k", false}};
    for (const Case &c : cases) {
        T_Run result = run("calls", "-o", kResistor + c.mCall + "\n.OP\n.END\n");
        if (!c.mAccepted) {
            EXPECT_EQ(result.status, 1) << c.mCall;
            EXPECT_NE(readFile(mDir / "calls.rpt")
                          .find("behavioral module call is wrong (unexpected parameter syntax)"),
                      std::string::npos)
                << c.mCall << readFile(mDir / "calls.rpt");
            // A refused call ends with status 1, so there is no operating point to compare.
            continue;
        }
        ASSERT_EQ(result.status, 0) << c.mCall << result.out << result.err;
        EXPECT_NEAR(sourceCurrent(readFile(mDir / "calls.op"), "V1"), -0.5e-3, 1e-12) << c.mCall;
    }
}

TEST_F(VordRun, DiodeModuleConvergesLikeTheDiodeModel) {
    T_Run result = run("diode", "-o",
                       "* behavioural diode\n"
                       ".SUBCKT DBEH P PARAMS: IS=1e-14 VT=0.02586418638455146 <BEHAVIORAL>\n"
                       "G1 P 0 <BEHAVIORAL>\n"
                       "[BEHAVIOR]\n"
                       "G1~val = IS*(exp(P~val/VT)-1);\n"
                       ".ENDS\n"
                       "V1 IN 0 1\nR1 IN P 1k\nX1 P DBEH\n.OP\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // At 0.629424 V the resistor carries (1 - 0.629424) / 1k = 0.3706 mA, and 1e-14 * exp(0.629424
    // / 0.025864) gives the same current.
    EXPECT_NEAR(nodeVoltage(readFile(mDir / "diode.op"), "P"), 0.629424, 1e-6);
}

// Stops inside the [BEHAVIOR] section, without .ENDS, so that a test can add statements to the
// module before kStep closes it.
const std::string kCapacitor = "* behavioural capacitor\n"
                               ".SUBCKT CBEH A PARAMS: C=1n <BEHAVIORAL>\n"
                               "C1 A 0 <BEHAVIORAL>\n"
                               "[BEHAVIOR]\n"
                               "C1~val = C;\n";
// The source steps at 1 us and stays high for 10 us, so a run of 5 us sees the rising edge alone.
// With 1k and 1n the time constant is 1 us.
const std::string kStep = ".ENDS\nV1 IN 0 PULSE(0 1 1u 1p 1p 10u 20u)\nR1 IN A 1k\nX1 A CBEH\n"
                          ".TRAN 10n 5u\n.OPTION HMAX=10n\n.PRINT TRAN V(A)\n.END\n";

TEST_F(VordRun, CapacitorModuleChargesAsTheRcStep) {
    T_Run result = run("rc", "-t", kCapacitor + kStep);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDir / "rc.tmf", "V(A)");
    ASSERT_GT(rows.size(), 10u);
    for (const T_Row &row : rows) {
        // Time since the step: at 2 us, s is 1 us and the expected voltage is 1 - exp(-1) = 0.632
        // V. Before the step it is zero.
        double s = row.time - 1e-6;
        double expected = s <= 0.0 ? 0.0 : 1.0 - exp(-s / 1e-6);
        EXPECT_NEAR(row.value, expected, 0.01) << row.time;
    }
}

TEST_F(VordRun, ModuleStatusThreeStopsTheRun) {
    // The extra statement becomes the last line of the [BEHAVIOR] section. Its threshold of 2 us
    // lies well inside the 5 us run, so the module itself ends the analysis and the launcher exits
    // with 1.
    T_Run result =
        run("stop", "-t", kCapacitor + "if (simtime > 2e-6) inModule->mStatus = 3;\n" + kStep);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
}

TEST_F(VordRun, BreakFileHoldsTheModuleSection) {
    // Cutting 5 characters removes the final ".END\n", so that the .BREAK card comes before the
    // end of the netlist.
    T_Run result = run("rc", "-t",
                       kCapacitor + kStep.substr(0, kStep.size() - 5) +
                           ".BREAK NAME=BRK TIME=2u LENGTH=1u\n.END\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string states = readFile(mDir / "BRK.bfa");
    // Position 0 is required: the module's section must open the file. parameter_0 is the default
    // C of 1n.
    EXPECT_EQ(states.find("[X1_CBEH]\n  parameters = 1\n  sparameters = 0\n  staticdoubles = 0\n"
                          "  staticlongs = 0\n  bdevices = 2\n  parameter_0 = 1.000000e-09\n"),
              0u)
        << states;
    // The capacitor's current at the break is the charging current of the RC step.
    double current = valueAfter(states, "  bdevice_current_0 ");
    // The break at 2 us comes one time constant after the step, so the current is 1 V / 1k *
    // exp(-1) = 0.368 mA, checked within 10 uA.
    EXPECT_NEAR(current, 1e-3 * exp(-1.0), 1e-3 * 0.01) << states;
}

// A library that is stale in its version is rebuilt; one lacking an entry is refused naming it.
TEST_F(VordRun, LibrariesThatFailTheirChecks) {
    struct Case {
        const char *mSource;
        const char *mMessage;
        bool mRebuilt;
    };
    // The first library lacks entries too, yet the version message is expected, so the version has
    // to be checked before the entries. The second reports 5.5, passes that check and lacks
    // PostConvergence.
    const Case cases[] = {
        {"double GetVersion(void) { return 5.4; }\nshort GetRevision(void) { return 0; }\n",
         "(version consistency check failed, module will be recompiled)", true},
        {"double GetVersion(void) { return 5.5; }\nshort GetRevision(void) { return 0; }\n"
         "void GetBehavioralDevices(void) {}\nvoid GetProfile(void) {}\nvoid Initial(void) {}\n"
         "void Final(void) {}\nvoid DumpOP(void) {}\nvoid DumpNoise(void) {}\n"
         "void Compute(void) {}\n",
         "unable to load mandatory function 'PostConvergence'", false}};
    std::string netlist = kResistor + "X1 IN 0 RBEH PARAMS: R = 2k\n.OP\n.END\n";
    for (const Case &c : cases) {
        // The proper run comes first in each round: it writes the netlist and replaces the fake
        // library left by the round before. The fake is then built later than the netlist, so its
        // age gives no cause for a rebuild and its contents decide.
        ASSERT_EQ(run("stale", "-o", netlist).status, 0);
        writeFile(mDir / "fake.c", c.mSource);
        std::string build =
            "gcc -shared -fPIC -o '" + (mDir / "rbeh.cba") + "' '" + (mDir / "fake.c") + "'";
        ASSERT_EQ(system(build.c_str()), 0);
        // Not run(), which would renew the netlist and have the fake rebuilt before its entries
        // mattered.
        T_Run result = runLauncher(mDir.path(), {"-b", "-o", mDir / "stale.cir"});
        std::string said = result.out + readFile(mDir / "stale.rpt");
        EXPECT_NE(said.find(c.mMessage), std::string::npos) << said;
        EXPECT_EQ(result.out.find("Compiling VORD model") != std::string::npos, c.mRebuilt)
            << result.out;
        EXPECT_EQ(result.status, c.mRebuilt ? 0 : 1) << result.out;
    }
}

TEST_F(VordRun, DefinitionsTheTranslatorRefuses) {
    struct Case {
        const char *mBody;
        const char *mMessage;
    };
    // In order: a body that ends without [BEHAVIOR], a [STATIC] declaration placed after
    // [BEHAVIOR], and a state variable with a lower-case name.
    const Case cases[] = {{"R1 A B <BEHAVIORAL>\n[INITIAL]\n", "[behavior] section expected..."},
                          {"R1 A B <BEHAVIORAL>\n[BEHAVIOR]\nR1~val = 1k;\n[STATIC]\ndouble a;\n",
                           "[behavior] section must appear after declaration sections..."},
                          {"R1 A B <BEHAVIORAL>\n[STATE]\ndouble x;\n[BEHAVIOR]\nR1~val = 1k;\n",
                           "state variable names must be upper case..."}};
    for (const Case &c : cases) {
        // The body is set between .SUBCKT and .ENDS, so each one must end with a newline of its
        // own.
        T_Run result = run("refused", "-o",
                           std::string("* refused\n.SUBCKT BAD A B <BEHAVIORAL>\n") + c.mBody +
                               ".ENDS\nV1 IN 0 1\nX1 IN 0 BAD\n.OP\n.END\n");
        EXPECT_EQ(result.status, 1) << c.mBody;
        EXPECT_NE(readFile(mDir / "refused.rpt").find(c.mMessage), std::string::npos)
            << c.mBody << readFile(mDir / "refused.rpt");
    }
}

} // namespace
