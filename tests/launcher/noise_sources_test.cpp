// Noise voltage and current sources run by the launcher: their densities in the noise analysis
// (as parameters, from spectrum files in each format) and their sampled noise in transient runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

// Checks noise sources end to end: each test rewrites a circuit, runs the launcher on it in batch
// mode and compares columns of the result files with values worked out by hand. The run helper
// leaves the netlist's path in mNetlist, and column derives the result file's path from it, so
// column is only meaningful after run. A second run of the same circuit uses the same file names,
// so a test that compares runs reads its columns before starting the next one. Option -n goes with
// .nmf results, whose rows carry a frequency in the time field, and -t with .tmf results over
// time.
class NoiseSources : public CircuitTest {
protected:
    // The fixture with its lines changed by the replacements, run with the analysis option.
    T_Run run(const std::string &inName, const std::string &inOption,
              const std::vector<std::pair<std::string, std::string>> &inChanges = {}) {
        // The environment variable has to be set before the tests start: getenv returns null for
        // an unset one, and a std::string must not be built from null.
        std::string source = std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/" + inName;
        std::string text = readFile(source);
        // The first of each pair is a regular expression, so a literal dot needs escaping, as in
        // "\\.PRINT". Every match is replaced, and later pairs work on the text that earlier ones
        // produced. A pattern that matches nothing leaves the text as it was without failing the
        // test.
        for (const auto &[from, to] : inChanges)
            text = std::regex_replace(text, std::regex(from), to);
        mNetlist = write(inName, text);
        T_Run result = runLauncher(mDirectory, {"-b", inOption, mNetlist});
        // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot be
        // used in a function that returns a result. The changed netlist is printed with the
        // output, as it exists nowhere in the sources.
        EXPECT_EQ(result.status, 0) << text << result.out << result.err;
        return result;
    }

    // Swaps the part after the last dot: a netlist ending in noise_source.cir with ".nmf" reads
    // noise_source.nmf beside it.
    std::vector<T_Row> column(const std::string &inExtension, const char *inName) {
        return readColumn(mNetlist.substr(0, mNetlist.rfind('.')) + inExtension, inName);
    }

    std::string mNetlist;
};

// Finds the row by relative distance, since a swept frequency may be off by rounding: for 100 Hz a
// row within 1e-7 Hz is taken.
double at(const std::vector<T_Row> &inRows, double inFrequency) {
    for (const T_Row &row : inRows)
        if (fabs(row.time - inFrequency) <= 1e-9 * inFrequency)
            return row.value;
    // Besides this failure, the NaN returned makes a later EXPECT_NEAR fail too, because no
    // comparison with NaN holds.
    ADD_FAILURE() << "no row at " << inFrequency;
    return NAN;
}

TEST_F(NoiseSources, WhiteVoltageNoiseIsTheOutputNoiseAtEveryFrequency) {
    run("noise_source.cir", "-n");
    std::vector<T_Row> output = column(".nmf", "ONOISE");
    std::vector<T_Row> psd = column(".nmf", "IN(VN.PSD)");
    std::vector<T_Row> root = column(".nmf", "IN(VN.SQRT_PSD)");
    // The sizes are asserted, not expected, because the loop indexes the vectors in step. THN=10n
    // is an amplitude density of 1e-8, so its power density is 1e-16; the tolerances are one part
    // in 1e9 of each.
    ASSERT_EQ(output.size(), 61u);
    ASSERT_EQ(psd.size(), 61u);
    for (size_t i = 0; i < output.size(); i++) {
        EXPECT_NEAR(output[i].value, 1e-8, 1e-17) << output[i].time;
        EXPECT_NEAR(psd[i].value, 1e-16, 1e-25) << psd[i].time;
        EXPECT_NEAR(root[i].value, 1e-8, 1e-17) << root[i].time;
    }
    // The raw export holds the same rows.
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    // Each printed row holds the two expressions in the order they are asked for: ONOISE first,
    // then the density.
    auto printed = ngspice::printRows(mDirectory + "/noise_source.raw", "print ONOISE IN(VN.PSD)");
    ASSERT_EQ(printed.size(), output.size());
    for (size_t i = 0; i < printed.size(); i++) {
        ASSERT_EQ(printed[i].size(), 2u);
        EXPECT_NEAR(printed[i][0], 1e-8, 1e-17);
        EXPECT_NEAR(printed[i][1], 1e-16, 1e-25);
    }
}

// PSD = GNOISE^2 (FLN^2 / f^ALPHA + THN^2) (1 + f^2 / FC^2)^-N.
TEST_F(NoiseSources, FlickerRollOffAndGainShapeTheDensity) {
    struct Case {
        const char *mLine;
        double mFrequency;
        double mPsd;
    };
    // By the formula, FLN=1u at 100 Hz gives 1e-12 / 100 = 1e-14 on top of the white 1e-16. At f =
    // FC with N=1 the last factor is 1/2, and a gain of 3 multiplies by 9. A gain of -1 is the
    // exception to the square: the expected density is zero, not 1e-16.
    const Case cases[] = {
        {"VN A OUT NOISE THN=10n FLN=1u ALPHA=1", 100.0, 1e-14 + 1e-16},
        {"VN A OUT NOISE THN=10n FC=1k N=1", 1e3, 0.5e-16},
        {"VN A OUT NOISE THN=10n GNOISE=0", 100.0, 0.0},
        {"VN A OUT NOISE THN=10n GNOISE=-1", 100.0, 0.0},
        {"VN A OUT NOISE THN=10n GNOISE=3", 100.0, 9e-16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mLine);
        run("noise_source.cir", "-n", {{"VN A OUT NOISE THN=10n", c.mLine}});
        double psd = at(column(".nmf", "IN(VN.PSD)"), c.mFrequency);
        // The tolerance scales with the expected value, so the cases with a density of 0 demand
        // exactly 0.
        EXPECT_NEAR(psd, c.mPsd, 1e-9 * c.mPsd);
        // ONOISE is an amplitude density and has to be squared before it compares with a power
        // density.
        EXPECT_NEAR(pow(at(column(".nmf", "ONOISE"), c.mFrequency), 2), c.mPsd, 1e-9 * c.mPsd);
    }
}

TEST_F(NoiseSources, CurrentSourceOfMultiplicityFourHasFourTimesTheDensity) {
    run("noise_current.cir", "-n");
    std::vector<T_Row> single = column(".nmf", "IN(IN1.PSD)");
    std::vector<T_Row> singleOutput = column(".nmf", "ONOISE");
    // The first run's columns are already in memory, so this run may replace its result file.
    run("noise_current.cir", "-n", {{"THN=1n", "THN=1n M=4"}});
    std::vector<T_Row> four = column(".nmf", "IN(IN1.PSD)");
    std::vector<T_Row> fourOutput = column(".nmf", "ONOISE");
    ASSERT_EQ(single.size(), four.size());
    ASSERT_FALSE(single.empty());
    for (size_t i = 0; i < single.size(); i++) {
        EXPECT_NEAR(single[i].value, 1e-18, 1e-27);
        EXPECT_NEAR(four[i].value, 4e-18, 4e-27);
        // Three more sources' worth through the divider's 500 ohms.
        double added = pow(fourOutput[i].value, 2) - pow(singleOutput[i].value, 2);
        // Subtracting the squared outputs cancels what the rest of the circuit adds equally to
        // both runs. What remains is 3e-18 * 250000 = 7.5e-13.
        EXPECT_NEAR(added, 3e-18 * 500.0 * 500.0, 1e-9 * 3e-18 * 500.0 * 500.0);
    }
}

TEST_F(NoiseSources, ValuesOfLinesAndCardsThatAreNotTheSourcesAreWarnedAbout) {
    T_Run result = run("noise_warnings.cir", "-n");
    for (
        const char *warning : {
            "WARNING: model NM: YSCALE is equal to DB. YSCALE is set to LIN\n",
            "WARNING: unsupported parameter 'COLOR' in .MODEL NM statement ignored\n",
            "WARNING: unsupported parameter 'WHAT' in .MODEL NM statement ignored\n",
            "WARNING: VN: unexpected instance parameter '5' ignored\n",
            "WARNING: instance VN: XSCALE is equal to MID. XSCALE is set to LIN\n",
            "WARNING: VN: unexpected instance parameter 'FOO=3' ignored\n",
            "WARNING: VN: unexpected instance parameter 'BAR=\"T\"' ignored (unexpected string "
            "value)\n",
            "WARNING: instance VN: signal name is not given, the transient noise simulation is not "
            "posible.\n",
            "WARNING: instance VM: signal name is not given, the transient noise simulation is not "
            "posible.\n",
        })
        EXPECT_NE(result.out.find(warning), std::string::npos) << warning << result.out;
    // The list above has nine entries, so this count also catches an additional warning that the
    // list does not name.
    EXPECT_NE(result.out.find("Load completed with 9 warning(s)"), std::string::npos) << result.out;
    // The positional 5 is no DC value; the card's THN reaches VM; the phase after AC is taken.
    for (const T_Row &row : column(".nmf", "ONOISE"))
        EXPECT_NEAR(row.value, 1e-8, 1e-17) << row.time;
}

TEST_F(NoiseSources, TextsLongerThanTheRecordHoldsAreIgnored) {
    // One character over the limit of 1023 that the warning states.
    std::string name(1024, 'F');
    T_Run result = run("noise_source.cir", "-n",
                       {{"THN=10n", "THN=10n FILE=\"" + name + "\" SIGNAL=\"" + name + "\""}});
    EXPECT_NE(result.out.find("WARNING: VN: instance parameter 'FILE' ignored (longer than 1023 "
                              "characters)\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("WARNING: VN: instance parameter 'SIGNAL' ignored"),
              std::string::npos);
    // With FILE dropped the source must not try to open anything, so no error is reported, and the
    // density comes from THN alone.
    EXPECT_EQ(result.err, "");
    for (const T_Row &row : column(".nmf", "ONOISE"))
        EXPECT_NEAR(row.value, 1e-8, 1e-17);
}

// The table VOUT, VIN at 10 Hz (1e-9, 2e-9) and 100 Hz (3e-9, 4e-9) in the binary form: a
// 16-bit count, per signal a 16-bit word, the 32-bit length of the name with its zero byte and
// the name, then the rows of doubles; all of it byte-reversed when swapped.
std::string binaryTable(bool inSwapped) {
    std::string bytes;
    // Reverses each number as one field, which turns it into the other byte order. The names
    // bypass this and are appended in reading order in both forms.
    auto put = [&](const void *inData, size_t inSize) {
        std::string field(static_cast<const char *>(inData), inSize);
        if (inSwapped)
            field.assign(field.rbegin(), field.rend());
        bytes += field;
    };
    uint16_t count = 2;
    put(&count, sizeof count);
    for (const char *name : {"VOUT", "VIN"}) {
        uint16_t word = 0;
        // The count includes the terminating zero: 5 for VOUT and 4 for VIN. The append below
        // copies that many bytes, so the zero ends up in the table as well.
        uint32_t length = static_cast<uint32_t>(strlen(name) + 1);
        put(&word, sizeof word);
        put(&length, sizeof length);
        bytes.append(name, length);
    }
    // Each row is the frequency followed by one value per signal, in the order in which the names
    // were written.
    for (double value : {10.0, 1e-9, 2e-9, 100.0, 3e-9, 4e-9})
        put(&value, sizeof value);
    return bytes;
}

TEST_F(NoiseSources, SpectrumFilesOfEveryFormatGiveTheSameDensity) {
    copy("noise_spectrum.freq");
    copy("noise_spectrum.icd");
    write("spectrum.bin", binaryTable(false));
    write("spectrum.swapped", binaryTable(true));
    for (const char *file :
         {"NOISE_SPECTRUM.FREQ", "noise_spectrum.icd", "spectrum.bin", "spectrum.swapped"}) {
        SCOPED_TRACE(file);
        // The first name replaces itself, so that pass runs the fixture unchanged.
        run("noise_file.cir", "-n", {{"NOISE_SPECTRUM.FREQ", file}});
        std::vector<T_Row> output = column(".nmf", "ONOISE");
        ASSERT_EQ(output.size(), 3u);
        // Linear interpolation of VIN half-way: 3e-9.
        EXPECT_NEAR(output[1].time, 55.0, 1e-12);
        EXPECT_NEAR(output[1].value, 3e-9, 1e-18);
        // The end points show that the column is chosen by name: in the binary tables VOUT would
        // give 1e-9 and 3e-9 here.
        EXPECT_NEAR(output[0].value, 2e-9, 1e-18);
        EXPECT_NEAR(output[2].value, 4e-9, 1e-18);
        EXPECT_NEAR(at(column(".nmf", "IN(VN.PSD)"), 55.0), 9e-18, 1e-27);
    }
}

// The density of VIN at 10, 55 and 100 Hz as the file and the scales give it.
TEST_F(NoiseSources, SpectrumFileValuesBetweenAndOutsideTheRows) {
    // Interpolated in decibels, 45 of the 90 Hz along the way: -165 dB, a density of about
    // 3.16e-17.
    const double dbAt55 = -170.0 + 10.0 * 45.0 / 90.0;
    struct Case {
        const char *mText;
        const char *mScales;
        double mDensity[3];
        const char *mError;
    };
    // Without scales the file's values are amplitudes, so 2e-9 gives 4e-18. With XSCALE LOG the
    // weight at 55 Hz is log(5.5) / log(10) = 0.74, an amplitude of about 3.48e-9 and a density of
    // about 1.21e-17. With YSCALE LOG the values are decibels of power: -170 gives 1e-17. The
    // table from 20 to 50 Hz misses all three analysis frequencies and so gives zeros.
    const Case cases[] = {
        // A first row at DC is skipped.
        {"FREQ VIN\n0 5e-9\n10 2e-9\n100 4e-9\n", "", {4e-18, 9e-18, 16e-18}, ""},
        // Nothing below the first row or above the last.
        {"FREQ VIN\n20 2e-9\n50 4e-9\n", "", {0.0, 0.0, 0.0}, ""},
        {"FREQ VIN\n10 2e-9\n100 4e-9\n",
         "XSCALE=\"LOG\"",
         {4e-18, pow(2e-9 + 2e-9 * log(5.5) / log(10.0), 2), 16e-18},
         ""},
        {"FREQ VIN\n10 -170\n100 -160\n",
         "YSCALE=\"LOG\"",
         {1e-17, pow(10.0, 0.1 * dbAt55), 1e-16},
         ""},
        // Ten names at most: the eleventh is not found.
        {"FREQ A B C D E F G H I J VIN\n10 0 0 0 0 0 0 0 0 0 0 2e-9\n",
         "",
         {0.0, 0.0, 0.0},
         "instance VN: unable to find the signal 'VIN'"},
        {"FREQ VIN\n100 2e-9\n10 4e-9\n",
         "",
         {0.0, 0.0, 0.0},
         "instance VN: the frequency axis decreases"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mText);
        write("table.freq", c.mText);
        // The scales are added right behind the signal's name, so they become parameters of the
        // same source.
        T_Run result = run("noise_file.cir", "-n",
                           {{"NOISE_SPECTRUM.FREQ", "table.freq"},
                            {"SIGNAL=\"VIN\"", std::string("SIGNAL=\"VIN\" ") + c.mScales}});
        // Even where an error is reported the launcher has to exit with status 0, as run checks,
        // and still write all three rows with a density of zero.
        EXPECT_NE(result.err.find(c.mError), std::string::npos) << result.err;
        std::vector<T_Row> psd = column(".nmf", "IN(VN.PSD)");
        ASSERT_EQ(psd.size(), 3u);
        for (size_t i = 0; i < 3; i++)
            EXPECT_NEAR(psd[i].value, c.mDensity[i], 1e-9 * c.mDensity[i]) << psd[i].time;
    }
}

TEST_F(NoiseSources, AMissingSignalIsReportedAtEveryFrequencyAndTheRunCompletes) {
    copy("noise_spectrum.freq");
    // THN is added so that there is something to fall back on: the output must then be the white
    // 1e-8.
    T_Run result = run("noise_file.cir", "-n", {{"SIGNAL=\"VIN\"", "SIGNAL=\"X\" THN=10n"}});
    std::string message = "instance VN: unable to find the signal 'X'";
    size_t count = 0;
    for (size_t at = result.err.find(message); at != std::string::npos;
         at = result.err.find(message, at + 1))
        count++;
    // The analysis has three frequencies and the message comes once for each.
    EXPECT_EQ(count, 3u) << result.err;
    EXPECT_NE(result.out.find("Noise analysis completed."), std::string::npos) << result.out;
    for (const T_Row &row : column(".nmf", "ONOISE"))
        EXPECT_NEAR(row.value, 1e-8, 1e-17);
}

TEST_F(NoiseSources, UnreadableSpectrumFilesAreReportedAndIgnored) {
    struct Case {
        const char *mName;
        // A std::string, because one of the texts contains zero bytes; it is built with an
        // explicit length, as a plain C string would end at the first of them.
        std::string mText;
        const char *mMessage;
    };
    // The messages separate three stages: a file that cannot be opened, one too short to be read
    // at all, and one whose contents fail while being read, through a negative count, a count far
    // above the names present or an overlong name.
    const Case cases[] = {
        {"missing.freq", "", "instance VN: unable to open the file 'MISSING.FREQ'"},
        {"short.freq", "FRE", "instance VN: unable to read the file 'SHORT.FREQ'"},
        {"negative.icd", "ICD_BLOCK -2 VOUT VIN\n10 1 2\n",
         "instance VN: reading the file 'NEGATIVE.ICD'"},
        {"huge.icd", "ICD_BLOCK 1000000 VOUT VIN\n10 1 2\n",
         "instance VN: reading the file 'HUGE.ICD'"},
        {"long.freq", "FREQ " + std::string(1025, 'A') + " VIN\n10 1 2\n",
         "instance VN: reading the file 'LONG.FREQ'"},
        {"garbage.bin", std::string("\x05\x00\x00\x00\xff\xff\xff\x7f", 8) + "VIN",
         "instance VN: reading the file 'GARBAGE.BIN'"},
    };
    // Quoted names reach the source upper-cased; the file is found in any case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mName);
        // Left unwritten so that opening it fails.
        if (strcmp(c.mName, "missing.freq") != 0)
            write(c.mName, c.mText);
        T_Run result = run("noise_file.cir", "-n",
                           {{"NOISE_SPECTRUM.FREQ", c.mName}, {"VIN\"", "VIN\" THN=10n"}});
        EXPECT_NE(result.err.find(c.mMessage), std::string::npos) << result.err;
        // A rejected file must leave the source's own THN in force, giving the same output as if
        // no file were named.
        for (const T_Row &row : column(".nmf", "ONOISE"))
            EXPECT_NEAR(row.value, 1e-8, 1e-17);
    }
}

// Over the rows after the first, which is at t = 0.
double meanSquare(const std::vector<T_Row> &inRows) {
    // Needs at least two rows, since it divides by their number less one. The callers assert 1001
    // rows first, which makes the divisor 1000.
    double sum = 0.0;
    for (size_t i = 1; i < inRows.size(); i++)
        sum += inRows[i].value * inRows[i].value;
    return sum / static_cast<double>(inRows.size() - 1);
}

TEST_F(NoiseSources, WhiteTransientNoiseHasTheVarianceOfItsDensity) {
    // The density of 1e-12 times the bandwidth up to half the sampling rate, 1 / (2 * 10 ns) = 50
    // MHz, which is 5e-5. The average over 1000 random samples only approaches this, hence the 3
    // percent allowed below.
    const double variance = 1e-12 / (2.0 * 10e-9);
    std::vector<std::vector<T_Row>> runs;
    // Seed 5 runs twice to show that a seed repeats its noise exactly, and 11 shows that another
    // seed changes it.
    for (const char *seed : {"5", "5", "11"}) {
        // The option line is put in front of the .PRINT statement, which is itself kept.
        run("noise_white.cir", "-t",
            {{"\\.PRINT", std::string(".OPTIONS SEED=") + seed + "\n.PRINT"}});
        std::vector<T_Row> rows = column(".tmf", "V(OUT)");
        ASSERT_EQ(rows.size(), 1001u);
        EXPECT_EQ(rows[0].time, 0.0);
        EXPECT_EQ(rows[0].value, 0.0);
        EXPECT_NEAR(meanSquare(rows), variance, 0.03 * variance) << seed;
        runs.push_back(rows);
    }
    for (size_t i = 0; i < runs[0].size(); i++)
        ASSERT_EQ(runs[0][i].value, runs[1][i].value) << i;
    size_t same = 0;
    // Starts at 1 because the row at t = 0 is zero under every seed and would count as equal.
    for (size_t i = 1; i < runs[0].size(); i++)
        same += runs[0][i].value == runs[2][i].value;
    EXPECT_EQ(same, 0u);

    // The raw export of the last run holds its rows.
    if (ngspice::present()) {
        // The raw file belongs to the latest run, seed 11, so it is compared with runs[2] and
        // before the next run below. A plain condition is used here instead of GTEST_SKIP, so the
        // check with noise switched off runs without ngspice too.
        auto printed = ngspice::printRows(mDirectory + "/noise_white.raw", "print V(OUT)");
        ASSERT_EQ(printed.size(), runs[2].size());
        for (size_t i = 0; i < printed.size(); i++)
            ASSERT_NEAR(printed[i].at(0), runs[2][i].value, 1e-12 * sqrt(variance)) << i;
    }

    run("noise_white.cir", "-t", {{"noise=yes", "noise=no"}});
    for (const T_Row &row : column(".tmf", "V(OUT)"))
        ASSERT_EQ(row.value, 0.0) << row.time;
}

// M current sources in parallel add their independent noise in power: twice the amplitude of
// one source, with the same phases under the same seed.
TEST_F(NoiseSources, TransientNoiseOfACurrentSourceGrowsWithTheRootOfItsMultiplicity) {
    run("noise_current_tran.cir", "-t");
    std::vector<T_Row> single = column(".tmf", "V(OUT)");
    run("noise_current_tran.cir", "-t", {{"THN=1n", "THN=1n M=4"}});
    std::vector<T_Row> four = column(".tmf", "V(OUT)");
    ASSERT_EQ(single.size(), 1001u);
    ASSERT_EQ(four.size(), single.size());
    // The current density 1e-18 over 50 MHz, times 1e6 to go from squared amperes to squared
    // volts, a resistance of 1000 ohms: 5e-5.
    const double variance = 1e-18 / (2.0 * 10e-9) * 1e6;
    EXPECT_NEAR(meanSquare(single), variance, 0.03 * variance);
    // Compared sample by sample, not only in variance: the factor is the root of 4, and it holds
    // only if both runs draw the same random phases.
    for (size_t i = 0; i < single.size(); i++)
        ASSERT_NEAR(four[i].value, 2.0 * single[i].value, 1e-6 * sqrt(variance)) << i;
}

// A file of a flat amplitude density from 1 Hz: every bin but DC carries it.
TEST_F(NoiseSources, TransientNoiseFromASpectrumFile) {
    // The row at 0 Hz is skipped when the file is read, so the table effectively starts at 1 Hz.
    // Its end at 1e9 Hz lies far above the highest bin, just under 50 MHz.
    write("flat.freq", "FREQ VIN\n0 1e-6\n1 1e-6\n1e9 1e-6\n");
    run("noise_white.cir", "-t", {{"THN=1u", "FILE=\"flat.freq\" SIGNAL=\"VIN\""}});
    std::vector<T_Row> rows = column(".tmf", "V(OUT)");
    ASSERT_EQ(rows.size(), 1001u);
    // Bins 1 to 499, each 1 / (1000 * 10 ns) = 1e5 Hz wide, with a density of 1e-12: 4.99e-5.
    const double variance = 499 * 1e5 * 1e-12;
    EXPECT_NEAR(meanSquare(rows), variance, 0.03 * variance);
}

// Through a first-order roll-off the variance is the sum of the bins' powers,
// sum df THN^2 / (1 + (k df / FC)^2) over k = 1 .. N/2 - 1.
TEST_F(NoiseSources, ShapedTransientNoiseHasTheVarianceOfItsSpectrum) {
    run("noise_white.cir", "-t", {{"THN=1u", "THN=1u FC=5MEG N=1"}});
    std::vector<T_Row> rows = column(".tmf", "V(OUT)");
    ASSERT_EQ(rows.size(), 1001u);
    // The bin width is the inverse of the simulated span of 1000 steps of 10 ns: 1e5 Hz.
    const double df = 1.0 / (1000 * 10e-9);
    double variance = 0.0;
    // Bin 50 lies at FC = 5 MHz and counts half. The sum comes to about 7.3e-6, against 4.99e-5
    // without the roll-off.
    for (int k = 1; k < 500; k++)
        variance += df * 1e-12 / (1.0 + pow(k * df / 5e6, 2));
    double mean = 0.0;
    for (size_t i = 1; i < rows.size(); i++)
        mean += rows[i].value / 1000.0;
    // The mean is taken out because the sum above has no DC bin, so a constant offset in the
    // samples is not part of the expected variance.
    EXPECT_NEAR(meanSquare(rows) - mean * mean, variance, 0.03 * variance);
}

} // namespace
