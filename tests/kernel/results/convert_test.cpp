/*
 * Each test writes a small text to a scratch path, lets one waveform_Convert function turn it into
 * a master file, and reads that file back to compare names and rows with literals.
 * readConvertedMaster is the shared way back. It must be told how many doubles make a row: the
 * abscissa, plus one per real signal or two per complex one. A wrong length would shift the rows
 * after the first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/results/convert.h"
#include "support/scratch.h"
#include "waves/master_format.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

struct Master {
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;
};

// The row length includes the abscissa. A file that cannot be opened records a failure and yields
// an empty Master, so the caller's comparisons fail instead of reading through a null stream.
Master readConvertedMaster(const std::string &inPath, int32_t inRowLength) {
    Master master;
    FILE *stream = fopen(inPath.c_str(), "rb");
    EXPECT_NE(stream, nullptr) << inPath;
    if (stream == nullptr)
        return master;
    // The names must be read first, because this leaves the stream at the first row.
    EXPECT_EQ(master_ReadNames(stream, 0, master.names), 1);
    std::vector<double> row(inRowLength);
    // The first short read ends the loop, so an incomplete last row is dropped without a failure.
    while (master_ReadDoubles(stream, inRowLength, 0, row.data()) == inRowLength)
        master.rows.push_back(row);
    fclose(stream);
    return master;
}

TEST(Converters, IcdAndColumnText) {
    std::string icd = tempPath(".icd");
    // Scale suffixes are applied while reading: 2.2k becomes 2200 and 1meg becomes 1e6. Words
    // after a signal name are ignored.
    writeFile(icd, "ICD_BLOCK\n2\nV(a)\nV(b) extra words\n0 2.2k 1meg\n1e-9 3G 10T\n");
    std::string out = tempPath(".icd.tmf");
    ASSERT_EQ(waveform_ConvertIcdText(icd.c_str(), out.c_str()), 1);
    Master master = readConvertedMaster(out, 3);
    EXPECT_EQ(master.names, (std::vector<std::string>{"V(a)", "V(b)"}));
    EXPECT_EQ(master.rows, (std::vector<std::vector<double>>{{0, 2200, 1e6}, {1e-9, 3e9, 1e13}}));

    std::string columns = tempPath(".dat");
    // The range out[0:1] becomes two signals, so a row takes three numbers, and 1e-9 3 continues
    // with the 4 on the next line. The time column gives no name, and the text after the data is
    // not an error.
    writeFile(columns, "\n  time out[0:1]\n\n0 1 2\n1e-9 3\n4\n\ntrailing text\n");
    ASSERT_EQ(waveform_ConvertColumnText(columns.c_str(), out.c_str()), 1);
    master = readConvertedMaster(out, 3);
    EXPECT_EQ(master.names, (std::vector<std::string>{"out[0]", "out[1]"}));
    EXPECT_EQ(master.rows, (std::vector<std::vector<double>>{{0, 1, 2}, {1e-9, 3, 4}}));

    // Two columns need two numbers per row; the second row ends after one, so the conversion
    // fails.
    writeFile(columns, "time out\n0 1\n1e-9\n");
    EXPECT_EQ(waveform_ConvertColumnText(columns.c_str(), out.c_str()), 0);
    // The count and the row agree here; the space after ICD_BLOCK sets this header apart from the
    // accepted one.
    writeFile(icd, "ICD_BLOCK \n1\nV(a)\n0 1\n");
    EXPECT_EQ(waveform_ConvertIcdText(icd.c_str(), out.c_str()), 0);
}

TEST(Converters, SpiceRawKindsAndMessages) {
    const char *variables = "Variables:\n\t0\tv-sweep\tvoltage\n\t1\tV(a)\tvoltage\n";
    struct Case {
        std::string text;
        int32_t kind;
        int32_t rowLength;
        const char *message; // shown in a message box, or null
    } cases[] = {
        {std::string("Plotname: DC transfer characteristic\nFlags: real\nNo. Variables: 2\n"
                     "No. Points: 2\n") +
             variables + "Values:\n0 0.0 1.0\n1 1.0 2.0\n",
         3, 2, nullptr},
        {std::string("Plotname: AC Analysis\nNo. Variables: 2\nNo. Points: 1\n") + variables +
             "Values:\n0 10.0,0.0 0.5,-0.5\n",
         4, 3, nullptr},
        {std::string("Plotname: Transient Analysis\nFlags: real\nNo. Variables: 2\n"
                     "No. Points: 0\nExtra: line\n") +
             variables + "Values:\n0 0.0 1.0\n1 1.0 2.0\n",
         5, 2, "is truncated"},
    };
    for (const Case &c : cases) {
        std::string raw = tempPath(".raw");
        writeFile(raw, c.text);
        std::string out = tempPath(".raw.tmf");
        int32_t kind = 0;
        CaptureStdout();
        EXPECT_EQ(waveform_ConvertSpiceRaw(raw.c_str(), out.c_str(), &kind), 1) << c.text;
        std::string said = GetCapturedStdout();
        EXPECT_EQ(kind, c.kind) << c.text;
        Master master = readConvertedMaster(out, c.rowLength);
        EXPECT_EQ(master.names, std::vector<std::string>{"V(a)"});
        EXPECT_FALSE(master.rows.empty());
        // The transient case announces 0 points but holds two rows and an unknown header line.
        // Both are reported, yet the conversion succeeds and keeps rows.
        if (c.message != nullptr) {
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
            EXPECT_NE(said.find("Unknown line in file"), std::string::npos) << said;
        }
    }
}

TEST(Converters, CsdfThroughTheLibrary) {
    std::string csdf = tempPath(".ac0");
    // The abscissa 1000 comes from the #C line, and 0.5/-0.25 is the real and imaginary part of
    // one signal.
    writeFile(csdf, "#H\nCOMPLEXVALUES='YES'\n#N\n'V(out)'\n#C 1000 1\n0.5/-0.25:1\n#;\n");
    std::string out = tempPath(".ac0.amf");
    char message[1024];
    ASSERT_EQ(waveform_ConvertCsdfFile(csdf.c_str(), out.c_str(), message, sizeof message), 1)
        << message;
    Master master = readConvertedMaster(out, 3);
    EXPECT_EQ(master.rows, (std::vector<std::vector<double>>{{1000, 0.5, -0.25}}));
}

} // namespace
