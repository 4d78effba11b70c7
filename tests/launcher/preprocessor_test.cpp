// Netlists through the preprocessor end to end: includes from subfolders, macros,
// conditionals and comments, and a file that includes itself.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "op_file.h"
#include "run.h"

namespace {

// Each test puts netlists into the scratch directory, runs the launcher on them and judges the
// preprocessing mainly by the circuit that comes out: a wrong include, macro or branch shows as
// another voltage on OUT. Runs that must succeed go through outputVoltage; the self-including
// netlist calls the launcher itself, because it has to fail.
class PreprocessedRun : public CircuitTest {
protected:
    double outputVoltage(const std::string &inNetlist, const std::string &inName) {
        T_Run result = runLauncher(mDirectory, {"-b", "-o", inNetlist});
        // EXPECT rather than ASSERT, which gtest allows only in functions returning void; after a
        // failed run the operating-point file is still looked up.
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return nodeVoltage(readFile(mDirectory + "/" + inName + ".op"), "OUT");
    }
};

TEST_F(PreprocessedRun, MacrosConditionalsAndAnIncludeBuildTheDivider) {
    std::string netlist = copy("prep_divider.cir");
    copy("bottom.inc", "prep");
    EXPECT_NEAR(outputVoltage(netlist, "prep_divider"), 3.75, 1e-9);

    // Defining FAST ahead of the unchanged text must switch a conditional: OUT drops from 3.75 V
    // to 3 V.
    std::string fast = write("prep_fast.cir", "`define FAST\n" + readFile(netlist));
    EXPECT_NEAR(outputVoltage(fast, "prep_fast"), 3.0, 1e-9);
}

TEST_F(PreprocessedRun, AnIncludedSubcircuitLoadsAndTouchingItPreprocessesAgain) {
    std::string netlist = copy("prep_subckt.cir");
    copy("divider.inc", "parts");
    std::string lower = copy("lower.inc", "parts");
    EXPECT_NEAR(outputVoltage(netlist, "prep_subckt"), 3.75, 1e-9);

    writeFile(lower, "R2 B 0 1k\n");
    // Five seconds ahead, so that a rewrite within the same second still counts as newer than the
    // preprocessed copy.
    setFileTime(lower, time(nullptr) + 5);
    EXPECT_NEAR(outputVoltage(netlist, "prep_subckt"), 2.5, 1e-9);
    std::string dependencies = readFile(mDirectory + "/prep_subckt-korva/prep_subckt.dep");
    EXPECT_NE(dependencies.find(mDirectory + "/parts/lower.inc=yes"), std::string::npos)
        << dependencies;
}

// A library file is read as it stands: an include inside the entry read is taken from the
// library's folder and its lines join the circuit.
TEST_F(PreprocessedRun, AnIncludeInsideALibraryEntryLoadsBesideTheLibrary) {
    mkdir((mDirectory + "/parts").c_str(), 0777);
    // The include names no folder and lower.inc exists only in parts, so 5 V * 3k / (1k + 3k) =
    // 3.75 V appears only if the library's folder is searched.
    write("parts/corner.lib", "* corner\n.LIB TYP\n.INC lower.inc\n.ENDL TYP\n");
    write("parts/lower.inc", "* lower leg\nR2 OUT 0 3k\n");
    std::string netlist = write(
        "lib_include.cir", "* t\n.LIB parts/corner.lib TYP\nV1 IN 0 5\nR1 IN OUT 1k\n.OP\n.END\n");
    EXPECT_NEAR(outputVoltage(netlist, "lib_include"), 3.75, 1e-9);
}

TEST_F(PreprocessedRun, ANetlistThatIncludesItselfFailsNamingWhere) {
    std::string netlist = copy("prep_self.cir");
    T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
    EXPECT_EQ(result.status, 1);
    std::string all = result.out + result.err + readFile(mDirectory + "/prep_self.rpt");
    for (const std::string &text : {std::string("recursive include of file 'prep_self.cir'\n"),
                                    std::string("LINE: .INC prep_self.cir\n"),
                                    "FILE: " + mDirectory + "/prep_self.cir(3)\n"}) {
        EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    }
}

} // namespace
