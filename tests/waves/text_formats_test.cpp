/*
 * Tests the text formats ICD and CSDF, and the file checks and point counting that cover several
 * formats. Files are written from literals, read through the recording callbacks, and compared
 * with the names, rows or messages expected. Valid files exercise the freedom of the formats, such
 * as wrapped rows, scale letters and repeated blocks, while malformed ones must fail with a
 * reason. The CSDF literals are shared between the reading tests and the point count test, so a
 * change to their points affects both.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "waves/callbacks.h"

namespace {

TEST(IcdFiles, ScaleLettersAndFurtherBlocks) {
    std::string path = tempPath(".icd");
    // The second row is spread over two lines, and the word after V(out) is not part of the name.
    // The second block repeats the signals in other case and adds a third row, ending in CR LF.
    writeFile(path, "ICD_block\n2\nV(out) first\nI(V1)\n"
                    "0 2.2k 1meg\n1e-9 3G\n  10T\n\n"
                    "icd_BLOCK\n2\nv(out)\ni(v1)\n"
                    "0 5m 7u\r\n");
    Recorded recorded;
    std::string error;
    ASSERT_EQ(readWith(WAVES_ReadIcdFile, path, recorded, &error), 1) << error;
    // The spelling of the first block is the one delivered.
    EXPECT_EQ(recorded.names, (std::vector<std::string>{"V(out)", "I(V1)"}));
    // An ICD header does not state how many points follow, and the reader passes -1 for that.
    EXPECT_EQ(recorded.pointCount, -1);
    ASSERT_EQ(recorded.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(recorded.rows[0][1], 2200.0);
    // The suffix meg is 1e6, whereas a lone m is a thousandth: 5m in the last row reads as 5e-3.
    EXPECT_DOUBLE_EQ(recorded.rows[0][2], 1e6);
    EXPECT_DOUBLE_EQ(recorded.rows[1][1], 3e9);
    EXPECT_DOUBLE_EQ(recorded.rows[1][2], 1e13);
    EXPECT_DOUBLE_EQ(recorded.rows[2][1], 5e-3);
    EXPECT_DOUBLE_EQ(recorded.rows[2][2], 7e-6);

    char reason[WAVES_ERROR_SIZE];
    T_WavesFile *file = WAVES_OpenFile(path.c_str(), reason, sizeof reason);
    ASSERT_NE(file, nullptr) << reason;
    // Opening the same file also recognises the format and fills the names without reading through
    // callbacks.
    EXPECT_EQ(file->mType, WAVES_FILE_ICD);
    EXPECT_EQ(file->mSignalCount, 2);
    EXPECT_STREQ(file->mNames[0], "V(out)");
    WAVES_CloseFile(file);
}

TEST(IcdFiles, MalformedFilesFail) {
    // The short last row has x = 2 but no value. In the last case both blocks are well formed by
    // themselves, but the second names V(b) where the first named V(a).
    struct Case {
        const char *what;
        const char *text;
    } cases[] = {
        {"blanks after the block word", "ICD_BLOCK  \n1\nV(a)\n0 1\n"},
        {"short last row", "ICD_BLOCK\n1\nV(a)\n0 1\n2\n"},
        {"unreadable number", "ICD_BLOCK\n1\nV(a)\n0 x\n"},
        {"block of other signals", "ICD_BLOCK\n1\nV(a)\n0 1\nICD_BLOCK\n1\nV(b)\n0 1\n"},
    };
    for (const Case &c : cases) {
        std::string path = tempPath(".icd");
        writeFile(path, c.text);
        Recorded recorded;
        std::string error;
        EXPECT_EQ(readWith(WAVES_ReadIcdFile, path, recorded, &error), 0) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// #H opens the header, #N the names, and #C a point with its x and number of values. A value is
// followed by its signal's index, counted from 1, and the values may share a line or stand on
// lines of their own.
const char *kCsdfReal = "#H\nSOURCE='Sim' VERSION='1.0'\nTITLE='* rc circuit'\n"
                        "ANALYSIS='Transient Analysis' COMPLEXVALUES='NO'\nNODES='2'\n"
                        "#N\n'V(out)' 'I(R1)'\n"
                        "#C 0.0 2\n1.5:1 -2e-3:2\n#C 1e-6 2\n2.5:1\n-3e-3:2\n#;\n";

// A complex value is real part, slash, imaginary part. Blanks around the equals sign are allowed.
const char *kCsdfComplex = "#H\nANALYSIS='AC Analysis'\nCOMPLEXVALUES = 'YES'\n#N\n'V(out)'\n"
                           "#C 1000 1\n0.5/-0.25:1\n#;\n";

TEST(CsdfFiles, RealAndComplexPoints) {
    std::string real = tempPath(".csdf");
    writeFile(real, kCsdfReal);
    Recorded recorded;
    std::string error;
    ASSERT_EQ(readWith(WAVES_ReadCsdfFile, real, recorded, &error), 1) << error;
    EXPECT_EQ(recorded.names, (std::vector<std::string>{"V(out)", "I(R1)"}));
    EXPECT_EQ(recorded.dataType, 0);
    EXPECT_EQ(recorded.rows,
              (std::vector<std::vector<double>>{{0.0, 1.5, -2e-3}, {1e-6, 2.5, -3e-3}}));
    int16_t type = -1;
    // The type comes from the file alone, without a read: 0 for real and 1 for complex, the same
    // codes the header callback receives.
    EXPECT_EQ(WAVES_GetDataTypeFromCsdf(real.c_str(), &type), 1);
    EXPECT_EQ(type, 0);

    std::string complex = tempPath(".ac0");
    writeFile(complex, kCsdfComplex);
    Recorded ac;
    ASSERT_EQ(readWith(WAVES_ReadCsdfFile, complex, ac, &error), 1) << error;
    EXPECT_EQ(ac.dataType, 1);
    EXPECT_EQ(ac.rows, (std::vector<std::vector<double>>{{1000.0, 0.5, -0.25}}));
    EXPECT_EQ(WAVES_GetDataTypeFromCsdf(complex.c_str(), &type), 1);
    EXPECT_EQ(type, 1);

    std::string other = tempPath(".tr0");
    writeFile(other, "ICD_BLOCK\n0\n");
    // The path ends in .tr0 but the content is an ICD file, so the query fails: the content
    // decides, not the suffix.
    EXPECT_EQ(WAVES_GetDataTypeFromCsdf(other.c_str(), &type), 0);
}

// A malformed file fails with a message naming the file and the line of the fault; a title
// that holds blanks or the name marker is one header entry.
TEST(CsdfFiles, MalformedFilesFailNamingTheLine) {
    struct Case {
        const char *text;
        const char *fault; // null for a file that reads
        int line;
    } cases[] = {
        {"#H\nTITLE='a #N b'\nNODES='1'\n#N\n'V(a)'\n#C 0 1\n1:1\n", nullptr, 0},
        {"#H\nTITLE='rc'\n#C 0 1\n1\n", "Header without its signal names (#N)", 1},
        {"#H\n#N\n#C 0 0\n", "Header without signal names", 1},
        {"\n#H\nNODES='3'\n#N\n'V(a)' 'V(b)'\n#C 0 2\n1 2\n",
         "Header of NODES='3' naming 2 signals", 2},
        {"#H\nNODES='two'\n#N\n'V(a)'\n", "Header with a NODES value that is not a count", 1},
        {"#H\n#N\n'V(a)\n#C 0 1\n1\n", "Quoted text without its end", 3},
        {"#H\n#N\n'V(a)'\n#C 0 1\n1\n#H\n#N\n'V(b)'\n", "Plot with other signals", 8},
        {"#H\n#N\n'V(a)'\n#C 0 1\n1\n\n#C 1 2\n1 2\n", "Point of another signal count", 7},
        {"#H\n#N\n'V(a)'\n#C 0 1\n1:7\n", "Value index out of range", 5},
        {"#H\n#N\n'V(a)'\n#C 0 1\n\n", "Unreadable value", 4},
    };
    for (const Case &c : cases) {
        std::string path = tempPath(".csdf");
        writeFile(path, c.text);
        Recorded recorded;
        std::string error;
        EXPECT_EQ(readWith(WAVES_ReadCsdfFile, path, recorded, &error), c.fault == nullptr)
            << c.text;
        // The whole message is compared, so its wording, path and line must match exactly; a file
        // that reads must leave it empty.
        EXPECT_EQ(error, c.fault == nullptr ? ""
                                            : std::string(c.fault) + " in CSDF file '" + path +
                                                  "' at line " + std::to_string(c.line))
            << c.text;
    }
}

// A pipe or a device is refused before it is read: it would wait for a writer or never end.
TEST(ResultFiles, WhatIsNotARegularFileIsRefused) {
    std::string pipe = tempPath(".icd");
    // Without the pipe the loop would test a missing file instead, so a failure ends the test
    // here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string &path : {pipe, std::string("/dev/zero")}) {
        Recorded recorded;
        std::string error;
        EXPECT_EQ(readWith(WAVES_ReadCsdfFile, path, recorded, &error), 0) << path;
        EXPECT_EQ(error, "unable to read file '" + path + "' (not a regular file)");
    }
    // The loop uses EXPECT checks only, so this is reached and the pipe removed even when one of
    // them fails.
    unlink(pipe.c_str());
}

TEST(PointCounts, EveryFormatIsRecognisedByItsContent) {
    std::string csdf = tempPath(".csdf");
    writeFile(csdf, kCsdfReal);
    std::string icd = tempPath(".icd");
    writeFile(icd, "ICD_block\n1\nV(a)\n0 1\n1 2\n2 3\n");
    std::string raw = tempPath(".raw");
    writeFile(raw, "Title: t\nPlotname: transient\nFlags: real\nNo. Variables: 2\n"
                   "No. Points: 1\nVariables:\n\t0\ttime\ttime\n\t1\tV(a)\tvoltage\nValues:\n"
                   "0\t0.0\n\t1.0\n");
    // Signals exclude the abscissa: the raw file declares two variables, time and V(a), and counts
    // as one signal.
    struct Case {
        std::string path;
        int32_t points;
        int32_t signals;
    } cases[] = {{csdf, 2, 2}, {icd, 3, 1}, {raw, 1, 1}};
    for (const Case &c : cases) {
        char error[WAVES_ERROR_SIZE];
        // Starting at -1 reveals a call that leaves the count unset.
        int32_t signals = -1;
        EXPECT_EQ(WAVES_GetNbOfPoints(c.path.c_str(), &signals, error, sizeof error), c.points)
            << c.path << ": " << error;
        EXPECT_EQ(signals, c.signals) << c.path;
    }
    std::string empty = tempPath(".icd");
    writeFile(empty, "ICD_block\n1\nV(a)\n");
    char error[WAVES_ERROR_SIZE];
    // 0 stands for failure as well as for no points, so the message tells the cases apart: "no
    // points" for a file with names but no rows, "unable to open" for a missing one. The signal
    // count is optional and may be null.
    EXPECT_EQ(WAVES_GetNbOfPoints(empty.c_str(), nullptr, error, sizeof error), 0);
    EXPECT_NE(strstr(error, "no points"), nullptr);
    EXPECT_EQ(WAVES_GetNbOfPoints(tempPath(".missing").c_str(), nullptr, error, sizeof error), 0);
    EXPECT_NE(strstr(error, "unable to open"), nullptr);
}

} // namespace
