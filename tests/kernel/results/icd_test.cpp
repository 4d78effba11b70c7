// Master trace files converted into ICD text: blocks per run, complex columns, refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/results/masterfile.h"
#include "korva/results.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Writes a master file of the kind with the rows (x, then the values).
void writeMaster(int32_t inKind, const std::string &inPath,
                 const std::vector<T_MasterEntry> &inNames,
                 const std::vector<std::vector<double>> &inRows) {
    // An ASSERT in a helper ends only the helper, so a file that fails to open shows up in the
    // caller as a failing conversion as well.
    ASSERT_EQ(master_OpenFile(inKind, inPath.c_str(), 0, inNames), 1);
    // The first number of a row is x and the others are values, so a row of {5, 2.5} is appended
    // as x = 5 with one value. A row must hold at least x.
    for (const auto &row : inRows)
        master_AppendRow(inKind, row[0], row.data() + 1, static_cast<int32_t>(row.size() - 1));
    output_CloseMasterFile(inKind);
}

// Advances one character after a hit, so overlapping matches count too. With a line feed as the
// word it gives the number of lines.
size_t countOf(const std::string &inText, const std::string &inWord) {
    size_t count = 0;
    for (size_t at = inText.find(inWord); at != std::string::npos; at = inText.find(inWord, at + 1))
        count++;
    return count;
}

// x falls from 5 to 0 without changing direction, so no new run begins although each x is below
// the one before.
TEST(WaveformBinary2Ascii, DescendingSweepIsOneBlock) {
    std::string path = tempPath(".dmf");
    writeMaster(3, path, {{1, "V(OUT)"}}, {{5, 2.5}, {4, 2}, {3, 1.5}, {2, 1}, {1, 0.5}, {0, 0}});
    std::string base = tempPath("");
    ASSERT_EQ(KORVA_WaveformBinary2Ascii(path.c_str(), base.c_str(), 0), 1);
    std::string text = readFile(base + ".icd");
    EXPECT_EQ(countOf(text, "ICD_block\n1\nV(OUT)\n"), 1u) << text;
    EXPECT_NE(text.find("  5.00000e+00   2.50000e+00 \n"), std::string::npos) << text;
    // Three lines of heading (ICD_block, the column count, the name) and one line for each of the
    // six rows.
    EXPECT_EQ(countOf(text, "\n"), 3u + 6u);
}

// Nothing here calls master_BeginRun, so the x values are what marks the runs. x drops back to 0
// after the third and the sixth row, which gives runs of 3, 3 and 2 rows.
TEST(WaveformBinary2Ascii, RunsOfAnOutsideFileSplitWhereXTurns) {
    std::string path = tempPath(".tmf");
    writeMaster(5, path, {{1, "V(OUT)"}},
                {{0, 0}, {1, 1}, {2, 2}, {0, 3}, {1, 4}, {2, 5}, {0, 6}, {2, 7}});
    std::string base = tempPath("");
    // With 1 as the last argument each run goes to its own file, numbered from 1 behind the base
    // name. With 0, as in the other tests, one file without a number is written.
    ASSERT_EQ(KORVA_WaveformBinary2Ascii(path.c_str(), base.c_str(), 1), 1);
    const size_t rows[] = {3, 3, 2};
    for (int run = 1; run <= 3; run++) {
        std::string text = readFile(base + "_" + std::to_string(run) + ".icd");
        EXPECT_EQ(countOf(text, "ICD_block\n"), 1u) << run;
        EXPECT_EQ(countOf(text, "\n"), 3u + rows[run - 1]) << run << text;
    }
    EXPECT_FALSE(pathExists(base + "_4.icd"));
}

TEST(WaveformBinary2Ascii, ComplexColumnsComeAsRealThenImaginaryParts) {
    std::string path = tempPath(".amf");
    // Two names but four values: a complex row holds the real parts of both signals (1, 2) and
    // then their imaginary parts (3, 4). The text therefore announces four columns.
    writeMaster(4, path, {{1, "V(a)"}, {2, "I(R1)"}}, {{1e3, 1, 2, 3, 4}});
    std::string base = tempPath("");
    ASSERT_EQ(KORVA_WaveformBinary2Ascii(path.c_str(), base.c_str(), 0), 1);
    EXPECT_EQ(readFile(base + ".icd"), "ICD_block\n4\nRe_V(a)\nRe_I(R1)\nIm_V(a)\nIm_I(R1)\n"
                                       "  1.00000e+03   1.00000e+00   2.00000e+00   3.00000e+00 "
                                       "  4.00000e+00 \n");
}

TEST(WaveformBinary2Ascii, RefusesWhatItCannotConvert) {
    // The length of 8 must be given because the bytes contain zeros; without it the string would
    // end after the first byte. They read as count 1, index 1 and a name length of 0x7fffffff,
    // with no name behind it.
    std::string corrupt = tempPath("_corrupt.tmf");
    // One signal whose name claims two gigabytes.
    writeFile(corrupt, std::string("\x01\x00\x01\x00\xff\xff\xff\x7f", 8));
    std::string empty = tempPath("_empty.tmf");
    writeFile(empty, "");
    // This test writes neither the .omf nor the missing .tmf file. The .omf case still expects the
    // message about the type, so the extension has to be judged before the file is opened.
    struct T_Case {
        std::string mPath;
        const char *mMessage;
    } cases[] = {
        {tempPath("_power.omf"), "unable to convert unhandled binary waveform file type"},
        {tempPath("_missing.tmf"), "unable to open binary waveform file"},
        {empty, "reading binary waveform file"},
        {corrupt, "reading names binary waveform file"},
    };
    for (const T_Case &c : cases) {
        // Captured anew for each case, so the message of one refusal cannot satisfy the check of
        // the next.
        CaptureStderr();
        EXPECT_EQ(KORVA_WaveformBinary2Ascii(c.mPath.c_str(), tempPath("").c_str(), 0), 0);
        EXPECT_NE(GetCapturedStderr().find(c.mMessage), std::string::npos) << c.mMessage;
    }
}

} // namespace
