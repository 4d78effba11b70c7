// What a batch run promises about its outcome: an analysis whose directive was refused, whose
// result file cannot be opened or whose run cannot be laid out fails with exit status 1 and
// says why; the load's report stays beside the results of every analysis.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"

namespace {

// An RC divider driven by VIN, with results for every analysis.
constexpr const char *kBatchCircuit = "VIN IN 0 DC 1 AC 1\nR1 IN OUT 1k\nR2 OUT 0 1k\nC1 OUT 0 1n\n"
                                      ".PRINT DC V(OUT)\n.PRINT TRAN V(OUT)\n.PRINT AC V(OUT)\n";

class Batch : public CircuitTest {
protected:
    T_Run run(const std::string &inOption, const std::string &inLines) {
        write("rc.cir", std::string("* RC divider\n") + kBatchCircuit + inLines + ".END\n");
        return runLauncher(mDirectory, {"-b", inOption, mDirectory + "/rc.cir"});
    }
};

TEST_F(Batch, ARefusedDirectiveFailsTheAnalysisItSetsUp) {
    struct Case {
        const char *mLine;
        const char *mOption;
        const char *mError;
    } cases[] = {
        {".TRAN 1n 1u 0 1n", "-t", "the .TRAN directive was refused at load"},
        {".DC VIN 0 5 10", "-d", "the .DC directive was refused at load"},
        {".DC FOO 0 5 0.5", "-d", "the .DC directive was refused at load"},
        {".DC VIN 0 5 0.5 VIN 0 1 1", "-d", "the .DC directive was refused at load"},
        {".AC FOO 1 1 1k", "-a", "the .AC directive was refused at load"},
        // Noise takes its frequencies from .AC.
        {".AC FOO 1 1 1k\n.NOISE V(OUT) VIN 1", "-n", "the .AC directive was refused at load"},
        {".NOISE V(OUT) VIN", "-n", "the .NOISE directive was refused at load"},
        {".POWERUP 2u 1u", "-p", "the .POWERUP directive was refused at load"},
    };
    for (const Case &c : cases) {
        T_Run result = run(c.mOption, std::string(c.mLine) + "\n");
        EXPECT_EQ(result.status, 1) << c.mLine << "\n" << result.out << result.err;
        EXPECT_NE(result.err.find(c.mError), std::string::npos) << c.mLine << "\n" << result.err;
        EXPECT_EQ(result.out.find("analysis completed"), std::string::npos) << result.out;
    }
    // Another analysis of the same netlist is not concerned.
    T_Run result = run("-o", ".TRAN 1n 1u 0 1n\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
}

// A .nsx netlist without its pattern file writes no report: the error names the missing file.
TEST_F(Batch, ANetlistWithoutItsPatternFileSaysSo) {
    std::string netlist = write("rc.nsx", std::string("* RC divider\n") + kBatchCircuit);
    T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("unable to load circuit '" + netlist + "' (pattern file '" +
                              mDirectory + "/rc.pat' does not exist)"),
              std::string::npos)
        << result.out << result.err;
}

// What a netlist asks for and never gets is said once, where it was read, with what works.
TEST_F(Batch, ItemsThatReachNothingAreNamedWhereTheyAreRead) {
    T_Run result = run("-o", ".OPTIONS GMIN=1n METHOD=GEAR\n.PRINT NOISE ONOISE\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string report = readFile(mDirectory + "/rc.rpt");
    const std::string where = "       in file '" + mDirectory + "/rc.cir' line ";
    for (const std::string &warning :
         {"WARNING: .OPTIONS directive parameter 'GMIN=1N' has no effect on the analyses (use "
          ".GMIN)\n" +
              where + "9\n",
          "WARNING: .OPTIONS directive parameter 'METHOD=GEAR' has no effect on the analyses "
          "(use .METHOD)\n" +
              where + "9\n",
          "WARNING: .PRINT NOISE ONOISE saves nothing (use .TRACE NOISE ONOISE)\n" + where +
              "10\n"}) {
        size_t at = report.find(warning);
        EXPECT_NE(at, std::string::npos) << warning << report;
        EXPECT_EQ(report.find(warning, at + 1), std::string::npos) << warning << report;
    }
}

TEST_F(Batch, DirectiveAndDeviceNamesAreCaseFree) {
    T_Run result = run("-d", ".dc vin 0 5 0.5\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<T_Row> rows = readColumn(mDirectory + "/rc.dmf", "V(OUT)");
    ASSERT_EQ(rows.size(), 11u);
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_DOUBLE_EQ(rows[i].time, 0.5 * static_cast<double>(i));
        EXPECT_NEAR(rows[i].value, 0.25 * static_cast<double>(i), 1e-9);
    }
}

// The report the load wrote keeps its warnings after each analysis of the run.
TEST_F(Batch, EveryAnalysisKeepsTheLoadReport) {
    for (const char *option : {"-o", "-d", "-t", "-a"}) {
        T_Run result = run(option, ".DC VIN 0 1 1\n.TRAN 10n 1u\n.AC DEC 1 10 100\n"
                                   "R3 OUT 0 1k FOO=1\n");
        ASSERT_EQ(result.status, 0) << option << result.out << result.err;
        std::string report = readFile(mDirectory + "/rc.rpt");
        EXPECT_NE(report.find("WARNING: R3: unexpected instance parameter 'FOO=1' ignored"),
                  std::string::npos)
            << option << "\n"
            << report;
        EXPECT_NE(report.find("Load completed with 1 warning(s)."), std::string::npos) << option;
    }
}

TEST_F(Batch, AResultFileThatCannotBeOpenedFailsTheAnalysis) {
    for (const auto &[option, extension] : {std::pair{"-t", ".tmf"}, std::pair{"-d", ".dmf"},
                                            std::pair{"-a", ".amf"}, std::pair{"-p", ".omf"}}) {
        std::string path = mDirectory + "/rc" + extension;
        mkdir(path.c_str(), 0777);
        T_Run result = run(option, ".DC VIN 0 1 1\n.TRAN 10n 1u\n.AC DEC 1 10 100\n");
        EXPECT_EQ(result.status, 1) << option << result.out << result.err;
        EXPECT_NE(result.err.find("unable to open master trace file '" + path + "'"),
                  std::string::npos)
            << option << "\n"
            << result.err;
        rmdir(path.c_str());
    }
}

// 3 s in steps of 1 ns are more display steps than their 32-bit count holds.
TEST_F(Batch, ARunOfTooManyDisplayStepsIsRefusedWithItsReason) {
    T_Run result = run("-t", ".TRAN 1n 3\n");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("unable to run 3 s in display steps of 1e-09 s (more than "
                              "2147483647 steps)"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("floating-point"), std::string::npos) << result.err;
}

} // namespace
