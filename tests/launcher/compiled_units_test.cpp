// Compiled units in circuits run end to end: catalogued units instantiated by X lines, a unit
// that is a resistor in the analog matrix, and the circuit's own Verilog compiled by the
// compiler's stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"
#include "support/compiler.h"

namespace {

// Builds the directory path that a netlist hands to its .LIB line. The std::string around the
// macro is what lets + join the pieces, since two plain character pointers can't be added.
std::string unitDir(const char *inName) {
    return std::string(KORVA_TEST_UNITS_DIR) + "/" + inName;
}

// Gives each test a scratch directory that holds the netlist, the result files and the log of
// calls made on the units. A test writes its circuit through run(), then judges it by exit status,
// printed text and the files read back from that directory.
class CompiledUnits : public testing::Test {
protected:
    void SetUp() override {
        // The environment has to be in place before a launcher run starts, because the netlist
        // carries neither the home directory nor the path of the unit log.
        setenv("HOME", mDir.path().c_str(), 1);
        unsetenv("KORVA_USERLIB");
        setenv("KORVA_TEST_UNIT_LOG", unitLog().c_str(), 1);
    }

    std::string unitLog() const { return mDir / "units.log"; }

    // inName becomes the stem of the netlist and of the results read back, such as unit_op.cir and
    // unit_op.op, so two runs within one test need different names to keep both results.
    T_Run run(const std::string &inName, const std::vector<std::string> &inOptions,
              const std::string &inNetlist) {
        // The title line comes first because SPICE takes the first line of a netlist as its title.
        // inNetlist must end in a newline, or .END would be glued to its last line.
        writeFile(mDir / (inName + ".cir"), "* " + inName + "\n" + inNetlist + ".END\n");
        std::vector<std::string> arguments = {"-b"};
        arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
        arguments.push_back(mDir / (inName + ".cir"));
        return runLauncher(mDir.path(), arguments);
    }

    ScratchDir mDir;
    // Must stay below mDir: members are initialised in declaration order and this one reads
    // mDir.path().
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir.path()};
};

TEST_F(CompiledUnits, AnInstanceSetsItsGenericsAndPortsThenElaborates) {
    T_Run result =
        run("recorder", {"-o"},
            ".LIB " + unitDir("recorder") +
                "\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\nX2 OUT 0 RECORDER R = 3k\n.OP\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // The whole log is compared, so an extra, missing or reordered call fails too. The generic
    // written as 3k arrives as 3000, and the nodes OUT and 0 land on ports P and N by position.
    EXPECT_EQ(readFile(unitLog()), "SetGeneric X2 R STANDARD_REAL 3000 3000\n"
                                   "SetPort 1 X2 P OUT 8 0\n"
                                   "SetPort 1 X2 N 0 8 0\n"
                                   "Elaborate RECORDER X2\n"
                                   "Finalize RECORDER\n");
}

TEST_F(CompiledUnits, AnInstanceWithoutNamedGenericsIsRefused) {
    // The value 3k stands here without the "R =" that the accepted instance has.
    T_Run result = run("positional", {"-o"},
                       ".LIB " + unitDir("recorder") +
                           "\nV1 IN 0 5\nR1 IN OUT 1k\nX2 OUT 0 \\ 3k RECORDER\n.OP\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE((result.out + result.err)
                  .find("X2: unable to create instance of unit RECORDER (expected named "
                        "parameters/generics)"),
              std::string::npos)
        << result.out << result.err;
}

// The divider 5 V, 1k, 3k with R2 a compiled unit.
const std::string kUnitDivider = "V1 IN 0 5\nR1 IN OUT 1k\n";

TEST_F(CompiledUnits, AUnitResistorDividesAsAPlainOne) {
    std::string unit = ".LIB " + unitDir("resistor") + "\nX2 OUT 0 RES3K R = 3k\n";
    T_Run op = run("unit_op", {"-o"}, kUnitDivider + unit + ".OP\n");
    ASSERT_EQ(op.status, 0) << op.out << op.err;
    // 5 V x 3k / (1k + 3k) = 3.75 V.
    EXPECT_NEAR(nodeVoltage(readFile(mDir / "unit_op.op"), "OUT"), 3.75, 1e-9);

    const std::string transient = "C1 OUT 0 1n\n.TRAN 10n 2u\n.PRINT TRAN V(OUT)\n";
    T_Run withUnit = run("unit_tran", {"-t"}, kUnitDivider + unit + transient);
    ASSERT_EQ(withUnit.status, 0) << withUnit.out << withUnit.err;
    T_Run plain = run("plain_tran", {"-t"}, kUnitDivider + "R2 OUT 0 3k\n" + transient);
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    std::vector<T_Row> unitRows = readColumn(mDir / "unit_tran.tmf", "V(OUT)");
    std::vector<T_Row> plainRows = readColumn(mDir / "plain_tran.tmf", "V(OUT)");
    // Fatal on purpose: the loop indexes both vectors with the same i. The minimum of ten rows
    // keeps an almost empty result from passing.
    ASSERT_EQ(unitRows.size(), plainRows.size());
    ASSERT_GT(unitRows.size(), 10u);
    for (size_t i = 0; i < unitRows.size(); i++) {
        EXPECT_NEAR(unitRows[i].time, plainRows[i].time, 1e-15);
        EXPECT_NEAR(unitRows[i].value, plainRows[i].value, 1e-9) << unitRows[i].time;
    }
}

class CircuitVerilog : public CompiledUnits {
protected:
    void SetUp() override {
        CompiledUnits::SetUp();
        useCompilerStandIn(compilerLog());
        // The kernel prefers the compiler installed beside it to the stand-in on the PATH.
        mLauncher = installLauncherWithoutCompiler(mDir / "installation");
        setenv("KORVA_TEST_NETLIST", (mDir / "mixed.cir").c_str(), 1);
        writeFile(include(), "// shared definitions\n");
    }

    std::string compilerLog() const { return mDir / "mixcomp.log"; }
    std::string include() const { return mDir / "defs.vh"; }

    T_Run runMixed() {
        // top instantiates sub, which leaves top as the only module without a parent.
        std::string netlist = "V1 IN 0 5\nR1 IN 0 1k\n>>> VERILOG\n`include \"" + include() +
                              "\"\nmodule top;\n  sub s1();\nendmodule\nmodule sub;\nendmodule\n"
                              ">>> SPICE\n.OP\n";
        // Written only once per test, since rewriting it would renew its modification time and
        // undo what age() has set.
        if (!pathExists(mDir / "mixed.cir"))
            writeFile(mDir / "mixed.cir", "* mixed\n" + netlist + ".END\n");
        return runLauncher(mDir.path(), {"-b", "-o", mDir / "mixed.cir"}, STREAMS_APART, mLauncher);
    }

    // The file made newer than the compiled units and every other input.
    void age(const std::vector<std::string> &inNewer, time_t inAge) {
        // Needs an earlier runMixed(), which leaves the compiled files behind. Everything is first
        // set 100 s back, then the listed files are moved to inAge, so inAge must lie between 0
        // and 100: with 50 they are newer than the rest yet still in the past.
        for (const char *name : {"mixed-korva/mixed.v", "mixed-korva/work_top.vlg",
                                 "mixed-korva/work_sub.vlg", "mixed.cir"})
            setFileTime(mDir / name, time(nullptr) - 100);
        setFileTime(include(), time(nullptr) - 100);
        for (const std::string &path : inNewer)
            setFileTime(path, time(nullptr) - inAge);
    }

    // Counts one line of the compiler log per compilation. The total accumulates over a test, and
    // a log that doesn't exist yet counts as zero.
    size_t compilations() const {
        std::string log = pathExists(compilerLog()) ? readFile(compilerLog()) : "";
        return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    }

    std::string mLauncher;
};

TEST_F(CircuitVerilog, CompilesOnceAndElaboratesOnlyTheTopLevel) {
    T_Run first = runMixed();
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(compilations(), 1u);
    std::string log = readFile(unitLog());
    EXPECT_NE(log.find("Elaborate TOP (top)\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Elaborate SUB"), std::string::npos) << log;

    T_Run unchanged = runMixed();
    ASSERT_EQ(unchanged.status, 0) << unchanged.out << unchanged.err;
    EXPECT_EQ(compilations(), 1u) << "an unchanged source is not compiled again";

    // Only the named file is newer than the compiled units (nothing lies in the future, which
    // would make the run load the circuit again).
    age({include()}, 50);
    T_Run included = runMixed();
    ASSERT_EQ(included.status, 0) << included.out << included.err;
    EXPECT_EQ(compilations(), 2u) << "a changed included file compiles again";

    // age() also sets the included file back to 100 s, so the third compilation can only come from
    // the netlist.
    age({mDir / "mixed.cir"}, 50);
    T_Run touched = runMixed();
    ASSERT_EQ(touched.status, 0) << touched.out << touched.err;
    EXPECT_EQ(compilations(), 3u) << "a changed source compiles again";
}

TEST_F(CircuitVerilog, DebugAndVerboseCompilationIsReported) {
    // Lands in the directory that KORVA_CONFIG_DIR names, and must exist before the run. The two
    // values are expected to show up as -g and -v on the command line.
    writeFile(mDir / "registry.ini",
              "[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\Kernel\\Compilation]\n"
              "Optimization=dword:00000002\nVerbose=dword:00000001\n");
    T_Run result = runMixed();
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string log = readFile(compilerLog());
    // The command line is matched in two fragments, leaving the text between them unchecked.
    EXPECT_NE(log.find("mixcomp -g -v --no-logo --ams --compile "), std::string::npos) << log;
    EXPECT_NE(log.find(" --compiler gcc --timescale 1ns/1fs\n"), std::string::npos) << log;
    // The load report shows the command line before it runs.
    std::string report = readFile(mDir / "mixed.rpt");
    EXPECT_NE(report.find("Execute: mixcomp -g -v --no-logo --ams --compile "), std::string::npos)
        << report;
}

} // namespace
