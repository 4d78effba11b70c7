#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "run.h"

namespace {

// Loads of the circuits in tests/circuits, copied into a directory of the test's own.
class CircuitLoad : public testing::Test {
protected:
    void SetUp() override {
        mDirectory = tempPath("");
        mkdir(mDirectory.c_str(), 0777);
        setenv("HOME", mDirectory.c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }

    std::string copy(const char *inName) {
        std::string source = std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/" + inName;
        return write(inName, readFile(source));
    }

    std::string write(const char *inName, const std::string &inText) {
        std::string path = mDirectory + "/" + inName;
        writeFile(path, inText);
        return path;
    }

    T_Run verify(const std::string &inNetlist) {
        return runLauncher(mDirectory, {"-b", "-v", inNetlist});
    }

    std::string mDirectory;
};

TEST_F(CircuitLoad, HierarchyWithPatternFileLoadsWithoutWarnings) {
    std::string netlist = copy("hierarchy.nsx");
    copy("hierarchy.pat");
    std::string include = copy("parts.inc");
    T_Run result = verify(netlist);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");

    // The outcome comes first in the report, then the summaries, the seed and the releases.
    std::string report = readFile(mDirectory + "/hierarchy.rpt");
    const std::string rule(70, '-');
    const std::vector<std::string> order = {"\n" + rule + "\nLoad completed with 0 warning(s).\n" +
                                                rule + "\n\n",
                                            "Analog elements summary:\n"
                                            "      2  Parameters(s)\n"
                                            "      2  Subcircuit(s)\n"
                                            "      3  Node(s)\n"
                                            "      2  Capacitor(s)\n"
                                            "      3  Resistor(s)\n"
                                            "      1  Voltage source(s)\n\n",
                                            "No logic elements.\n\n",
                                            "Random seed: ",
                                            "Environment variables:\n",
                                            "Release information:\n"};
    size_t at = 0;
    for (const std::string &part : order) {
        size_t found = report.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << report;
        EXPECT_TRUE(part != order.front() || found == 0) << report;
        at = found + part.size();
    }
    EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;

    // The working files of the load: the preprocessed sources, the SPICE fork and the file
    // that records what the netlist includes.
    std::string output = mDirectory + "/hierarchy-korva/hierarchy";
    for (const char *suffix : {".ns_", ".pa_", ".spi", ".dep"})
        EXPECT_GE(fileTime(output + suffix), 0) << suffix;
    for (const char *suffix : {".v", ".vhd"})
        EXPECT_EQ(fileTime(output + suffix), -1) << suffix;
    EXPECT_NE(readFile(output + ".spi").find(".SUBCKT STAGE IN OUT PARAMS: RS=1K\n"),
              std::string::npos);
    std::string dependencies = readFile(output + ".dep");
    EXPECT_NE(dependencies.find("[" + netlist + "]"), std::string::npos) << dependencies;
    EXPECT_NE(dependencies.find(include + "=yes"), std::string::npos) << dependencies;
}

TEST_F(CircuitLoad, SourcesArePreprocessedAgainOnlyWhenTheyChanged) {
    std::string netlist = copy("hierarchy.nsx");
    std::string pattern = copy("hierarchy.pat");
    std::string include = copy("parts.inc");
    time_t now = time(nullptr);
    for (const std::string &path : {netlist, pattern, include})
        setFileTime(path, now - 100);
    ASSERT_EQ(verify(netlist).status, 0);
    std::string preprocessed = mDirectory + "/hierarchy-korva/hierarchy.ns_";
    std::string fork = mDirectory + "/hierarchy-korva/hierarchy.spi";
    setFileTime(preprocessed, now - 50);
    setFileTime(fork, now - 50);
    ASSERT_EQ(verify(netlist).status, 0);
    EXPECT_EQ(fileTime(preprocessed), now - 50);
    EXPECT_EQ(fileTime(fork), now - 50);

    // An included file newer than the netlist makes every load preprocess and split again.
    setFileTime(include, now - 10);
    for (int load = 0; load < 2; load++) {
        setFileTime(preprocessed, now - 50);
        ASSERT_EQ(verify(netlist).status, 0);
        EXPECT_GE(fileTime(preprocessed), now) << load;
        EXPECT_GE(fileTime(fork), now) << load;
    }
}

// A netlist rewritten within the second of the last preprocessing is still newer than it.
TEST_F(CircuitLoad, ANetlistRewrittenWithinTheSameSecondIsPreprocessedAgain) {
    std::string netlist = write("divider.cir", "* divider\nV1 IN 0 5\nR1 IN OUT 1k\n"
                                               "R2 OUT 0 3k\n.OP\n.END\n");
    ASSERT_EQ(runLauncher(mDirectory, {"-b", "-o", netlist}).status, 0);
    EXPECT_NE(readFile(mDirectory + "/divider.op").find("3.7500000e+00 V."), std::string::npos);

    struct stat preprocessed;
    ASSERT_EQ(stat((mDirectory + "/divider-korva/divider.ns_").c_str(), &preprocessed), 0);
    write("divider.cir", "* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 1k\n.OP\n.END\n");
    struct timespec times[2] = {preprocessed.st_mtim, preprocessed.st_mtim};
    times[1].tv_nsec = times[1].tv_nsec < 999999999 ? times[1].tv_nsec + 1 : times[1].tv_nsec;
    ASSERT_EQ(utimensat(AT_FDCWD, netlist.c_str(), times, 0), 0);
    ASSERT_EQ(runLauncher(mDirectory, {"-b", "-o", netlist}).status, 0);
    EXPECT_NE(readFile(mDirectory + "/divider.op").find("2.5000000e+00 V."), std::string::npos);
}

TEST_F(CircuitLoad, ModelCardsOfABodyBelongToEachInstance) {
    std::string netlist = copy("body_models.cir");
    T_Run result = verify(netlist);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string report = readFile(mDirectory + "/body_models.rpt");
    EXPECT_NE(report.find("Load completed with 0 warning(s).\n"), std::string::npos) << report;
    // Each instance's resistor uses the card of its own instance.
    EXPECT_NE(report.find("        level default model X1.RM\n        level default model "
                          "X2.RM\n"),
              std::string::npos)
        << report;
}

TEST_F(CircuitLoad, FailedLoadsNameTheirFaultyLine) {
    struct Case {
        const char *mNetlist;
        const char *mError;
    } cases[] = {
        {"* duplicate\nR1 A 0 1K\nR1 A 0 2K\n.END\n",
         "ERROR: R1: duplicate R instance name already used by an other device\n"},
        {"* unresolved\nX1 A B NOWHERE\n.END\n",
         "ERROR: X1: unresolved sub-circuit 'NOWHERE' (no sub-circuit definition found)\n"
         "X1 A B NOWHERE\n"},
    };
    for (const Case &c : cases) {
        // A circuit of its own each: a netlist rewritten within the second of its last
        // preprocessing is not seen as newer.
        std::string name = "faulty" + std::to_string(&c - cases);
        std::string netlist = write((name + ".cir").c_str(), c.mNetlist);
        T_Run result = verify(netlist);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("An error occured during the loading phase. See .rpt file.\n"),
                  std::string::npos)
            << result.err;
        std::string report = readFile(mDirectory + "/" + name + ".rpt");
        EXPECT_NE(report.find(c.mError), std::string::npos) << report;
        EXPECT_EQ(report.find("Load completed"), std::string::npos) << report;
        EXPECT_NE(report.find("Release information:\n"), std::string::npos) << report;
    }
}

} // namespace
