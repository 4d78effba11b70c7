/*
 * Checks which result files an export writes and what they contain. A test writes a master file
 * through the fixture, sets the format flags and resampling modes in the global gCircuit, exports
 * by analysis kind, and reads the files back as plain numbers, through waveform_ConvertSpiceRaw
 * and, where it is installed, through ngspice. The circuit path ties the steps together: master
 * files and exports share its base name. The master file has to be closed before the export reads
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/results/convert.h"
#include "kernel/results/export.h"
#include "kernel/results/masterfile.h"
#include "kernel/solver/settings.h"
#include "korva/plugin.h"
#include "support/ngspice.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

class Export : public testing::Test {
protected:
    void SetUp() override {
        // The options live in the global gCircuit, so without a reset the formats chosen by one
        // test would carry over into the next.
        settings_Reset(1);
        circuit = tempPath(".cir");
        writeFile(circuit, "* circuit\n");
        setLoadedCircuit(circuit.c_str());
        // Cuts off the four characters of .cir; exported files are looked for at this base plus
        // their own suffix.
        base = circuit.substr(0, circuit.size() - 4);
    }

    void TearDown() override { setLoadedCircuit(nullptr); }

    // Writes the master file of a kind, runs after the first starting where the series driver
    // says so.
    void writeMaster(int32_t inKind, const char *inExtension, std::vector<const char *> inNames,
                     const std::vector<std::vector<std::vector<double>>> &inRuns) {
        // A failed ASSERT in here leaves only this helper, not the calling test, which then goes
        // on to export whatever file there is.
        std::vector<T_MasterEntry> entries;
        for (const char *name : inNames)
            entries.push_back({0, name});
        std::string path = base + inExtension;
        for (size_t run = 0; run < inRuns.size(); run++) {
            // The first run creates the file. Later ones are announced before the file is opened
            // again, this time with the third argument set so that they are added to it.
            if (run > 0)
                master_BeginRun(inKind);
            ASSERT_EQ(master_OpenFile(inKind, path.c_str(), run > 0, entries), 1);
            // The first number is the abscissa and the rest are the values, so a row needs at
            // least two entries for &row[1] to be valid.
            for (const std::vector<double> &row : inRuns[run])
                master_AppendRow(inKind, row[0], &row[1], static_cast<int32_t>(row.size() - 1));
            output_CloseMasterFile(inKind);
        }
    }

    // A failure is recorded here together with the export's message, but the test goes on. Callers
    // that need the files therefore assert on the returned value.
    int16_t exportKind(int32_t inKind, int32_t inDigits = 3) {
        int16_t result = output_ExportResultFormats(inKind, inDigits, message, sizeof message);
        EXPECT_EQ(result, 1) << message;
        return result;
    }

    // The numbers of a text file, line by line, from the first line that starts with a number.
    static std::vector<std::vector<double>> numbers(const std::string &inPath) {
        std::vector<std::vector<double>> rows;
        std::istringstream lines(readFile(inPath));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::vector<double> row;
            double value;
            // Reading stops at the first word that is not a number, so name and header lines give
            // an empty row and are dropped. The signal count of an ICD file stands alone on its
            // line and does come back, as a first row of one number.
            while (words >> value)
                row.push_back(value);
            if (!row.empty())
                rows.push_back(row);
        }
        return rows;
    }

    std::string circuit, base;
    char message[1024] = "";
};

// Each row is time, V(out) and I(V1).
const std::vector<std::vector<double>> kRun1 = {
    {0.0, 0.0, 1e-3}, {1e-9, 0.632, 3.68e-4}, {2e-9, 0.865, 1.35e-4}};
// Holds twice the values of the first run at the same times and is one row shorter, so a mixed-up
// or merged run shows in both values and counts.
const std::vector<std::vector<double>> kRun2 = {{0.0, 0.0, 2e-3}, {1e-9, 1.264, 7.36e-4}};

TEST_F(Export, OptionsSelectTheFormats) {
    auto word = [](const char *inWord) { return T_ParamValue{PARAM_NAME, nullptr, inWord, 0.0}; };
    auto keyed = [](const char *inKey, uint32_t inKind, const char *inText, double inValue) {
        return T_ParamValue{inKind, inKey, inText, inValue};
    };
    T_Options &options = gCircuit.mOptions;
    EXPECT_EQ(options.mExportFormats, kExportSpi3Binary);
    struct Case {
        T_ParamValue item;
        int16_t taken;
        int32_t formats; // after the item
    };
    // The rows build on each other: each one's formats are the flags left after all items so far.
    // The ASC and BIN words touch only their own format's binary bit, so RAWASC clears
    // kExportRawBinary and leaves kExportSpi3Binary alone. The last two items are not taken and
    // must leave the flags as they were.
    const Case cases[] = {
        {word("SPI3ASC"), 1, kExportSpi3},
        {word("rawbin"), 1, kExportSpi3 | kExportRaw | kExportRawBinary},
        {word("SPI3BIN"), 1, kExportSpi3 | kExportRaw | kExportRawBinary | kExportSpi3Binary},
        {word("RAWASC"), 1, kExportSpi3 | kExportRaw | kExportSpi3Binary},
        {keyed("DAT", PARAM_REAL, "1n", 1e-9), 1, kExportSpi3 | kExportRaw | kExportSpi3Binary | 1},
        {word("ICD"), 1, kExportSpi3 | kExportRaw | kExportSpi3Binary | kExportDat | kExportIcd},
        {word("FOO"), 0, kExportSpi3 | kExportRaw | kExportSpi3Binary | kExportDat | kExportIcd},
        {keyed("SPI3BIN", PARAM_REAL, "1", 1.0), 0,
         kExportSpi3 | kExportRaw | kExportSpi3Binary | kExportDat | kExportIcd},
    };
    for (const Case &c : cases) {
        // A bare word has no mName and carries its word in mText.
        const char *name = c.item.mName != nullptr ? c.item.mName : c.item.mText;
        EXPECT_EQ(output_ReadExportOption(&c.item), c.taken) << name;
        EXPECT_EQ(options.mExportFormats, c.formats) << name;
    }
    // DAT=1n stored both the step and the mode that uses it.
    EXPECT_EQ(options.mDatMode, kResampleOwnStep);
    EXPECT_EQ(options.mDatStep, 1e-9);
    // A bare DAT keeps the mode; TIMESTEP and PRINTSTEP choose theirs.
    T_ParamValue dat = word("DAT");
    output_ReadExportOption(&dat);
    EXPECT_EQ(options.mDatMode, kResampleOwnStep);
    T_ParamValue timestep = keyed("icd", PARAM_NAME, "timestep", 0.0);
    output_ReadExportOption(&timestep);
    EXPECT_EQ(options.mIcdMode, kResampleNone);
    T_ParamValue printstep = keyed("DAT", PARAM_NAME, "PRINTSTEP", 0.0);
    output_ReadExportOption(&printstep);
    EXPECT_EQ(options.mDatMode, kResampleDisplayStep);

    // The reset has to bring back the resampling mode as well as the formats, since the ICD mode
    // was changed to kResampleNone above.
    settings_Reset(1);
    EXPECT_EQ(options.mExportFormats, kExportSpi3Binary);
    EXPECT_EQ(options.mIcdMode, kResampleDisplayStep);
    testing::internal::CaptureStdout();
    // Besides warning, the old directive adds the ICD bit to the flags already set.
    output_RequestIcdFile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: .CREATEICDFILE directive is obsolete and will be removed in a future "
              "release (use .OPTIONS ICD instead)\n");
    EXPECT_EQ(options.mExportFormats, kExportSpi3Binary | kExportIcd);
}

TEST_F(Export, NothingSelectedWritesNothing) {
    // kExportSpi3Binary only says how an .spi3 file would be encoded; without kExportSpi3 it
    // selects no file.
    gCircuit.mOptions.mExportFormats = kExportSpi3Binary;
    writeMaster(5, ".tmf", {"V(out)", "I(V1)"}, {kRun1});
    EXPECT_EQ(exportKind(5), 1);
    for (const char *suffix : {"tr.icd", ".dat", ".spi3", ".raw"})
        EXPECT_EQ(fopen((base + suffix).c_str(), "r"), nullptr) << suffix;
}

TEST_F(Export, Spice3OnePlotPerRunReadByNgspiceAndOurReader) {
    writeMaster(5, ".tmf", {"V(out)", "I(V1)"}, {kRun1, kRun2});
    struct Case {
        int32_t flags;
        const char *file;
        bool binary;
    } cases[] = {
        {kExportRaw, ".raw", false},
        {kExportRaw | kExportRawBinary, ".raw", true},
        {kExportSpi3 | kExportSpi3Binary, ".spi3", true},
        {kExportSpi3 | kExportRaw | kExportRawBinary, ".spi3", false},
    };
    // The last case sets the raw flags along with kExportSpi3. The result is a text .spi3 file and
    // no .raw, so kExportSpi3 wins and kExportRawBinary does not affect its encoding.
    for (const Case &c : cases) {
        // Both files are removed first, so that one left by the previous case cannot pass for this
        // one's output.
        remove((base + ".raw").c_str());
        remove((base + ".spi3").c_str());
        gCircuit.mOptions.mExportFormats = c.flags;
        ASSERT_EQ(exportKind(5, 12), 1);
        std::string path = base + c.file;
        std::string text = readFile(path);
        EXPECT_EQ(text.find("Binary:") != std::string::npos, c.binary) << c.file;
        EXPECT_NE(text.find("Flags: real"), std::string::npos);
        if ((c.flags & kExportSpi3) != 0) {
            EXPECT_EQ(fopen((base + ".raw").c_str(), "r"), nullptr);
        }

        std::string converted = path + ".tmf";
        int32_t kind = 0;
        ASSERT_EQ(waveform_ConvertSpiceRaw(path.c_str(), converted.c_str(), &kind), 1);
        EXPECT_EQ(kind, 5);
        if (!ngspice::present())
            continue;
        // ngspice numbers the plots in file order, so the two runs are tran1 and tran2, and their
        // rows come back one after the other.
        auto rows = ngspice::printRows(path, "setplot tran1\nprint V(out) I(V1)\n"
                                             "setplot tran2\nprint V(out) I(V1)");
        std::vector<std::vector<double>> expected;
        for (const auto &run : {kRun1, kRun2})
            for (const std::vector<double> &row : run)
                expected.push_back({row[1], row[2]});
        // Three rows and two rows make five. The tolerance below is relative, so an expected 0
        // must be met exactly.
        ASSERT_EQ(rows.size(), expected.size()) << c.file;
        for (size_t r = 0; r < rows.size(); r++)
            for (size_t v = 0; v < 2; v++)
                EXPECT_NEAR(rows[r][v], expected[r][v], 1e-12 * std::abs(expected[r][v]))
                    << c.file << " row " << r;
    }
}

TEST_F(Export, SmallSignalComplexSpice3AndDecibelPhaseIcd) {
    // V(out): 1, then -1, then turning through 180 degrees with a negative real part; X is 0.
    double s179 = std::sin(179.0 / 57.29577951308232), c179 = std::cos(179.0 / 57.29577951308232);
    // A complex row is the frequency, then the real parts of all signals, then their imaginary
    // parts: here V(out) and X real, V(out) and X imaginary.
    std::vector<std::vector<double>> rows = {{10.0, 1.0, 0.0, 0.0, 0.0},
                                             {100.0, -1.0, 0.0, 0.0, 0.0},
                                             {1000.0, c179, 0.0, s179, 0.0},
                                             {10000.0, c179, 0.0, -s179, 0.0}};
    writeMaster(4, ".amf", {"V(out)", "X"}, {rows});
    gCircuit.mOptions.mExportFormats = kExportIcd | kExportDat | kExportRaw | kExportRawBinary;
    ASSERT_EQ(exportKind(4, 6), 1);
    // DAT was selected too, but a small-signal result leaves it empty.
    EXPECT_EQ(readFile(base + ".dat"), "");
    std::string icd = readFile(base + "ac.icd");
    // Each signal becomes a decibel and a phase column, hence the count of 4 for two signals. The
    // suffix goes into a name of the form V(...), giving VDB(out), and is put around a plain name,
    // giving DB(X).
    EXPECT_EQ(icd.rfind("ICD_block\n4\nVDB(out)\nVP(out)\nDB(X)\nP(X)\n", 0), 0u) << icd;
    auto written = numbers(base + "ac.icd");
    ASSERT_EQ(written.size(), 5u); // the count line, then four rows
    EXPECT_NEAR(written[1][1], 0.0, 1e-9);
    EXPECT_NEAR(written[1][2], 0.0, 1e-9);
    // X is 0, whose logarithm has no finite value; it is written as -300 dB.
    EXPECT_NEAR(written[1][3], -300.0, 1e-9);
    EXPECT_NEAR(written[2][2], 180.0, 1e-9);
    EXPECT_NEAR(written[3][2], 179.0, 1e-4);
    // The angle of the last point alone is -179 degrees. It is written as 181 so that the phase
    // runs on from 179 without a jump of a full turn.
    EXPECT_NEAR(written[4][2], 181.0, 1e-4);

    std::string raw = base + ".raw";
    EXPECT_NE(readFile(raw).find("Flags: complex"), std::string::npos);
    int32_t kind = 0;
    ASSERT_EQ(waveform_ConvertSpiceRaw(raw.c_str(), (raw + ".tmf").c_str(), &kind), 1);
    EXPECT_EQ(kind, 4);
    if (ngspice::present()) {
        auto printed = ngspice::printRows(raw, "print real(V(out)) imag(V(out))");
        ASSERT_EQ(printed.size(), 4u);
        EXPECT_EQ(printed[1], (std::vector<double>{-1.0, 0.0}));
        // The export asked for 6 digits, but a binary file keeps whole doubles, so the match is
        // far closer than that.
        EXPECT_NEAR(printed[3][1], -s179, 1e-15);
    }
}

TEST_F(Export, OtherKindsExportTheirOwnMasterFile) {
    // A stale transient file must not be taken for the DC sweep's result.
    writeMaster(5, ".tmf", {"V(stale)"}, {{{0.0, 9.0}}});
    writeMaster(3, ".dmf", {"V(out)"}, {{{5.0, 2.5}, {4.0, 2.0}, {3.0, 1.5}}});
    gCircuit.mOptions.mExportFormats = kExportRaw | kExportDat | kExportIcd;
    ASSERT_EQ(exportKind(3, 5), 1);
    std::string raw = base + ".raw";
    EXPECT_EQ(readFile(raw).find("stale"), std::string::npos);
    int32_t kind = 0;
    ASSERT_EQ(waveform_ConvertSpiceRaw(raw.c_str(), (raw + ".tmf").c_str(), &kind), 1);
    EXPECT_EQ(kind, 3);
    // A descending sweep stays one plot.
    EXPECT_NE(readFile(raw).find("No. Points: 3 "), std::string::npos) << readFile(raw);
    // The leading {1} is the ICD file's signal count. The .dat file has no such line, so its rows
    // start with the data.
    EXPECT_EQ(numbers(base + "dc.icd"),
              (std::vector<std::vector<double>>{{1}, {5, 2.5}, {4, 2}, {3, 1.5}}));
    EXPECT_EQ(readFile(base + ".dat").substr(0, 4), "XYDC");
    EXPECT_EQ(numbers(base + ".dat"),
              (std::vector<std::vector<double>>{{5, 2.5}, {4, 2}, {3, 1.5}}));
    if (ngspice::present()) {
        EXPECT_EQ(ngspice::printRows(raw, "print V(out)"),
                  (std::vector<std::vector<double>>{{2.5}, {2.0}, {1.5}}));
    }
}

TEST_F(Export, TransientResamplingOnTheGrid) {
    // Between the last two points the voltage rises by 9 in 2.25 ns, or 4 per ns. At 1 ns that
    // gives 1 + 0.75 * 4 = 4, and at 2 ns it gives 8.
    writeMaster(5, ".tmf", {"V(out)"}, {{{0.0, 0.0}, {0.25e-9, 1.0}, {2.5e-9, 10.0}}});
    gCircuit.mOptions.mExportFormats = kExportIcd | kExportDat;
    gCircuit.mTransient.mDisplayStart = 0.0;
    gCircuit.mTransient.mDisplayStep = 1e-9;
    gCircuit.mTransient.mDuration = 3e-9;
    // Differs from mDuration on purpose: the DAT grid has to end at 2 ns, before both the 3 ns
    // duration and the last point at 2.5 ns.
    gCircuit.mTransient.mRunDuration = 2e-9;
    gCircuit.mOptions.mIcdMode = kResampleDisplayStep;
    gCircuit.mOptions.mDatMode = kResampleOwnStep;
    gCircuit.mOptions.mDatStep = 0.5e-9;
    ASSERT_EQ(exportKind(5, 6), 1);
    // The grid time 0 is written when the second point arrives; 3e-9 lies beyond the last point.
    auto icd = numbers(base + "tr.icd");
    // The count line and the grid times 0, 1 and 2 ns.
    ASSERT_EQ(icd.size(), 4u);
    EXPECT_EQ(icd[1], (std::vector<double>{0.0, 0.0}));
    EXPECT_NEAR(icd[2][1], 4.0, 1e-9);
    EXPECT_NEAR(icd[3][1], 8.0, 1e-9);
    // DAT on its own step up to the duration at the start of the run.
    auto dat = numbers(base + ".dat");
    // Steps of 0.5 ns from 0 to 2 ns give five rows.
    ASSERT_EQ(dat.size(), 5u);
    EXPECT_NEAR(dat.back()[0], 2e-9, 1e-18);

    gCircuit.mOptions.mIcdMode = kResampleNone;
    ASSERT_EQ(exportKind(5, 6), 1);
    // Without resampling the three stored points are written as they are; with the count line that
    // is again four rows.
    EXPECT_EQ(numbers(base + "tr.icd").size(), 4u);
}

TEST_F(Export, FailuresCarryTheirMessage) {
    gCircuit.mOptions.mExportFormats = kExportRaw;
    remove((base + ".tmf").c_str());
    // Called directly because exportKind would record the expected 0 as a failure.
    EXPECT_EQ(output_ExportResultFormats(5, 3, message, sizeof message), 0);
    EXPECT_NE(strstr(message, ".tmf"), nullptr) << message;
    // After an analysis the same failure is shown in an error box.
    testing::internal::CaptureStdout();
    EXPECT_EQ(output_ExportAfterAnalysis(5, 3), 0);
    // message still holds the text of the direct call above, and the box must contain it.
    EXPECT_NE(testing::internal::GetCapturedStdout().find(message), std::string::npos);

    // A directory where the target belongs.
    writeMaster(5, ".tmf", {"V(out)"}, {{{0.0, 1.0}}});
    std::filesystem::remove(base + ".raw");
    // A directory of that name cannot be opened as a file for writing, so the export finds its
    // input but fails on its target.
    std::filesystem::create_directory(base + ".raw");
    EXPECT_EQ(output_ExportResultFormats(5, 3, message, sizeof message), 0);
    EXPECT_EQ(message, "unable to open " + base + ".raw to write\n");
    std::filesystem::remove(base + ".raw");
}

} // namespace
