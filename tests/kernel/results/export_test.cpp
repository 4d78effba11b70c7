#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/results/convert.h"
#include "kernel/results/export.h"
#include "kernel/results/masterfile.h"
#include "support/scratch.h"
#include "support/ngspice.h"


namespace {

class Export : public testing::Test {
protected:
    void SetUp() override {
        memset(&gExportSettings, 0, sizeof gExportSettings);
        output_ResetExportSettings();
        circuit = tempPath(".cir");
        snprintf(gExportSettings.mCircuitPath, sizeof gExportSettings.mCircuitPath, "%s",
                 circuit.c_str());
        base = circuit.substr(0, circuit.size() - 4);
    }

    // Writes the master file of a kind, runs after the first starting where the series driver
    // says so.
    void writeMaster(int32_t inKind, const char *inExtension, std::vector<const char *> inNames,
                     const std::vector<std::vector<std::vector<double>>> &inRuns) {
        std::vector<T_MasterEntry> entries;
        for (const char *name : inNames)
            entries.push_back({0, name});
        std::string path = base + inExtension;
        for (size_t run = 0; run < inRuns.size(); run++) {
            if (run > 0)
                master_BeginRun(inKind);
            ASSERT_EQ(master_OpenFile(inKind, path.c_str(), run > 0, entries), 1);
            for (const std::vector<double> &row : inRuns[run])
                master_AppendRow(inKind, row[0], &row[1], static_cast<int32_t>(row.size() - 1));
            output_CloseMasterFile(inKind);
        }
    }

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

const std::vector<std::vector<double>> kRun1 = {
    {0.0, 0.0, 1e-3}, {1e-9, 0.632, 3.68e-4}, {2e-9, 0.865, 1.35e-4}};
const std::vector<std::vector<double>> kRun2 = {{0.0, 0.0, 2e-3}, {1e-9, 1.264, 7.36e-4}};

TEST_F(Export, NothingSelectedWritesNothing) {
    gExportSettings.mFlags = kExportSpi3Binary;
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
    for (const Case &c : cases) {
        remove((base + ".raw").c_str());
        remove((base + ".spi3").c_str());
        gExportSettings.mFlags = c.flags;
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
        auto rows = ngspice::printRows(path, "setplot tran1\nprint V(out) I(V1)\n"
                                             "setplot tran2\nprint V(out) I(V1)");
        std::vector<std::vector<double>> expected;
        for (const auto &run : {kRun1, kRun2})
            for (const std::vector<double> &row : run)
                expected.push_back({row[1], row[2]});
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
    std::vector<std::vector<double>> rows = {{10.0, 1.0, 0.0, 0.0, 0.0},
                                             {100.0, -1.0, 0.0, 0.0, 0.0},
                                             {1000.0, c179, 0.0, s179, 0.0},
                                             {10000.0, c179, 0.0, -s179, 0.0}};
    writeMaster(4, ".amf", {"V(out)", "X"}, {rows});
    gExportSettings.mFlags = kExportIcd | kExportDat | kExportRaw | kExportRawBinary;
    ASSERT_EQ(exportKind(4, 6), 1);
    EXPECT_EQ(readFile(base + ".dat"), "");
    std::string icd = readFile(base + "ac.icd");
    EXPECT_EQ(icd.rfind("ICD_block\n4\nVDB(out)\nVP(out)\nDB(X)\nP(X)\n", 0), 0u) << icd;
    auto written = numbers(base + "ac.icd");
    ASSERT_EQ(written.size(), 5u); // the count line, then four rows
    EXPECT_NEAR(written[1][1], 0.0, 1e-9);
    EXPECT_NEAR(written[1][2], 0.0, 1e-9);
    EXPECT_NEAR(written[1][3], -300.0, 1e-9);
    EXPECT_NEAR(written[2][2], 180.0, 1e-9);
    EXPECT_NEAR(written[3][2], 179.0, 1e-4);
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
        EXPECT_NEAR(printed[3][1], -s179, 1e-15);
    }
}

TEST_F(Export, OtherKindsExportTheirOwnMasterFile) {
    // A stale transient file must not be taken for the DC sweep's result.
    writeMaster(5, ".tmf", {"V(stale)"}, {{{0.0, 9.0}}});
    writeMaster(3, ".dmf", {"V(out)"}, {{{5.0, 2.5}, {4.0, 2.0}, {3.0, 1.5}}});
    gExportSettings.mFlags = kExportRaw | kExportDat | kExportIcd;
    ASSERT_EQ(exportKind(3, 5), 1);
    std::string raw = base + ".raw";
    EXPECT_EQ(readFile(raw).find("stale"), std::string::npos);
    int32_t kind = 0;
    ASSERT_EQ(waveform_ConvertSpiceRaw(raw.c_str(), (raw + ".tmf").c_str(), &kind), 1);
    EXPECT_EQ(kind, 3);
    // A descending sweep stays one plot.
    EXPECT_NE(readFile(raw).find("No. Points: 3 "), std::string::npos) << readFile(raw);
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
    writeMaster(5, ".tmf", {"V(out)"}, {{{0.0, 0.0}, {0.25e-9, 1.0}, {2.5e-9, 10.0}}});
    gExportSettings.mFlags = kExportIcd | kExportDat;
    gExportSettings.mDisplayStart = 0.0;
    gExportSettings.mDisplayStep = 1e-9;
    gExportSettings.mDuration = 3e-9;
    gExportSettings.mRunDuration = 2e-9;
    gExportSettings.mIcdMode = kResampleDisplayStep;
    gExportSettings.mDatMode = kResampleOwnStep;
    gExportSettings.mDatStep = 0.5e-9;
    ASSERT_EQ(exportKind(5, 6), 1);
    // The grid time 0 is written when the second point arrives; 3e-9 lies beyond the last point.
    auto icd = numbers(base + "tr.icd");
    ASSERT_EQ(icd.size(), 4u);
    EXPECT_EQ(icd[1], (std::vector<double>{0.0, 0.0}));
    EXPECT_NEAR(icd[2][1], 4.0, 1e-9);
    EXPECT_NEAR(icd[3][1], 8.0, 1e-9);
    // DAT on its own step up to the duration at the start of the run.
    auto dat = numbers(base + ".dat");
    ASSERT_EQ(dat.size(), 5u);
    EXPECT_NEAR(dat.back()[0], 2e-9, 1e-18);

    gExportSettings.mIcdMode = kResampleNone;
    ASSERT_EQ(exportKind(5, 6), 1);
    EXPECT_EQ(numbers(base + "tr.icd").size(), 4u);
}

TEST_F(Export, FailuresCarryTheirMessage) {
    gExportSettings.mFlags = kExportRaw;
    EXPECT_EQ(output_ExportResultFormats(5, 3, message, sizeof message), 0);
    EXPECT_NE(strstr(message, ".tmf"), nullptr) << message;
    snprintf(gExportSettings.mCircuitPath, sizeof gExportSettings.mCircuitPath,
             "/nonexistent/dir/a.cir");
    EXPECT_EQ(output_ExportResultFormats(5, 3, message, sizeof message), 0);
    EXPECT_STREQ(message, "unable to open /nonexistent/dir/a.raw to write\n");
}

} // namespace
