// Electrical rule checks end to end: rules listed at load, violations and summaries written
// into the report by the operating point, the DC sweep and the transient run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "result_file.h"
#include "run.h"

namespace {

// Adds rule and check directives to a fixture circuit, runs the launcher on it in batch mode and
// searches the text of the report it writes. The tests go through run(), which returns the whole
// report, and count() tells how often a line occurs where a repeated or missing line matters.
// Rules come from the fixture, from the added lines or from both, so a test may see messages of
// rules it didn't add. The abort test also reads the trace file, to compare the last saved row
// with the reported time.
class RuleCheckRun : public CircuitTest {
protected:
    // The fixture with lines added before its .END, run with the option; the report's text.
    std::string run(const std::string &inFixture, const std::string &inLines, const char *inOption,
                    int inStatus = 0) {
        // KORVA_SOURCE_DIR must be set in the environment, since a std::string can't be made from
        // the null pointer getenv gives otherwise.
        std::string text = readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/" +
                                    inFixture + ".cir");
        // The last .END is the one replaced, because other directives such as .ENDS begin with the
        // same letters. inLines must end with a line break or be empty, or the .END put back would
        // join its last line.
        text.replace(text.rfind(".END"), 4, inLines + ".END");
        std::string netlist = write(inFixture + ".cir", text);
        T_Run result = runLauncher(mDirectory, {"-b", inOption, netlist});
        // An EXPECT is used since the ASSERT macros return without a value and don't compile in a
        // function that returns a string. The report is therefore read after a wrong status too.
        EXPECT_EQ(result.status, inStatus) << result.out << result.err;
        return readFile(mDirectory + "/" + inFixture + ".rpt");
    }
};

size_t count(const std::string &inText, const std::string &inPart) {
    size_t found = 0;
    // The search resumes one character after the last match, so overlapping matches would count
    // separately.
    for (size_t at = inText.find(inPart); at != std::string::npos; at = inText.find(inPart, at + 1))
        found++;
    return found;
}

TEST_F(RuleCheckRun, OperatingPointReportsEveryViolatingDevice) {
    std::string report = run("erc_divider", ".CHECK ERC=YES\n", "-o");
    // Each entry is one unbroken block, so the order of its lines and their indentation are
    // checked along with the words.
    for (const char *line :
         {"Electrical Rule Checks:\n    RMAX\n      - 2 R device(s) selected by 'R*'\n"
          "      - 1 check(s) for dc analyses\n      - warn on violation\n"
          "      - check 'abs(VR(@)) < 1'\n",
          "ERC: RMAX - device 'R1' check 'abs(VR(@)) < 1' violated at 0s\n"
          "ERC: RMAX - device 'R2' check 'abs(VR(@)) < 1' violated at 0s\n"
          "ERC: 2 electrical rule violations detected for dc analysis\n"
          "     RMAX - 2 violations detected\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

TEST_F(RuleCheckRun, ChecksStayOffUnlessACheckDirectiveTurnsThemOn) {
    // The fixture's own rule is violated once checks are on, as the test above shows, so the
    // absence of violations here comes from the switch and not from the circuit.
    for (const char *lines : {"", ".CHECK ERC=NO\n"}) {
        SCOPED_TRACE(lines);
        std::string report = run("erc_divider", lines, "-o");
        EXPECT_NE(report.find("ERC: no electrical rule checks performed for dc analysis (checks "
                              "are disabled)\n"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find("violated"), std::string::npos) << report;
    }
}

TEST_F(RuleCheckRun, SweepCountsEveryPointAndWritesBelowTheLimit) {
    std::string report = run("erc_divider",
                             ".ERC NAME=LOW DEVICE=R1 CHECK='abs(VR(@)) < 0.1' ANALYSIS=DC "
                             "WLIMIT=3\n.CHECK ERC=YES\n.DC V1 1 5 1\n",
                             "-d");
    // The sweep has five points, 1 to 5 V, and R1 violates the rule at each. WLIMIT=3 lets two
    // messages through, the first and the second, while the summary still counts 5.
    EXPECT_EQ(count(report, "ERC: LOW - device 'R1' check 'abs(VR(@)) < 0.1' violated at 0s\n"), 2u)
        << report;
    // One summary covers the whole sweep rather than one for each point. Messages of the fixture's
    // own rule may stand in the same report, so the other checks look for LOW by name.
    EXPECT_EQ(count(report, "electrical rule violations detected for dc analysis"), 1u) << report;
    EXPECT_NE(report.find("     LOW - 5 violations detected\n"), std::string::npos) << report;
}

TEST_F(RuleCheckRun, TimeWidthKeepsShortExcursionsAndTheWindowKeepsEarlyOnes) {
    // The number serves as the expected count of messages and as the number in the summary, which
    // must appear even when it is 0.
    struct Case {
        const char *mCheck;
        size_t mViolations;
    } cases[] = {{".CHECK ERC=YES\n", 1}, {".CHECK ERC=YES TSTART=4n\n", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mCheck);
        std::string report = run("erc_pwl", c.mCheck, "-t");
        EXPECT_EQ(count(report, "violated"), c.mViolations) << report;
        // The text stops after the leading digits of the start time, so the remaining digits and
        // the unit are left open.
        EXPECT_EQ(count(report, "ERC: Rule 1 - check 'V(IN) < 2.5' violated from 1.0"),
                  c.mViolations)
            << report;
        EXPECT_EQ(count(report, "(time width "), c.mViolations) << report;
        EXPECT_NE(report.find("ERC: " + std::to_string(c.mViolations) +
                              " electrical rule violations detected for transient analysis\n"),
                  std::string::npos)
            << report;
    }
}

TEST_F(RuleCheckRun, ModelRulesReadInternalVariablesAndRefuseForeignFunctions) {
    std::string report = run("erc_inverter", "", "-t");
    for (const char *line :
         {"WARNING: ERC CAP - invalid function 'VGS' in erc check 'VGS(@) < 5.5' for C device\n",
          "    VTH\n      - 1 M device(s) selected by NMOS model(s)\n",
          "    NMODEL\n      - 1 M device(s) selected by 'N*' model(s)\n",
          "ERC: NOPE - check 'IN(@.NOPE) > 0' disabled to avoid further warnings\n",
          "ERC: 0 electrical rule violations detected for transient analysis\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The transient has many points, yet the failed evaluation is reported once, because the rule
    // is disabled after it. It doesn't count as a violation either: the summary expected above
    // says 0.
    EXPECT_EQ(count(report, "ERC: NOPE - device 'M1' failed evaluation of 'IN(@.NOPE) > 0' at "),
              1u)
        << report;
    EXPECT_EQ(count(report, "IN(M1NOPE) = <error> ; \n"), 1u) << report;
    EXPECT_EQ(report.find("violated"), std::string::npos) << report;
}

// The terminal currents of transistors are read as a resistor's: each rule below holds or is
// violated by the operating point (R1 3 mA; Q1 IC 57 uA, IB 0.57 uA, IE -57 uA and no
// substrate current; M1 ID 32 uA and nothing into its fifth node).
TEST_F(RuleCheckRun, TransistorCurrentsAreCheckedAsAResistorsIs) {
    // The rules come in pairs that bracket a current. IC(@) < 10u must be violated and IC(@) < 1m
    // must hold, which 57 uA satisfies and a reading of zero would not. The IE pair of Q1 uses
    // negative limits, so a reading with the wrong sign fails it. For currents that are zero, the
    // SOME rule must be violated and the NONE rule must hold.
    const struct {
        const char *mName;
        const char *mDevice;
        const char *mCheck;
        bool mViolated;
    } rules[] = {
        {"IRLOW", "R1", "IR(@) < 1m", true},          {"IRHIGH", "R1", "IR(@) < 10m", false},
        {"ICLOW", "Q1", "IC(@) < 10u", true},         {"ICHIGH", "Q1", "IC(@) < 1m", false},
        {"IBLOW", "Q1", "IB(@) < 100n", true},        {"IBHIGH", "Q1", "IB(@) < 10u", false},
        {"IELOW", "Q1", "IE(@) > -10u", true},        {"IEHIGH", "Q1", "IE(@) > -1m", false},
        {"ISSOME", "Q1", "abs(IS(@)) > 1n", true},    {"ISNONE", "Q1", "abs(IS(@)) < 1n", false},
        {"IDLOW", "M1", "ID(@) < 10u", true},         {"IDHIGH", "M1", "ID(@) < 100u", false},
        {"FIFTHSOME", "M1", "abs(IE(@)) > 1n", true}, {"FIFTHNONE", "M1", "abs(IE(@)) < 1n", false},
    };
    std::string lines;
    for (const auto &rule : rules)
        lines += std::string(".ERC NAME=") + rule.mName + " DEVICE=" + rule.mDevice + " CHECK='" +
                 rule.mCheck + "' ANALYSIS=DC\n";
    std::string report = run("erc_transistors", lines, "-o");
    // A rule that couldn't be evaluated reports no violation and would pass for one that holds, so
    // failed evaluations are excluded first.
    EXPECT_EQ(report.find("failed evaluation"), std::string::npos) << report;
    for (const auto &rule : rules) {
        std::string violation = std::string("ERC: ") + rule.mName + " - device '" + rule.mDevice +
                                "' check '" + rule.mCheck + "' violated at 0s\n";
        EXPECT_EQ(count(report, violation), rule.mViolated ? 1u : 0u) << violation << report;
    }
}

TEST_F(RuleCheckRun, AbortEndsTheRunAtTheFirstViolationAndReportsIt) {
    std::string report = run("erc_abort", "", "-t", 1);
    const std::string prefix = "ERC: LIMIT - check 'V(OUT) < 4' violated at ";
    ASSERT_EQ(count(report, prefix), 1u) << report;
    // The position just after the prefix is where the time begins. strtod reads the number and
    // leaves unit pointing at what follows it.
    size_t at = report.find(prefix) + prefix.size();
    char *unit = nullptr;
    double violated = strtod(report.c_str() + at, &unit);
    // The scaling below is right just for microseconds, so another unit ends the test here.
    ASSERT_EQ(std::string(unit, 3), "us\n") << report;
    violated *= 1e-6;
    // V(OUT) = 5 (1 - exp(-t / tau)) reaches 4 V at tau ln 5.
    double crossing = 1e-6 * log(5.0);
    std::vector<T_Row> rows = readColumn(mDirectory + "/erc_abort.tmf", "V(OUT)");
    ASSERT_FALSE(rows.empty());
    // The point that violates the rule isn't saved: the trace ends before the crossing and below 4
    // V, while the reported time lies at the crossing or less than 0.1 us after it.
    EXPECT_LT(rows.back().time, crossing);
    EXPECT_LT(rows.back().value, 4.0);
    EXPECT_GE(violated, crossing);
    EXPECT_LT(violated, crossing + 0.1e-6);
    // The summary is written although the run was aborted and exits with status 1.
    EXPECT_NE(report.find("ERC: 1 electrical rule violations detected for transient analysis\n"),
              std::string::npos)
        << report;
}

} // namespace
