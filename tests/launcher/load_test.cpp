#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "run.h"

namespace {

// Loads of the circuits in tests/circuits.
class CircuitLoad : public CircuitTest {
protected:
    T_Run verify(const std::string &inNetlist) {
        return runLauncher(mDirectory, {"-b", "-v", inNetlist});
    }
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

// The summaries count what the load made on the logic side, and list every interface device,
// those of N lines and those the load adds on interface nodes.
TEST_F(CircuitLoad, TheSummariesCountTheLogicSideAndNameEachInterfaceDevice) {
    write("clock.cir", "* a clock alone\n.CLK CK 0 0 5 1 .REP 10\n.END\n");
    std::string defaults;
    for (int bit = 15; bit >= 8; bit--)
        defaults +=
            "           $$DEF_$$ITF_D" + std::to_string(bit) + " (model $$DEF_$$ITF_$$MODEL)\n";
    struct Case {
        std::string netlist;
        std::string analog;
        std::string logic;
    } cases[] = {
        {mDirectory + "/clock.cir", "No analog elements.\n\n",
         "Logic elements summary:\n"
         "      1  Verilog-HDL node(s)\n"
         "      1  Clock(s)\n"
         "      1  Output logic driver(s)\n\n"},
        // Eight of the sine module's sixteen outputs are analog nodes; each output, the clock
        // and each interface device drive their signal.
        {copy("itf_sine.cir"), "      8  Verilog/SPICE interfaces\n" + defaults + "\n",
         "Logic elements summary:\n"
         "     17  Verilog-HDL node(s)\n"
         "      1  C-Digital behavioral module(s)\n"
         "      1  Clock(s)\n"
         "     25  Output logic driver(s)\n\n"},
        {copy("itf_supplies.cir"),
         "      1  Verilog/SPICE interfaces\n"
         "           N1 (model MYITF)\n\n",
         "Logic elements summary:\n"
         "      1  Verilog-HDL node(s)\n"
         "      1  Clock(s)\n"
         "      2  Output logic driver(s)\n\n"},
    };
    for (const Case &c : cases) {
        T_Run result = verify(c.netlist);
        ASSERT_EQ(result.status, 0) << c.netlist << "\n" << result.out << result.err;
        std::string report = readFile(c.netlist.substr(0, c.netlist.rfind('.')) + ".rpt");
        size_t analog = report.find(c.analog);
        ASSERT_NE(analog, std::string::npos) << c.analog << "\n" << report;
        EXPECT_EQ(report.find(c.logic, analog), analog + c.analog.size()) << c.logic << "\n"
                                                                          << report;
    }
}

// The report is read and passed on by others than the user: it lists no secret of the user's.
TEST_F(CircuitLoad, TheReportMasksValuesOfSecretVariables) {
    setenv("KORVA_LOAD_TEST_TOKEN", "t0ps3cret", 1);
    setenv("KORVA_LOAD_TEST_API_KEY", "k3y", 1);
    setenv("KORVA_LOAD_TEST_PLAIN", "shown", 1);
    std::string netlist = copy("npn.cir");
    T_Run result = verify(netlist);
    unsetenv("KORVA_LOAD_TEST_TOKEN");
    unsetenv("KORVA_LOAD_TEST_API_KEY");
    unsetenv("KORVA_LOAD_TEST_PLAIN");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string report = readFile(mDirectory + "/npn.rpt");
    EXPECT_EQ(report.find("t0ps3cret"), std::string::npos);
    EXPECT_EQ(report.find("k3y"), std::string::npos);
    // The value shown on the variable's line of the listing.
    auto shown = [&report](const std::string &inName) {
        size_t at = report.find("    " + inName + " ");
        if (at == std::string::npos)
            return std::string("(not listed)");
        size_t equal = report.find(" = ", at);
        return report.substr(equal + 3, report.find('\n', equal) - equal - 3);
    };
    EXPECT_EQ(shown("KORVA_LOAD_TEST_TOKEN"), "********");
    EXPECT_EQ(shown("KORVA_LOAD_TEST_API_KEY"), "********");
    EXPECT_EQ(shown("KORVA_LOAD_TEST_PLAIN"), "shown");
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

// Every file is named relative to the file that names it: the netlist's directory for the
// library, the include and the mapped file, the include's directory for the file it includes.
TEST_F(CircuitLoad, LibraryEntriesIncludesMappingsAndMacrosMakeTheCircuit) {
    std::string netlist = copy("library_use.cir");
    for (const char *part : {"corners.lib", "analysis.inc", "temperature.inc", "cell_1k.sub"})
        copy(part, "parts");

    T_Run load = verify(netlist);
    ASSERT_EQ(load.status, 0) << load.out << load.err;
    std::string report = readFile(mDirectory + "/library_use.rpt");
    // The missing entry is only a warning; the unused mapping is named in the trailer.
    EXPECT_EQ(report.find("WARNING: unable to find entry 'FAST' in library file "
                          "'parts/corners.lib' (ignoring .LIB directive)\n"),
              0)
        << report;
    EXPECT_NE(report.find("Processing (mapped) library file: parts/cell_1k.sub\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Instance/model mappings:\n"
                          "    X1 instance(s) use(s) model: parts/cell_1k.sub\n"
                          "    X9 instance(s) use(s) model: parts/cell_1k.sub\n"
                          "WARNING: This mapping does not actually occur. No "
                          "instance/model/type matching was found.\nCheck the .MAP directives.\n"
                          "\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    RLOAD = 3000            <- '3K'\n"), std::string::npos) << report;

    // Each divider halves into 1:3 only with the right part: X1 the mapped 1K cell against
    // the entry's 3K, X2 the entry's 100K cell against 300K, R4 the 101 of STRBIN(5, 4)
    // against 303.
    T_Run run = runLauncher(mDirectory, {"-b", "-o", netlist});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string op = readFile(mDirectory + "/library_use.op");
    EXPECT_NE(op.find("* Operating point information at 50 "), std::string::npos) << op;
    for (const char *node : {"HIGH", "LOW ", "MID "})
        EXPECT_NE(op.find(std::string("    ") + node + "  =  3.7500000e+00 V.\n"),
                  std::string::npos)
            << node << "\n"
            << op;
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
        {"* missing library\n.LIB nowhere.lib\nR1 A 0 1K\n.END\n",
         "ERROR: unable to find file or directory \"nowhere.lib\"\n"},
        {"* stimuli\nR1 A 0 1K\n.WAVEFORM\n0 EN = 0\n10N EN = 2\nFINISH\n.END\n",
         "ERROR: .WAVEFORM: invalid logic level specification (2)\n10N EN = 2\n"},
        // Left out, the section would make the run one of another circuit.
        {"* vhdl\nR1 A 0 1K\n>>> VHDL\nentity e is end e\n>>> SPICE\n.END\n",
         "(compilation error)\n"},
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
