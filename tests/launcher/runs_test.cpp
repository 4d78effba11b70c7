// Parameter sweeps run by the batch launcher: one superposed run per step in the master file
// and its SPICE3 export, the per-step copies of the report files and the per-run measurement
// table.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "op_file.h"
#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"
#include "support/scratch.h"

namespace {

// The tests run the launcher with -s for sweeps, -m for Monte Carlo and neither for calibration,
// then compare the files it leaves with closed formulas, drawn parameter values or a saved
// reference run. A master file yields the rows of its runs one after another, so runsOf has to
// split them before a run can be checked; tableRows and drawnValues do the reading for the
// measurement table and the Monte Carlo report. The fixture's directory is shared by the launches
// within one test, so a later launch can overwrite the output of an earlier one.
class Runs : public CircuitTest {
protected:
    // The rows of the column, one list per run: a run starts where the abscissa goes back.
    std::vector<std::vector<T_Row>> runsOf(const std::string &inPath, const char *inName) {
        std::vector<std::vector<T_Row>> runs;
        for (const T_Row &row : readColumn(inPath, inName)) {
            // Abscissas 0 1 2 0 1 give a run of three rows and one of two. The comparison is
            // strict, so a repeated time point stays in its run; a sweep that ran downwards would
            // be cut at each row.
            if (runs.empty() || row.time < runs.back().back().time)
                runs.emplace_back();
            runs.back().push_back(row);
        }
        return runs;
    }

    // The (swept value, measurement) rows of the per-run measurement table.
    std::vector<std::vector<double>> tableRows(const std::string &inPath) {
        std::vector<std::vector<double>> rows;
        std::istringstream lines(readFile(inPath));
        std::string line;
        // The condition itself reads and drops the three heading lines, hence the empty body.
        for (int header = 0; header < 3 && std::getline(lines, line); header++) {
        }
        double swept = 0.0;
        double value = 0.0;
        // Pairs are read until the text ends or stops being numeric; a swept value without its
        // measurement adds no row.
        while (lines >> swept >> value)
            rows.push_back({swept, value});
        return rows;
    }
};

TEST_F(Runs, ListSweepOfADividerGivesOnePlotPerValue) {
    std::string netlist = copy("step_divider.cir");
    T_Run result = runLauncher(mDirectory, {"-b", "-s", "-d", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    auto runs = runsOf(mDirectory + "/step_divider.dmf", "V(OUT)");
    ASSERT_EQ(runs.size(), 2u);
    // The swept upper resistor in run order. With the source at 4 V, OUT is 4 * 3k / (1k + 3k) = 3
    // V in the first run and 4 * 3k / (3k + 3k) = 2 V in the second.
    const double upper[] = {1e3, 3e3};
    for (size_t r = 0; r < runs.size(); r++) {
        ASSERT_EQ(runs[r].size(), 6u);
        for (const T_Row &row : runs[r]) {
            double expected = row.time * 3e3 / (upper[r] + 3e3);
            // The relative part vanishes at a source of 0 V, so the small absolute term keeps
            // rounding there from failing.
            EXPECT_NEAR(row.value, expected, 1e-9 * fabs(expected) + 1e-15) << r;
        }
    }
    std::string raw = readFile(mDirectory + "/step_divider.raw");
    // Counting this heading checks both the number of plots and that a plot holds the six points
    // of one run, not all twelve.
    size_t plots = 0;
    for (size_t at = raw.find("No. Points: 6"); at != std::string::npos;
         at = raw.find("No. Points: 6", at + 1))
        plots++;
    EXPECT_EQ(plots, 2u);
    // The skip comes this late so that the checks above also run, and can fail, where ngspice is
    // not installed.
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    std::string out = ngspice::runDeck("* load\n.control\nload " + mDirectory +
                                       "/step_divider.raw\nsetplot dc1\nprint v(out)\n"
                                       "setplot dc2\nprint v(out)\n.endc\n.end\n");
    auto rows = ngspice::rows(out);
    ASSERT_EQ(rows.size(), 12u) << out;
    for (size_t k = 0; k < rows.size(); k++) {
        // The two plots are printed one after the other, six rows each: k = 10 is the second plot
        // (10 / 6 = 1) at 4 V (10 % 6), so 2 V is expected.
        double source = static_cast<double>(k % 6);
        EXPECT_NEAR(rows[k][0], source * 3e3 / (upper[k / 6] + 3e3), 1e-9) << k;
    }
}

TEST_F(Runs, LinearSweepOfAnRcKeepsEachStepsReport) {
    std::string netlist = copy("step_rc.cir");
    T_Run result = runLauncher(mDirectory, {"-b", "-s", "-t", netlist});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    auto runs = runsOf(mDirectory + "/step_rc.tmf", "V(OUT)");
    ASSERT_EQ(runs.size(), 3u);
    for (size_t r = 0; r < runs.size(); r++) {
        // The resistor steps through 1k, 2k and 3k against 1 nF, which makes the time constants 1,
        // 2 and 3 microseconds.
        double tau = 1e3 * static_cast<double>(r + 1) * 1e-9;
        EXPECT_NEAR(runs[r].back().time, 10e-6, 1e-12);
        for (const T_Row &row : runs[r])
            EXPECT_NEAR(row.value, 1.0 - exp(-row.time / tau), 0.01) << r << " at " << row.time;
    }
    for (int k = 1; k <= 3; k++)
        EXPECT_TRUE(
            pathExists(mDirectory + "/step_rc-korva/step_rc_tr_sw_" + std::to_string(k) + ".rpt"))
            << k;
    // Three steps leave exactly the copies 1 to 3; a fourth would mean a step too many.
    EXPECT_FALSE(pathExists(mDirectory + "/step_rc-korva/step_rc_tr_sw_4.rpt"));
    // The saved series also leaves each run's rows as ICD text.
    for (size_t r = 0; r < runs.size(); r++) {
        // The text is the word ICD_block, the signal count, that many names, then rows of the
        // abscissa followed by one value per signal. Copies are numbered from 1, runs from 0.
        std::istringstream icd(readFile(mDirectory + "/step_rc-korva/step_rc_tr_sw_" +
                                        std::to_string(r + 1) + ".icd"));
        std::string word;
        size_t count = 0;
        icd >> word >> count;
        ASSERT_EQ(word, "ICD_block") << r;
        // The count itself stands for "not found". The loop does not stop at a match, because all
        // names must be consumed before the stream reaches the first number.
        size_t column = count;
        for (size_t k = 0; k < count && icd >> word; k++)
            if (word == "V(OUT)")
                column = k;
        ASSERT_LT(column, count) << r;
        std::vector<double> row(count + 1);
        for (const T_Row &expected : runs[r]) {
            for (double &value : row)
                icd >> value;
            // Catches a text with fewer rows than the master file; the read after the loop catches
            // one with more.
            ASSERT_TRUE(icd) << r;
            EXPECT_NEAR(row[0], expected.time, 1e-5 * fabs(expected.time)) << r;
            EXPECT_NEAR(row[column + 1], expected.value, 1e-5 * fabs(expected.value) + 1e-30) << r;
        }
        EXPECT_FALSE(icd >> word) << r;
    }
}

TEST_F(Runs, StepCountsEndOnTheStopValueOrPastIt) {
    struct Case {
        const char *sweep;
        std::vector<double> values;
    };
    // A sweep takes steps until it reaches the stop value or passes it: 0 to 1 by 0.3 goes on from
    // 0.9 to 1.2, while 0 to 1.1 by 0.1 ends on 1.1 with twelve values, although 0.1 has no exact
    // binary form. From 10 to 1 the step of 3 counts downwards.
    const Case cases[] = {
        {"P 0 1 0.3", {0, 0.3, 0.6, 0.9, 1.2}},
        {"P 0 1.1 0.1", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1}},
        {"P 10 1 3", {10, 7, 4, 1}},
        {"P 1 100 DEC 1", {1, 10, 100}},
        {"P LIST 0.5", {0.5}},
    };
    std::string fixture =
        readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/step_count.cir");
    for (const Case &c : cases) {
        std::string netlist = fixture;
        // The fixture must hold this 11-character text, or replace throws. Each case starts from a
        // fresh copy, since the replaced text is gone afterwards.
        netlist.replace(netlist.find("P 0 1.1 0.1"), 11, c.sweep);
        std::string path = write("step_count.cir", netlist);
        T_Run result = runLauncher(mDirectory, {"-b", "-s", "-o", path});
        ASSERT_EQ(result.status, 0) << c.sweep << result.out << result.err;
        auto rows = tableRows(mDirectory + "/step_count.op.mes.icd");
        ASSERT_EQ(rows.size(), c.values.size()) << c.sweep;
        for (size_t k = 0; k < rows.size(); k++) {
            EXPECT_NEAR(rows[k][0], c.values[k], 1e-9 * fabs(c.values[k]) + 1e-12) << c.sweep;
            // The circuit's measurement equals the swept parameter, so this shows that the value
            // reached the simulated circuit and not just the table's first column.
            EXPECT_NEAR(rows[k][1], c.values[k], 1e-6 * fabs(c.values[k]) + 1e-12) << c.sweep;
        }
    }
}

TEST_F(Runs, SweepOptionWithoutASweepFails) {
    std::string netlist = copy("divider_measure.cir");
    T_Run result = runLauncher(mDirectory, {"-b", "-s", "-o", netlist});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE((result.out + result.err).find("no .STEP or .PARAMSWEEP directive"),
              std::string::npos)
        << result.out << result.err;
}

} // namespace

namespace {

// The values of the parameter printed in every run header after the nominal one.
std::vector<double> drawnValues(const std::string &inReport, const std::string &inName) {
    std::vector<double> values;
    std::istringstream lines(inReport);
    std::string line;
    // The heading "### Monte Carlo Analysis, nominal run" lacks the "run " prefix tested below, so
    // values printed under it are passed over until the first drawn run begins.
    bool nominal = true;
    while (std::getline(lines, line)) {
        if (line.rfind("### Monte Carlo Analysis, run ", 0) == 0)
            nominal = false;
        size_t at = line.find("    " + inName + " ");
        // The name must follow four spaces at the start of the line and end with a space, so
        // asking for RVAL does not pick up RVAL2. From "    RVAL = 950" the number after " = "
        // gives 950.
        if (!nominal && at == 0 && line.find(" = ") != std::string::npos)
            values.push_back(std::stod(line.substr(line.find(" = ") + 3)));
    }
    return values;
}

TEST_F(Runs, MonteCarloDrawsFollowTheirDistribution) {
    struct Case {
        const char *distribution;
        double sigma;
        double limit;
    };
    // Both laws are centred on 1000 ohms. The uniform one spans 100 either way, so its deviation
    // is 100 / sqrt(3) = 57.735; the Gaussian one has a deviation of 100 and must stay within four
    // of them.
    for (const Case &c : {Case{"GAUSSIAN", 100.0, 400.0}, Case{"UNIFORM", 57.735, 100.0}}) {
        std::string netlist =
            readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/mc_divider.cir");
        netlist.replace(netlist.find("GAUSSIAN"), 8, c.distribution);
        std::string path = write("mc_divider.cir", netlist);
        T_Run result = runLauncher(mDirectory, {"-b", "-m", "-o", path});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        std::string report = readFile(mDirectory + "/mc_divider.mc");
        EXPECT_NE(report.find("### Monte Carlo Analysis, nominal run"), std::string::npos);
        std::vector<double> values = drawnValues(report, "RVAL");
        ASSERT_EQ(values.size(), 400u) << c.distribution;
        // One seed per drawn run is expected; the nominal run prints none, or the count would be
        // 401.
        size_t seeds = 0;
        for (size_t at = report.find("random seed"); at != std::string::npos;
             at = report.find("random seed", at + 1))
            seeds++;
        EXPECT_EQ(seeds, 400u);
        double sum = 0.0;
        for (double v : values) {
            sum += v;
            // The values are read back from printed text, so the limit gets a slack of one part in
            // 100000.
            EXPECT_LE(fabs(v - 1e3), c.limit * (1 + 1e-5)) << c.distribution;
        }
        double mean = sum / values.size();
        double squares = 0.0;
        for (double v : values)
            squares += (v - mean) * (v - mean);
        // The seed comes from the clock: five standard errors keep a sound draw from failing
        // (about once in two million runs) while a wrong width or a shifted centre still fails.
        double count = static_cast<double>(values.size());
        // For the Gaussian case the mean may be off by 5 * 100 / sqrt(400) = 25 ohms, and the
        // deviation checked next by 5 * 100 / sqrt(800), about 17.7 ohms.
        EXPECT_NEAR(mean, 1e3, 5 * c.sigma / sqrt(count)) << c.distribution;
        EXPECT_NEAR(sqrt(squares / count), c.sigma, 5 * c.sigma / sqrt(2 * count))
            << c.distribution;
        EXPECT_NE(report.find("Distribution of VOUT"), std::string::npos) << c.distribution;
        EXPECT_NE(report.find("    Nominal value     :  3.750000e+00"), std::string::npos);
    }
}

TEST_F(Runs, MonteCarloSavedCopiesHoldEachRunsOperatingPoint) {
    std::string netlist =
        readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/mc_divider.cir");
    // Replaces the run count and appends the option in one go; this relies on the first "400" in
    // the fixture being that count.
    netlist.replace(netlist.find("400"), 3, "3 SAVE=YES");
    std::string path = write("mc_divider.cir", netlist);
    T_Run result = runLauncher(mDirectory, {"-b", "-m", "-o", path});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<double> values = drawnValues(readFile(mDirectory + "/mc_divider.mc"), "RVAL");
    ASSERT_EQ(values.size(), 3u);
    // The copy without a number belongs to the nominal run; the drawn runs follow as _1, _2 and
    // _3.
    std::string copies = mDirectory + "/mc_divider-korva/mc_divider_op_mc";
    EXPECT_NEAR(nodeVoltage(readFile(copies + ".op"), "OUT"), 3.75, 1e-6);
    for (size_t k = 0; k < values.size(); k++) {
        std::string op = readFile(copies + "_" + std::to_string(k + 1) + ".op");
        // Ties each saved copy to its own draw: a run that drew 1100 ohms must show 5 * 3000 /
        // 4100, about 3.6585 V, so swapped or repeated copies fail.
        EXPECT_NEAR(nodeVoltage(op, "OUT"), 5 * 3e3 / (values[k] + 3e3), 1e-5) << k;
        EXPECT_TRUE(pathExists(copies + "_" + std::to_string(k + 1) + ".rpt")) << k;
    }
}

TEST_F(Runs, MonteCarloTransientExportsTheNominalAndEveryRun) {
    std::string path = write("mc_rc.cir", "* RC drawn anew per run\nV1 IN 0 PWL(0 0 1u 1)\n"
                                          "R1 IN OUT RVAL\nC1 OUT 0 1n\n.PARAM RVAL=1k\n"
                                          ".MONTECARLO RVAL TOL 0.1 UNIFORM\n"
                                          ".RUNMONTECARLO 3\n.OPTIONS RAWBIN\n"
                                          ".TRAN 100n 2u\n.PRINT TRAN V(OUT)\n.END\n");
    T_Run result = runLauncher(mDirectory, {"-b", "-m", "-t", path});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string raw = readFile(mDirectory + "/mc_rc.raw");
    size_t plots = 0;
    for (size_t at = raw.find("Plotname: "); at != std::string::npos;
         at = raw.find("Plotname: ", at + 1))
        plots++;
    // Three drawn runs and the nominal one.
    EXPECT_EQ(plots, 4u);
}

// The circuit of the calibration runs: a divider with an RC at its output, so both printed
// signals have a shape; the resistor and the .CALIBRATE line vary per run.
std::string calibratedCircuit(const char *inResistor, const char *inCalibrate) {
    return std::string("* calibration against a reference run\n"
                       "V1 IN 0 PWL(0 0 1u 1)\n"
                       "R1 IN OUT ") +
           inResistor +
           "\nR2 OUT 0 3k\nC1 OUT 0 1n\n"
           ".TRAN 50n 5u\n.PRINT TRAN V(IN) V(OUT)\n" +
           inCalibrate + "\n.END\n";
}

TEST_F(Runs, CalibrationComparesEverySignalWithTheReference) {
    std::string netlist = write("rc.cir", calibratedCircuit("1k", ""));
    T_Run reference = runLauncher(mDirectory, {"-b", "-t", netlist});
    ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
    // The later launches write rc.tmf again, so the reference has to be kept under another name.
    write("ref.tmf", readFile(mDirectory + "/rc.tmf"));
    // Unquoted, the name reaches the kernel upper case.
    const std::string calibrate = ".CALIBRATE TRAN ref.tmf TOL=1% AUTO=";
    // With 1.1k, OUT settles at 3 / 4.1 = 0.732 V instead of 3 / 4 = 0.75 V, about 2.4% low and
    // beyond the 1% tolerance. V(IN) is set by the source and passes with either resistor. The
    // flag is not read for the OFF case, which expects no report at all.
    struct {
        const char *resistor;
        const char *automatic;
        bool outPasses;
    } cases[] = {{"1k", "ON", true}, {"1.1k", "ON", false}, {"1.1k", "OFF", true}};
    for (const auto &c : cases) {
        std::string report = mDirectory + "/rc.calib";
        // Without this the report of the case before would still be there and make the OFF case
        // fail, or stand in for a report that was not written.
        remove(report.c_str());
        write("rc.cir", calibratedCircuit(c.resistor, (calibrate + c.automatic).c_str()));
        T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
        ASSERT_EQ(result.status, 0) << c.resistor << result.out << result.err;
        if (std::string(c.automatic) == "OFF") {
            EXPECT_FALSE(pathExists(report));
            continue;
        }
        std::string text = readFile(report);
        EXPECT_NE(text.find("Compared signals: 2"), std::string::npos) << text;
        size_t in = text.find("V(IN)");
        size_t out = text.find("V(OUT)");
        ASSERT_NE(in, std::string::npos) << text;
        ASSERT_NE(out, std::string::npos) << text;
        // The verdict is the six characters before the first colon after the signal's name;
        // "passed" and "FAILED" have the same length, so one offset serves both.
        EXPECT_EQ(text.compare(text.find(':', in) - 6, 6, "passed"), 0) << text;
        EXPECT_EQ(text.compare(text.find(':', out) - 6, 6, c.outPasses ? "passed" : "FAILED"), 0)
            << c.resistor << text;
    }
}

TEST_F(Runs, CalibrationWithoutItsReferenceWritesNoReport) {
    // The name is quoted to keep its lower case, which the message checked below repeats.
    std::string netlist =
        write("rc.cir", calibratedCircuit("1k", ".CALIBRATE TRAN 'missing.tmf' TOL=1% AUTO=ON"));
    T_Run result = runLauncher(mDirectory, {"-b", "-t", netlist});
    EXPECT_NE((result.out + result.err)
                  .find("(.CALIBRATE) Unable to find " + mDirectory + "/missing.tmf file"),
              std::string::npos)
        << result.out << result.err;
    EXPECT_FALSE(pathExists(mDirectory + "/rc.calib"));
    // A reference that cannot be found costs the report but not the analysis, whose master file is
    // still written.
    EXPECT_TRUE(pathExists(mDirectory + "/rc.tmf"));
}

} // namespace
